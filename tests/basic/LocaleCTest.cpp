/*
 * Checks that numbers are printed and scanned with a decimal point while the process locale uses a
 * comma. The tests hold a CommaLocale on the stack for their whole duration. Where an expected
 * text contains the comma, is_active() is asked first, because such a locale may not be available.
 */
#include "basic/LocaleC.h"
#include "basic/fnc.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

TEST(LocaleC, PrintUsesPoint)
{
    tvx::test::CommaLocale comma;
    if (comma.is_active())
    {
        char raw[32];
        std::snprintf(raw, sizeof(raw), "%g", 1.5);
        EXPECT_STREQ(raw, "1,5");  // the process locale really is in effect
    }
    char buf[32];
    basic::snprintf_c(buf, sizeof(buf), "%g|%lf", 1.5, -0.25);
    EXPECT_STREQ(buf, "1.5|-0.250000");
    // The digits are cut to six characters, not rounded: rounding would give 3.1416.
    EXPECT_STREQ(basic::print_float(buf, 3.14159265, 6), "3.1415");
}

TEST(LocaleC, ScanUsesPoint)
{
    tvx::test::CommaLocale comma;
    double                 v = 0;
    EXPECT_EQ(basic::sscanf_c("2.75", "%lf", &v), 1);
    EXPECT_EQ(v, 2.75);
    char* end_ptr = nullptr;
    EXPECT_EQ(basic::strtod_c("0.125x", &end_ptr), 0.125);
    EXPECT_STREQ(end_ptr, "x");
    EXPECT_EQ(basic::strtof_c("-1.5", nullptr), -1.5f);
}

TEST(LocaleC, ScopeRestoresThreadLocale)
{
    tvx::test::CommaLocale comma;
    if (!comma.is_active()) { GTEST_SKIP() << "no locale with a decimal comma could be set up"; }
    {
        // The inner braces end the scope, after which the same call has to print the comma again.
        basic::LocaleCScope scope;
        char                buf[16];
        std::snprintf(buf, sizeof(buf), "%g", 0.5);
        EXPECT_STREQ(buf, "0.5");
    }
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%g", 0.5);
    EXPECT_STREQ(buf, "0,5");
}

}  // namespace
