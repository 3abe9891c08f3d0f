// Fading of an oscillator strip's knobs: the control manager and the playback-mode manager.
#include "editor/panes/osc/GuiOscCtrlMgr.h"

#include "mppi/gui/PanelFakes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

class OscStrip : public ::testing::Test
{
protected:
    OscStrip()
    {
        // The order of the arguments fixes the numbering: pot k answers to bit k of the fading
        // mask, and faded() reports the same k.
        _mgr.init(_pot[0], _pot[1], _pot[2], _pot[3], _pot[4], _pot[5], _pot[6], _pot[7], _pot[8]);
        _pbk.init(_mgr);
    }
    // Lists the faded pots by number and fails for one that is neither faded nor fully opaque.
    std::vector<int> faded() const
    {
        std::vector<int> v;
        for (int k = 0; k < 9; ++k)
        {
            const float t = _pot[size_t(k)]._transparency;
            if (t == GuiOscCtrlMgr::FADED) { v.push_back(k); }
            else { EXPECT_EQ(t, 1.f) << k; }
        }
        return v;
    }
    void playback(double v) { _pbk.misc_change_num_val(v, 1); }

    std::array<tvx::test::FakePot, 9> _pot;
    GuiOscCtrlMgr                     _mgr;
    PbkModeMgr                        _pbk;
};

TEST_F(OscStrip, NormalPlaybackFadesTheSyncKnobsOnly)
{
    // 243 is 128 + 64 + 32 + 16 + 2 + 1, so bits 0, 1, 4, 5, 6 and 7, the knobs expected below.
    // The mode switches at 0.5: 0.49 fades them and 0.5 does not.
    EXPECT_EQ(_pbk.get_mask(), 243);
    EXPECT_EQ(_mgr.get_mask(), 0u);
    playback(0.49);
    EXPECT_EQ(faded(), (std::vector<int>{0, 1, 4, 5, 6, 7}));
    for (const tvx::test::FakePot& p : _pot) { EXPECT_EQ(p._nbr_refresh, 1); }
    playback(0.5);
    EXPECT_TRUE(faded().empty());
}

TEST_F(OscStrip, FadesSetOtherwiseKeepTheirOwnBits)
{
    _mgr.set_ctrl_transparent(GuiOscCtrlMgr::CtrlOffset_MASTER_FINE, true);
    playback(0.0);
    playback(1.0);
    // Leaving normal playback clears the bits of its own mask and no others, so knob 3, faded
    // separately, stays faded.
    EXPECT_EQ(faded(), std::vector<int>{3});
    playback(0.0);
    EXPECT_EQ(faded(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7}));
    _mgr.set_all_ctrl_transparent(false);
    EXPECT_TRUE(faded().empty());
    EXPECT_EQ(_mgr.get_mask(), 0u);
    // The argument is a bit mask, not a knob number: 0x3 means knobs 0 and 1.
    _mgr.set_ctrl_transparent(0x3, true);
    EXPECT_EQ(faded(), (std::vector<int>{0, 1}));
    _mgr.set_all_ctrl_transparent(true);
    EXPECT_EQ(_mgr.get_mask(), 0x1FFu);
}

TEST(OscStripManagers, UnattachedManagersDoNothing)
{
    PbkModeMgr pbk;
    pbk.misc_change_num_val(0.0, 1);
    EXPECT_EQ(pbk.use_ctrl_mgr(), nullptr);
    GuiOscCtrlMgr mgr;
    // Without pots the mask is still kept: nine bits, 0x1FF.
    mgr.set_all_ctrl_transparent(true);
    EXPECT_EQ(mgr.get_mask(), 0x1FFu);
}

}  // namespace
