#include "foundation/zorutils/numeric_locale.h"
#include "foundation/zorutils/param_logger.h"
#include "tests/support/comma_locale.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"

#include <clocale>
#include <vector>

using ZORUtils::ZorString;

namespace {

class ParamLogger : public testing::Test {
protected:
    struct Logger : ZORUtils::BaseParamLogger {
        struct Param {
            const char* name; ///< Null for a parameter that does not exist.
            bool isTable;
            std::vector<const char*> values;
        };

        bool getParamInfo(int index, ZorString* name, int* tableSize) override {
            *name = params[index].name;
            *tableSize = params[index].isTable ? int(params[index].values.size()) : -1;
            return params[index].name != nullptr;
        }
        void getParamValue(int index, ZorString* text, int tableIndex) override {
            *text = params[index].values[tableIndex];
        }

        std::vector<Param> params = {{"size", false, {"1"}},     {nullptr, false, {}}, {"seed", false, {"7"}},
                                     {"list", true, {"a", "b"}}, {"none", true, {}},   {"see", false, {"x"}}};
    };

    ParamLogger() { test::writeFile(path, ""); }

    bool log(int frame, const char* name = "Fire", uint64_t owner = 1, int key = 0) {
        return logger.logParams(path.c_str(), name, {0, owner}, key, 6, frame, "other, seed\xC3\tsiz");
    }

    /// What was written since the last call.
    std::string written() {
        const std::string text = test::readTextFile(path);
        test::writeFile(path, "");
        return text;
    }

    std::string path = test::scratchPath("params.txt");
    Logger logger;
};

TEST_F(ParamLogger, WritesEverythingOnceAndThenOnlyChanges) {
    EXPECT_TRUE(log(5));
    EXPECT_EQ(written(), "_____________________F5\nFire\nsize=1\nlist=2 -> a,b,\nnone=0 -> \nsee=x\n");

    logger.params[2].values = {"8"};
    EXPECT_FALSE(log(6));
    logger.params[0].values = {"2"};
    logger.params[3].values = {"c"};
    EXPECT_FALSE(log(5));
    EXPECT_EQ(written(), "");

    EXPECT_TRUE(log(6));
    EXPECT_EQ(written(), "_____________________F6\nFire\nsize=2\nlist=1 -> c,\n");
}

TEST_F(ParamLogger, TellsObjectsApartByNameOwnerAndKey) {
    EXPECT_TRUE(log(1) && log(2, "Smoke") && log(2, "Fire", 2) && log(2, "Fire", 1, 1));
    EXPECT_FALSE(log(2));
}

TEST_F(ParamLogger, RemembersValuesThatCouldNotBeWritten) {
    const std::string goodPath = std::exchange(path, test::scratchPath("missing/params.txt"));
    EXPECT_TRUE(log(1));
    path = goodPath;
    EXPECT_FALSE(log(2));
    EXPECT_EQ(written(), "");
}

TEST_F(ParamLogger, LeaksNothingWhenMemoryRunsOut) {
    test::failEachAllocation([&](const test::HeapFault&) {
        Logger fresh;
        EXPECT_TRUE(fresh.logParams(path.c_str(), "Fire", {}, 0, 6, 1, nullptr));
        fresh.params[0].values = {"2"};
        fresh.logParams(path.c_str(), "Fire", {}, 0, 6, 2, nullptr);
    });
}

TEST(NumericLocale, WritesAPointInsideAndRestoresTheComma) {
    ASSERT_TRUE(test::useDecimalComma());
    {
        const CNumericLocale guard;
        EXPECT_EQ(ZorString::format("%.1f", 1.5), "1.5");
    }
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace
