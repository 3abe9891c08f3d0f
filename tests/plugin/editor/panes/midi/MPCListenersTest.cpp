// The MIDI-mapping pane's listeners: source menu and display, curve pictures, sensitivity text,
// preset menu and name box, selection mode.
#include "MpcPaneRig.h"

#include "editor/panes/midi/MPCPresetCtrlListener.h"
#include "editor/panes/midi/MPCPresetTbListener.h"
#include "editor/panes/midi/MPCSelModeListener.h"

#include "mppi/mpc/MPCSelMode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tvx::test
{
namespace
{

using Lines = std::vector<std::string>;

// Not 0, so that an offset which ignores the main index would hit the wrong hidden parameter.
constexpr int P         = 1;  // the main parameter under test
// Each main parameter owns three hidden ones in a row, starting at 8, just after the preset's 7.
// Parameter 0 has 8, 9 and 10, and parameter 1 has 11, 12 and 13.
constexpr int SRC       = 3 * P + 8;
constexpr int SENS      = 3 * P + 9;
constexpr int CURVE     = 3 * P + 10;
constexpr int PRESET    = 7;
constexpr int NBR_PARAM = 3;

// Given to the rig as its test for MIDI parameters; it accepts each index, so any of them can get
// a group.
bool all_midi(int) { return true; }

// Menu text of an entry position, "[x] " in front when checked, as the presenter writes it.
const Lines source_menu{"== MIDI Source ==",
                        "< None >",
                        "Key pitch",
                        "Low key pitch",
                        "Hi key pitch",
                        "Key velocity",
                        "Aftertouch (polyphonic)",
                        "----",
                        "Pitch Wheel",
                        "Channel Pressure",
                        "Modulation Wheel",
                        "Breath (cc 2)",
                        "Foot Pedal (cc 4)",
                        "Portamento (cc 5)",
                        "Volume (cc 7)",
                        "Balance (cc 8)",
                        "FX Ctrl 1 (cc 12)",
                        "FX Ctrl 2 (cc 13)",
                        "Sound Variation (cc 70)",
                        "Timbre (cc 71)",
                        "Attack time (cc 73)",
                        "Release time (cc 72)",
                        "Brightness (cc 74)",
                        "Tremolo (cc 92)"};

// Takes the lines by value, so the shared menu constant stays unmarked. A label that is not in the
// list leaves the copy unchanged, and the comparison then fails.
Lines checked(Lines lines, const std::string& label)
{
    for (std::string& l : lines)
    {
        if (l == label) { l = "[x] " + l; }
    }
    return lines;
}

struct MpcListenerTest : ::testing::Test
{
    MpcPaneRig r{{"Cutoff", "Resonance", "Drive"}, all_midi};
    MpcGroup&  g = r.add_group(P);

    MpcListenerTest() { r.place(*g._src_ctrl); }

    Lines open_source_menu()
    {
        // Event 0 is the one that opens the menu. If a choice was laid down before, it is carried
        // out within this call.
        g._src_ctrl->send_custom_event(0, nullptr);
        return r.last_menu();
    }
};

TEST_F(MpcListenerTest, SourceMenuListsEverySourceInMenuOrderUnderItsTitle)
{
    const MPCSrcCtrlListener fresh;
    // The cast is needed only because use_menu() is not const. The title must be there before any
    // binding.
    EXPECT_EQ(const_cast<MPCSrcCtrlListener&>(fresh).use_menu().get_label(), "MIDI Source");
    // Bound to no source yet: the stored value, -1, checks "< None >".
    r.echo(SRC, -1);
    EXPECT_EQ(open_source_menu(), checked(source_menu, "< None >"));
    EXPECT_EQ(r.nbr_menus_shown(), 1);
    // Other events open nothing.
    g._src_ctrl->send_custom_event(1, nullptr);
    // The count is still 1 from the opening above, so event 1 showed no second menu.
    EXPECT_EQ(r.nbr_menus_shown(), 1);
}

struct SourceCase
{
    int         src;
    const char* text_0;
    const char* checked_0;
    int         entry;  // position among the menu's entries, "< None >" at 0
};

class SourceShown : public MpcListenerTest, public ::testing::WithParamInterface<SourceCase>
{
};

TEST_P(SourceShown, EveryChangeMovesTheCheckMarkAndTheText)
{
    const SourceCase& c = GetParam();
    // Starting from another source makes each case a real change, with an old check mark that has
    // to go.
    r.echo(SRC, 12);  // a previous source, checked until the change
    const int nbr_check = r._highlight._nbr_check;
    r.echo(SRC, c.src);
    // Source -1 reads "Not connected" in the display but "< None >" in the menu, hence two texts
    // for each case.
    EXPECT_EQ(g._src_disp->get_text(), c.text_0);
    // One change of source gives one new check, however many entries the menu has.
    EXPECT_EQ(r._highlight._nbr_check, nbr_check + 1);
    for (int k = 0; k < MPCSrcCtrlListener::NBR_ENTRIES; ++k)
    {
        // Looks at every entry, so a check mark left on the previous source would show up here.
        EXPECT_EQ(g.src().use_entry(k).is_checked(), k == c.entry) << k;
    }
    EXPECT_EQ(open_source_menu(), checked(source_menu, c.checked_0));
    EXPECT_TRUE(r._cmd._write_arr.empty());  // showing a value writes nothing
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceShown,
                         ::testing::Values(SourceCase{-1, "Not connected", "< None >", 0},
                                           SourceCase{5, "Channel Pressure", "Channel Pressure", 7},
                                           SourceCase{20, "Pitch Wheel", "Pitch Wheel", 6},
                                           SourceCase{0, "Key pitch", "Key pitch", 1},
                                           SourceCase{19, "Tremolo (cc 92)", "Tremolo (cc 92)",
                                                      21}),
                         [](const auto& info) { return "Src" + std::to_string(info.index); });

TEST_F(MpcListenerTest, ChoosingASourceWritesItThroughTheCommandSinkAndShowsItAtOnce)
{
    // The choice is laid down before the menu opens, because the menu is shown and answered within
    // one call.
    r.menus().choose_path({"Modulation Wheel"});
    open_source_menu();
    using Write = std::pair<int, float>;
    // The sink gets the normalised source number, 6 for the wheel, and not the menu position,
    // which is 8.
    EXPECT_EQ(r._cmd._write_arr, (std::vector<Write>{{SRC, r.norm(SRC, 6)}}));
    EXPECT_EQ(g._src_disp->get_text(), "Modulation Wheel");

    // The sink only records, so the value has to be sent back by hand. This is what puts the check
    // mark on the wheel's entry.
    r.echo(SRC, 6);
    r.menus().choose_path({"< None >"});
    open_source_menu();
    EXPECT_EQ(r._cmd._write_arr.back(), Write(SRC, r.norm(SRC, -1)));
    // -1 is the lowest source value, so it normalises to exactly 0.
    EXPECT_EQ(r._cmd._write_arr.back().second, 0.f);
    EXPECT_EQ(g._src_disp->get_text(), "Not connected");
    // Nothing comes back through the recording sink: the check mark stays on the wheel.
    EXPECT_TRUE(g.src().use_entry(8).is_checked());
}

TEST(MPCSrcCtrlListener, UnboundListenerChoosesAndShowsNothing)
{
    MPCSrcCtrlListener listener;
    listener.select_src(mppi::MPCMidiSrcType::SrcType_MOD_WHEEL);
    listener.open_menu();  // no control: no menu
    // The value comes back unchanged, so a listener without a parameter or display does not
    // disturb the control that calls it.
    EXPECT_EQ(listener.change_num_val(0.25, 0), 0.25);
    for (int k = 0; k < MPCSrcCtrlListener::NBR_ENTRIES; ++k)
    {
        EXPECT_FALSE(listener.use_entry(k).is_checked());
    }
    // Sources run from 0 to 20, so 21 is the first number past the end. It and negative numbers
    // fall back to the text for no source.
    EXPECT_STREQ(MPCSrcCtrlListener::get_src_name(21), "Not connected");
    EXPECT_STREQ(MPCSrcCtrlListener::get_src_name(-7), "Not connected");
}

TEST_F(MpcListenerTest, CurveShowsExactlyItsOwnPicture)
{
    struct Case
    {
        double nat;
        int    shown;  // -1: none
    };
    // 0 and 25 are the ends of the list and 26 lies past it. There all pictures must stay hidden,
    // with no wrap and no fall-back to the last one.
    for (const Case c : {Case{0, 0}, Case{25, 25}, Case{13, 13}, Case{26, -1}})
    {
        SCOPED_TRACE(c.nat);
        const float norm = r.norm(CURVE, c.nat);
        EXPECT_EQ(g._curve_ctrl->set_val_auto(norm, 0), true);
        for (int k = 0; k < MpcGroup::NBR_CURVES; ++k)
        {
            // All pictures lie in one layer, and the alpha of each decides what is seen. Checking
            // all of them proves that the previous curve was hidden again.
            EXPECT_EQ(g._curve_disp->get_alpha(k), (k == c.shown) ? 1.f : 0.f) << k;
        }
    }
}

TEST_F(MpcListenerTest, UserMovesOfSpinAndFaderReachTheirHiddenParameters)
{
    g._curve_ctrl->set_val_user(0.48, 200);
    g._sens_ctrl->set_val_user(0.75, 200);
    using Write = std::pair<int, float>;
    // The normalised values arrive as they were set, as floats and in the order of the moves, each
    // under its own hidden parameter.
    EXPECT_EQ(r._cmd._write_arr, (std::vector<Write>{{CURVE, 0.48f}, {SENS, 0.75f}}));
}

TEST_F(MpcListenerTest, SensitivityPrintsOneHundredTimesItsValue)
{
    r.echo(SENS, 1.0);
    // The sign is printed for positive values too, always with two decimals.
    EXPECT_EQ(g._sens_disp->get_text(), "+100.00");
    r.echo(SENS, -0.5);
    EXPECT_EQ(g._sens_disp->get_text(), "-50.00");
}

TEST(MPCSensCtrlListener, WithoutATextBoxDisplayItOnlyPassesTheValueOn)
{
    MpcPaneRig r{{"A"}, all_midi};
    MpcGroup&  g = r.add_group(0);
    // A display that is not a text box.
    g._group.set_disp_ctrl(mppi::MCGroupMgr::SENS,
                           basic::SharedPtr<pengui::ControlInterface>(new PanelCtrl));
    // The display exists but is no text box, so there is nowhere to print and the value just
    // passes through.
    EXPECT_EQ(g.sens().change_num_val(0.3, 0), 0.3);
    MPCSensCtrlListener unbound;
    EXPECT_EQ(unbound.change_num_val(0.3, 0), 0.3);
    // Has no display at all. The call only has to return.
    unbound.update_text(0.3);
}

// The preset button, its name box and the product's six presets on hidden parameter 7.
struct PresetTest : ::testing::Test
{
    MpcPaneRig            r{{"A", "B"}, all_midi};
    PanelCtrl             button;
    pengui::TextBox       name_tb;
    MPCPresetCtrlListener preset{ZdmMPCPresetConf::use_preset_conf()};
    MPCPresetTbListener   tb_listener;

    PresetTest()
    {
        // Two listeners share the hidden parameter. This one turns the button's number into the
        // check mark and the name shown in the box; tb_listener goes the other way, from typed
        // text through this listener to the button.
        r._mcl[PRESET].connect(button, preset);
        preset.set_cmd(r._cmd);
        preset.associate_param(PRESET, r._view.use_param_ref(PRESET));
        preset.set_display(name_tb);
        preset.build_menu();
        tb_listener.set_cmd(r._cmd);
        tb_listener.associate_param(PRESET, r._view.use_param_ref(PRESET));
        tb_listener.set_ctrl_listener(preset);
        name_tb.set_listener(&tb_listener);
        r.place(button);
    }

    Lines open_menu()
    {
        button.send_custom_event(0, nullptr);
        return r.last_menu();
    }

    void type(const char* txt_0)
    {
        // Setting the text alone moves nothing. The validation event that follows is what makes
        // the listener read it.
        name_tb.set_text(txt_0);
        name_tb.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    }
};

// "Custom" stands for preset -1 and comes first, so preset number n is entry n + 1.
const Lines preset_menu{
    "== MIDI Preset ==",    "Custom",           "MIDI standard",    "tuned filters",
    "tuned filters octave", "layered per note", "layer per octave", "Nothing Connected"};

TEST_F(PresetTest, MenuListsCustomThenTheSixPresetsAndChecksTheCurrentOne)
{
    EXPECT_EQ(preset.get_nbr_presets(), 6);
    EXPECT_EQ(preset.get_nbr_entries(), 7);
    EXPECT_EQ(preset.use_menu().get_label(), "MIDI Preset");
    r.echo(PRESET, -1);
    EXPECT_EQ(open_menu(), checked(preset_menu, "Custom"));
    EXPECT_EQ(name_tb.get_text(), "Custom");
    r.echo(PRESET, 3);
    EXPECT_EQ(open_menu(), checked(preset_menu, "layered per note"));
    EXPECT_EQ(name_tb.get_text(), "layered per note");
    // Preset 3 is entry 4, because "Custom" takes entry 0.
    for (int k = 0; k < 7; ++k) { EXPECT_EQ(preset.use_entry(k).is_checked(), k == 4) << k; }
}

TEST_F(PresetTest, ChoosingAPresetWritesItsNumberAndShowsItsName)
{
    r.menus().choose_path({"tuned filters"});
    open_menu();
    using Write = std::pair<int, float>;
    // "tuned filters" is the third entry but preset number 1, and the number is what gets written.
    EXPECT_EQ(r._cmd._write_arr, (std::vector<Write>{{PRESET, r.norm(PRESET, 1)}}));
    EXPECT_EQ(name_tb.get_text(), "tuned filters");

    r.menus().choose_path({"Custom"});
    open_menu();
    EXPECT_EQ(r._cmd._write_arr.back(), Write(PRESET, r.norm(PRESET, -1)));
    EXPECT_EQ(name_tb.get_text(), "Custom");
}

TEST_F(PresetTest, TypedNameOrNumberMovesTheButtonAsAUserChange)
{
    using Write        = std::pair<int, float>;
    const int nbr_stop = button._nbr_stop;
    type("LAYER PER OCTAVE");  // names compare without regard to case
    // A typed name ends the button's move once, as a move by the user does, so the count rises by
    // one for each accepted text.
    EXPECT_EQ(button._nbr_stop, nbr_stop + 1);
    // Both listeners know the command sink, yet a typed name must be written once and not by each
    // of them.
    ASSERT_EQ(r._cmd._write_arr.size(), 1u);
    EXPECT_EQ(r._cmd._write_arr.back(), Write(PRESET, r.norm(PRESET, 4)));
    EXPECT_EQ(button.get_val(), double(r.norm(PRESET, 4)));
    type("2");
    // A typed figure is the preset number and not the place in the menu: "2" gives "tuned filters
    // octave".
    EXPECT_EQ(r._cmd._write_arr.back(), Write(PRESET, r.norm(PRESET, 2)));
    EXPECT_EQ(button._nbr_stop, nbr_stop + 2);
}

TEST_F(PresetTest, TextThatNamesNoPresetRestoresTheCurrentName)
{
    // Sets a known preset first, so there is a current name to put back.
    r.echo(PRESET, 0);
    const int nbr_stop = button._nbr_stop;
    type("no such thing");
    EXPECT_EQ(name_tb.get_text(), "MIDI standard");
    EXPECT_TRUE(r._cmd._write_arr.empty());
    EXPECT_EQ(button._nbr_stop, nbr_stop);
    // Only a validated text counts; without a button listener nothing happens.
    name_tb.set_text("2");
    name_tb.send_custom_event(pengui::TextBox::Event_CLICK, nullptr);
    MPCPresetTbListener loose;
    name_tb.set_listener(&loose);
    name_tb.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    EXPECT_TRUE(r._cmd._write_arr.empty());
    // Without a link to the button's listener the text stays as typed: it is neither applied nor
    // replaced by the current name.
    EXPECT_EQ(name_tb.get_text(), "2");
}

TEST(MPCSelModeListener, OnlyUserChangesSetTheModeRounded)
{
    mppi::MPCSelMode   mode;
    MPCSelModeListener listener(mode);
    PanelCtrl          sw;
    sw.set_listener(&listener);
    // The mode starts at 1, so the automatic change to 0 below would be seen if it got through.
    ASSERT_EQ(mode._mode, 1);
    sw.set_val_auto(0.0, 0);
    EXPECT_EQ(mode._mode, 1);
    sw.set_val_user(0.0, 200);
    EXPECT_EQ(mode._mode, 0);
    // The switch's value is rounded to the nearest mode: 0.6 gives 1 and 0.4 gives 0.
    sw.set_val_user(0.6, 200);
    EXPECT_EQ(mode._mode, 1);
    sw.set_val_user(0.4, 200);
    EXPECT_EQ(mode._mode, 0);
    // The listener hands the value back unrounded and unchanged; only the mode it stores is a
    // whole number.
    EXPECT_EQ(listener.change_num_val_user(1.0, 0), 1.0);
    EXPECT_EQ(&listener.use_mode(), &mode);
}

}  // namespace
}  // namespace tvx::test
