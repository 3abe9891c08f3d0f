/*
 * Tests the listeners and helpers around an effect band's strip of controls. Changes of filter
 * type or distortion gain go through a listener to the strip manager, which keeps one mask for
 * content and one for inactivity and dims the pots found in either. The cutoff tests check the
 * semitone notches and their switching with the frequency unit. The level meter is tested for its
 * scale, its movement threshold and its reading of a rendered DSP object, and a rectangle checker
 * for its borders.
 */
#include "editor/panes/common/CustomChecker.h"
#include "editor/panes/fx/CutoffCtrlListener.h"
#include "editor/panes/fx/DistoLvlListener.h"
#include "editor/panes/fx/FilterTypeListener.h"
#include "editor/panes/fx/GuiBandCtrlMgr.h"
#include "editor/panes/fx/VuMeterBandListener.h"

#include "engine/DspRig.h"
#include "engine/fx/Effect.h"
#include "mppi/gui/panel/MainParamMgrBase.h"
#include "mppi/gui/PanelFakes.h"
#include "pengui/win/CtrlGroupItem.h"
#include "zd_lib/gui/FilterTypeCtrl.h"
#include "zd_lib/param/ParamVoiceFilt.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace
{

// A pot that notes its transparency and redraws.
using DimPot = tvx::test::FakePot;

// Nine pots handed to the manager in offset order, so an index into _pot is also the control's
// offset and its bit in the masks.
class BandStrip : public ::testing::Test
{
protected:
    BandStrip()
    {
        _mgr.init(_pot[0], _pot[1], _pot[2], _pot[3], _pot[4], _pot[5], _pot[6], _pot[7], _pot[8]);
    }
    // Offsets of the dimmed pots.
    std::vector<int> dimmed() const
    {
        std::vector<int> v;
        for (int k = 0; k < 9; ++k)
        {
            // A pot that is not dimmed is also checked against 0, so a wrong transparency of 0
            // fails here instead of passing as undimmed.
            if (_pot[size_t(k)]._transparency == GuiBandCtrlMgr::DIMMED) { v.push_back(k); }
            else { EXPECT_NE(0.f, _pot[size_t(k)]._transparency) << k; }
        }
        return v;
    }
    // Sum over the strip; tests compare it before and after a change to see whether anything was
    // redrawn.
    int nbr_refresh() const
    {
        int n = 0;
        for (const DimPot& p : _pot) { n += p._nbr_refresh; }
        return n;
    }

    std::array<DimPot, 9> _pot;
    GuiBandCtrlMgr        _mgr;
};

TEST_F(BandStrip, InitChangesNoPotAndClearsBothMasks)
{
    EXPECT_EQ(0u, _mgr.get_transparent_mask());
    EXPECT_EQ(0u, _mgr.get_inactive_mask());
    EXPECT_EQ(0, nbr_refresh());
}

TEST_F(BandStrip, InactivityAndContentReasonsAreSeparate)
{
    _mgr.set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_DLY_FADER, true);  // delay linked
    EXPECT_EQ(std::vector<int>{0}, dimmed());
    // One changed bit refreshes the whole strip, each of the nine pots once.
    EXPECT_EQ(9, nbr_refresh());
    _mgr.set_activity(false);
    // 511 is 2^9 - 1, one bit for each pot. Inactivity has its own mask, so clearing it brings
    // back exactly the content dimming: pot 0 alone.
    EXPECT_EQ(511u, _mgr.get_inactive_mask());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), dimmed());
    _mgr.set_activity(true);
    EXPECT_EQ(std::vector<int>{0}, dimmed()) << "the linked delay stays dimmed";
    _mgr.set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_DLY_FADER, false);
    EXPECT_TRUE(dimmed().empty());
}

// Before init the masks are kept and no pot is touched (there is none to touch).
TEST(BandStripUnattached, KeepsItsMasksAndTouchesNoPot)
{
    GuiBandCtrlMgr mgr;
    mgr.set_ctrl_transparent(GuiBandCtrlMgr::CtrlOffset_PAN, true);
    mgr.set_activity(false);
    // The offset is the bit number, and the content mask is unaffected by the inactivity set after
    // it.
    EXPECT_EQ(1u << GuiBandCtrlMgr::CtrlOffset_PAN, mgr.get_transparent_mask());
    EXPECT_EQ(511u, mgr.get_inactive_mask());
}

// The selector bound to its band's filter type: resonance and fatness dimmed by type.
class FilterTypeBinding : public BandStrip
{
protected:
    // The selector is built before the listener is bound to it and to the strip manager that
    // BandStrip has already initialized.
    FilterTypeBinding()
    {
        _sel.init(_group);
        _sel.build();
        _sel.set_listener(&_lst);
        _lst.init(_sel, _mgr);
    }
    // Types 0 to 29 spread evenly over 0 to 1, so type 29 is exactly 1.0.
    void choose(int type) { _sel.set_val_user(double(float(type) / 29.0f), 100); }

    pengui::CtrlGroupItem  _group;
    zd_lib::FilterTypeCtrl _sel;
    FilterTypeListener     _lst;
};

TEST_F(FilterTypeBinding, TypesWithoutResonanceOrFatnessDimTheirKnob)
{
    struct Row
    {
        int              type;
        std::vector<int> dim;
    };
    // The rows run on one selector, so each also checks that the previous dimming is lifted: type
    // 4 frees the resonance dimmed by type 3, and type 0 at the end clears what type 10 left.
    const Row rows[] = {
        {3, {GuiBandCtrlMgr::CtrlOffset_RESO}},      // "LP STD 6dB"
        {4, {}},                                     // "LP STD 12dB"
        {24, {GuiBandCtrlMgr::CtrlOffset_FATNESS}},  // "Notch SVF"
        {25, {GuiBandCtrlMgr::CtrlOffset_FATNESS}},  // "Notch STD"
        {29, {GuiBandCtrlMgr::CtrlOffset_RESO}},     // "Ring Mod"
        {10, {GuiBandCtrlMgr::CtrlOffset_RESO}},     // "HP STD 6dB"
        {0, {}},
    };
    for (const Row& r : rows)
    {
        choose(r.type);
        EXPECT_EQ(r.dim, dimmed()) << r.type;
        EXPECT_EQ(r.type, _sel.compute_index()) << "the selector follows its value";
    }
}

TEST_F(FilterTypeBinding, SameDimmingRedrawsNothing)
{
    choose(3);
    // Types 3 and 10 both dim the resonance alone, so the second choice leaves the mask as it was
    // and no pot is refreshed.
    const int n = nbr_refresh();
    choose(10);  // still no resonance
    EXPECT_EQ(n, nbr_refresh());
}

TEST_F(FilterTypeBinding, AutomaticChangeMovesTheSelector)
{
    _sel.set_val_auto(double(27.0f / 29.0f), 1);
    EXPECT_EQ(27, _sel.compute_index());
    EXPECT_TRUE(dimmed().empty());
    // 1.0 is type 29, which dims the resonance; type 27 before it dims nothing.
    _sel.set_val_auto(1.0, 1);
    EXPECT_EQ(std::vector<int>{GuiBandCtrlMgr::CtrlOffset_RESO}, dimmed());
}

TEST_F(BandStrip, DistortionGainNearZeroDimsTypeAndDensity)
{
    tvx::test::PanelCtrl ctrl;
    DistoLvlListener     lst;
    lst.init(_mgr);
    ctrl.set_listener(&lst);
    const std::vector<int> off = {GuiBandCtrlMgr::CtrlOffset_DIST_TYPE,
                                  GuiBandCtrlMgr::CtrlOffset_DIST_DENSITY};
    // The threshold is 0.005 as a float, which is 0.004999999888241291 as a double. The double
    // 0.005 lies just above it and counts as on, while the exact threshold below counts as off.
    ctrl.set_val_user(0.0049, 100);
    EXPECT_EQ(off, dimmed());
    ctrl.set_val_user(0.005, 100);
    EXPECT_TRUE(dimmed().empty());
    ctrl.set_val_user(0.004999999888241291, 100);  // the threshold itself is off
    EXPECT_EQ(off, dimmed());
    ctrl.set_val_user(0.0, 100);
    // Counted after the first zero, so what follows covers only repeats, one by the user and one
    // automatic.
    const int n = nbr_refresh();
    ctrl.set_val_user(0.0, 100);
    ctrl.set_val_auto(0.0, 1);
    EXPECT_EQ(n, nbr_refresh()) << "repeated zeros redraw nothing";
}

// Cutoff knob with the band cutoff parameter, in a main-parameter panel with a unit box.
class CutoffFixture : public ::testing::Test
{
protected:
    // Empty overrides make the abstract panel base usable here; the tests need only its link
    // between the listener and the unit text box.
    class Panel : public mppi::MainParamMgrBase
    {
    protected:
        void do_set_master_mgr_ptr(mppi::MasterMgr2*) override {}
        void do_set_index(int) override {}
        void do_associate_param() override {}
        bool do_has_mod() const override { return false; }
        void do_change_time_unit(const mppi::TimeUnit&) override {}
        void do_activate_beat_unit_display(bool) override {}
        void do_check_param_highlight(pengui::HighlightInfo&) override {}
        void do_select_pre() override {}
        void do_select() override {}
        void do_deselect() override {}
    };

    CutoffFixture()
    {
        _param.init(1000.0, 0, 0, _param_unit);
        _pot.set_listener(&_lst);
        _lst.associate_param(660, _param);
        _panel.set_ctrl_listener(&_lst);
        _panel.set_tb_unit(_unit_tb);
        // Comes last because the notches are positions on the scale of the parameter associated
        // above.
        _lst.build_notch_list();
    }

    mppi::FreqUnit                    _param_unit;
    zd_lib::ParamVoiceFiltCutoff      _param;
    tvx::test::FakePot                _pot;
    CutoffCtrlListener                _lst;
    Panel                             _panel;
    basic::SharedPtr<pengui::TextBox> _unit_tb{new pengui::TextBox};
};

TEST_F(CutoffFixture, NotchAtEverySemitoneOfTheBandCutoff)
{
    const std::vector<double>& list = _lst.get_notch_list();
    // 135 - 16 + 1 = 120 notches, from about 20.6 Hz to about 19912 Hz. The two ends must be
    // exactly 0 and 1, so the loop below covers only the notes between them.
    ASSERT_EQ(120u, list.size());  // notes 16 to 135
    EXPECT_EQ(0.0, list.front());
    EXPECT_EQ(1.0, list.back());
    for (int k = 1; k < 119; ++k)
    {
        // Equal temperament with note 69 at 440 Hz: k = 53 gives 16 + 53 - 69 = 0 and thus 440 Hz.
        // A frequency converted by the listener must equal its notch to the last bit, hence the
        // exact comparison.
        const double hz = 440.0 * std::pow(2.0, (16 + k - 69) / 12.0);
        EXPECT_EQ(double(_param.normalize_val(hz)), list[size_t(k)]) << "note " << 16 + k;
        EXPECT_EQ(list[size_t(k)], _lst.freq_to_norm_pos(hz));
    }
}

TEST_F(CutoffFixture, NoteUnitSetsNotchesHertzRemovesThem)
{
    mppi::FreqUnit notes;
    notes.set_unit(mppi::FreqUnit::Unit_NOTE);
    _lst.set_freq_unit(notes);
    EXPECT_EQ(1, _pot._nbr_notch_set);
    // The pot is given the address of the listener's own list, not a copy, so that list has to
    // stay in place while the notches are set.
    EXPECT_EQ(&_lst.get_notch_list(), _pot._notch_ptr);
    EXPECT_EQ(1, _pot._nbr_stop);
    _lst.set_freq_unit(notes);  // same unit: nothing
    EXPECT_EQ(1, _pot._nbr_notch_set);
    EXPECT_EQ(1, _pot._nbr_stop);

    _lst.set_freq_unit(mppi::FreqUnit{});
    EXPECT_EQ(1, _pot._nbr_notch_removed);
    EXPECT_EQ(nullptr, _pot._notch_ptr);
    // The expected text is read from the parameter itself, so the box must show the unit the
    // parameter now reports.
    char unit[64] = {};
    _param.get_unit(unit, sizeof(unit));
    EXPECT_EQ(unit, _unit_tb->get_text());
}

TEST(VuMeterBand, LevelToPosition)
{
    struct Row
    {
        float  level;
        double pos;
    };
    // A level of 1 sits at 0.9 and a doubling to 2 fills the last tenth. Silence and very small
    // levels both end at 0.
    const Row rows[] = {{1e-7f, 0.0}, {0.f, 0.0}, {1.f, 0.9}, {2.f, 1.0}};
    for (const Row& r : rows)
    {
        EXPECT_NEAR(r.pos, VuMeterBandListener::conv_level_to_pos(r.level), 1e-12) << r.level;
    }
}

TEST(VuMeterBand, MovesWithinThePrecisionAreNotSent)
{
    tvx::test::PanelCtrl ctrl;
    VuMeterBandListener  lst;
    ctrl.set_listener(&lst);
    lst.set_ci(ctrl);
    EXPECT_EQ(0.009999999776482582, lst.get_precision());
    // The last sent position starts at -1, outside the scale, so even a first position of 0 counts
    // as a move.
    lst.send_pos(0.0);  // from -1: sent
    EXPECT_EQ(0.0, ctrl.get_val());
    // A move of exactly the precision is held back; only a larger one goes through.
    lst.send_pos(0.009999999776482582);
    EXPECT_EQ(0.0, ctrl.get_val());
    // 0.01 exceeds the precision when measured from 0, the last position sent. Had the held-back
    // value become the reference, the distance would be about 2e-10 and nothing would be sent.
    lst.send_pos(0.01);
    EXPECT_EQ(0.01, ctrl.get_val());
    // The precision is kept between 1e-9 and 0.25, so 0 and 4 end at the two limits.
    lst.set_precision(0.f);
    EXPECT_EQ(1e-9, lst.get_precision());
    lst.set_precision(4.f);
    EXPECT_EQ(0.25, lst.get_precision());
}

TEST(VuMeterBand, RefreshWithoutADspObjectDoesNothing)
{
    tvx::test::PanelCtrl ctrl;
    VuMeterBandListener  lst;
    ctrl.set_listener(&lst);
    lst.set_ci(ctrl);
    lst.set_index_band(0);
    lst.set_type(1);
    // A marker value: a refresh that wrote anything else to the control would change it.
    ctrl.set_val_auto(0.5, 1);
    ctrl.send_custom_event(0, nullptr);
    EXPECT_EQ(0.5, ctrl.get_val());
}

// On the real DSP object the input meter stays at 0 (its detector is never switched on), while
// the output meter follows the band.
TEST(VuMeterBand, RealBandsOutputMovesInputStaysAtZero)
{
    tvx::test::DspRig rig;
    ASSERT_EQ(0, rig._init_ret);
    for (int b = 0; b < Effect::NBR_BANDS; ++b)
    {
        // Output detection is switched on in every band before the note, so the 200 blocks of 64
        // samples rendered below are measured.
        rig.dsp().use_effect()->use_band(b).activate_rms_detection(true);
    }
    rig.note_on(0, 60);
    for (int k = 0; k < 200; ++k) { rig.render(64); }
    double max_out = 0;
    for (int b = 0; b < Effect::NBR_BANDS; ++b)
    {
        for (int type : {0, 1})
        {
            // A new listener for each band and type starts from -1 again, so a reading of 0 is
            // still sent and replaces the 0.5 set below.
            tvx::test::PanelCtrl ctrl;
            VuMeterBandListener  lst;
            ctrl.set_listener(&lst);
            lst.set_ci(ctrl);
            lst.set_dsp(rig.dsp());
            lst.set_index_band(b);
            lst.set_type(type);
            ctrl.set_val_auto(0.5, 1);
            ctrl.send_custom_event(0, nullptr);
            // Type 0 reads the input and type 1 the output. The outputs are judged by their
            // maximum, so a band that stays silent does not fail the test.
            if (type == 0) { EXPECT_EQ(0.0, ctrl.get_val()) << "band " << b; }
            else { max_out = std::max(max_out, ctrl.get_val()); }
        }
    }
    EXPECT_GT(max_out, 0.0);
}

TEST(CustomCheckerTest, HalfOpenRectangle)
{
    CustomChecker c;
    // Until a rectangle is set no point is inside, not even the origin or the lowest coordinates.
    for (const pengui::Coord2D p : {pengui::Coord2D{0, 0}, pengui::Coord2D{INT_MIN, INT_MIN}})
    {
        EXPECT_FALSE(c.check_point(p));
    }
    // Left and top edges belong to the rectangle, right and bottom do not: x runs from 0 to 16 and
    // y from 0 to 13.
    c.set_check_rect(pengui::Rect(0, 0, 17, 14));
    EXPECT_TRUE(c.check_point({0, 0}));
    EXPECT_TRUE(c.check_point({16, 13}));
    EXPECT_FALSE(c.check_point({17, 0}));
    EXPECT_FALSE(c.check_point({0, 14}));
    EXPECT_FALSE(c.check_point({-1, 0}));
}

}  // namespace
