// The mixer panes of the oscillator pane on a built editor with the real DSP part.
#include "MixPaneRig.h"

#include "editor/panes/mix/GuiPaneMixNoise.h"
#include "editor/panes/mix/GuiPaneMixOsc.h"
#include "editor/panes/mix/GuiPaneMixRm.h"
#include "editor/panes/mix/GuiPaneMixSub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace tvx::test
{
namespace
{

// Eleven rows in the order expected in the control group. The fader parameters stand 14 apart, one
// for the fader and 13 for its panels, so they run 406, 420 and so on up to 504. Fader positions
// come from the pane's own array.
std::vector<BoundCtrl> table_of(GuiPaneMixOsc& p)
{
    std::vector<BoundCtrl> t;
    for (int m = 0; m < 8; ++m)
    {
        t.push_back(bound(p.use_mix(m), 406 + 14 * m, GuiPaneMixOsc::_ctrl_coord_arr[m][0],
                          GuiPaneMixOsc::_ctrl_coord_arr[m][1]));
    }
    t.push_back(bound(p.use_spread(), 362, 77, 60));
    t.push_back(bound(p.use_bal(), 376, 77, 93));
    t.push_back(bound(p.use_sub_amt(), 277, 33, 82));
    return t;
}

// The sub faders carry on after the eight oscillator ones: 406 + 14 * 8 = 518, then 532, 546 and
// 560. The brightness type at 262 is plain, so the next modulatable control starts right after it
// at 263.
std::vector<BoundCtrl> table_of(GuiPaneMixSub& p)
{
    std::vector<BoundCtrl> t;
    for (int b = 0; b < 4; ++b)
    {
        t.push_back(bound(p.use_mix(b), 406 + 14 * (4 * 2 + b), 66 + 7 * b, 188));
    }
    t.push_back(bound(p.use_coarse(), 291, 27, 28));
    t.push_back(bound(p.use_fine(), 305, 56, 43));
    t.push_back(bound(p.use_bright(), 263, 23, 104));
    t.push_back(bound(p.use_bright_type(), 262, 19, 59, false));
    return t;
}

// The last four faders of the matrix: 406 + 14 * 12 = 574, then 588, 602 and 616.
std::vector<BoundCtrl> table_of(GuiPaneMixRm& p)
{
    std::vector<BoundCtrl> t;
    for (int b = 0; b < 4; ++b)
    {
        t.push_back(bound(p.use_mix(b), 406 + 14 * (4 * 3 + b), 21 + 7 * b, 188));
    }
    return t;
}

// Each modulatable control takes 14 indices, so 319, 333 and 347 follow one another and the plain
// stereo switch comes next at 347 + 14 = 361.
std::vector<BoundCtrl> table_of(GuiPaneMixNoise& p)
{
    return {bound(p.use_gain(), 319, 46, 176), bound(p.use_color(), 333, 23, 225),
            bound(p.use_bal(), 347, 144, 71), bound(p.use_stereo(), 361, 58, 138, false)};
}

// The tests below run once for each pane type and pick the matching table_of overload by the type
// of the pane. A further pane needs an overload and a place in the type list.
template <class P> class MixPane : public ::testing::Test
{
};
using MixPaneTypes = ::testing::Types<GuiPaneMixOsc, GuiPaneMixSub, GuiPaneMixRm, GuiPaneMixNoise>;
TYPED_TEST_SUITE(MixPane, MixPaneTypes);

TYPED_TEST(MixPane, BindsPlacesAndGroupsEveryControlInTableOrder)
{
    PaneRig<TypeParam> rig;
    // The whole group is compared with the table, so an extra, missing or reordered control fails
    // as well as a wrong binding.
    expect_bound_and_built(rig, table_of(rig.pane()));
    EXPECT_EQ(rig.pane().use_gui(), &rig._r.gui());
}

TYPED_TEST(MixPane, ShowAndHideChangeNothing)
{
    PaneRig<TypeParam>                           rig;
    const std::vector<pengui::ControlInterface*> before = rig.group();
    // Hide and show are called through the base class, as a caller that knows just the interface
    // would do.
    PaneInterface&                               pane   = rig.pane();
    pane.hide();
    pane.show();
    rig.pane().restore();
    EXPECT_EQ(rig.group(), before);
    for (const BoundCtrl& c : table_of(rig.pane())) { EXPECT_EQ(c.ctrl->get_group(), &rig.cgi()); }
}

// A pane constructed and never initialised goes cleanly; one detached before it goes leaves the
// editor working, with its meta-controls back on the editor's own controls.
TYPED_TEST(MixPane, TearsDownCleanlyWithTheEditorLivingOn)
{
    {
        // With false the rig neither initialises nor builds the pane, yet its destructor still
        // detaches it, so detach must cope with a pane that has no editor.
        PaneRig<TypeParam> unbuilt(false);
    }
    PaneRig<TypeParam>           rig;
    // The rows hold pointers into the pane. Once the pane is reset below, nothing but their index
    // may be used.
    const std::vector<BoundCtrl> table = table_of(rig.pane());
    // Selects a manager of the pane, so that detach has a current manager to clear. Otherwise the
    // master manager would be left pointing into a destroyed pane.
    table.front().mgr->select();
    rig.pane().detach();
    EXPECT_TRUE(rig.group().empty());
    EXPECT_EQ(rig._r.gui().use_master_mgr().use_current_mgr_ptr(), nullptr);
    // This also leaves the pointer null, so the rig's destructor does not detach a second time.
    rig._pane_uptr.reset();
    for (const BoundCtrl& c : table)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(rig._r.gui().use_mcl()[size_t(c.index)].use_control(),
                  &rig._r.data()._spare_knob_arr[size_t(c.index)]);
        rig._r.gui().set_param(c.index, 0.25f, 1);  // reaches the spare control
    }
}

TEST(MixPaneOsc, MatrixRowsAreTheHostsMixGains)
{
    PaneRig<GuiPaneMixOsc> rig;
    EXPECT_EQ(rig.name_of(406), "Mix Bus1-B1");
    EXPECT_EQ(rig.pane().use_mix(0)._listener.use_param(), &rig._r.dsp().get_param_ref(406));
    // Fader 5: the second oscillator to band 1.
    EXPECT_EQ(rig.name_of(476), "Mix Bus2-B2");
    // Fader 5 sits at 406 + 14 * 5 = 476. With four bands to a row, 5 = 4 * 1 + 1 is row 1 and
    // band 1 counted from zero, which the host's name counts from one as Bus2-B2.
    EXPECT_EQ(rig.pane().use_mix(5)._listener.use_param(), &rig._r.dsp().get_param_ref(476));
    EXPECT_EQ(rig.pane().use_mix(5)._ctrl.get_rel_coord(), pengui::Coord2D(164, 188));
}

TEST(MixPaneRm, FadersStandSevenPixelsApartFrom21)
{
    PaneRig<GuiPaneMixRm> rig;
    EXPECT_EQ(rig.name_of(574), "Mix RM-B1");
    // Spelled out as numbers, independently of the formula in table_of.
    const int index_arr[] = {574, 588, 602, 616};
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(rig.pane().use_mix(b)._listener.use_param(),
                  &rig._r.dsp().get_param_ref(index_arr[b]));
        EXPECT_EQ(rig.pane().use_mix(b)._ctrl.get_rel_coord().x, 21 + 7 * b);
    }
}

TEST(MixPaneSub, CoarseKnobSnapsToEverySemitone)
{
    PaneRig<GuiPaneMixSub>          rig;
    const std::vector<double>&      notches = rig.pane().get_coarse_notch_list();
    mppi::NormalizedParamInterface& param   = rig._r.dsp().get_param_ref(291);
    EXPECT_EQ(rig.name_of(291), "Osc Sub Pitch Transp Coarse");
    // One notch for each semitone from -36 to 36, which makes 36 + 1 + 36 = 73. The loop indexes
    // up to 72, so a shorter list must stop the test here.
    ASSERT_EQ(notches.size(), 73u);
    for (int s = -36; s <= 36; ++s)
    {
        // Semitone s stands at s + 36: -36 at 0, no transposition at 36 and +36 at 72.
        EXPECT_EQ(notches[size_t(s + 36)], param.normalize_val(s)) << s;
    }
    EXPECT_DOUBLE_EQ(param.denormalize_val(float(notches.front())), -36);
    EXPECT_DOUBLE_EQ(param.denormalize_val(float(notches.back())), 36);
    // The knob keeps the pane's list, not a copy.
    EXPECT_EQ(rig.pane().use_coarse()._ctrl.get_behaviour().get_notch_list(), &notches);
}

// The cell managers stay unattached: a fader move writes its parameter and nothing else.
TEST(MixPaneOsc, MovingAMatrixFaderChangesOnlyItsParameter)
{
    PaneRig<GuiPaneMixOsc> rig;
    ZDMalvarinDsp&         dsp = rig._r.dsp();
    const int              nbr = dsp.get_nbr_param();
    std::vector<float>     before;
    for (int i = 0; i < nbr; ++i) { before.push_back(dsp.get_param_ref(i).get_val()); }
    for (int m = 0; m < 8; ++m)
    {
        EXPECT_EQ(rig.pane().use_mix(m)._listener.get_misc_mgr(), nullptr);
        EXPECT_EQ(rig.pane().use_mix_misc_mgr(m).use_pl_mgr(), nullptr);
    }
    // Picks a target at least 0.3 away from the present value, so a fader that wrote nothing could
    // not pass: 0.7 leads to 0.2, and 0.3 leads to 0.8.
    const float target = (before[476] > 0.5f) ? 0.2f : 0.8f;
    rig.pane().use_mix(5)._ctrl.set_val_user(target, 1);
    for (int i = 0; i < nbr; ++i)
    {
        // Parameters other than the fader's must be bit for bit what they were, so mirroring or
        // linking to a neighbour would show up here.
        if (i == 476) { EXPECT_FLOAT_EQ(dsp.get_param_ref(i).get_val(), target); }
        else { EXPECT_EQ(dsp.get_param_ref(i).get_val(), before[size_t(i)]) << i; }
    }
}

// Satisfied by a pane that has a change_time_unit taking a TimeUnit. It lets the test state at
// compile time that a pane lacks the operation, where calling it would not compile.
template <class P>
concept has_time_unit = requires(P& p, const mppi::TimeUnit& u)
{
    p.change_time_unit(u);
};

// A time-unit change reaches every modulatable control's manager and no plain one; the noise
// pane has no time-unit operation.
TEST(MixPaneTimeUnit, ReachesElevenSevenAndFourManagers)
{
    PaneRig<GuiPaneMixOsc> osc;
    PaneRig<GuiPaneMixSub> sub;
    PaneRig<GuiPaneMixRm>  rm;
    const mppi::TimeUnit   beats = time_unit(mppi::TimeUnit::UnitType_BEATS);
    EXPECT_EQ(nbr_in_beats(table_of(osc.pane())), 0);
    osc.pane().change_time_unit(beats);
    sub.pane().change_time_unit(beats);
    rm.pane().change_time_unit(beats);
    // Eleven are the eight faders plus spread, balance and sub amount. Seven are four faders plus
    // coarse, fine and brightness, without the plain brightness type. Four are the RM faders
    // alone.
    EXPECT_EQ(nbr_in_beats(table_of(osc.pane())), 11);
    EXPECT_EQ(nbr_in_beats(table_of(sub.pane())), 7);
    EXPECT_EQ(nbr_in_beats(table_of(rm.pane())), 4);
    static_assert(has_time_unit<GuiPaneMixOsc> && !has_time_unit<GuiPaneMixNoise>);
}

// Members in the declared order: bundles, cell managers, then the display managers.
TEST(MixPaneLayout, MembersInDeclarationOrder)
{
    // Addresses become integers so that members of different types fit in one list. Rising order
    // then follows from the declaration order within the pane.
    auto addr   = [](const auto& x) { return reinterpret_cast<std::uintptr_t>(&x); };
    auto rising = [](std::initializer_list<std::uintptr_t> l)
    { return std::is_sorted(l.begin(), l.end()); };
    GuiPaneMixOsc osc;
    EXPECT_TRUE(rising({addr(osc.use_mix(0)), addr(osc.use_mix(7)), addr(osc.use_mix_misc_mgr(0)),
                        addr(osc.use_mix_misc_mgr(7)), addr(osc.use_spread()), addr(osc.use_bal()),
                        addr(osc.use_sub_amt()), addr(osc.use_bal_mgr()),
                        addr(osc.use_spread_mgr()), addr(osc.use_sub_gain_mgr())}));
    GuiPaneMixSub sub;
    EXPECT_TRUE(
        rising({addr(sub.use_mix(3)), addr(sub.use_mix_misc_mgr(0)), addr(sub.use_mix_misc_mgr(3)),
                addr(sub.use_coarse()), addr(sub.use_fine()), addr(sub.use_bright()),
                addr(sub.use_bright_type()), addr(sub.get_coarse_notch_list())}));
    // The notches need the parameter's range, so the list stays empty until the pane is set up on
    // an editor.
    EXPECT_TRUE(sub.get_coarse_notch_list().empty());
    GuiPaneMixRm rm;
    EXPECT_TRUE(rising({addr(rm.use_mix(3)), addr(rm.use_mix_misc_mgr(0))}));
    GuiPaneMixNoise noise;
    EXPECT_TRUE(rising({addr(noise.use_gain()), addr(noise.use_color()), addr(noise.use_bal()),
                        addr(noise.use_stereo()), addr(noise.use_noise_bal_mgr()),
                        addr(noise.use_noise_gain_mgr())}));
    // A manager that was given no picture layer keeps -1 as its picture and null as its layer.
    EXPECT_EQ(osc.use_mix_misc_mgr(3).get_pic(), -1);
    EXPECT_EQ(noise.use_noise_bal_mgr().use_pl_mgr(), nullptr);
    EXPECT_EQ(osc.use_gui(), nullptr);
}

}  // namespace
}  // namespace tvx::test
