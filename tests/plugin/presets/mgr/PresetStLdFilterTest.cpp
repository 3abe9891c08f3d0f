#include "presets/mgr/PresetStLdFilter.h"

#include <gtest/gtest.h>

namespace
{

TEST(PresetStLdFilter, TogglesSetAndClearTheirGroups)
{
    PresetStLdFilter filter;
    EXPECT_EQ(filter.get_exclusion_filter(), 0);

    filter.set_toggle(PresetStLdFilter::Toggle_PARAMETERS, true);
    EXPECT_EQ(filter.get_exclusion_filter(), 0x87FF);
    filter.set_toggle(PresetStLdFilter::Toggle_SAMPLES, true);
    filter.set_toggle(PresetStLdFilter::Toggle_MALV_MIDI, true);
    filter.set_toggle(PresetStLdFilter::Toggle_AUTHOR, true);
    // With every toggle on only the tempo is taken from the source.
    EXPECT_EQ(filter.get_exclusion_filter(), 0xF7FF);

    filter.set_toggle(PresetStLdFilter::Toggle_SAMPLES, false);
    EXPECT_EQ(filter.get_exclusion_filter(), 0xD7FF);
    EXPECT_FALSE(filter.is_toggle_on(PresetStLdFilter::Toggle_SAMPLES));
    EXPECT_TRUE(filter.is_toggle_on(PresetStLdFilter::Toggle_AUTHOR));

    // Switching the parameters off keeps the other toggles' bits.
    filter.set_toggle(PresetStLdFilter::Toggle_PARAMETERS, false);
    EXPECT_EQ(filter.get_exclusion_filter(), 0x5000);
    filter.set_exclusion_filter(0xFFFF);
    EXPECT_TRUE(filter.is_toggle_on(PresetStLdFilter::Toggle_PARAMETERS));
}

}  // namespace
