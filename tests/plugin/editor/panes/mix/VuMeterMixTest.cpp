/*
 * Tests how a mix input's level reaches its meter. A custom event on the control runs the
 * listener, which reads the RMS value of its input from the mix stage, converts it to a position
 * and sends that only if it differs enough from the last one sent. Control and listener need each
 * other, so the rig links them both ways, and a refresh has no effect until a DSP object is set.
 */
#include "editor/panes/mix/VuMeterMixListener.h"

#include "engine/DspRig.h"
#include "engine/fx/MixStage.h"
#include "mppi/gui/PanelFakes.h"

#include <gtest/gtest.h>

namespace
{

struct MeterRig
{
    MeterRig()
    {
        _ctrl.set_listener(&_lst);
        _lst.set_ci(_ctrl);
    }
    tvx::test::PanelCtrl _ctrl;
    VuMeterMixListener   _lst;
};

TEST(VuMeterMix, StartsAtZeroAndSendsOnlyMovesBeyondAHundredth)
{
    MeterRig m;
    EXPECT_EQ(m._lst.get_last_pos(), 0.0);
    EXPECT_EQ(m._lst.get_precision(), 0.0099999997764825821);
    EXPECT_EQ(m._lst.get_index_mix_input(), -1);
    EXPECT_EQ(m._lst.use_dsp(), nullptr);
    EXPECT_DOUBLE_EQ(VuMeterMixListener::conv_level_to_pos(1.0f), 0.9);
    EXPECT_EQ(VuMeterMixListener::conv_level_to_pos(0.0f), 0.0);
    m._lst.send_pos(0.004);  // within the precision of the start
    EXPECT_EQ(m._ctrl.get_val(), 0.0);
    m._lst.send_pos(0.500);
    EXPECT_EQ(m._ctrl.get_val(), 0.500);
    // The distance counts from the last position sent: 0.505 is 0.005 from 0.500 and is dropped,
    // while 0.511 is 0.011 away and goes through.
    m._lst.send_pos(0.505);
    EXPECT_EQ(m._ctrl.get_val(), 0.500);
    m._lst.send_pos(0.511);
    EXPECT_EQ(m._ctrl.get_val(), 0.511);
}

TEST(VuMeterMix, RefreshWithoutADspObjectDoesNothing)
{
    MeterRig m;
    m._lst.set_index_mix_input(0);
    m._ctrl.set_val_auto(0.5, 1);
    m._ctrl.send_custom_event(0, nullptr);
    EXPECT_EQ(m._ctrl.get_val(), 0.5);
}

// On the real DSP object each meter shows its own mix input.
TEST(VuMeterMix, FollowsTheMixStageInputs)
{
    tvx::test::DspRig rig;
    ASSERT_EQ(0, rig._init_ret);
    MixStage& mix = *rig.dsp().use_mix_stage();
    mix.activate_rms_detection(true);
    rig.note_on(0, 60);
    for (int k = 0; k < 200; ++k) { rig.render(64); }
    EXPECT_GT(mix.get_rms_val_input(0), 0.f);
    for (int input = 0; input < MixStage::NBR_SRC; ++input)
    {
        SCOPED_TRACE(input);
        MeterRig m;
        m._lst.set_dsp(rig.dsp());
        m._lst.set_index_mix_input(input);
        m._ctrl.set_val_auto(0.5, 1);
        m._ctrl.send_custom_event(0, nullptr);
        const double pos = VuMeterMixListener::conv_level_to_pos(mix.get_rms_val_input(input));
        // A new listener starts from position 0, so a level that converts to 0.01 or less is not
        // sent and the control keeps the 0.5 set above.
        EXPECT_EQ(m._ctrl.get_val(), (pos > double(0.01f)) ? pos : 0.5);
    }
}

}  // namespace
