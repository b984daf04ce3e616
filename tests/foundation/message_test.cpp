/*
 * Covers what the user interface code does without showing a window: the bytes of a message
 * dialog, the decision to show, log or drop a message, and the texts of the progress window.
 * Dialog templates go through ParsedDialog, which walks the bytes as Windows would. The message
 * tests use an InteractiveHost, which makes the constructing thread a UI thread, and compare the
 * whole captured log, so an extra line fails them too.
 */
#include "foundation/zorutils/ui/message_dialog.h"
#include "foundation/zorutils/ui/progress_readout.h"
#include "foundation/zorutils/ui/progress_window.h"
#include "tests/support/heap_faults.h"
#include "tests/support/interactive_host.h"
#include "tests/support/log_capture.h"

#include <cstring>
#include <thread>

namespace {

using namespace ZORUtils;

/// An extended dialog template, read as Win32 documents it.
struct ParsedDialog {
    struct Item {
        size_t offset;
        uint32_t id;
        int x;
        std::u16string text;
    };

    explicit ParsedDialog(const ZorArray<std::byte>& data) : bytes(data) {
        EXPECT_EQ(take<uint32_t>(0), 0xFFFF0001);
        style = take<uint32_t>(12);
        // The title follows the fixed header directly only when the menu and the window class are
        // one zero word each.
        size_t at = 30;
        title = takeText(at);
        // Skips point size, weight, italic and character set, which take 2 + 2 + 1 + 1 bytes.
        at += 6;
        EXPECT_EQ(takeText(at), u"MS Shell Dlg");
        // The step of 2 passes the count of extra data that ends each item.
        for (int i = 0; i < take<uint16_t>(16); ++i, at += 2) {
            // Items start on multiples of four: a font name that ends at 90 puts the first item at
            // 92.
            const size_t start = (at + 3) / 4 * 4;
            at = start + 28;
            // The braces evaluate from left to right, and takeText moves the position to the end
            // of the text, where the next item is searched.
            items.push_back({start, take<uint32_t>(start + 20), take<int16_t>(start + 12), takeText(at)});
        }
    }

    template <class T>
    T take(size_t at) const {
        T value;
        // Copied bytewise because a position need not be aligned for T.
        std::memcpy(&value, bytes.span().subspan(at, sizeof(T)).data(), sizeof(T));
        return value;
    }

    std::u16string takeText(size_t& at) const {
        std::u16string text;
        // The position advances before each test, so it ends just past the terminating zero, also
        // for an empty text.
        for (; at += 2, take<char16_t>(at - 2) != 0;) text += take<char16_t>(at - 2);
        return text;
    }

    const ZorArray<std::byte> bytes;
    uint32_t style;
    std::u16string title;
    std::vector<Item> items;
};

TEST(MessageDialog, IsAnExtendedTemplateWithAlignedItems) {
    const ParsedDialog dialog(buildMessageDialog("Hi", MessageKind::error, {}));
    // The last item starts at 160; 28 bytes of fields, 6 of "Hi" with its zero and 2 for the extra
    // data count make 196.
    EXPECT_EQ(dialog.bytes.count(), 196);
    EXPECT_EQ(dialog.style, 0x80C00848);
    EXPECT_EQ(dialog.title, u"Zorvane Error");
    ASSERT_EQ(dialog.items.size(), 3u);
    EXPECT_EQ(dialog.items[0].offset, 92u);
    EXPECT_EQ(dialog.items[1].offset, 128u);
    EXPECT_EQ(dialog.items[2].offset, 160u);
    EXPECT_EQ(dialog.items[2].text, u"Hi");
}

TEST(MessageDialog, PlacesCustomButtonsFromTheRightAndCutsLongTexts) {
    bool mute = false;
    // Null button texts take no place. The text at index i gets the id 63 + i, so E is 67, C is 65
    // and A is 63, and each stands 71 units left of the one before.
    const ParsedDialog dialog(buildMessageDialog(std::string(600, 'a').c_str(), MessageKind::question,
                                                 {.buttons = MessageButtons::custom,
                                                  .link = {"Gr\u00FC\u00DFe", "target"},
                                                  .dontShowAgain = &mute,
                                                  .buttonTexts = {u"A", nullptr, u"C", nullptr, u"E"}}));
    std::vector<std::pair<uint32_t, int>> placed;
    for (const auto& item : dialog.items) placed.emplace_back(item.id, item.x);
    EXPECT_EQ(placed, (decltype(placed){
                          {67, 313}, {65, 242}, {63, 171}, {4285, 55}, {4284, 7}, {4283, 7}, {4282, 48}}));
    EXPECT_EQ(dialog.title, u"Zorvane");
    EXPECT_EQ(dialog.items[3].text, u"Gr\u00FC\u00DFe");
    EXPECT_EQ(dialog.items.back().text, std::u16string(511, u'a'));
}

TEST(MessageDialog, IsWholeOrEmptyWhenMemoryRunsOut) {
    test::failEachAllocation([](const test::HeapFault& fault) {
        const int size = buildMessageDialog("Hi", MessageKind::error, {}).count();
        // A failed allocation must give an empty array, never a truncated template.
        EXPECT_EQ(size, fault.struck() ? 0 : 196);
    });
}

TEST(UIThreads, AreTheFirstAndTheListedOnesUpToTheCountInclusive) {
    EXPECT_FALSE(isUIThread());
    test::InteractiveHost host;
    EXPECT_TRUE(isUIThread());
    // A count of 1 covers the indices 0 and 1, so the id at index 2 is not seen until the count is
    // 2.
    host.threads = {.threadIds = {0, 0, os::currentThreadId()}, .count = 1};
    EXPECT_FALSE(isUIThread());
    host.threads.count = 2;
    EXPECT_TRUE(isUIThread());
    // The search must stop at the end of the array, whatever the count says.
    host.threads = {.count = INT32_MAX};
    EXPECT_FALSE(isUIThread());
}

TEST(Messages, AreOnlyLoggedOnWorkersAndUnderAQuietHost) {
    const test::LogCapture log;
    test::InteractiveHost host;
    test::MuteList mutes;
    const MessageOptions threeButtons = {.buttons = MessageButtons::abortRetryIgnore};
    const std::string longText(600, 'a');
    // The new thread is no UI thread, so nothing may open there even though the host is not quiet
    // yet.
    std::thread([&] {
        EXPECT_EQ(showMessageBox(longText.c_str(), MessageKind::error, threeButtons),
                  MessageResult::notShown);
        EXPECT_EQ(showMutableMessage("dropped", &mutes, 0, MessageKind::error), MessageResult::notShown);
        EXPECT_EQ(createProgressWindow(), nullptr);
    }).join();

    host.quiet = true;
    // The text must reach the log verbatim and not as a format string. A quiet host answers a box
    // that has an ignore button with ignore, while the worker above got notShown.
    EXPECT_EQ(showMessageBox("100%s", MessageKind::warning, threeButtons), MessageResult::ignore);
    EXPECT_EQ(showMessageBox("unlogged", MessageKind::question), MessageResult::notShown);
    // A null mute list counts as muted, and here the message leaves no trace in the log.
    EXPECT_EQ(showMutableMessage("dropped", nullptr, 0, MessageKind::error), MessageResult::notShown);
    EXPECT_EQ(showMutableMessage("news", &mutes, 0, MessageKind::information), MessageResult::notShown);
    EXPECT_EQ(createProgressWindow(), nullptr);
    EXPECT_EQ(log.text(), "[ERROR] " + longText + "\n[WARNING] 100%s\n[INFO] news\n");
}

TEST(Messages, AreMutedByTheirBit) {
    const test::LogCapture log;
    const test::InteractiveHost host;
    test::MuteList mutes;
    EXPECT_TRUE(isMessageMuted(nullptr, 3));
    EXPECT_FALSE(isMessageMuted(&mutes, 3));
    // One bit per message in words of 32: number 63 is bit 31 of word 1, the sign bit. Numbers
    // from 64 on lie beyond the two words given and count as not muted.
    mutes.entries = {0, INT32_MIN};
    for (int number = 0; number < 100; ++number) EXPECT_EQ(isMessageMuted(&mutes, number), number == 63);
    EXPECT_EQ(showMutableMessage("old news", &mutes, 63, MessageKind::error), MessageResult::notShown);
    EXPECT_EQ(log.text(), "Message (Muted): old news\n");
}

TEST(ProgressReadout, FormatsDurationsInTenths) {
    // 59'960 ms rounds to 600 tenths and must carry into the minutes; 3'599'949 rounds down to
    // 35'999 tenths. Hours run on past 24.
    const std::pair<int64_t, const char*> cases[] = {{65'300, "00:01:05.3"},
                                                     {59'960, "00:01:00.0"},
                                                     {3'599'949, "00:59:59.9"},
                                                     {90'000'000, "25:00:00.0"}};
    for (const auto& [milliseconds, expected] : cases) {
        char text[32];
        formatDuration(milliseconds, text);
        EXPECT_STREQ(text, expected);
    }
}

TEST(ProgressReadout, EstimatesAtMostTenTimesASecondAcrossTheClocksWrap) {
    // The clock wraps after 5 seconds: start + 10'000 is 4999, and the unsigned difference is
    // still 10'000.
    const uint32_t start = UINT32_MAX - 5000;
    ProgressReadout readout;
    readout.start(start);
    EXPECT_FALSE(readout.read(start, 0, 0));
    EXPECT_STREQ(readout.read(start + 500, 0, 100).value().times, "[00:00:00.5] [00:00:00.0 est]");
    const auto reading = readout.read(start + 10'000, 25, 100).value();
    // A quarter done in 10 seconds makes 40 in all. The bar is 65535 * 25 / 100, rounded down.
    EXPECT_STREQ(reading.times, "[00:00:10.0] [00:00:40.0 est]");
    EXPECT_EQ(reading.bar, 16383);
    // Exactly 100 ms after the last reading is still too early; 101 ms is enough.
    EXPECT_FALSE(readout.read(start + 10'100, 26, 100));
    // The estimate here is about 2e13 ms, far beyond 32 bits.
    EXPECT_TRUE(readout.read(start + 10'101, 1, INT32_MAX));
}

} // namespace
