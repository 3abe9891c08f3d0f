/*
 * Pins entries of the CRC-32 lookup table and the accumulator convention, so a changed polynomial,
 * bit order or start value shows up.
 */
#include "basic/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

std::uint32_t crc_of(const char* txt)
{
    return basic::Crc32::update(0, reinterpret_cast<const std::uint8_t*>(txt), std::strlen(txt));
}

TEST(Crc32, TableEntries)
{
    EXPECT_EQ(basic::Crc32::_lut[0], 0u);
    EXPECT_EQ(basic::Crc32::_lut[1], 0x77073096u);
    EXPECT_EQ(basic::Crc32::_lut[255], 0x2D02EF8Du);
}

TEST(Crc32, AccumulatorStartsAtZeroWithoutInversion)
{
    EXPECT_EQ(crc_of("abc"), 0xCA6598D0u);
    // With no bytes the accumulator comes back as passed in.
    EXPECT_EQ(crc_of(""), 0u);
}

}  // namespace
