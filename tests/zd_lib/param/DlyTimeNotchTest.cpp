/*
 * Checks that the notches of a delay-time listener sit where the parameter's own beats-to-position
 * curve puts them. The listener hands a table of 21 beat values to its base class, and the test
 * converts the same table again and asks for exactly equal positions. Beats past the last notch,
 * and NaN, have to land on 1.0.
 */
#include "mppi/gui/listen/ListenerBase.h"
#include "mppi/gui/notch/TimeNotchListenerBase.h"
#include "mppi/gui/notch/TimeNotchTables.h"
#include "zd_lib/param/ParamVoiceDlyTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The band delay-time knob: its table starts at 0, so its notches come from the parameter's own
// conversion.
class DlyNotchListener
    : public mppi::TimeNotchListenerBase<mppi::ListenerBase, zd_lib::ParamVoiceDlyTime>
{
public:
    DlyNotchListener()
        : mppi::TimeNotchListenerBase<mppi::ListenerBase, zd_lib::ParamVoiceDlyTime>(
              mppi::TimeNotchTables::_delay_time_notch_list, 21)
    {
    }

protected:
    pengui::TextBox& do_use_unit_text_box() override { return _unit_tb; }

private:
    pengui::TextBox _unit_tb;
};

TEST(DlyTimeNotch, NotchesAreTheParametersOwnPositions)
{
    DlyNotchListener listener;
    // A fatal check, since the loop below indexes all 21 entries.
    ASSERT_EQ(listener.use_notch_pos_arr().size(), 21u);
    for (int i = 0; i < 21; ++i)
    {
        const double beats = mppi::TimeNotchTables::_delay_time_notch_list[i];
        EXPECT_EQ(listener.use_notch_pos_arr()[size_t(i)],
                  double(zd_lib::ParamVoiceDlyTime::conv_d_to_n(beats)))
            << i;
    }
    EXPECT_EQ(listener.use_notch_pos_arr().front(), 0.0);
    EXPECT_NEAR(listener.use_notch_pos_arr().back(), 1.0, 1e-7);
    EXPECT_EQ(listener.beats_to_norm_pos(8), 1.0);  // past the last notch
    EXPECT_EQ(listener.beats_to_norm_pos(NAN), 1.0);
}

}  // namespace
