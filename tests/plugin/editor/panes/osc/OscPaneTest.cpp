// The oscillator pane, its strips and its oscillator items on a built editor with the real DSP
// part.
#include "../mix/MixPaneRig.h"

#include "editor/panes/osc/GuiPaneOsc.h"
#include "engine/fx/MixStage.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "basic/fnc.h"
#include "mppi/units/FreqUnit.h"
#include "pengui/win/MouseMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <typeinfo>

namespace tvx::test
{
namespace
{

using OscRig = PaneRig<GuiPaneOsc>;

// The twelve controls of item k in member order, each at its absolute parameter; d: the item's
// place in its pane.
std::vector<BoundCtrl> table_of(GuiPaneOscItem& it, pengui::Coord2D d = {})
{
    // Each oscillator owns 116 parameters, starting at 1 for the first and 117 for the second.
    // Eight modulatable controls take 14 each, up to offset 111, and four plain ones follow at 112
    // to 115. A bare item reports oscillator -1, so the table holds only for an item that has been
    // initialised.
    const int p0 = 1 + 116 * it.get_osc();
    return {
        bound(it.use_slave_coarse(), p0 + 28, d.x + 38, d.y + 96),
        bound(it.use_slave_fine(), p0 + 42, d.x + 67, d.y + 109),
        bound(it.use_master_coarse(), p0 + 0, d.x + 38, d.y + 52),
        bound(it.use_master_fine(), p0 + 14, d.x + 67, d.y + 65),
        bound(it.use_sync_speed(), p0 + 70, d.x + 163, d.y + 96),
        bound(it.use_sync_pos(), p0 + 56, d.x + 109, d.y + 96),
        bound(it.use_link_pitch(), p0 + 84, d.x + 204, d.y + 57),
        bound(it.use_link_speed(), p0 + 98, d.x + 204, d.y + 103),
        bound(it.use_auto_gain(), p0 + 112, d.x + 235, d.y + 71, false),
        bound(it.use_pbk_mode(), p0 + 114, d.x + 118, d.y + 45, false),
        bound(it.use_sync_style(), p0 + 113, d.x + 168, d.y + 45, false),
        bound(it.use_loop(), p0 + 115, d.x + 0, d.y + 0, false),
    };
}

// Relies on the strips of the two oscillators being consecutive values of the enum.
pengui::Coord2D shift_of(const GuiPaneOsc& pane, int k)
{
    return pane.get_strip_shift(GuiPaneOsc::Strip(GuiPaneOsc::Strip_OSC_0 + k));
}

// Rows stand in the order in which the strip adds its controls to the group. The filter type at
// 233 follows the second oscillator's last parameter, 232.
std::vector<BoundCtrl> global_table(GuiPaneOscGlobal& g)
{
    return {bound(g.use_vca(), 390, 35, 39), bound(g.use_flt_freq(), 234, 35, 114),
            bound(g.use_flt_q(), 248, 35, 174), bound(g.use_flt_type(), 233, 13, 217, false)};
}

// Drops the binding data and keeps the order, for comparison with the group.
std::vector<pengui::ControlInterface*> ctrls(const std::vector<BoundCtrl>& t)
{
    std::vector<pengui::ControlInterface*> v;
    for (const BoundCtrl& c : t) { v.push_back(c.ctrl); }
    return v;
}

// The controls of it that are in the group, in group order.
std::vector<pengui::ControlInterface*> shown_of(OscRig& rig, GuiPaneOscItem& it)
{
    // Fourteen candidates: the twelve parameter controls plus the sample's picture layer and name
    // box, which have no parameter and so are not in the table.
    std::vector<pengui::ControlInterface*> all = ctrls(table_of(it));
    all.push_back(&it.use_spl_state_pl());
    all.push_back(&it.use_spl_name_tb());
    std::vector<pengui::ControlInterface*> v;
    for (pengui::ControlInterface* c : rig.group())
    {
        if (std::find(all.begin(), all.end(), c) != all.end()) { v.push_back(c); }
    }
    return v;
}

TEST(OscItem, EachControlIsBoundToItsOscillatorsParameter)
{
    OscRig rig;
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        GuiPaneOscItem& it = rig.pane().use_osc_pane(k);
        EXPECT_EQ(it.get_osc(), k);
        EXPECT_EQ(it.use_gui(), &rig._r.gui());
        for (const BoundCtrl& c : table_of(it, shift_of(rig.pane(), k))) { expect_bound(rig, c); }
    }
    GuiPaneOscItem& it1 = rig.pane().use_osc_pane(1);
    // The second item's indices written out as a check on the formula: 1 + 116 = 117, then 117 +
    // 28 = 145, 117 + 112 = 229 and 117 + 115 = 232.
    EXPECT_EQ(it1.use_master_coarse()._mgr.get_index(), 117);
    EXPECT_EQ(it1.use_slave_coarse()._mgr.get_index(), 145);
    EXPECT_EQ(it1.use_auto_gain()._mgr.get_index(), 229);
    EXPECT_EQ(it1.use_loop()._mgr.get_index(), 232);
    EXPECT_EQ(rig.name_of(145), "Osc 2 Slave Transp Coarse");
    GuiPaneOscItem& it0 = rig.pane().use_osc_pane(0);
    EXPECT_EQ(it0.use_slave_coarse()._mgr.get_index(), 29);
    EXPECT_EQ(it0.use_pbk_mode()._mgr.get_index(), 115);
    // Master coarse's panels: LFO on 2 to 7, envelope on 8 to 14.
    std::vector<int> want;
    for (int i = 2; i <= 14; ++i) { want.push_back(i); }
    EXPECT_EQ(panel_indices(it0.use_master_coarse()._mgr), want);
}

TEST(OscItem, ClickOnTheNameBoxReachesTheSampleListener)
{
    OscRig          rig;
    GuiPaneOscItem& it = rig.pane().use_osc_pane(1);
    EXPECT_EQ(it.use_spl_listener().use_gui(), &rig._r.gui());
    // Both the event id and the oscillator number must be the item's own, so that a sample chosen
    // from this box lands on the second oscillator.
    EXPECT_EQ(it.use_spl_listener().get_event_id(), 1);
    EXPECT_EQ(it.use_spl_listener().get_osc(), 1);
    EXPECT_EQ(it.use_spl_name_tb().get_listener(), &it.use_spl_listener());
    EXPECT_FALSE(it.use_spl_name_tb().is_editable());
    EXPECT_EQ(it.use_spl_name_tb().get_text(), "<No selected sample>");
    EXPECT_EQ(it.use_spl_name_tb().get_rel_coord(),
              pengui::Coord2D(69, 12) + shift_of(rig.pane(), 1));
    EXPECT_EQ(it.use_spl_name_tb().get_font_color(), 1054728);
    EXPECT_EQ(it.use_spl_name_tb().get_frame_size(), pengui::Coord2D(210, 12));
    pengui::MouseClick click(pengui::Rect(), pengui::Coord2D(0, 0), pengui::MouseClick::PRIMARY,
                             pengui::MouseClick::NO_KEY, pengui::MouseClick::RELEASED);
    it.use_spl_name_tb().mouse_click(click);
    EXPECT_EQ(rig._r._dialogs._argv_arr.size(), 1u);  // the file dialog, cancelled
}

TEST(OscItem, FreshBuildShowsTheTranspositionKnobsAndSampleControlsOnly)
{
    OscRig                                 rig;
    // Builds the expected front of the group in order: the global strip's four controls, its four
    // meters, then six controls for each oscillator, 20 in all.
    std::vector<pengui::ControlInterface*> want = ctrls(global_table(rig.pane().use_global_pane()));
    for (int i = 0; i < 4; ++i) { want.push_back(&rig.pane().use_global_pane().use_vu(i)._rail); }
    for (int k = 0; k < 2; ++k)
    {
        GuiPaneOscItem& it = rig.pane().use_osc_pane(k);
        for (pengui::ControlInterface* c : std::initializer_list<pengui::ControlInterface*>{
                 &it.use_slave_coarse()._ctrl, &it.use_slave_fine()._ctrl,
                 &it.use_master_coarse()._ctrl, &it.use_master_fine()._ctrl, &it.use_spl_state_pl(),
                 &it.use_spl_name_tb()})
        {
            want.push_back(c);
        }
    }
    const std::vector<pengui::ControlInterface*> group = rig.group();
    // The range taken from the group below is as long as the expected list, so a shorter group has
    // to stop the test first.
    ASSERT_GE(group.size(), want.size());
    EXPECT_EQ(
        std::vector<pengui::ControlInterface*>(group.begin(), group.begin() + long(want.size())),
        want);
    // The mixer panes come between the compared front and this layer, which must stay last in the
    // group.
    EXPECT_EQ(group.back(), &rig.pane().use_osc_pl());
    EXPECT_EQ(std::count(group.begin(), group.end(), &rig.pane().use_mix_pl()), 0);
    EXPECT_EQ(rig.pane().use_osc_pl().get_rel_coord(),
              pengui::Coord2D(108, 97) + rig.pane().get_strip_shift(GuiPaneOsc::Strip_OSC_PL));
    // The balance layer keeps the opacities of its style until a display manager draws; the
    // mixer layer has no pictures and no group.
    ASSERT_EQ(rig.pane().use_osc_pl().get_nbr_pic(), 4);
    for (int n = 0; n < 4; ++n) { EXPECT_EQ(rig.pane().use_osc_pl().get_alpha(n), 0.f) << n; }
    // The display manager already holds an opacity of 1 for picture 0, while the layer itself
    // still shows 0.
    EXPECT_EQ(rig.pane().use_osc_pl_mgr().get_alpha(0), 1.f);
    EXPECT_EQ(rig.pane().use_mix_pl().get_nbr_pic(), 0);
    EXPECT_EQ(rig.pane().use_mix_pl().get_group(), nullptr);
    EXPECT_EQ(rig.pane().use_mix_pl_mgr().use_pl(), &rig.pane().use_mix_pl());
}

TEST(OscItem, ExpertModeAddsAndRemovesExactlyTheExpertControls)
{
    OscRig                                       rig;
    GuiPaneOscItem&                              it     = rig.pane().use_osc_pane(0);
    const std::vector<pengui::ControlInterface*> base   = shown_of(rig, it);
    const size_t                                 size   = rig.group().size();
    // The order matters: these are compared with the last seven entries of the group, where expert
    // mode appends them.
    std::vector<pengui::ControlInterface*>       expert = {
              &it.use_sync_speed()._ctrl, &it.use_sync_pos()._ctrl,  &it.use_link_pitch()._ctrl,
              &it.use_link_speed()._ctrl, &it.use_auto_gain()._ctrl, &it.use_pbk_mode()._ctrl,
              &it.use_sync_style()._ctrl};
    it.set_ui_level_expert(true);
    std::vector<pengui::ControlInterface*> group = rig.group();
    ASSERT_EQ(group.size(), size + 7);
    EXPECT_EQ(std::vector<pengui::ControlInterface*>(group.end() - 7, group.end()), expert);
    // Refreshing in the same mode must not add the controls a second time.
    it.refresh_expert_controls();
    EXPECT_EQ(rig.group(), group);
    it.set_ui_level_expert(false);
    EXPECT_EQ(rig.group().size(), size);
    EXPECT_EQ(shown_of(rig, it), base);
    // Looks at the group both with and without expert mode: the loop control is bound to its
    // parameter but is placed in the group in neither.
    for (const std::vector<pengui::ControlInterface*>& g : {group, rig.group()})
    {
        EXPECT_EQ(std::count(g.begin(), g.end(), &it.use_loop()._ctrl), 0);
    }
}

TEST(OscItem, BothCoarseKnobsShareOneSemitoneList)
{
    OscRig rig;
    for (int k = 0; k < 2; ++k)
    {
        GuiPaneOscItem&                 it    = rig.pane().use_osc_pane(k);
        const std::vector<double>&      list  = it.get_coarse_notch_list();
        mppi::NormalizedParamInterface& param = rig._r.dsp().get_param_ref(1 + 116 * k);
        // One notch for each semitone from -36 to 36, with the ends taken from the master coarse
        // parameter of this oscillator.
        ASSERT_EQ(list.size(), 73u);
        EXPECT_EQ(list.front(), param.normalize_val(-36));
        EXPECT_EQ(list.back(), param.normalize_val(36));
        // Compares addresses, not contents: both knobs point into the item's list, so the list
        // must stay in place while they use it.
        EXPECT_EQ(it.use_master_coarse()._ctrl.get_behaviour().get_notch_list(), &list);
        EXPECT_EQ(it.use_slave_coarse()._ctrl.get_behaviour().get_notch_list(), &list);
    }
}

// The playback mode's listener carries the fading manager; every other wired control carries the
// mirror of its own parameter offset, and the loop none.
TEST(OscItem, SideManagersOfTheListeners)
{
    OscRig          rig;
    GuiPaneOscItem& it = rig.pane().use_osc_pane(1);
    EXPECT_EQ(it.use_pbk_mode()._listener.get_misc_mgr(), &it.use_pbk_mode_mgr());
    EXPECT_EQ(it.use_pbk_mode_mgr().use_ctrl_mgr(), &it.use_ctrl_mgr());
    // Manager 114 keeps the listener it was given first.
    EXPECT_EQ(it.use_rc_mgr(114).get_def_list_ptr(), &it.use_pbk_mode()._listener);
    EXPECT_EQ(it.use_loop()._listener.get_misc_mgr(), nullptr);
    // The default shift will do, since positions are not looked at here.
    for (const BoundCtrl& c : table_of(it))
    {
        // Turns the index into an offset within the second oscillator, whose parameters start at
        // 117. Offsets 114 and 115, the playback mode and the loop, were checked above and are
        // skipped.
        const int offset = c.index - 117;
        if (offset == 114 || offset == 115) { continue; }
        SCOPED_TRACE(offset);
        EXPECT_EQ(c.listener->get_misc_mgr(), &it.use_rc_mgr(offset));
        EXPECT_EQ(it.use_rc_mgr(offset).get_def_list_ptr(), c.listener);
        // With two oscillators there is a single mirror, so one slot is enough. Offset 14 of this
        // item, parameter 131, must give 15.
        int mirror[1] = {};
        ASSERT_TRUE(it.use_rc_mgr(offset).find_ind_mirror_arr(mirror));
        EXPECT_EQ(mirror[0], 1 + offset);  // the same parameter of oscillator 0
    }
    // Offset 3 belongs to a modulation panel of the master coarse knob, not to a control of the
    // item, so its manager was given no listener.
    EXPECT_EQ(it.use_rc_mgr(3).get_def_list_ptr(), nullptr);
}

// The playback mode drives the fading through the flip-flop's listener.
TEST(OscItem, NormalPlaybackFadesTheSyncKnobs)
{
    OscRig          rig;
    GuiPaneOscItem& it    = rig.pane().use_osc_pane(0);
    // Returns the faded knobs by number. The array must keep the bit order of the fading manager,
    // since the expected numbers are those bits. An opacity that is neither 0.25 nor 1 is reported
    // as a failure.
    auto            faded = [&it]
    {
        std::vector<int>    v;
        const pengui::Knob* knob_arr[] = {
            &it.use_slave_coarse()._ctrl, &it.use_slave_fine()._ctrl, &it.use_master_coarse()._ctrl,
            &it.use_master_fine()._ctrl,  &it.use_sync_speed()._ctrl, &it.use_sync_pos()._ctrl,
            &it.use_link_pitch()._ctrl,   &it.use_link_speed()._ctrl, &it.use_auto_gain()._ctrl};
        for (int n = 0; n < 9; ++n)
        {
            const float t = knob_arr[n]->get_transparency();
            if (t == 0.25f) { v.push_back(n); }
            else { EXPECT_EQ(t, 1.0f) << n; }
        }
        return v;
    };
    // Parameter 231 is 117 + 114, the second oscillator's playback mode; 115 is the first one's.
    // It is read beforehand to show that the switch below leaves it alone.
    const float other = rig._r.dsp().get_param_ref(231).get_val();
    // Starts from 1 so that the fading seen next comes from the change to 0 and not from the state
    // after the build.
    it.use_pbk_mode()._ctrl.set_val_user(1.0, 1);
    EXPECT_TRUE(faded().empty());
    it.use_pbk_mode()._ctrl.set_val_user(0.0, 1);
    // The same six knobs as the bits of mask 243. The two master knobs and the auto gain stay
    // opaque.
    EXPECT_EQ(faded(), (std::vector<int>{0, 1, 4, 5, 6, 7}));
    EXPECT_EQ(rig._r.dsp().get_param_ref(115).get_val(), 0.0f);
    EXPECT_EQ(rig._r.dsp().get_param_ref(231).get_val(), other) << "not mirrored to oscillator 1";
    it.use_pbk_mode()._ctrl.set_val_user(1.0, 1);
    EXPECT_TRUE(faded().empty());
}

// A secondary press on a knob of one oscillator makes its drag move the same knob, and
// parameter, of the other oscillator; a primary press leaves the other alone.
TEST(OscItem, SecondaryPressMirrorsToTheOtherOscillator)
{
    OscRig        rig;
    pengui::Knob& fine0 = rig.pane().use_osc_pane(0).use_master_fine()._ctrl;
    pengui::Knob& fine1 = rig.pane().use_osc_pane(1).use_master_fine()._ctrl;
    // Sends a click with the given button state to the first oscillator's knob, so that the
    // message takes the same way through its listener as one from the window.
    auto          press = [&fine0](int state)
    {
        pengui::MouseClick msg(pengui::Rect(), pengui::Coord2D(0, 0),
                               pengui::MouseMessage::MouseState(state), pengui::MouseClick::NO_KEY,
                               pengui::MouseClick::RELEASED);
        fine0.send_message(msg);
    };
    press(1);
    fine0.set_val_user(0.25, 200);
    EXPECT_NE(fine1.get_val(), 0.25);
    // Ends the first press before the next one. The mirroring is decided by the press, so the two
    // drags must not share one.
    press(0);
    press(2);
    fine0.set_val_user(0.75, 200);
    EXPECT_EQ(fine1.get_val(), 0.75);
    // Both parameters are checked, not just the knobs: 15 is 1 + 14 and 131 is 117 + 14, the
    // master fine tuning of each oscillator.
    EXPECT_EQ(rig._r.dsp().get_param_ref(15).get_val(), 0.75f);
    EXPECT_EQ(rig._r.dsp().get_param_ref(131).get_val(), 0.75f);
}

TEST(OscItem, SampleNameMarksItsLookupFolder)
{
    OscRig          rig;
    GuiPaneOscItem& it  = rig.pane().use_osc_pane(0);
    // The lookup folders are kept in the product's own background object. The reference cast
    // throws if the DSP part returns another type.
    auto&           bkg = dynamic_cast<ZDMalvarinBkg&>(*rig._r.dsp().get_bkg());
    bkg.set_preset_path(0, "/banks/Mine");
    bkg.set_preset_path(1, "/plug/samples/");  // a closing delimiter still matches
    bkg.set_preset_path(2, "/home/u/Spl");
    struct Case
    {
        const char* path_0;
        const char* shown_0;
    };
    // A folder must match as a whole: the file in the sub folder lies below path 2 and still shows
    // its full path. Letter case is ignored, as the second row shows. Path 0 is marked as preset
    // and path 2 as user folder, while a file in path 1 shows its bare name.
    const Case case_arr[] = {
        {"/banks/Mine/a.wav", "[PRESET]/a.wav"},
        {"/BANKS/mine/b.wav", "[PRESET]/b.wav"},
        {"/plug/samples/c.wav", "c.wav"},
        {"/home/u/Spl/d.wav", "[USER_DEF]/d.wav"},
        {"/home/u/Spl/sub/e.wav", "/home/u/Spl/sub/e.wav"},
        {"/other/f.wav", "/other/f.wav"},
    };
    for (const Case& c : case_arr)
    {
        it.set_osc_sample_filename(c.path_0);
        EXPECT_EQ(it.use_spl_name_tb().get_text(), c.shown_0) << c.path_0;
    }
    // At 40 characters this path exceeds the box's limit of 27 and is shortened. The longest path
    // in the table has 21 and is shown whole.
    const std::string long_path = "/elsewhere/a/rather/long/folder/name.wav";
    it.set_osc_sample_filename(long_path.c_str());
    EXPECT_EQ(it.use_spl_name_tb().get_text(),
              basic::compact_string_for_display(long_path, 27, "//"));
    EXPECT_LE(it.use_spl_name_tb().get_text().size(), 27u);
    EXPECT_NE(it.use_spl_name_tb().get_text(), long_path);
    // A null name brings back the text of the fresh build.
    it.set_osc_sample_filename(nullptr);
    EXPECT_EQ(it.use_spl_name_tb().get_text(), "<No selected sample>");
}

TEST(OscItem, WithoutTheProductsDspPartTheNameStays)
{
    GuiPaneOscItem it;
    it.use_spl_name_tb().set_text("kept");
    // The exception has to leave before the box is written, so a failed lookup keeps the old text
    // and does not leave half a name.
    EXPECT_THROW(it.set_osc_sample_filename("/a/b.wav"), std::bad_cast);
    EXPECT_EQ(it.use_spl_name_tb().get_text(), "kept");
}

TEST(OscItem, StatusShowsOnePicture)
{
    OscRig            rig;
    pengui::PicLayer& pl = rig.pane().use_osc_pane(0).use_spl_state_pl();
    ASSERT_EQ(pl.get_nbr_pic(), 4);
    EXPECT_EQ(pl.get_rel_coord(), pengui::Coord2D(244, 17) + shift_of(rig.pane(), 0));
    // The status picks one picture and hides the others: this one shows picture 2.
    rig.pane().use_osc_pane(0).set_osc_status(SplStatus_AVAILABLE);
    for (int n = 0; n < 4; ++n) { EXPECT_EQ(pl.get_alpha(n), (n == 2) ? 1.f : 0.f) << n; }
    // Status 5 lies beyond the four pictures, so none is shown and the previous one must go as
    // well.
    rig.pane().use_osc_pane(0).set_osc_status(SplStatus(5));
    for (int n = 0; n < 4; ++n) { EXPECT_EQ(pl.get_alpha(n), 0.f) << n; }
}

TEST(OscPane, ExpertLevelReachesTheGlobalStripAndBothItems)
{
    OscRig rig;
    rig.pane().set_ui_level_expert(true);
    EXPECT_TRUE(rig.pane().use_global_pane().is_ui_level_expert());
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_TRUE(rig.pane().use_osc_pane(k).is_ui_level_expert());
        // Eleven of the twelve parameter controls, all but the loop, plus the picture layer and
        // the name box.
        EXPECT_EQ(shown_of(rig, rig.pane().use_osc_pane(k)).size(), 13u);
    }
}

// Every modulatable control but the noise mixer's learns the unit; the global strip's cutoff
// alone the frequency unit.
TEST(OscPane, TimeAndFrequencyUnitsReachTheirTargets)
{
    OscRig                 rig;
    GuiPaneOsc&            p     = rig.pane();
    // Plain controls may stay in this list: they have no LFO period knob in beats and add nothing
    // to the count.
    std::vector<BoundCtrl> reach = global_table(p.use_global_pane());
    for (int k = 0; k < 2; ++k)
    {
        for (const BoundCtrl& c : table_of(p.use_osc_pane(k))) { reach.push_back(c); }
    }
    p.change_time_unit(time_unit(mppi::TimeUnit::UnitType_BEATS));
    // Three in the global strip, namely VCA, cutoff and resonance, and eight in each oscillator
    // item, which makes 19.
    EXPECT_EQ(nbr_in_beats(reach), 3 + 2 * 8);
    GuiPaneMixNoise& noise = p.use_mix_noise();
    // Index and position are dummies here and below, since nbr_in_beats reads nothing but the
    // manager.
    EXPECT_EQ(nbr_in_beats({bound(noise.use_gain(), 319, 0, 0), bound(noise.use_color(), 333, 0, 0),
                            bound(noise.use_bal(), 347, 0, 0)}),
              0);
    int nbr_mix = 0;
    for (int b = 0; b < 4; ++b)
    {
        nbr_mix += nbr_in_beats({bound(p.use_mix_rm().use_mix(b), 0, 0, 0),
                                 bound(p.use_mix_sub().use_mix(b), 0, 0, 0)});
    }
    // Four RM faders and four sub faders.
    EXPECT_EQ(nbr_mix, 8);
    EXPECT_EQ(nbr_in_beats({bound(p.use_mix_osc().use_sub_amt(), 0, 0, 0)}), 1);

    mppi::FreqUnit note;
    note.set_unit(mppi::FreqUnit::Unit_NOTE);
    p.change_freq_unit(note);
    CutoffCtrlListener& cutoff = p.use_global_pane().use_flt_freq()._listener;
    EXPECT_EQ(cutoff.get_freq_unit().get_unit(), mppi::FreqUnit::Unit_NOTE);
    // The cutoff knob snaps to the list kept by its own listener, so the two must live equally
    // long.
    EXPECT_EQ(p.use_global_pane().use_flt_freq()._ctrl.get_behaviour().get_notch_list(),
              &cutoff.get_notch_list());
}

TEST(OscPaneGlobal, BindsPlacesAndMetersTheMixInputs)
{
    OscRig            rig;
    GuiPaneOscGlobal& g = rig.pane().use_global_pane();
    for (const BoundCtrl& c : global_table(g)) { expect_bound(rig, c); }
    EXPECT_EQ(rig.name_of(390), "VCA");
    std::vector<int> want;
    // The 13 indices after the VCA's own 390, without a gap.
    for (int i = 391; i <= 403; ++i) { want.push_back(i); }
    EXPECT_EQ(panel_indices(g.use_vca()._mgr), want);
    // The cutoff's notches come from its bound parameter.
    EXPECT_FALSE(g.use_flt_freq()._listener.get_notch_list().empty());
    // Positions go by mix input, not from left to right: on screen the order is input 3, 2, 0, 1.
    const int x_arr[] = {102, 148, 57, 12};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        GuiPaneOscGlobal::Vu& vu = g.use_vu(i);
        EXPECT_EQ(vu._rail.get_rel_coord(), pengui::Coord2D(x_arr[i], 217));
        EXPECT_EQ(vu._rail.get_listener(), &vu._listener);
        EXPECT_EQ(&vu._listener.use_ci(), &vu._rail);
        EXPECT_EQ(vu._listener.get_index_mix_input(), i);
        EXPECT_EQ(vu._listener.use_dsp(), &rig._r.dsp());
    }
}

// With the real DSP part playing, each meter's refresh shows its own mix input.
TEST(OscPaneGlobal, MetersFollowTheirMixInputs)
{
    OscRig    rig;
    MixStage& mix = *rig._r.dsp().use_mix_stage();
    // Detection is switched on before any block is rendered, so the levels build up over the 200
    // blocks of 64 samples that follow.
    mix.activate_rms_detection(true);
    rig._r._rig.note_on(0, 60);
    for (int k = 0; k < 200; ++k) { rig._r._rig.render(64); }
    // Without a level on the first input the comparison below would merely match zeros.
    ASSERT_GT(mix.get_rms_val_input(0), 0.f);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        GuiPaneOscGlobal::Vu& vu = rig.pane().use_global_pane().use_vu(i);
        vu._rail.send_custom_event(pengui::VuMeterRail::Event_TICK, nullptr);
        const double pos = VuMeterMixListener::conv_level_to_pos(mix.get_rms_val_input(i));
        // Positions up to 0.01 lie too close to the starting 0 to be sent, so such a meter stays
        // at exactly 0.
        EXPECT_EQ(vu._rail.get_val(), (pos > double(0.01f)) ? pos : 0.0);
    }
}

TEST(OscPane, MembersInDeclarationOrder)
{
    auto addr   = [](const auto& x) { return reinterpret_cast<std::uintptr_t>(&x); };
    auto rising = [](std::initializer_list<std::uintptr_t> l)
    { return std::is_sorted(l.begin(), l.end()); };
    auto        p_uptr = std::make_unique<GuiPaneOsc>();
    GuiPaneOsc& p      = *p_uptr;
    EXPECT_TRUE(rising({addr(p.use_osc_pane(0)), addr(p.use_osc_pane(1)), addr(p.use_mix_noise()),
                        addr(p.use_mix_rm()), addr(p.use_mix_sub()), addr(p.use_mix_osc()),
                        addr(p.use_global_pane()), addr(p.use_mix_pl_mgr()), addr(p.use_mix_pl()),
                        addr(p.use_osc_pl_mgr()), addr(p.use_osc_pl())}));
    GuiPaneOscGlobal& g = p.use_global_pane();
    EXPECT_FALSE(g.is_ui_level_expert());
    EXPECT_TRUE(rising({addr(g.use_vca()), addr(g.use_flt_freq()), addr(g.use_flt_q()),
                        addr(g.use_flt_type()), addr(g.use_vu(0)), addr(g.use_vu(3))}));
    GuiPaneOscItem& it = p.use_osc_pane(0);
    // A bare item has no oscillator yet. The number, like those of its sample listener, is set
    // when the pane is initialised.
    EXPECT_EQ(it.get_osc(), -1);
    EXPECT_TRUE(
        rising({addr(it.use_slave_coarse()), addr(it.use_auto_gain()), addr(it.use_pbk_mode()),
                addr(it.use_pbk_mode_mgr()), addr(it.use_sync_style()), addr(it.use_loop()),
                addr(it.use_spl_name_tb()), addr(it.use_spl_listener()),
                addr(it.use_spl_state_pl()), addr(it.use_rc_mgr(0)), addr(it.use_rc_mgr(115)),
                addr(it.use_ctrl_mgr()), addr(it.get_coarse_notch_list())}));
    EXPECT_EQ(it.use_spl_listener().get_osc(), -1);
    EXPECT_EQ(it.use_spl_listener().get_event_id(), -1);
    // The playback mode's mask is there from construction and does not depend on init.
    EXPECT_EQ(it.use_pbk_mode_mgr().get_mask(), 243);
}

TEST(OscPane, ShowAndHideChangeNothingOnScreen)
{
    OscRig                                       rig;
    const std::vector<pengui::ControlInterface*> before = rig.group();
    std::vector<bool>                            shown;
    // Keeps each control's own flag, so the check holds whether a control was shown or hidden
    // before.
    for (pengui::ControlInterface* c : before) { shown.push_back(c->is_shown()); }
    PaneInterface& pane = rig.pane();
    pane.hide();
    pane.show();
    EXPECT_EQ(rig.group(), before);
    for (size_t k = 0; k < before.size(); ++k) { EXPECT_EQ(before[k]->is_shown(), shown[k]) << k; }
}

// End to end on the headless editor: a press on a knob selects its manager, whose panels join
// the edit panel's group; a unit change reaches the pane; after detach the pane goes and the
// editor goes on working.
TEST(OscPane, ClickSelectsThenDetachLeavesTheEditorWorking)
{
    OscRig                 rig;
    GuiPaneOsc&            p    = rig.pane();
    // Group 5 of the editor's layout is the edit panel, where the panels of the selected manager
    // appear.
    pengui::CtrlGroupItem& edit = rig._r.gui().use_gui_layout().use_cgi(5);
    KnobBundle&            vca  = p.use_global_pane().use_vca();
    pengui::MouseClick     press(pengui::Rect(), pengui::Coord2D(0, 0), pengui::MouseClick::PRIMARY,
                                 pengui::MouseClick::NO_KEY, pengui::MouseClick::RELEASED);
    vca._ctrl.send_message(press);
    EXPECT_EQ(rig._r.gui().use_master_mgr().use_current_mgr_ptr(), &vca._mgr);
    // Looks for the control by address among those now in the edit panel's group.
    auto in_edit = [&edit](const pengui::ControlInterface* c)
    {
        for (int k = 0; k < edit.get_nbr_controls(); ++k)
        {
            if (edit.use_control(k) == c) { return true; }
        }
        return false;
    };
    EXPECT_TRUE(in_edit(vca._mgr.use_lfo_mgr().use_sub_mgr(0).use_ctrl()));
    EXPECT_TRUE(in_edit(vca._mgr.use_adsr_mgr().use_sub_mgr(0).use_ctrl()));
    // Another knob takes the selection over.
    KnobBundle& sub_amt = p.use_mix_osc().use_sub_amt();
    sub_amt._ctrl.send_message(press);
    EXPECT_EQ(rig._r.gui().use_master_mgr().use_current_mgr_ptr(), &sub_amt._mgr);
    // Selecting another knob must take the earlier one's panels out again, or the two sets would
    // lie on top of each other.
    EXPECT_FALSE(in_edit(vca._mgr.use_lfo_mgr().use_sub_mgr(0).use_ctrl()));

    p.change_time_unit(time_unit(mppi::TimeUnit::UnitType_BEATS));
    // The VCA is no longer selected, so the unit must reach managers whose panels are off screen
    // too.
    EXPECT_EQ(nbr_in_beats({bound(vca, 390, 0, 0)}), 1);

    // Counted while the sub amount is selected. The count must drop on detach, which shows that
    // its panels were taken out of a group that outlives the pane.
    const int nbr_selected = edit.get_nbr_controls();
    p.detach();
    EXPECT_TRUE(rig.group().empty());
    EXPECT_EQ(rig._r.gui().use_master_mgr().use_current_mgr_ptr(), nullptr);
    EXPECT_LT(edit.get_nbr_controls(), nbr_selected);
    // From here on, anything that still pointed into the pane would be dangling. The loop and the
    // run below would reach it.
    rig._pane_uptr.reset();
    ZDMalvarinGuiData& data = rig._r.data();
    // 629 is the last parameter of the pane: the last RM fader at 616 plus its 13 panels.
    for (int i = 1; i < 630; ++i)
    {
        EXPECT_EQ(data._mcl[size_t(i)].use_control(), &data._spare_knob_arr[size_t(i)]) << i;
        rig._r.gui().set_param(i, 0.5f, 1);
    }
    rig._r.run(0.05, 4);  // timers and idle passes go on
}

// Detached never initialised, or initialised and never built: nothing to give back.
TEST(OscPane, DetachBeforeInitOrBuildIsHarmless)
{
    {
        // The pane has no editor here, so detach must work without one.
        auto p_uptr = std::make_unique<GuiPaneOsc>();
        p_uptr->detach();
    }
    OscRig rig(false);
    // The rig was told to set up nothing, so this is init without build.
    rig.pane().init(rig._r.gui());
    // Init alone leaves the meta-controls on the editor's spare knobs. The pane's own controls
    // take them over only when it is built.
    EXPECT_EQ(rig._r.gui().use_mcl()[390].use_control(), &rig._r.data()._spare_knob_arr[390]);
    rig.pane().detach();
    rig._pane_uptr.reset();
    // The change must land on the spare knob now that the pane is gone.
    rig._r.gui().set_param(390, 0.5f, 1);
}

}  // namespace
}  // namespace tvx::test
