#include "tests/support/recording_progress.h"

#include <gtest/gtest.h>

using RuxUtils::ErrorHandle;
using RuxUtils::ErrorRecord;
using RuxUtils::MessageLevel;
using Messages = std::vector<test::RecordingProgress::Message>;

namespace {

TEST(ErrorRecord, AnOlderErrorLivesAsLongAsAnyHandleOrChainHoldsIt) {
    ErrorHandle older = ErrorRecord::create("A", -1, "%s", std::string(600, 'x').c_str());
    ErrorHandle chain = older;
    ErrorRecord::push(chain, "B", -1, "y");
    const ErrorHandle& same = chain;
    chain = same;
    EXPECT_EQ(chain->next, older.get());
    EXPECT_EQ(older->references, 2);

    chain.release();
    EXPECT_FALSE(chain);
    EXPECT_EQ(older->references, 1);
    EXPECT_EQ(older->text, std::string(510, 'x'));
}

TEST(ProgressCallback, PrintsAnErrorChainNewestFirst) {
    const std::string longText(505, 'x');
    ErrorHandle chain = ErrorRecord::outOfMemory();
    ErrorRecord::push(chain, "A", 7, nullptr);
    ErrorRecord::push(chain, "B", -1, "%s", longText.c_str());
    test::RecordingProgress progress;
    progress.printErrors(chain);
    progress.printErrors({});
    progress.printError("%d%%", 5);
    EXPECT_EQ(progress.messages, (Messages{{MessageLevel::always, "[B] -1: " + longText},
                                           {MessageLevel::always, "  [A] 7"},
                                           {MessageLevel::always, "  -1: Out of memory"},
                                           {MessageLevel::always, "No error"},
                                           {MessageLevel::error, "5%"}}));
}

TEST(ProgressCallback, ATotalThatIsSetIsAtLeastOne) {
    test::RecordingProgress progress;
    EXPECT_EQ(progress.setTotal(-4), 0);
    progress.addTotal(9);
    EXPECT_EQ(progress.setTotal(3), 10);
    progress.resetTotal();
    EXPECT_EQ(progress.getTotal(), 0);
}

TEST(ProgressCallback, TellsEachListenerOnceInTableOrder) {
    struct Listener : RuxUtils::ProgressListener {
        Listener(char letter, std::string& record) : name(letter), heard(record) {}
        void onAbort(int abort) override { heard += name + std::to_string(abort); }
        char name;
        std::string& heard;
    };
    std::string heard;
    Listener a('a', heard), b('b', heard), c('c', heard);
    test::RecordingProgress progress;
    EXPECT_TRUE(progress.addListener(&a) && progress.addListener(&b) && progress.addListener(&c));
    EXPECT_FALSE(progress.addListener(&b));
    progress.setAbort(1);
    EXPECT_TRUE(progress.removeListener(&a));
    EXPECT_FALSE(progress.removeListener(&a));
    progress.setAbort(0);
    EXPECT_EQ(heard, "a1b1c1c0b0");
}

} // namespace
