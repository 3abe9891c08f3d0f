/*
 * Checks the whole setup menu as the manager builds it: which lines appear, in what order, which
 * are disabled, and how the labels follow the MIDI manager and the device selector. The manager's
 * init builds the nodes and hooks a listener onto the setup button; a pop-up then brings labels
 * and checks up to date before showing them. The tests compare the text lines returned by the rig,
 * or count nodes where hidden ones matter. Fixed line indexes count from the top of the full menu,
 * so they shift when a group is left out.
 */
#include "mppi/gui/setup/SetupMgr.h"

#include "SetupMenuRig.h"

#include "mppi/gui/setup/GuiSetupInterface.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/MenuListenerInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using tvx::test::SetupMenuRig;
using Lines  = std::vector<std::string>;
using Config = SetupMenuRig::Config;

// A line the editor appends, counting its choices.
class CountListener : public pengui::MenuListenerInterface
{
public:
    int _count = 0;

protected:
    int do_act() override
    {
        ++_count;
        return 0;
    }
};

// The editor's own entries as the info strip appends them: a separator, the audio quality
// switch, the sample folder line and the Malvarin settings sub-menu.
struct EditorExtras
{
    EditorExtras()
    {
        _quality.set_listener(_quality_listener);
        _sample_dir.set_listener(_sample_dir_listener);
        // Both modes share one listener, so its count tells that one of them was chosen, not
        // which.
        _mode_1.set_listener(_mode_listener);
        _mode_2.set_listener(_mode_listener);
        _malvarin.push_back(_mode_1);
        _malvarin.push_back(_mode_2);
    }
    void add_to(mppi::SetupMgr& mgr)
    {
        // The order of these calls is the order in the menu, which extra_lines repeats.
        mgr.add_menu_entry(_delim);
        mgr.add_menu_entry(_quality);
        mgr.add_menu_entry(_sample_dir);
        mgr.add_menu_entry(_malvarin);
    }

    pengui::MenuDelimiter _delim;
    pengui::MenuItem      _quality{"High-Quality", false, true, false};
    pengui::MenuItem      _sample_dir{"Select sample directory...", false, true, false};
    pengui::MenuList      _malvarin{"Malvarin settings"};
    // The last argument is the initial check: true makes the pop-up show "[x] Mode 1".
    pengui::MenuItem      _mode_1{"Mode 1", false, true, true};
    pengui::MenuItem      _mode_2{"Mode 2", false, true, false};
    CountListener         _quality_listener;
    CountListener         _sample_dir_listener;
    CountListener         _mode_listener;
};

// In the presenter's text, "== ==" marks a group title, ">" a sub-menu with its entries indented
// below, "(off)" a disabled line and "[x]" a checked one. Load, Save and Autoload are off because
// the default rig answers 1.0 for hide_parameters.
const Lines settings_lines = {"== Settings ==", "Load... (off)", "Save... (off)",
                              "Autoload [Undefined] (off)", "[x] Enhanced mouse mode"};
// Auto-bind is off because of the hidden parameters, Un-bind because no parameter has been pressed
// yet.
const Lines midi_lines     = {
        "== MIDI ==",     "Auto-bind (off)", "Un-bind [no parameter selected] (off)",
        "Input device >", "  [x] None",      "  Keys A",
        "  Pads B",       "Output device >", "  [x] None"};
// "Updates..." is off because the rig's updates_flag is false by default.
const Lines web_lines   = {"== Vantrel on the web ==", "Product info...", "Updates... (off)",
                           "Documentation...", "Presets..."};
const Lines extra_lines = {
    "----",         "High-Quality", "Select sample directory...", "Malvarin settings >",
    "  [x] Mode 1", "  Mode 2"};

Lines join(std::initializer_list<Lines> parts)
{
    Lines res;
    for (const Lines& p : parts) { res.insert(res.end(), p.begin(), p.end()); }
    return res;
}

// The product's menu: web group with "Updates..." off, no NRPN line, hide_parameters 1.0, the
// host's group shown, the editor's four extras at the end.
TEST(SetupMgrMenu, ProductTableInOrder)
{
    SetupMenuRig rig;
    EditorExtras extras;
    extras.add_to(rig._mgr);
    rig._mgr.show_rtas_menu(true);
    EXPECT_EQ(rig.pop_up(), join({{"About..."},
                                  web_lines,
                                  settings_lines,
                                  midi_lines,
                                  {"== RTAS ==", "[x] Show automated parameters"},
                                  extra_lines}));
    EXPECT_TRUE(rig._mgr.is_rtas_menu_shown());
    EXPECT_FALSE(rig._mgr.is_au_menu_shown());
    // The hidden Audio Unit group keeps its place in the menu.
    const pengui::MenuList& menu = rig._mgr.use_menu();
    // Counts top-level nodes, with hidden ones and without sub-menu entries: About 1, web 5,
    // settings 5, MIDI 5 (title, two learn lines, two device menus), Audio Unit 2, RTAS 2, extras
    // 4, so 24 in all. The Audio Unit title follows the first 16 nodes and has index 16.
    ASSERT_EQ(menu.get_size(), 1 + 5 + 5 + 5 + 2 + 2 + 4);
    EXPECT_EQ(menu.use_node(16)->get_label(), "Audio Unit");
    EXPECT_FALSE(menu.use_node(16)->is_visible());
    EXPECT_EQ(menu.use_node(17)->get_label(), "Old erroneous AU automation");
    EXPECT_FALSE(menu.use_node(17)->is_visible());
    // Before the host shows its group, the menu goes from the devices to the extras.
    rig._mgr.show_rtas_menu(false);
    EXPECT_EQ(rig.pop_up(),
              join({{"About..."}, web_lines, settings_lines, midi_lines, extra_lines}));
}

TEST(SetupMgrMenu, WithoutWebGroupAboutIsFollowedBySettings)
{
    SetupMenuRig rig(Config{.web_flag = false});
    const Lines  lines = rig.pop_up();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "About...");
    EXPECT_EQ(lines[1], "== Settings ==");
    // The web group is not built at all, unlike the two hidden host groups, which still count for
    // 4.
    EXPECT_EQ(rig._mgr.use_menu().get_size(), 1 + 5 + 5 + 4);
}

TEST(SetupMgrMenu, WithoutMidiInterfaceLearnIsOffAndDeviceMenusEmpty)
{
    // With hide_val at 0.0, hidden parameters are ruled out as the cause, so "(off)" on the learn
    // and NRPN lines comes from the absent MIDI manager.
    SetupMenuRig rig(Config{.nrpn_flag = true, .midi_flag = false, .hide_val = 0.0});
    EXPECT_EQ(rig.pop_up(),
              join({{"About..."},
                    web_lines,
                    {"== Settings ==", "Load...", "Save...", "Autoload [Undefined]",
                     "[x] Enhanced mouse mode", "== MIDI ==", "Auto-bind (off)", "Un-bind (off)",
                     "Input device >", "Output device >", "Old erroneous nrpn behaviour (off)"}}));
    EXPECT_EQ(rig._mgr.use_midi_in_menu().get_nbr_entries(), 0);
    EXPECT_EQ(rig._mgr.use_midi_out_menu().get_nbr_entries(), 0);
}

// Without hidden parameters the settings lines and learn stay usable; the updates flag enables
// its line; the NRPN line follows the devices.
TEST(SetupMgrMenu, VisibleParametersUpdatesAndNrpnLine)
{
    SetupMenuRig rig(Config{.nrpn_flag = true, .updates_flag = true, .hide_val = 0.0});
    const Lines  lines = rig.pop_up();
    EXPECT_EQ(lines, join({{"About..."},
                           {"== Vantrel on the web ==", "Product info...", "Updates...",
                            "Documentation...", "Presets..."},
                           {"== Settings ==", "Load...", "Save...", "Autoload [Undefined]",
                            "[x] Enhanced mouse mode", "== MIDI ==", "Auto-bind",
                            "Un-bind [no parameter selected] (off)"},
                           {"Input device >", "  [x] None", "  Keys A", "  Pads B",
                            "Output device >", "  [x] None", "Old erroneous nrpn behaviour"}}));
}

// hide_parameters must be exactly 1.0 to lock the lines.
TEST(SetupMgrMenu, NearlyHiddenParametersLockNothing)
{
    SetupMenuRig rig(Config{.hide_val = 0.999});
    const Lines  lines = rig.pop_up();
    EXPECT_EQ(lines[7], "Load...");
    EXPECT_EQ(lines[12], "Auto-bind");
}

TEST(SetupMgrMenu, AudioUnitGroupShownOnRequest)
{
    SetupMenuRig rig;
    rig._mgr.show_au_automation_compatibility(true);
    const Lines lines = rig.pop_up();
    // The two lines added are the group's title and its one entry; the RTAS group stays hidden.
    ASSERT_EQ(lines.size(), 1 + web_lines.size() + settings_lines.size() + midi_lines.size() + 2);
    EXPECT_EQ(lines[lines.size() - 2], "== Audio Unit ==");
    EXPECT_EQ(lines.back(), "Old erroneous AU automation");  // a fresh key reads "New"
}

TEST(SetupMgrMenu, FileSelectorOffersOnlySettingsFiles)
{
    SetupMenuRig                                  rig;
    const std::vector<sys::FileSelector::Filter>& arr =
        rig._mgr.use_file_selector().get_filter_list();
    ASSERT_EQ(arr.size(), 1u);
    EXPECT_EQ(arr[0]._name, "Vantrel plug-in setting file (*.cfg.txt)");
    EXPECT_EQ(arr[0]._pattern, "*.cfg.txt");
    EXPECT_EQ(rig._mgr.use_file_selector().get_active_filter(), 0);
}

TEST(SetupMgrMenu, TextsGoToTheirNodes)
{
    SetupMenuRig rig;
    rig._mgr.set_vantrel_web_alt_text("On line");
    rig._mgr.set_copyright_text("(c) here");
    rig._mgr.set_about_text("Custom");
    // The title changes in a menu that is already built. The other two texts are not part of the
    // menu lines, so they are read back from the about listener.
    EXPECT_EQ(rig.pop_up()[1], "== On line ==");
    EXPECT_EQ(rig._mgr.use_about_listener().get_copyright_text(), "(c) here");
    EXPECT_EQ(rig._mgr.use_about_listener().get_custom_text(), "Custom");
}

TEST(SetupMgrExtras, SameNodeTwiceStaysOnceAndUnknownRemovalChangesNothing)
{
    SetupMenuRig     rig;
    EditorExtras     extras;
    pengui::MenuItem stranger("Stranger", false, true, false);
    const int        base = rig._mgr.use_menu().get_size();
    extras.add_to(rig._mgr);
    // Nodes are recognised by identity, so adding the same four again changes neither the menu nor
    // the list of extras.
    extras.add_to(rig._mgr);
    EXPECT_EQ(rig._mgr.use_menu().get_size(), base + 4);
    EXPECT_EQ(rig._mgr.get_extra_entries().size(), 4u);
    const Lines before = rig.pop_up();
    rig._mgr.remove_menu_entry(stranger);
    EXPECT_EQ(rig.pop_up(), before);
    EXPECT_EQ(rig._mgr.get_extra_entries().size(), 4u);
}

// The editor's teardown takes the separator and the quality switch back out.
TEST(SetupMgrExtras, AfterEditorRestoreMenuEndsWithHostGroupSampleFolderAndMalvarin)
{
    SetupMenuRig rig;
    EditorExtras extras;
    extras.add_to(rig._mgr);
    rig._mgr.show_rtas_menu(true);
    rig._mgr.remove_menu_entry(extras._quality);
    rig._mgr.remove_menu_entry(extras._delim);
    // Restoring leaves the remaining extras and the shown host group in the menu.
    rig._mgr.restore();
    const Lines lines = rig.pop_up();
    // Six lines: the group title and its entry, the sample folder line, the sub-menu title and its
    // two modes. With the separator gone, the host's entry comes right before the sample folder
    // line.
    const Lines tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail, (Lines{"== RTAS ==", "[x] Show automated parameters", "Select sample directory...",
                           "Malvarin settings >", "  [x] Mode 1", "  Mode 2"}));
    // A removed node may come back, at the end.
    rig._mgr.add_menu_entry(extras._quality);
    EXPECT_EQ(rig.pop_up().back(), "High-Quality");
}

TEST(SetupMgrExtras, ChosenExtraActsInsideThePopUp)
{
    SetupMenuRig rig;
    EditorExtras extras;
    extras.add_to(rig._mgr);
    // A path goes one level deeper with each label: first the sub-menu, then its entry.
    rig.pop_up({"Malvarin settings", "Mode 2"});
    rig.pop_up({"High-Quality"});
    EXPECT_EQ(extras._mode_listener._count, 1);
    EXPECT_EQ(extras._quality_listener._count, 1);
    EXPECT_EQ(extras._sample_dir_listener._count, 0);
}

// Extras appended before the menu is built keep their place after its own nodes, and a second
// init builds the same menu again.
TEST(SetupMgrExtras, BuildKeepsExtrasLastAndRebuildsOnce)
{
    SetupMenuRig rig(Config{.init_flag = false});
    EditorExtras extras;
    EXPECT_EQ(rig._mgr.display_menu(), -1);  // not built yet
    // The manager has no nodes of its own yet, so init must put them in front of the extras it
    // already holds.
    extras.add_to(rig._mgr);
    ASSERT_EQ(rig.init(), 0);
    const Lines first = rig.pop_up();
    EXPECT_EQ(Lines(first.end() - 6, first.end()), extra_lines);
    // The second init has to replace the first set of nodes; adding to them would double the
    // lines, and the two pop-ups would differ.
    ASSERT_EQ(rig.init(), 0);
    EXPECT_EQ(rig.pop_up(), first);
}

TEST(SetupMgrButton, PressPopsTheMenuAndTheChoiceActsBeforeItReturns)
{
    SetupMenuRig rig;
    EditorExtras extras;
    extras.add_to(rig._mgr);
    EXPECT_NE(dynamic_cast<mppi::SetupCtrlListener*>(rig._button.get_listener()), nullptr);
    // The answer has to be queued before the press, since the menu opens and the chosen listener
    // acts inside send_message.
    rig.presenter().choose_path({"Select sample directory..."});
    rig.press_button();
    EXPECT_EQ(rig.presenter().get_shown().size(), 1u);
    EXPECT_EQ(extras._sample_dir_listener._count, 1);
    EXPECT_EQ(rig.presenter().get_nbr_answers_left(), 0);

    // Only the press event pops the menu up.
    rig._button.get_listener()->send_custom_event(3, nullptr);
    EXPECT_EQ(rig.presenter().get_shown().size(), 1u);
}

TEST(SetupMgrButton, ManagerGoneLeavesTheButtonWithoutItsListener)
{
    // The rig's own manager is not initialised, so the only listener on the button comes from the
    // inner manager.
    SetupMenuRig rig(Config{.init_flag = false});
    {
        mppi::SetupMgr mgr(true, false);
        ASSERT_EQ(mgr.init(rig._gui, rig._mcl, rig._button, rig._jump, false), 0);
        ASSERT_EQ(rig._button.get_nbr_listeners(), 1);
    }
    // The button outlives the inner manager, whose destruction must take its listener off the
    // button.
    EXPECT_EQ(rig._button.get_nbr_listeners(), 0);
    rig.press_button();  // reaches nothing freed
    EXPECT_TRUE(rig.presenter().get_shown().empty());
}

TEST(SetupMgrButton, EditorWithoutHostServicesLeavesTheMenuEmpty)
{
    SetupMenuRig       rig(Config{.init_flag = false});
    tvx::test::FakeGui bare;
    // This editor has a DSP part but no host, so init fails on the host services alone. The
    // manager then stays without nodes and refuses to pop up.
    bare.set_dsp(rig._dsp);
    EXPECT_EQ(rig._mgr.init(bare, rig._mcl, rig._button, rig._jump, false), -1);
    EXPECT_EQ(rig._mgr.use_menu().get_size(), 0);
    EXPECT_EQ(rig._mgr.display_menu(), -1);
}

// What only init gives is refused before, rather than read through a null pointer.
TEST(SetupMgrButton, LinksBeforeInitThrow)
{
    const mppi::SetupMgr mgr(true, false);
    EXPECT_THROW(mgr.use_gui(), std::logic_error);
    EXPECT_THROW(mgr.use_mcl(), std::logic_error);
    EXPECT_THROW(mgr.use_host_gui(), std::logic_error);
    EXPECT_THROW(mgr.use_jump(), std::logic_error);
}

// How the host adapter finds the manager: a dynamic type test on the editor.
class SetupGui : public tvx::test::FakeGui, public mppi::GuiSetupInterface
{
public:
    mppi::SetupMgr& use_setup_mgr() override { return _mgr; }
    mppi::SetupMgr  _mgr{true, false};
};

TEST(SetupMgrButton, HostAdapterReachesTheManagerThroughTheEditor)
{
    SetupGui            gui;
    mppi::GuiInterface& as_gui    = gui;
    // The editor is known only as a GuiInterface here. dynamic_cast crosses to the other base
    // class of the same object, and would give null for an editor without it.
    auto*               setup_ptr = dynamic_cast<mppi::GuiSetupInterface*>(&as_gui);
    ASSERT_NE(setup_ptr, nullptr);
    setup_ptr->use_setup_mgr().show_rtas_menu(true);
    EXPECT_TRUE(gui._mgr.is_rtas_menu_shown());
    // Listener copies keep their manager.
    const mppi::SetupMLAbout copy(gui._mgr.use_about_listener());
    EXPECT_EQ(&copy.use_setup_mgr(), &gui._mgr);
}

// --- Live MIDI lines --------------------------------------------------------------------------

class SetupMgrMidi : public ::testing::Test
{
protected:
    // With the default 1.0, Auto-bind would be disabled and learn could not be started from the
    // menu.
    SetupMenuRig _rig{Config{.hide_val = 0.0}};

    Lines midi_part()
    {
        const Lines lines = _rig.pop_up();
        // Offset 11 is About 1 + web 5 + settings 5; the end offset 14 is excluded, which leaves
        // three lines.
        return Lines(lines.begin() + 11, lines.begin() + 14);  // MIDI title, learn, unbind
    }
};

TEST_F(SetupMgrMidi, LearnLabelFollowsStateAndCandidate)
{
    EXPECT_EQ(midi_part(),
              (Lines{"== MIDI ==", "Auto-bind", "Un-bind [no parameter selected] (off)"}));
    _rig.pop_up({"Auto-bind"});
    EXPECT_TRUE(_rig._mgr.use_midi_ab_mgr().is_autobind_activated());
    EXPECT_EQ(midi_part()[1], "[x] Auto-bind [now select a parameter]");
    // The press makes parameter 2 the target in both labels and, as learn is on, also hands it to
    // the MIDI manager, as get_autobind_param shows below.
    _rig.press_param(2);
    EXPECT_EQ(midi_part(), (Lines{"== MIDI ==", "[x] Auto-bind [target : Param 2]",
                                  "Un-bind [Param 2 (not binded)] (off)"}));
    EXPECT_EQ(_rig._midi.get_autobind_param(), 2);
    _rig.pop_up({"Auto-bind [target : Param 2]"});
    EXPECT_FALSE(_rig._mgr.use_midi_ab_mgr().is_autobind_activated());
    // Switching learn off resets the MIDI manager's parameter to -1, but the candidate stays, so
    // the unchecked label still names Param 2.
    EXPECT_EQ(_rig._midi.get_autobind_param(), -1);
    EXPECT_EQ(midi_part()[1], "Auto-bind [target : Param 2]");
}

// A controller learned on the audio thread reaches the label once the MIDI manager's idle pass
// has run.
TEST_F(SetupMgrMidi, LearnedControllerAppearsAfterIdle)
{
    _rig.pop_up({"Auto-bind"});
    _rig.press_param(1);
    int   param = 0;
    float norm  = 0;
    // Plays the audio thread's part: controller 7 arrives while parameter 1 waits for a binding,
    // hence "CC 7" in the label.
    _rig._midi.autobind_cc_2_param(mppi::MidiMgr::encode_ctrl_id(7, 0), 100, param, norm);
    _rig._midi.process_idle();
    EXPECT_EQ(midi_part()[2], "Un-bind [Param 1 (CC 7)]");
}

struct BoundCase
{
    const char* name;
    int         cc;
    // Controllers 99 and 101 belong to NRPN and RPN selection in MIDI, so there this number names
    // the binding. For the plain controller 7 the label uses cc, and this stays 0.
    int         number;
    const char* label;
};

class SetupMgrBound : public SetupMgrMidi, public ::testing::WithParamInterface<BoundCase>
{
};

TEST_P(SetupMgrBound, UnbindNamesTheControllerAndRemovesIt)
{
    const BoundCase& c = GetParam();
    ASSERT_EQ(_rig._midi.associate_param(3, c.cc, c.number), 0);
    // The binding was made directly, without learn. The press only makes parameter 3 the
    // candidate, which is the parameter the un-bind line acts on.
    _rig.press_param(3);
    // The label contains the controller, so the same text serves as the expected line and as the
    // path to choose.
    const std::string bound = std::string("Un-bind [Param 3 (") + c.label + ")]";
    EXPECT_EQ(midi_part(), (Lines{"== MIDI ==", "Auto-bind [target : Param 3]", bound}));
    _rig.pop_up({bound});
    EXPECT_FALSE(_rig._midi.is_autobinded(3));
    EXPECT_EQ(midi_part()[2], "Un-bind [Param 3 (not binded)] (off)");
}

INSTANTIATE_TEST_SUITE_P(Controllers, SetupMgrBound,
                         ::testing::Values(BoundCase{"ControlChange", 7, 0, "CC 7"},
                                           BoundCase{"Nrpn", 99, 1234, "NRPN 1234"},
                                           BoundCase{"Rpn", 101, 5, "RPN 5"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A binding whose controller cannot be read, which the MIDI manager never reports today.
TEST(SetupMgrLabels, UnreadableBindingSaysError)
{
    using Mgr = mppi::SetupMgr;
    // The label functions are static and take the state as an argument, so a state that the rig
    // cannot produce is tested without a manager. The controller id does not appear in the error
    // text.
    EXPECT_EQ(Mgr::make_unbind_label("Cutoff", Mgr::BindState_UNREADABLE, 0),
              "Un-bind [Cutoff (error)]");
    // A null name wins over the binding state.
    EXPECT_EQ(Mgr::make_unbind_label(nullptr, Mgr::BindState_BOUND, 0),
              "Un-bind [no parameter selected]");
    EXPECT_EQ(Mgr::make_autobind_label(nullptr, false), "Auto-bind");
}

// With hidden parameters learn stays off for good, while un-bind follows the candidate.
TEST(SetupMgrLabels, HiddenParametersLockLearnButNotUnbind)
{
    SetupMenuRig rig;
    // Bound directly, because the default rig hides the parameters and learn cannot be started
    // from the menu.
    ASSERT_EQ(rig._midi.associate_param(0, 7, 0), 0);
    rig.press_param(0);
    const Lines lines = rig.pop_up();
    EXPECT_EQ(lines[12], "Auto-bind [target : Param 0] (off)");
    EXPECT_EQ(lines[13], "Un-bind [Param 0 (CC 7)]");
    rig.pop_up({"Un-bind [Param 0 (CC 7)]"});
    EXPECT_FALSE(rig._midi.is_autobinded(0));
    EXPECT_EQ(rig.pop_up()[13], "Un-bind [Param 0 (not binded)] (off)");
}

// --- Device sub-menus -------------------------------------------------------------------------

TEST_F(SetupMgrMidi, DeviceChoiceMovesTheCheck)
{
    // The entries after "None" follow the device ids: "Keys A" is 0 and "Pads B" is 1, while
    // "None" selects -1.
    _rig.pop_up({"Input device", "Pads B"});
    EXPECT_EQ(_rig._sel.get_dev_in_cur_id(), 1);
    EXPECT_TRUE(_rig._comp._in_arr[1]._connected_flag);
    Lines lines = _rig.pop_up();
    // Offset 14 is the line after un-bind. The five lines end with the output title, which shows
    // that no further input is listed.
    EXPECT_EQ(Lines(lines.begin() + 14, lines.begin() + 19),
              (Lines{"Input device >", "  None", "  Keys A", "  [x] Pads B", "Output device >"}));
    _rig.pop_up({"Input device", "None"});
    EXPECT_EQ(_rig._sel.get_dev_in_cur_id(), -1);
    // Choosing "None" also disconnects the device, beyond changing the current id.
    EXPECT_FALSE(_rig._comp._in_arr[1]._connected_flag);
    _rig.pop_up({"Output device", "None"});
    EXPECT_EQ(_rig._sel.get_dev_out_cur_id(), -1);
    EXPECT_TRUE(_rig.take_boxes().empty());
}

TEST_F(SetupMgrMidi, DeviceFoundAfterInitIsNotOffered)
{
    // The name list and the input array grow together, so that the third device has an entry in
    // both when the scan runs.
    _rig._comp._name_arr.push_back("Late C");
    _rig._comp._in_arr.resize(3);
    ASSERT_EQ(_rig._sel.scan_devices(), 0);
    // The selector does know the new device, so its absence below comes from the menu, which took
    // its entries at init.
    ASSERT_GT(_rig._sel.get_nbr_dev_in(), 2);
    const Lines lines = _rig.pop_up();
    EXPECT_EQ(Lines(lines.begin() + 14, lines.begin() + 19),
              (Lines{"Input device >", "  [x] None", "  Keys A", "  Pads B", "Output device >"}));
}

TEST_F(SetupMgrMidi, RefusedDeviceShowsItsCode)
{
    // The result of the failed connection reaches the last line of the box unchanged.
    _rig._comp._in_arr[0]._connect_ret = -7;
    _rig.pop_up({"Input device", "Keys A"});
    EXPECT_EQ(_rig.take_boxes(),
              (std::vector<Lines>{{"Error", "Can't change MIDI device.", "", "", "Code -7"}}));
}

}  // namespace
