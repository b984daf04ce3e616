#include "foundation/ruxutils/exception_msg.h"
#include "foundation/ruxutils/plugin_base.h"
#include "foundation/ruxutils/string_ref.h"
#include "tests/support/heap_faults.h"

#include <string>

using namespace RuxUtils;

namespace {

struct NamedInterface final : PluginInterface {
    NamedInterface(char name, std::string& released) : name(name), released(released) {}
    InterfaceID getInterfaceID() override { return 0xFFFF0000u + static_cast<unsigned>(name); }
    PluginBase* getPlugin() override { return nullptr; }
    void release() override { released += name; }

    const char name;
    std::string& released;
};

TEST(PluginBase, FindsTheNewestInterfaceAndReleasesTheOwnedOnesOldestFirst) {
    std::string released;
    NamedInterface a('a', released), b('b', released), c('c', released), newerA('a', released);
    {
        PluginBase plugin;
        const std::pair<PluginInterface*, int> added[] = {{&a, 1}, {nullptr, 1}, {&b, 2},
                                                          {&c, 1}, {&c, 0},      {&newerA, 1}};
        for (const auto& [one, owned] : added) ASSERT_TRUE(plugin.registerInterface(one, owned));
        EXPECT_EQ(plugin.getInterface(a.getInterfaceID()), &newerA);
        EXPECT_EQ(plugin.getInterface(a.getInterfaceID() | uint64_t{1} << 32), nullptr);

        EXPECT_TRUE(plugin.unregisterInterface(&c) && plugin.unregisterInterface(&newerA));
        EXPECT_FALSE(plugin.unregisterInterface(&newerA));
        const test::HeapFault fault(0);
        EXPECT_FALSE(plugin.registerInterface(&newerA, 1));
        EXPECT_EQ(plugin.getInterface(a.getInterfaceID()), &a);
        EXPECT_EQ(released, "");
    }
    EXPECT_EQ(released, "ac");
}

TEST(RuxoStringRef, ResizingLeavesOtherHoldersTheirText) {
    const RuxoStringRef original("abc");
    const struct {
        int32_t length;
        bool keepText;
        const char* text;
    } cases[] = {{10, true, "abc"}, {2, true, "ab"}, {10, false, ""}, {-1, true, nullptr}};
    for (const auto& [length, keepText, text] : cases) {
        RuxoStringRef copy = original;
        EXPECT_EQ(original.referenceCount(), 2);
        copy.resize(length, keepText);
        EXPECT_STREQ(copy.text(), text);
        EXPECT_EQ(original.referenceCount(), 1);
        EXPECT_STREQ(original.text(), "abc");
    }
    EXPECT_EQ(RuxoStringRef(nullptr).referenceCount(), 0);
}

TEST(RuxoStringRef, RunningOutOfMemoryLeavesNoText) {
    test::failEachAllocation([](const test::HeapFault& fault) {
        RuxoStringRef text("abcdef");
        RuxoStringRef shared = text;
        shared.resize(4, true);
        shared.resize(3, true);
        EXPECT_EQ(shared.empty(), fault.struck());
        if (!fault.struck()) {
            EXPECT_STREQ(shared.text(), "abc");
        }
    });
}

TEST(ExceptionMsg, ALongMessageIsCut) {
    const ExceptionMsg error("%d%s", 7, std::string(2000, 'x').c_str());
    EXPECT_EQ(ExceptionMsg(error).what(), '7' + std::string(1022, 'x'));
}

} // namespace
