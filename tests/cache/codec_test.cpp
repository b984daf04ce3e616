/*
 * Decodes streams with SGCompressor and inflateZip and compares the output with values known
 * beforehand. Streams come either from helpers that write a block field by field or from the
 * encoder in standin. A quantised block written by hand is a marker, a mode, count, scale, offset,
 * base and order, followed by the symbols. The decode helper fills the output with a mark first,
 * so a test also sees which elements stayed unwritten. Further tests decode on several threads,
 * from a file and with failing allocations.
 */
#include "cache/codec/inflate_zip.h"
#include "cache/codec/sg_compressor.h"
#include "standin/simulator/channel_encoder.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"

#include <gtest/gtest.h>

#include <numeric>

using standin::BitWriter;
using standin::BlockCoding;
using standin::Bytes;
using standin::ByteWriter;
using standin::ChannelCoding;
using standin::SymbolForm;
using ZORUtils::CodecResult;
using ZORUtils::SGCompressor;
using Floats = std::vector<float>;

namespace {

// No expected result contains this value for any other reason, so finding it means that the
// decoder did not write there.
constexpr float untouched = -99.0f;
// The types are part of the layout, since a field's width follows from its type. A zoned stream
// holds its marker, a 16-bit zone count and two offsets for each zone; the blocks behind them
// start with markers of their own.
constexpr uint16_t singleZone = 0xFC01, zoned = 0xFC02;
constexpr uint8_t rawMode = 0, constantMode = 1, quantisedMode = 2;

struct Decoded {
    CodecResult result;
    Floats values;
};

// Each call gets a fresh codec, so no state carries over between cases. `room` is the number of
// floats the decoder is told it may write, which can be more or less than the stream declares.
template <int dimensions = 1>
Decoded decode(const Bytes& stream, size_t room, int threads = 1) {
    SGCompressor<dimensions> codec;
    codec.threadCount = threads;
    Floats values(room, untouched);
    // Braced initialisers are evaluated from left to right, so `values` is copied only after
    // decompress has filled it. With the two members swapped, the copy would be taken too early.
    return {codec.decompress(stream.data(), std::ssize(stream), values.data(), std::ssize(values)), values};
}

// A plain 2 is written as a 32-bit integer and 1.5f as four bytes; a narrower field needs an
// explicit type, as in uint16_t{0}.
template <typename... Fields>
Bytes bytesOf(const Fields&... fields) {
    return ByteWriter().put(fields...).bytes;
}

// The fields follow each other without padding, each with its lowest bit first: {0b10, 2} writes a
// 0 and then a 1.
Bytes fieldsOf(std::initializer_list<std::pair<uint32_t, int>> valuesAndWidths) {
    BitWriter bits;
    for (const auto& [value, width] : valuesAndWidths) bits.put(value, width);
    return bits.finish();
}

// A symbol of zero or more stands for an integer; a negative one repeats the integer before it as
// many times as its magnitude.
Bytes symbolsOf(const std::vector<int32_t>& symbols) {
    return encodeSymbols(symbols, SymbolForm::fullWidth);
}

/// A run of `count` integers, with the scale 1.
Bytes quantised(int32_t count, const Bytes& symbols, uint8_t order = 0, int32_t base = 0,
                float offset = 0.0f) {
    // With the scale 1, the results are the integers plus the offset. The base is added to each
    // symbol before the differences are summed. A box has three sizes in the place of `count`.
    return ByteWriter()
        .put(singleZone, quantisedMode, count, 1.0f, offset, base, order)
        .putAll(symbols)
        .bytes;
}

/// Whole numbers from 0 on, in runs of any length.
Floats randomSteps(size_t count) {
    test::Random random;
    Floats values{0.0f};
    while (values.size() < count) {
        // The added 1 makes each run at least one long, so the loop must end. Whole numbers this
        // small are exact in a float, which lets the tests compare without a tolerance.
        values.insert(values.end(), 1 + random.below(7), static_cast<float>(random.below(300)));
    }
    // The last run may reach past `count`.
    values.resize(count);
    return values;
}

// Meant for whole numbers such as those of randomSteps: the callers expect the decoded floats to
// equal the input exactly.
ChannelCoding exactCoding(int order, SymbolForm form, int zones) {
    return {.blocks = {{.mode = BlockCoding::Mode::quantised,
                        .bits = 0,
                        .order = order,
                        .form = form,
                        .shortestRun = 2}},
            .zones = zones};
}

} // namespace

// The tree has three entries, the base 10, 2-bit counts and 3-bit values. A 1 bit announces a
// count and a 0 bit repeats the last one, so the entries hold 5, 0 and 7. The final bits 11, 0 and
// 10 pick the entries 2, 0 and 1, which gives 17, 15 and 10.
TEST(Codec, DecodesHandMadeBlocks) {
    // The counts 2, 1, 1 split into the codes 0, 10 and 11; the last entry repeats the count before it.
    const Bytes tree = fieldsOf({{0, 8},
                                 {3, 32},
                                 {10, 32},
                                 {2, 6},
                                 {3, 6}, //
                                 {1, 1},
                                 {2, 2},
                                 {5, 3},
                                 {1, 1},
                                 {1, 2},
                                 {0, 3},
                                 {0, 1},
                                 {7, 3}, //
                                 {1, 1},
                                 {1, 1},
                                 {0, 1},
                                 {1, 1},
                                 {0, 1}});
    // A table with one entry needs no code bits, so all 200 integers come from a stream that ends
    // after the entry: each is its value 0 plus the table's base 4.
    const Bytes loneEntry = fieldsOf({{0, 8}, {1, 32}, {4, 32}, {0, 6}, {0, 6}, {0, 1}});
    // In "run and base", 7 - 3 = 4 is repeated twice, and then comes 0 - 3 = -3. In "order 2", the
    // first sum skips the first element and gives 1, 2, 5, 9; the second covers all and gives 1,
    // 3, 8, 17. The "wrapping sum" steps from 2^31 - 1 to -2^31. Of the two tiny offsets, only the
    // positive one is read as 0.
    const struct {
        const char* what;
        Bytes stream;
        Floats expected;
    } cases[] = {
        {"raw", bytesOf(singleZone, rawMode, 2, 1.5f, -2.0f), {1.5f, -2.0f, untouched}},
        {"constant", bytesOf(singleZone, constantMode, 2, 7.0f), {7, 7, untouched}},
        {"empty constant", bytesOf(singleZone, constantMode, 0, 7.0f), {untouched}},
        {"no zones", bytesOf(zoned, uint16_t{0}), {untouched}},
        {"code tree", quantised(3, tree), {17, 15, 10}},
        {"lone entry, no widths", quantised(200, loneEntry), Floats(200, 4.0f)},
        {"run and base", quantised(4, symbolsOf({7, -2, 0}), 0, -3), {4, 4, 4, -3}},
        {"order 2", quantised(4, symbolsOf({1, 2, 3, 4}), 2), {1, 3, 8, 17}},
        {"run of differences", quantised(4, symbolsOf({2, -3}), 1), {2, 4, 6, 8}},
        {"wrapping sum", quantised(2, symbolsOf({INT32_MAX, 1}), 1), {0x1p31f, -0x1p31f}},
        {"tiny offset", quantised(1, symbolsOf({0}), 0, 0, 1e-25f), {0.0f}},
        {"tiny negative offset", quantised(1, symbolsOf({0}), 0, 0, -1e-25f), {-1e-25f}},
    };
    for (const auto& [what, stream, expected] : cases) {
        // The length of `expected` doubles as the room, so a trailing `untouched` shows that the
        // decoder stops at the stream's own count.
        const Decoded decoded = decode(stream, expected.size());
        EXPECT_EQ(decoded.result, CodecResult::ok) << what;
        EXPECT_EQ(decoded.values, expected) << what;
    }
}

TEST(Codec, SumsABoxAlongEachAxis) {
    ByteWriter stream;
    // The symbols are 24 ones. A sum along each axis turns cell (x, y, z) into (x + 1)(y + 1)(z +
    // 1), with x running fastest. Cell 23 is (3, 2, 1): 4 * 3 * 2 = 24, which divided by the scale
    // 2 and moved by the offset 10 is 22.
    stream.put(singleZone, quantisedMode, 4, 3, 2, 2.0f, 10.0f, 0, uint8_t{1}).putAll(symbolsOf({1, -23}));
    const Floats values = decode<3>(stream.bytes, 24).values;
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(values[i], 10.0f + 0.5f * static_cast<float>((i % 4 + 1) * (i / 4 % 3 + 1) * (i / 12 + 1)));
    }
}

TEST(Codec, TurnsIntegersIntoFloatsWithTheScalesReciprocal) {
    // Quantised as a writer does it: 12 bits over the range, differenced once, less their least.
    constexpr float low = -1.7f, high = 3.1f;
    // This is 4096 / 4.8, about 853.3, so the low end becomes 0 and the high end 4096.
    const float scale = std::ldexp(1.0f, 12) / (high - low);
    test::Random random;
    std::vector<int32_t> integers, symbols;
    for (int i = 0; i < 500; ++i)
        integers.push_back(static_cast<int32_t>(std::roundf((random.uniform(low, high) - low) * scale)));
    // The first output is the first integer itself, so a running sum from 0 restores them all.
    std::adjacent_difference(integers.begin(), integers.end(), std::back_inserter(symbols));
    const int32_t base = std::ranges::min(symbols);
    // Differences can be negative, but a negative symbol would be read as a run. Subtracting the
    // least makes the smallest symbol 0, and the base in the header puts it back.
    for (int32_t& symbol : symbols) symbol -= base;
    const Bytes stream = ByteWriter()
                             .put(singleZone, quantisedMode, static_cast<int32_t>(integers.size()), scale,
                                  low, base, uint8_t{1})
                             .putAll(symbolsOf(symbols))
                             .bytes;

    // A reader multiplies by the reciprocal, taken once in single precision; a division differs in the
    // last bit for some of these integers.
    const float step = 1.0f / scale;
    Floats expected;
    int differFromDivision = 0;
    for (const int32_t integer : integers) {
        expected.push_back(static_cast<float>(integer) * step + low);
        differFromDivision += expected.back() != static_cast<float>(integer) / scale + low;
    }
    // Without enough such integers, the comparison below would pass for a decoder that divides,
    // too.
    ASSERT_GT(differFromDivision, 10);
    EXPECT_EQ(decode(stream, expected.size()).values, expected);
}

TEST(Codec, UndoesTheEncoderForEveryOrderFormAndZoneLayout) {
    const test::ThreadPool pool;
    // The same 315 values are decoded as a run on 8 threads and as a box on 3, so there are
    // layouts with fewer zones than threads and with more. Order 6 exceeds the box's side of 5.
    const Floats values = randomSteps(7 * 5 * 9);
    for (const SymbolForm form : {SymbolForm::fixedWidth, SymbolForm::fullWidth, SymbolForm::codeTree}) {
        for (const int order : {0, 1, 2, 3, 6}) {
            for (const int zones : {0, 1, 4, 9}) {
                SCOPED_TRACE(testing::Message() << int(form) << ", order " << order << ", zones " << zones);
                ChannelCoding coding = exactCoding(order, form, zones);
                // Both markers must lead to the same result; the order's parity only spreads them
                // over the cases.
                coding.zonedMarker = order % 2 == 0 ? 0xFC02 : 0xFC03;
                EXPECT_EQ(decode<1>(encodeRun(values, coding), values.size(), 8).values, values);
                EXPECT_EQ(decode<3>(encodeBox(values, {7, 5, 9}, coding), values.size(), 3).values, values);
            }
        }
    }
}

// The code for entry 2 is 110. The longest code has 99 bits, more than a 64-bit word holds, so a
// reader that gathers a whole code in one such integer would go wrong here.
TEST(Codec, FollowsCodesOfAnyLength) {
    // Counts of 0 split off one entry at a time: entry k has k ones and a zero, the last no zero.
    constexpr uint32_t entries = 100;
    BitWriter bits;
    bits.put(0, 8).put(entries, 32).put(0, 32).put(0, 6).put(7, 6);
    Floats expected;
    // The leading 0 bit keeps the count at 0, and 7 bits are enough for values up to 99.
    for (uint32_t k = 0; k < entries; ++k) bits.put(0, 1).put(k, 7);
    for (uint32_t k = 0; k < entries; ++k) {
        for (uint32_t i = 0; i < k; ++i) bits.put(1, 1);
        // After 99 ones only one entry is left, so its code needs no closing zero.
        if (k + 1 < entries) bits.put(0, 1);
        expected.push_back(static_cast<float>(k));
    }
    EXPECT_EQ(decode(quantised(entries, bits.finish()), entries).values, expected);
}

TEST(Codec, RejectsInvalidStreamsAndLeavesTheOutputAlone) {
    // `rest` holds the entries, lowest bit first: 0b001'111 is a 1 bit with the count 3, then a 1
    // bit with the count 0. A width of 33 is one more than a 32-bit integer has.
    const auto table = [](uint32_t entries, uint32_t countWidth, uint32_t valueWidth, uint32_t rest) {
        return fieldsOf(
            {{0, 8}, {entries, 32}, {0, 32}, {countWidth, 6}, {valueWidth, 6}, {rest, 32}, {0, 32}});
    };
    // The block is 11 bytes long: marker 2, mode 1, count 4 and value 4. The input offset counts
    // from its start, so 10 leaves one byte, half a marker. An output offset of 4 equals the room
    // and leaves the zone no element.
    const auto oneZone = [](int32_t output, int32_t input) {
        return bytesOf(zoned, uint16_t{1}, output, input, singleZone, constantMode, 1, 1.0f);
    };
    const struct {
        const char* what;
        Bytes stream;
        const char* logged = "";
        CodecResult result = CodecResult::invalidData;
    } cases[] = {
        {"no marker", {}, "Unknown compressor version!"},
        {"unknown marker", bytesOf(uint16_t{0xFC04}), "Unknown compressor version!"},
        {"cut zone table", bytesOf(zoned, uint16_t{2}, 0, 1), "not all compression offsets"},
        {"output offset at the end", oneZone(4, 0), "not all compression offsets"},
        {"negative input offset", oneZone(0, -1), "not all compression offsets"},
        {"falling offsets", bytesOf(zoned, uint16_t{2}, 2, 1, 0, 1, 0.0), "not all compression offsets"},
        {"half a zone marker", oneZone(0, 10), "No legacy markers"},
        {"unknown mode", bytesOf(singleZone, uint8_t{3}), "Invalid block compression mode"},
        {"cut raw block", bytesOf(singleZone, rawMode, 2, 1.0f), "with maximum storage quality"},
        {"negative raw count", bytesOf(singleZone, rawMode, -1, 1.0f), "with maximum storage quality"},
        {"long constant", bytesOf(singleZone, constantMode, 5, 1.0f), "constant value data blocks"},
        {"long quantised", quantised(INT32_MAX, symbolsOf({1})), "less than maximum storage quality"},
        {"cut header", bytesOf(singleZone, quantisedMode, 4), "Can't allocate 0 MB",
         CodecResult::outOfMemory},
        {"cut symbols", quantised(4, symbolsOf({1, 2, 3}))},
        {"leading run", quantised(4, symbolsOf({-4}))},
        {"wide symbols", quantised(1, fieldsOf({{33, 8}, {0, 32}, {0, 32}, {0, 32}}))},
        {"wide counts", quantised(1, table(1, 33, 0, 0))},
        {"wide values", quantised(1, table(1, 0, 33, 0))},
        {"empty table", quantised(1, table(0, 0, 0, 0))},
        {"more entries than bits", quantised(1, table(1 << 30, 0, 0, 0))},
        {"counts 3 and 0", quantised(1, table(2, 2, 0, 0b001'111))},
    };
    for (const auto& [what, stream, logged, result] : cases) {
        const test::LogCapture log;
        // Keeps the peaks of earlier cases out of the limit checked below.
        standin::memory::resetPeak();
        const Decoded decoded = decode(stream, 4);
        EXPECT_EQ(decoded.result, result) << what;
        EXPECT_EQ(decoded.values, Floats(4, untouched)) << what;
        EXPECT_TRUE(log.contains(logged)) << what << ": " << log.text();
        // Sizes such as 2^30 entries or INT32_MAX integers must be refused before memory is taken
        // for them.
        EXPECT_LT(standin::memory::peakBytes(), 1 << 20) << what;
    }
    // The products of these sides look harmless when computed carelessly: 2^16 * 2^16 is 0 in 32
    // bits, -2 * -2 is 4 and just fits the room, and 2^30 * 2^30 * 16 is 2^64, which is 0 in 64
    // bits. The symbols yield four integers, as many as the room.
    for (const std::array<int32_t, 3> size :
         {std::array{1 << 16, 1 << 16, 1}, {-2, -2, 1}, {1 << 30, 1 << 30, 16}}) {
        ByteWriter box;
        box.put(singleZone, quantisedMode, size, 1.0f, 0.0f, 0, uint8_t{0}).putAll(symbolsOf({1, -3}));
        EXPECT_EQ(decode<3>(box.bytes, 4).result, CodecResult::invalidData);
    }
}

TEST(Codec, LeavesNoIntegersBehindWhenALargeBlockFails) {
    constexpr int32_t count = 200'000;
    // The symbols give 1 + 199,998 = 199,999 integers, one short, so the failure shows only at the
    // end. Small blocks that fail leave the output alone; this one must set its 200,000 elements
    // to 0, and the extra element shows that it clears no more.
    const Decoded decoded = decode(quantised(count, symbolsOf({5, -(count - 2)})), count + 1);
    EXPECT_EQ(decoded.result, CodecResult::invalidData);
    EXPECT_EQ(std::ranges::count(decoded.values, 0.0f), count);
    EXPECT_EQ(decoded.values.back(), untouched);
}

TEST(Codec, OnlyLogsAWrongZoneMarkerAndAnOverlongRun) {
    const test::LogCapture log;
    // INT32_MIN has no positive counterpart in 32 bits, so plain negation does not give the length
    // of this run. It is cut to the two integers still open after the 7.
    Bytes block = quantised(3, symbolsOf({7, INT32_MIN}));
    // Spoils only the block's own marker; the one in front of the zone table stays valid.
    block[0] = 0;
    // The zone starts at element 1 of 5, so the neighbours on both sides of its three values must
    // stay unwritten.
    const Decoded decoded = decode(ByteWriter().put(zoned, uint16_t{1}, 1, 0).putAll(block).bytes, 5);
    EXPECT_EQ(decoded.result, CodecResult::ok);
    EXPECT_EQ(decoded.values, (Floats{untouched, 7, 7, 7, untouched}));
    EXPECT_TRUE(log.contains("No legacy markers"));
    EXPECT_TRUE(log.contains("constant sequence longer than expected"));
}

TEST(Codec, DecodesEveryZoneWhicheverJobStartsFirst) {
    /// Holds job 0 back until job 1 is through.
    struct LateFirstJob : SGCompressor<1> {
        void doParallelJob(ZORUtils::Job& job) override {
            // Each job passes the barrier once, job 0 before its work and the other after it. This
            // fits exactly two jobs, which is why the test sets threadCount to 2 and needs a pool.
            if (job.index == 0) barrier();
            SGCompressor::doParallelJob(job);
            if (job.index != 0) barrier();
        }
    };
    const test::ThreadPool pool;
    const Floats values = randomSteps(60);
    Bytes stream = standin::encodeRun(values, {.zones = 6});
    Floats decoded(values.size());
    LateFirstJob codec;
    codec.threadCount = 2;
    EXPECT_EQ(codec.decompress(stream.data(), std::ssize(stream), decoded.data(), 60), CodecResult::ok);
    EXPECT_EQ(decoded, values);
    EXPECT_EQ(codec.jobCount(), 0) << "An idle codec must not keep workers.";

    // Takes the last byte from the last zone. The codec is the one used above, so this also covers
    // a second call after a success.
    stream.pop_back();
    EXPECT_EQ(codec.decompress(stream.data(), std::ssize(stream), decoded.data(), 60),
              CodecResult::invalidData)
        << "Job 0 must not wipe out the failure of the last zone.";
}

TEST(Codec, ReadsAStreamFromAFile) {
    const Floats values = randomSteps(50);
    const Bytes stream = encodeRun(values, exactCoding(1, SymbolForm::codeTree, 3));
    const std::string path = test::scratchPath("stream.bin");
    // Built from iterators, the string keeps zero bytes.
    test::writeFile(path, std::string(stream.begin(), stream.end()));
    SGCompressor<1> codec;
    Floats decoded(values.size());
    // The final `true` makes the first argument a path instead of the data. The size still counts
    // the stream's bytes, and one more than the file holds is an error.
    EXPECT_EQ(codec.decompress(path.c_str(), std::ssize(stream), decoded.data(), 50, true), CodecResult::ok);
    EXPECT_EQ(decoded, values);
    EXPECT_EQ(codec.decompress(path.c_str(), std::ssize(stream) + 1, decoded.data(), 50, true),
              CodecResult::invalidData);
    EXPECT_EQ(codec.decompress("no such file", 2, decoded.data(), 50, true), CodecResult::invalidData);
}

TEST(Codec, ReportsEveryFailedAllocation) {
    const Floats values = randomSteps(210'000);
    const Bytes stream = encodeRun(values, exactCoding(1, SymbolForm::codeTree, 2));
    test::failEachAllocation([&](const test::HeapFault& fault) {
        // struck() is asked only after decoding. A run that was struck must report the lack of
        // memory and must not leave the complete values; any other must succeed.
        const Decoded decoded = decode(stream, values.size());
        EXPECT_EQ(decoded.result, fault.struck() ? CodecResult::outOfMemory : CodecResult::ok);
        EXPECT_EQ(decoded.values == values, !fault.struck());
    });
}

TEST(InflateZip, NeedsTheWholeStreamAndRoomForIt) {
    const Bytes plain = ByteWriter().putAll(randomSteps(100)).bytes;
    const Bytes stream = standin::deflateBytes(plain);
    Bytes inflated(plain.size());
    EXPECT_TRUE(inflateZip(stream.data(), std::ssize(stream), inflated.data(), std::ssize(inflated)));
    EXPECT_EQ(inflated, plain);
    EXPECT_FALSE(inflateZip(stream.data(), std::ssize(stream) - 1, inflated.data(), std::ssize(inflated)));
    EXPECT_FALSE(inflateZip(stream.data(), std::ssize(stream), inflated.data(), std::ssize(inflated) - 1));

    // Captured from here on, so the text can be compared whole, without anything the calls above
    // may have logged.
    const test::LogCapture log;
    // The input starts with 0.0f, whose zero bytes are no zlib header; -3 is zlib's Z_DATA_ERROR.
    EXPECT_FALSE(inflateZip(plain.data(), std::ssize(plain), inflated.data(), std::ssize(inflated)));
    EXPECT_EQ(log.text(), "[ERROR] Decompressing Zip (-3)\n");
}
