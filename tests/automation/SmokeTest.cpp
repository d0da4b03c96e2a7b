/*
 * Checks that plainText shows 0.1 + 0.2 as 0.3, without binary rounding digits.
 */
#include <gtest/gtest.h>

#include "platform/automation/Collection.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/ErrorCodes.h"

using namespace zt;

TEST(Smoke, PlainTextOfSums) { EXPECT_EQ(plainText(Variant(0.1 + 0.2)), u"0.3"); }
