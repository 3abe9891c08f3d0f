// The MIDI-mapping pane: its set-up on an editor with the real DSP part, the placing of its own
// controls, the commands it hands out and its teardown from every state (the sanitizer run checks
// that nothing leaks or is touched after release).
#include "editor/EditorRig.h"

#include "editor/ZdmGuiLayout.h"
#include "editor/ZdmHPGuiMgr.h"
#include "editor/panes/midi/GuiMidi.h"
#include "editor/panes/osc/GuiPaneOscGlobal.h"
#include "engine/ZdmMPCPresetConf.h"

#include "mppi/gui/learn/ParamMidiCmdMain.h"
#include "mppi/gui/learn/ParamMidiCmdMod.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMetaControl.h"
#include "mppi/mpc/MPCMgrInterface.h"
#include "pengui/ctrl/pot/Fader.h"
#include "pengui/ctrl/pot/Spin.h"
#include "pengui/geom/Rect.h"
#include "pengui/pic/PicLayer.h"
#include "pengui/win/MouseMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace tvx::test::gui_midi_test
{
namespace
{

using Group = mppi::MCGroupMgr;

// Serves below both as the position in the editor's list of meta-controls and as the index given
// to use_param_ref(), so the two must number the hidden parameters alike.
constexpr int PRESET = mppi::hp::MPC_PRESET_NBR;

// An editor with the real DSP part whose own pane is initialised (and built when asked).
struct MidiPaneTest : ::testing::Test
{
    // Declared before pane because pane refers to an object inside the rig. The rig owns the pane,
    // so each test also runs the pane's teardown when the fixture goes.
    EditorRig r;
    GuiMidi&  pane = r.data()._midi;

    // Only init() runs here. Tests that need the built state call build() themselves, so what
    // init() sets up can be checked on its own. A constructor cannot hold an ASSERT, so a failed
    // init is recorded and the test body still runs.
    MidiPaneTest() { EXPECT_EQ(pane.init(r.gui()), 0); }

    mppi::MPCMgrInterface& mpc() { return r.dsp().use_mpc_mgr(); }
    pengui::CtrlGroupItem& edit_cgi() { return r.data()._layout.use_cgi(5); }
    // The group of the lowest MIDI parameter, as the map's keys rise. It dereferences begin()
    // unchecked, so it must not be called once the map is empty.
    Group&                 first_group() { return *pane.use_group_map().begin()->second; }
};

TEST_F(MidiPaneTest, InitMakesOneGroupPerMidiParameterInRisingOrder)
{
    const int n = mpc().get_nbr_params();
    const int m = mpc().get_nbr_midi_params();
    ASSERT_GT(m, 0);
    ASSERT_LT(m, n);  // some parameters take no MIDI control and must get no group
    EXPECT_EQ(int(pane.use_group_map().size()), m);

    // Starts below the lowest possible index, so that a group for parameter 0 also passes the
    // first comparison.
    int prev = -1;
    for (const auto& [index, group_sptr] : pane.use_group_map())
    {
        // Stops at the first wrong key, because the lines below derive three hidden parameter
        // numbers from the index and would only repeat the failure.
        ASSERT_TRUE(mpc().is_param_midi(index)) << index;
        EXPECT_GT(index, prev);
        prev = index;
        ASSERT_TRUE(group_sptr);
        EXPECT_EQ(group_sptr->get_main_index(), index);
        // Each group drives three hidden parameters, for source, sensitivity and curve, whose
        // numbers follow from the main index alone.
        EXPECT_EQ(group_sptr->get_index(Group::SRC), mppi::hp::mpc_src(index));
        EXPECT_EQ(group_sptr->get_index(Group::SENS), mppi::hp::mpc_sens(index));
        EXPECT_EQ(group_sptr->get_index(Group::CURVE), mppi::hp::mpc_curve(index));
        EXPECT_EQ(group_sptr->use_master_mgr(), &pane.use_master_mgr());
        EXPECT_EQ(group_sptr->use_cgi_ptr(), &edit_cgi());
    }
    // Every MIDI parameter below the count has its group.
    for (int i = 0; i < n; ++i)
    {
        // count() leaves the map alone, whereas operator[] would add an empty group for each
        // parameter that takes no MIDI control.
        EXPECT_EQ(pane.use_group_map().count(i), mpc().is_param_midi(i) ? 1u : 0u) << i;
    }
}

TEST_F(MidiPaneTest, InitBindsThePresetControlsSelectorAndModeSwitch)
{
    mppi::HPMasterMgr& master = pane.use_master_mgr();
    EXPECT_EQ(master.use_cmd_ptr(), &r.gui().use_hp_gui_cmd());
    // The cast compares the pointers as the same base type. The address of a base part can differ
    // from that of the whole object.
    EXPECT_EQ(master.use_dsp_ptr(), static_cast<mppi::DspInterface*>(&r.dsp()));
    EXPECT_EQ(master.use_mcl_ptr(), &r.gui().use_hp_gui_mgr().use_hp_mcl());
    EXPECT_EQ(master.use_mgr_ptr(), &r.gui().use_hp_gui_mgr());

    // Hidden parameter 7 reaches the preset button and its listener.
    const mppi::HPMetaControl& mc = r.gui().use_hp_gui_mgr().use_hp_mcl()[PRESET];
    ASSERT_TRUE(mc.is_connected());
    EXPECT_EQ(mc.use_control(), &pane.use_preset_ctrl());
    EXPECT_EQ(mc.use_listener(), &pane.use_preset_listener());
    EXPECT_EQ(pane.use_preset_ctrl().get_listener(), &pane.use_preset_listener());
    EXPECT_EQ(pane.use_preset_listener().get_param_index(), PRESET);
    // One entry more than there are presets, because the menu begins with an entry for "no
    // preset", whose number is -1.
    EXPECT_EQ(pane.use_preset_listener().get_nbr_entries(),
              ZdmMPCPresetConf::use_preset_conf().get_nbr_presets() + 1);

    EXPECT_EQ(pane.use_preset_tb().get_listener(), &pane.use_preset_tb_listener());
    EXPECT_EQ(pane.use_preset_tb_listener().get_param_index(), PRESET);
    // The name box has no path of its own to the button: typed text goes through the button's
    // listener, so the two must be linked.
    EXPECT_EQ(pane.use_preset_tb_listener().use_ctrl_listener(), &pane.use_preset_listener());

    EXPECT_EQ(pane.use_sel_used_ctrl().get_listener(), &pane.use_sel_listener());
    EXPECT_EQ(pane.use_sel_listener().use_mpc_mgr(), &mpc());
    EXPECT_EQ(pane.use_sel_listener().use_master_mgr(), &master);
    // The tree is empty after construction, so a filled child list shows that init() has built it.
    EXPECT_FALSE(pane.use_sel_listener().use_name_tree().use_child_list().empty());

    // The constructor leaves the mode at 1, so 0 here is the work of init().
    EXPECT_EQ(pane.use_sel_mode()._mode, 0);
    EXPECT_EQ(pane.use_sel_mode_ctrl().get_listener(0), &pane.use_sel_mode_listener());
    // The user's switch sets the mode.
    pane.use_sel_mode_ctrl().set_val_user(1.0, 0);
    EXPECT_EQ(pane.use_sel_mode()._mode, 1);
}

// A change of the preset number reaches the button through its meta-control and shows the
// preset's name in the display.
TEST_F(MidiPaneTest, ThePresetNumberReachesTheButtonAndItsDisplay)
{
    const mppi::HPMetaControl&      mc    = r.gui().use_hp_gui_mgr().use_hp_mcl()[PRESET];
    mppi::NormalizedParamInterface& param = r.gui().use_hp_gui_mgr().use_param_ref(PRESET);
    std::vector<std::string>        text_arr;
    // -1 stands for no preset, and 0 and 1 are the first two presets. The range thus crosses the
    // border between the extra entry and the real ones.
    for (const double preset : {-1.0, 0.0, 1.0})
    {
        // The value goes in through the control found in the meta-control, not through the pane,
        // so the test also covers that connection. Controls carry normalised values, hence the
        // conversion.
        mc.use_control()->set_val_auto(param.normalize_val(preset), 0);
        text_arr.push_back(pane.use_preset_tb().get_text());
        EXPECT_FALSE(text_arr.back().empty()) << preset;
    }
    // Only neighbours are compared. That is enough to show that the text is renewed at each step
    // and does not stay at the first name.
    EXPECT_NE(text_arr[0], text_arr[1]);
    EXPECT_NE(text_arr[1], text_arr[2]);
}

// Expected geometry and edit flag of one text box. The name only labels a failure, while x and y
// are checked as relative coordinates.
struct TbRow
{
    const char* name_0;
    int         x;
    int         y;
    int         w;
    int         h;
    bool        editable_flag;
};

// There is no call to build() here, so the controls must have their places and sizes as soon as
// init() returns.
TEST_F(MidiPaneTest, GroupControlsTakeTheirPlacesAndOnlyTheSensitivityBoxIsEditable)
{
    Group& g        = first_group();
    auto*  src_tb   = dynamic_cast<pengui::TextBox*>(g.use_disp_ctrl(Group::SRC));
    auto*  sens_tb  = dynamic_cast<pengui::TextBox*>(g.use_disp_ctrl(Group::SENS));
    auto*  name_tb  = g.use_main_param_name_tb();
    // The curve is shown as a picture and not as text, so it stays out of the table of text boxes
    // and only its place is checked.
    auto*  curve_pl = dynamic_cast<pengui::PicLayer*>(g.use_disp_ctrl(Group::CURVE));
    ASSERT_NE(src_tb, nullptr);
    ASSERT_NE(sens_tb, nullptr);
    ASSERT_NE(name_tb, nullptr);
    ASSERT_NE(curve_pl, nullptr);
    // The casts pin the class of control for each role: a button for the source menu, a fader for
    // the sensitivity and a spin for the curve.
    ASSERT_NE(dynamic_cast<pengui::PushButton*>(g.use_ctrl(Group::SRC)), nullptr);
    ASSERT_NE(dynamic_cast<pengui::Fader*>(g.use_ctrl(Group::SENS)), nullptr);
    ASSERT_NE(dynamic_cast<pengui::Spin*>(g.use_ctrl(Group::CURVE)), nullptr);

    const std::pair<pengui::TextBox*, TbRow> tb_arr[] = {
        {src_tb, {"source", 54, 27, 106, 15, false}},
        {sens_tb, {"sensitivity", 257, 41, 32, 15, true}},
        {name_tb, {"name", 54, 5, 242, 15, false}},
    };
    for (const auto& [tb, row] : tb_arr)
    {
        SCOPED_TRACE(row.name_0);
        EXPECT_EQ(tb->is_editable(), row.editable_flag);
        EXPECT_EQ(tb->get_rel_coord(), pengui::Coord2D(row.x, row.y));
        EXPECT_EQ(tb->get_frame_size(), pengui::Coord2D(row.w, row.h));
        // The box starts at 0, 0 and has the frame's size, so it covers the whole frame wherever
        // the control stands.
        EXPECT_EQ(tb->get_box(), pengui::Rect(0, 0, row.w, row.h));
        EXPECT_EQ(tb->get_font_color(), 1054728);
        EXPECT_EQ(tb->get_legend(), "a browser pane tb :");
    }
    EXPECT_EQ(g.use_ctrl(Group::SRC)->get_rel_coord(), pengui::Coord2D(49, 38));
    EXPECT_EQ(g.use_ctrl(Group::SENS)->get_rel_coord(), pengui::Coord2D(298, 26));
    EXPECT_EQ(g.use_ctrl(Group::CURVE)->get_rel_coord(), pengui::Coord2D(188, 47));
    EXPECT_EQ(curve_pl->get_rel_coord(), pengui::Coord2D(195, 23));
    // The name box shows the main parameter's name.
    char name_0[256] = {};
    // The expected name is read from the DSP part and not written out, so the test holds whichever
    // parameter comes first.
    r.dsp().get_param_ref(g.get_main_index()).get_name(name_0, sizeof(name_0));
    EXPECT_EQ(name_tb->get_text(), std::string(name_0));
}

TEST_F(MidiPaneTest, InitTbGivesTheCommonStyleAndAnEmptyText)
{
    pengui::TextBox tb;
    // Gives the box a text first. Without it, the check for an empty text would pass even if
    // init_tb() left the text alone.
    tb.set_text("old");
    pane.init_tb(tb, 40, 9, true);
    EXPECT_EQ(tb.get_font_color(), 1054728);
    EXPECT_EQ(tb.get_legend(), "a browser pane tb :");
    EXPECT_EQ(tb.get_frame_size(), pengui::Coord2D(40, 9));
    EXPECT_EQ(tb.get_box(), pengui::Rect(0, 0, 40, 9));
    EXPECT_TRUE(tb.is_editable());
    EXPECT_EQ(tb.get_text(), "");
    // A second call on the same box shows that the edit flag is set both ways and does not stick
    // once it is true.
    pane.init_tb(tb, 40, 9, false);
    EXPECT_FALSE(tb.is_editable());
}

// One press of a curve spin's button moves the value by 0.04, which is exactly one curve.
TEST_F(MidiPaneTest, OneQuickStepOfTheCurveSpinMovesOneCurve)
{
    EXPECT_EQ(pane.build(), 0);
    Group&       g     = first_group();
    auto&        spin  = dynamic_cast<pengui::Spin&>(*g.use_ctrl(Group::CURVE));
    const auto&  param = r.gui().use_hp_gui_mgr().use_param_ref(g.get_index(Group::CURVE));
    // Starts at curve 10, away from both ends of the list, so that a step in either direction has
    // room and is not cut short.
    const double start = param.normalize_val(10.0);
    bool         found = false;
    // Finds a point of the up or down button and presses it once.
    for (int y = -10; y <= 12 && !found; ++y)
    {
        // With the outer loop this tries up to 23 by 23 points around the spin's origin, so the
        // test needs no knowledge of where the buttons lie. Both loops end at the first point that
        // moves the value.
        for (int x = -16; x <= 6 && !found; ++x)
        {
            // Puts the value back before each try, so that the movement is always measured from
            // curve 10.
            spin.set_val_auto(start, 0);
            const pengui::Coord2D p = spin.get_coord() + pengui::Coord2D(x, y);
            pengui::MouseClick    press(pengui::Rect(p, p + pengui::Coord2D(1, 1)), p,
                                        pengui::MouseMessage::PRIMARY, pengui::MouseMessage::NO_KEY,
                                        pengui::MouseMessage::RELEASED);
            spin.send_message(press);
            // The release follows at the same point even when the press did nothing, so no try
            // leaves the spin held down for the next one.
            pengui::MouseClick release(pengui::Rect(p, p + pengui::Coord2D(1, 1)), p,
                                       pengui::MouseMessage::RELEASED, pengui::MouseMessage::NO_KEY,
                                       pengui::MouseMessage::RELEASED);
            spin.send_message(release);
            const double moved = spin.get_val() - start;
            // A point outside both buttons leaves the value alone. The small tolerance keeps
            // rounding noise from passing as a step.
            if (std::abs(moved) < 1e-9) { continue; }
            found = true;
            // The size of the step is checked without its sign, because the scan may meet either
            // the up or the down button first.
            EXPECT_NEAR(std::abs(moved), 0.04, 1e-9);
            const double curve_before = param.denormalize_val(float(start));
            const double curve_after  = param.denormalize_val(float(spin.get_val()));
            // Rounding absorbs the float error of the two conversions: a difference of 0.99999
            // still counts as one curve.
            EXPECT_EQ(std::lround(std::abs(curve_after - curve_before)), 1);
        }
    }
    // Without this check, a scan that never met a button would pass, since the expectations in the
    // loop would not run.
    EXPECT_TRUE(found);
}

TEST_F(MidiPaneTest, BuildAppendsItsFourControlsInOrderAndSelectsTheLowestGroup)
{
    // Taken after init() and before build(), this count is also the position of the first control
    // that build() appends.
    const int before = edit_cgi().get_nbr_controls();
    EXPECT_EQ(pane.build(), 0);
    // build() ends with a group selected, and that selection is what brings the further controls
    // counted in the next line.
    EXPECT_EQ(pane.use_master_mgr().use_current_mgr_ptr(), &first_group());
    EXPECT_GT(edit_cgi().get_nbr_controls(), before + 4);  // the group's controls follow

    EXPECT_EQ(pane.use_preset_ctrl().get_rel_coord(), pengui::Coord2D(319, 37));
    EXPECT_EQ(pane.use_sel_used_ctrl().get_rel_coord(), pengui::Coord2D(293, 4));
    EXPECT_EQ(pane.use_sel_mode_ctrl().get_rel_coord(), pengui::Coord2D(318, 9));
    EXPECT_EQ(pane.use_preset_tb().get_rel_coord(), pengui::Coord2D(343, 40));
    EXPECT_EQ(pane.use_preset_tb().get_frame_size(), pengui::Coord2D(130, 13));
    EXPECT_FALSE(pane.use_preset_tb().is_editable());

    // Removing the control at the first new place takes the four in their order.
    const pengui::ControlInterface* order_arr[] = {
        &pane.use_preset_ctrl(), &pane.use_sel_used_ctrl(), &pane.use_sel_mode_ctrl(),
        &pane.use_preset_tb()};
    for (const pengui::ControlInterface* ctrl_ptr : order_arr)
    {
        // Erasing by position moves the later controls down by one, so the same position yields
        // the next control each time.
        edit_cgi().erase(before);
        // -1 means that the control was not in the list, so the erase before it took exactly this
        // one. Had another been taken, the search would still find this control.
        EXPECT_EQ(edit_cgi().erase(*ctrl_ptr), -1);
    }
}

TEST_F(MidiPaneTest, BuildWithoutGroupsSelectsNothing)
{
    // Empties the map after init() has filled it, to reach the case where build() has no lowest
    // group to select.
    pane.use_group_map().clear();
    EXPECT_EQ(pane.build(), 0);
    EXPECT_EQ(pane.use_master_mgr().use_current_mgr_ptr(), nullptr);
}

TEST_F(MidiPaneTest, CommandsSelectTheirGroupAndModCommandsFollowTheMode)
{
    EXPECT_EQ(pane.build(), 0);
    auto it = pane.use_group_map().begin();
    // Takes the second group, because build() has already selected the first. Selecting the first
    // again would change nothing that the test could see.
    ++it;
    const int index = it->first;
    Group&    group = *it->second;

    basic::SharedPtr<mppi::ParamMidiCmdMod> mod = pane.create_cmd_for_mod_param(index);
    ASSERT_TRUE(mod);
    EXPECT_EQ(mod->use_group_mgr(), &group);
    // The command points to the pane's own mode object and holds no copy, so a later turn of the
    // switch also reaches commands already handed out.
    EXPECT_EQ(mod->use_sel_mode(), &pane.use_sel_mode());
    mod->select();  // mode 0 after init
    // In mode 0, select() on a modulation command leaves the current group as it was, here the one
    // chosen by build().
    EXPECT_EQ(pane.use_master_mgr().use_current_mgr_ptr(), &first_group());

    basic::SharedPtr<mppi::ParamMidiCmdMain> main = pane.create_cmd_for_main_param(index);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->use_group_mgr(), &group);
    main->select();
    // The mode is still 0, so a main command selects its group whatever the switch says.
    EXPECT_EQ(pane.use_master_mgr().use_current_mgr_ptr(), &group);
}

TEST_F(MidiPaneTest, CommandsForAParameterWithoutGroupAreEmptyAndInsertNothing)
{
    int plain = 0;
    // Ends because some parameter below the count takes no MIDI control, which the first test of
    // this fixture asserts.
    while (mpc().is_param_midi(plain)) { ++plain; }
    const size_t size = pane.use_group_map().size();
    EXPECT_FALSE(pane.create_cmd_for_main_param(plain));
    EXPECT_FALSE(pane.create_cmd_for_mod_param(plain));
    // -1 and, in the next line, the parameter count lie just outside the valid range at either
    // end. Both must give an empty pointer, as an ordinary miss does.
    EXPECT_FALSE(pane.create_cmd_for_main_param(-1));
    EXPECT_FALSE(pane.create_cmd_for_mod_param(mpc().get_nbr_params()));
    // Catches a lookup by operator[], which would leave an empty group in the map at each miss.
    EXPECT_EQ(pane.use_group_map().size(), size);
}

// The editor's init makes this pane the source of the commands: a pane's panel manager, its six
// LFO slots and its seven envelope slots each get the command of their own parameter's group.
TEST_F(MidiPaneTest, PanelManagersOfAPaneGetTheirCommandsFromThisPane)
{
    // The total depends on the product's parameter set, and so do the fixed index 390 and the slot
    // counts below. All of them need a fresh look when parameters are added or removed.
    ASSERT_EQ(pane.use_group_map().size(), 1204u);
    r.data()._mod.init(r.gui());
    GuiPaneOscGlobal global;  // destroyed before the editor, which it detaches from
    global.init(r.gui());
    ZdmMainParamMgr& mgr = global.use_vca()._mgr;
    ASSERT_EQ(mgr.get_index(), 390);

    // Looks up with find(), so a missing group gives null and the map under test stays as it is.
    const auto group_of = [this](int index) -> Group*
    {
        const auto it = pane.use_group_map().find(index);
        return (it == pane.use_group_map().end()) ? nullptr : it->second.get();
    };
    // The cast tells the two kinds of command apart: the panel manager itself must hold a main
    // command, its slots modulation commands.
    auto* main_ptr = dynamic_cast<mppi::ParamMidiCmdMain*>(mgr.use_optional_mgr());
    ASSERT_NE(main_ptr, nullptr);
    ASSERT_NE(group_of(390), nullptr);
    EXPECT_EQ(main_ptr->use_group_mgr(), group_of(390));

    const auto expect_cmd = [&](const mppi::ModParamMgr& sub, int index)
    {
        SCOPED_TRACE(index);
        auto* cmd_ptr = dynamic_cast<mppi::ParamMidiCmdMod*>(sub.get_optional_mgr());
        // A failed ASSERT leaves only this lambda. The loop that called it goes on and still
        // counts the slot.
        ASSERT_NE(cmd_ptr, nullptr);
        ASSERT_NE(group_of(index), nullptr);
        EXPECT_EQ(cmd_ptr->use_group_mgr(), group_of(index));
        EXPECT_EQ(cmd_ptr->use_sel_mode(), &pane.use_sel_mode());
    };
    int nbr_lfo = 0;
    for (int slot = 0; slot < mppi::LfoParamMgr::NBR_SLOTS; ++slot)
    {
        const int index = mgr.use_lfo_mgr().get_index(slot);
        // A negative index marks a slot without a parameter, which has no group and so no command
        // to check.
        if (index < 0) { continue; }
        expect_cmd(mgr.use_lfo_mgr().use_sub_mgr(slot), index);
        ++nbr_lfo;
    }
    // The count guards against a loop that skips every slot and so checks nothing.
    EXPECT_EQ(nbr_lfo, 6);
    int nbr_adsr = 0;
    for (int slot = 0; slot < mppi::AdsrParamMgr::NBR_SLOTS; ++slot)
    {
        const int index = mgr.use_adsr_mgr().get_index(slot);
        if (index < 0) { continue; }
        expect_cmd(mgr.use_adsr_mgr().use_sub_mgr(slot), index);
        ++nbr_adsr;
    }
    EXPECT_EQ(nbr_adsr, 7);

    // Selecting the manager shows its parameter's MIDI-control group.
    mgr.select();
    // The selection passes from the panel manager through its main command to the pane's master
    // manager, and needs no call to build().
    EXPECT_EQ(pane.use_master_mgr().use_current_mgr_ptr(), group_of(390));
    // Detached by hand while the pane and the editor still exist. After this the panel goes first
    // and the rig last.
    mgr.detach();
}

// --- Teardown ------------------------------------------------------------------------------

TEST(GuiMidi, AConstructedPaneHoldsOnlyWhatItsConstructorMade)
{
    // Held by pointer so that the destructor runs at a chosen line, on a pane that never saw an
    // editor.
    auto pane = std::make_unique<GuiMidi>();
    EXPECT_EQ(pane->use_gui(), nullptr);
    EXPECT_EQ(pane->use_preset_listener().get_nbr_entries(),
              ZdmMPCPresetConf::use_preset_conf().get_nbr_presets() + 1);
    EXPECT_TRUE(pane->use_group_map().empty());
    EXPECT_TRUE(pane->use_sel_listener().use_name_tree().use_child_list().empty());
    EXPECT_TRUE(pane->use_sel_listener().use_bundle_list().empty());
    EXPECT_EQ(pane->use_sel_listener().get_type(), MPCSelListener::Type_CONNECTED);
    EXPECT_EQ(pane->use_sel_mode()._mode, 1);
    // Compares addresses: the listener must write to the pane's own mode object, since a copy
    // would never reach the commands.
    EXPECT_EQ(&pane->use_sel_mode_listener().use_mode(), &pane->use_sel_mode());
    pane.reset();  // the sanitizer run checks that the entries go with it
}

TEST(GuiMidi, OperationsWithoutAnEditorThrow)
{
    GuiMidi         pane;
    pengui::TextBox tb;
    // Both calls need the editor that init() stores. Before that the pointer is null, and they
    // throw instead of following it.
    EXPECT_THROW(pane.init_tb(tb, 10, 10, false), std::runtime_error);
    EXPECT_THROW(pane.build(), std::runtime_error);
}

// An editor without its DSP part cannot host the pane: the type check throws before any group.
TEST(GuiMidi, InitWithoutTheProductsDspPartThrowsBadCast)
{
    ZDMalvarinGui gui;
    GuiMidi       pane;
    EXPECT_THROW(pane.init(gui), std::bad_cast);
    // The throw must come before any group is made, so a failed init() leaves the map as the
    // constructor did.
    EXPECT_TRUE(pane.use_group_map().empty());
}

// A group that counts its instances.
struct CountedGroup : Group
{
    // One counter serves the whole program run, so a test must let all its groups go or the next
    // count would start too high.
    static inline int _nbr_alive = 0;
    CountedGroup() { ++_nbr_alive; }
    ~CountedGroup() override { --_nbr_alive; }
};

TEST(GuiMidi, TeardownReleasesItsGroupsButKeepsOnesSharedElsewhere)
{
    basic::SharedPtr<Group> kept;
    {
        GuiMidi pane;
        // Fills the map directly, without init(), so the teardown is tested for its ownership
        // alone and with no editor behind it.
        pane.use_group_map().emplace(3, basic::SharedPtr<Group>(new CountedGroup));
        pane.use_group_map().emplace(5, basic::SharedPtr<Group>(new CountedGroup));
        // A second owner for group 5. Group 3 has the map as its only owner.
        kept = pane.use_group_map()[5];
        EXPECT_EQ(CountedGroup::_nbr_alive, 2);
    }
    // Group 3 went with the pane, while group 5 lives on through kept.
    EXPECT_EQ(CountedGroup::_nbr_alive, 1);
    kept = basic::SharedPtr<Group>(nullptr);
    EXPECT_EQ(CountedGroup::_nbr_alive, 0);
}

// A node that logs its destruction.
struct LoggedNode : NameTreeMakerNode
{
    // Keeps a reference to the log and writes to it on destruction, so the log must outlive every
    // node.
    LoggedNode(std::vector<std::string>& log, const char* name_0) : _log(log)
    {
        set_attrib(name_0, -1);
    }
    // A destructor's body runs before the base class is destroyed. The name can still be read
    // here, and a parent logs before the children held by its base.
    ~LoggedNode() override { _log.emplace_back(get_name()); }
    std::vector<std::string>& _log;
};

TEST(GuiMidi, NameTreeGoesDepthFirstAndASharedSubtreeSurvives)
{
    // Declared first and so destroyed last, after shared and all the nodes that write to it.
    std::vector<std::string>            log;
    basic::SharedPtr<NameTreeMakerNode> shared;
    {
        NameTreeMakerNode root;
        auto add = [&](NameTreeMakerNode& parent, const char* name_0) -> NameTreeMakerNode&
        {
            parent.use_child_list().emplace_back(new LoggedNode(log, name_0));
            // Refers to the node and not to the pointer in the list, so it stays good when more
            // children are added.
            return *parent.use_child_list().back();
        };
        NameTreeMakerNode& a  = add(root, "a");
        NameTreeMakerNode& a1 = add(a, "a1");
        add(a1, "a11");
        add(a, "a2");
        NameTreeMakerNode& b = add(root, "b");
        add(b, "b1");
        // Makes a second owner of b1. The child added next belongs to b1 itself, so it survives
        // with it.
        shared = b.use_child_list().back();
        add(*shared, "b11");
    }
    // Each node logs before its children go: a's whole subtree before b.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a1", "a11", "a2", "b"}));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->get_name(), "b1");
    EXPECT_EQ(shared->use_child_list().size(), 1u);
    shared = basic::SharedPtr<NameTreeMakerNode>(nullptr);
    // Dropping the last owner logs b1 and then its child, so b11 comes last.
    EXPECT_EQ(log.back(), "b11");
}

// The editor of this edition constructs and destroys the pane without initialising it.
TEST(GuiMidi, TheEditorsOwnPaneStaysUninitialised)
{
    EditorRig r;
    ASSERT_EQ(r.open(), 0);
    r.run(0.1, 3);
    EXPECT_EQ(r.gui().close(), 0);
    EXPECT_EQ(r.data()._midi.use_gui(), nullptr);
    EXPECT_TRUE(r.data()._midi.use_group_map().empty());
    // Mode 1 is the constructor's value and init() would have set 0, so this too shows that
    // opening and closing the editor never initialised the pane.
    EXPECT_EQ(r.data()._midi.use_sel_mode()._mode, 1);
}

// An initialised, built and opened pane goes down with the whole editor.
TEST(GuiMidi, AnInitialisedAndBuiltPaneTearsDownWithTheEditor)
{
    auto r = std::make_unique<EditorRig>();
    // The order matters: init() makes the groups, build() puts controls into the editor's list,
    // and only then does the editor open.
    ASSERT_EQ(r->data()._midi.init(r->gui()), 0);
    ASSERT_EQ(r->data()._midi.build(), 0);
    ASSERT_EQ(r->open(), 0);
    r->run(0.1, 3);
    EXPECT_EQ(r->gui().close(), 0);
    // Has no expectation after it. The test passes if destroying the whole rig at this point runs
    // through.
    r.reset();
}

}  // namespace
}  // namespace tvx::test::gui_midi_test
