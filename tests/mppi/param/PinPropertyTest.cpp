/*
 * Checks that a pin property starts with the given number of unnamed channels, one by default,
 * keeps the remaining names when the channel count changes and copies names by value.
 */
#include "mppi/param/PinProperty.h"

#include <gtest/gtest.h>

namespace
{

TEST(PinProperty, ConstructedChannelsHaveEmptyNames)
{
    const mppi::PinProperty stereo(2);
    EXPECT_EQ(stereo.get_nbr_chn(), 2);
    EXPECT_EQ(stereo.get_chn_name(0), "");
    EXPECT_EQ(stereo.get_chn_name(1), "");
    EXPECT_EQ(stereo.get_name(), "");
    EXPECT_EQ(mppi::PinProperty().get_nbr_chn(), 1);
}

TEST(PinProperty, ChannelCountChangeKeepsRemainingNames)
{
    mppi::PinProperty pin(2);
    pin.set_name("Output");
    pin.set_chn_name(0, "Left output");
    pin.set_chn_name(1, "Right output");

    pin.set_nbr_chn(1);
    EXPECT_EQ(pin.get_name(), "Output");
    ASSERT_EQ(pin.get_nbr_chn(), 1);
    EXPECT_EQ(pin.get_chn_name(0), "Left output");

    // Growing back to two channels must give an empty second name; the earlier one was dropped
    // when the count went down to 1.
    pin.set_nbr_chn(2);
    ASSERT_EQ(pin.get_nbr_chn(), 2);
    EXPECT_EQ(pin.get_chn_name(0), "Left output");
    EXPECT_EQ(pin.get_chn_name(1), "");
}

TEST(PinProperty, CopiesAreDeep)
{
    mppi::PinProperty pin(1);
    pin.set_chn_name(0, "Mono");
    mppi::PinProperty copy = pin;
    pin.set_chn_name(0, "Changed");
    pin.set_name("Renamed");
    EXPECT_EQ(copy.get_chn_name(0), "Mono");
    EXPECT_EQ(copy.get_name(), "");
}

}  // namespace
