// Holds the test programs' shared precompiled header; the programs reuse it, nobody runs this one.
#include <gtest/gtest.h>

TEST(PchHolder, Builds)
{
    SUCCEED();
}
