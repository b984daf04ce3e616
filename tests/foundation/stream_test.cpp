#include "foundation/zorutils/mem_stream.h"
#include "tests/support/heap_faults.h"
#include "tests/support/random.h"

#include <string>

using ZORUtils::ZorMemStream;
using namespace std::string_literals;

namespace {

std::string describe(const PStream::Error& error) {
    return error ? (error->where ? error->where + ": "s : "") + error->text : "ok";
}

/// A stream with the general Pascal operations, which takes no more than `room` bytes.
class NarrowStream : public ZorMemStream {
public:
    explicit NarrowStream(const std::string& bytes = "", int mostBytes = 100) : room(mostBytes) {
        EXPECT_FALSE(Open() || WriteBuffer(bytes.data(), int(bytes.size())) || Seek(0));
    }

    Error Write(const void* data, int byteCount, int* written) override {
        return ZorMemStream::Write(data, std::min(byteCount, room - GetPosition()), written);
    }
    Error WritePascalStr(const void* data, int length, int* count) override {
        return PStream::WritePascalStr(data, length, count);
    }
    Error ReadPascalStr(void* buffer, uint16_t* length, int* count) override {
        return PStream::ReadPascalStr(buffer, length, count);
    }
    Error ReadPascalStr1(char* buffer, uint16_t* length, int* count) override {
        return PStream::ReadPascalStr1(buffer, length, count);
    }

private:
    int room;
};

std::string contentsOf(PStream& stream) {
    std::string bytes(stream.GetSize(), '?');
    EXPECT_FALSE(stream.Seek(0) || stream.ReadBuffer(bytes.data(), stream.GetSize()));
    return bytes;
}

TEST(ZorMemStream, FollowsAByteStringAcrossChunkBorders) {
    test::Random random;
    std::string noise(200000, ' ');
    for (char& c : noise) c = char(random.word());
    const auto nearBorder = [&](int chunks) {
        return std::max(0, random.below(chunks) * 65536 + random.below(3) - 1);
    };

    ZorMemStream stream;
    ASSERT_FALSE(stream.Open());
    std::string model;
    for (int step = 0; step < 200; ++step) {
        const int at = std::min(nearBorder(6), int(model.size()));
        const int n = nearBorder(3);
        ASSERT_FALSE(stream.Skip(at - stream.GetPosition()));
        int moved = -1;
        if (random.below(2)) {
            ASSERT_FALSE(stream.Write(noise.data() + step, n, &moved));
            model.replace(at, n, noise, step, n);
        } else {
            std::string bytes(n, '?');
            ASSERT_FALSE(stream.Read(bytes.data(), n, &moved));
            ASSERT_TRUE(bytes.substr(0, moved) == model.substr(at, n));
        }
        ASSERT_EQ(stream.GetPosition(), at + moved);
        ASSERT_EQ(stream.IsEOF(), at + moved == std::ssize(model));
    }
    EXPECT_TRUE(contentsOf(stream) == model);
}

TEST(ZorMemStream, ReportsMisuseAndKeepsItsBytesUntilClosed) {
    ZorMemStream stream;
    char bytes[8];
    EXPECT_EQ(describe(stream.Close()), "ZORUtils::ZorMemStream::Close: Stream not opened");
    EXPECT_EQ(describe(stream.ReadBuffer(bytes, 1)), "ZORUtils::ZorMemStream::Read: Stream not opened");
    EXPECT_EQ(describe(stream.WriteCharString("")), "ZORUtils::ZorMemStream::Write: Stream not opened");

    ASSERT_FALSE(stream.Seek(0) || stream.WriteCharString("abc"));
    EXPECT_EQ(describe(stream.Open()), "ZORUtils::ZorMemStream::Open: Stream already opened");
    EXPECT_EQ(describe(stream.Seek(8)), "ZORUtils::ZorMemStream::Seek: Seek error: position=8, size=7");
    EXPECT_TRUE(stream.Skip(INT32_MAX) && stream.Skip(-8) && stream.Truncate());
    EXPECT_EQ(contentsOf(stream), "\3\0\0\0abc"s);
    ASSERT_FALSE(stream.Seek(2));
    EXPECT_EQ(describe(stream.ReadBuffer(bytes, 8)), "PStream::ReadBuffer: Expected 8 bytes, got 5");

    ASSERT_FALSE(stream.Reopen());
    EXPECT_EQ(contentsOf(stream), "");
}

TEST(ZorMemStream, KeepsWhatWasWrittenWhenMemoryRunsOut) {
    const std::string bytes(11 * 65536, 'x');
    test::failEachAllocation([&](const test::HeapFault& fault) {
        ZorMemStream stream;
        int written = 0;
        ASSERT_FALSE(stream.Open());
        const PStream::Error error = stream.Write(bytes.data(), int(bytes.size()), &written);
        EXPECT_EQ(describe(error), fault.struck() ? "Out of memory" : "ok");
        EXPECT_FALSE(stream.WriteBuffer(bytes.data(), int(bytes.size()) - written));
        EXPECT_TRUE(contentsOf(stream) == bytes);
    });
}

TEST(PStream, WritesAndReadsPascalStrings) {
    NarrowStream stream;
    int count = 0;
    ASSERT_FALSE(stream.WritePascalStr("", 0, &count) || stream.WritePascalStr("xyz", 3, &count));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(contentsOf(stream), "\0\0\3\0xyz"s);

    char text[] = "-----";
    uint16_t length = 3;
    ASSERT_FALSE(stream.Seek(0) || stream.ReadPascalStr1(text, &length, &count));
    EXPECT_EQ(describe(stream.ReadPascalStr1(text, &length, &count)),
              "PStream::ReadPascalStr1: Buffer length = 3 too short for 3 characters");
    ASSERT_FALSE(stream.Seek(2) || stream.ReadPascalStr(text, &length, &count));
    EXPECT_STREQ(text, "xyz--");
    length = 4;
    ASSERT_FALSE(stream.Seek(2) || stream.ReadPascalStr1(text, &length, &count));
    EXPECT_STREQ(text, "xyz");
    EXPECT_EQ(length, 3);
    EXPECT_EQ(count, 5);
}

TEST(PStream, ReportsShortTransfers) {
    char text[8];
    uint16_t length = 0;
    int count = 0;
    RuxoStringRef string("a");
    EXPECT_EQ(describe(NarrowStream("", 1).WritePascalStr("xyz", 3, &count)),
              "PStream::WritePascalStr: 1 of 2 bytes written");
    EXPECT_EQ(describe(NarrowStream("", 3).WritePascalStr("xyz", 3, &count)),
              "PStream::WritePascalStr: 3 of 5 bytes written");
    EXPECT_EQ(describe(NarrowStream("", 3).WriteCharString("")),
              "PStream::WriteBuffer: 3 of 4 bytes written");
    EXPECT_EQ(describe(NarrowStream("", 4).WriteStringRef(string)),
              "PStream::WriteBuffer: 0 of 1 bytes written");
    EXPECT_EQ(describe(NarrowStream("\3").ReadPascalStr(text, &length, &count)),
              "PStream::ReadPascalStr: expected 2 bytes, got 1");
    EXPECT_EQ(describe(NarrowStream("\4\0\0\0xy"s).ReadCharString(string)),
              "PStream::ReadCharString: expected 4 bytes, got 2");
    EXPECT_STREQ(string.text(), "xy  ");
}

TEST(PStream, ReadsACharStringWithoutTouchingOtherHolders) {
    NarrowStream stream;
    const RuxoStringRef shared("a longer text");
    ASSERT_FALSE(stream.WriteStringRef(RuxoStringRef("xyz")) || stream.WriteStringRef({}));
    test::failEachAllocation([&](const test::HeapFault& fault) {
        RuxoStringRef string = shared;
        ASSERT_FALSE(stream.Seek(0));
        const std::string outcome = describe(stream.ReadCharString(string));
        EXPECT_EQ(outcome, fault.struck() ? "Out of memory" : "ok");
        EXPECT_STREQ(shared.text(), "a longer text");
        if (fault.struck()) return;
        EXPECT_STREQ(string.text(), "xyz");
        EXPECT_FALSE(stream.ReadCharString(string));
        EXPECT_EQ(string.text(), nullptr);
    });
}

} // namespace
