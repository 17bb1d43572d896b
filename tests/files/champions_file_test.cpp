/*
 * Checks that InvalidAttributeValue flags 1, 2, 3, 7, 33, 35 and 39 as invalid, and does not flag
 * −1, 0, 8, 16, 32 or 40.
 */
#include "files/champions_file.h"

#include <gtest/gtest.h>

namespace {

TEST(ChampionsAttributes, InvalidValues) {
    for (int value : {1, 2, 3, 7, 33, 35, 39})
        EXPECT_TRUE(InvalidAttributeValue(value)) << value;
    for (int value : {-1, 0, 8, 16, 32, 40})
        EXPECT_FALSE(InvalidAttributeValue(value)) << value;
}

} // namespace
