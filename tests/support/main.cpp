/*
 * Runs all tests after pointing SystemDrive at the scratch folder.
 */
#include "tests/support/folders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    test::useScratchAsSystemDrive();
    return RUN_ALL_TESTS();
}
