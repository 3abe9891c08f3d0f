/*
 * Drives the preset panel's controls as a user would and checks what reaches the editor bank, the
 * DSP part, the key LEDs and the panel's own texts. A control event goes to its listener, which
 * finds its partners through the toolkit and then loads, stores or renames a preset. The memory
 * switch decides between load and store, so tests set it before they press. A load arrives at the
 * DSP part with the next timer tick, and a changed bank with the next render, so tests call tick()
 * or render() before they read the DSP side. The last groups cover the transition time as knob
 * position, typed text and formatted text.
 */
#include "editor/presetpanel/PresetPanelRig.h"

#include "editor/presetpanel/PresetTimeDisplayListener.h"
#include "editor/presetpanel/PresetTimeFaderListener.h"

#include "mppi/core/prog/PresetGuiInterpolator.h"
#include "pengui/headless/HeadlessMenuPresenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

namespace tvx::test
{
namespace
{

using Strings = std::vector<std::string>;

// Indices count from 0 and names from 1: prog_name(3) is "Prog 4".
std::string prog_name(int i) { return "Prog " + std::to_string(i + 1); }

class PresetPanel : public ::testing::Test
{
protected:
    // Choices are scripted here before the selector is pressed, and the menus that were shown can
    // be read back afterwards.
    pengui::HeadlessMenuPresenter& menus()
    {
        return r._editor._backend.use_headless_menu_presenter();
    }
    // Lines of the last menu shown.
    Strings last_menu() { return menus().get_shown().back().line_arr; }
    // The All button doubles as a sign of the memory mode: it is enabled at store and disabled at
    // load.
    bool    all_enabled() { return r.sec().use_button(12).is_enable(); }
    double  mem_val() { return r.sec().use_mem_ff().get_val(); }

    PresetPanelRig r;
};

// --- Connection -------------------------------------------------------------------------------

TEST(PresetPanelConnect, TransitionTimeIsZeroAfterTheBuildWhateverItWas)
{
    // At this stage the rig's constructor returns before it installs the LEDs and the bank or
    // opens the editor. That leaves room to put 5 s into the data first and see the build set it
    // back to 0.
    PresetPanelRig r(EditorRig::Stage_INIT);
    r.data().set_transition_time(5.f);
    r._editor.gui().set_default_state();
    EXPECT_EQ(r.data().get_transition_time(), 0.f);
    EXPECT_EQ(r.sec().use_time_tb().get_text(), "0");
    EXPECT_EQ(r.sec().use_time_knob().get_val(), 0.0);
    // -1 means that no preset is current, which is why the name box is empty.
    EXPECT_EQ(r.data().get_cur_preset_nbr(), -1);
    EXPECT_EQ(r.sec().use_name_tb().get_text(), "");
}

TEST_F(PresetPanel, EveryControlHasItsListener)
{
    PanePresetMgr& p = r.pane();
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_EQ(r.sec().use_button(i).get_nbr_listeners(), 1);
        EXPECT_EQ(r.sec().use_button(i).get_listener(), &p.use_number_listeners()[i]);
        EXPECT_EQ(p.use_number_listeners()[i].get_number(), i);
        // The toolkit has to hold the very listeners that the buttons carry, since the listeners
        // reach one another through it.
        EXPECT_EQ(&p.use_toolkit().use_number_listener(i), &p.use_number_listeners()[i]);
    }
    EXPECT_EQ(r.sec().use_button(12).get_listener(), &p.use_all_listener());
    EXPECT_EQ(r.sec().use_mem_ff().get_listener(), &p.use_mem_listener());
    EXPECT_EQ(r.sec().use_scope_ff().get_listener(), &p.use_scope_listener());
    EXPECT_EQ(r.sec().use_time_knob().get_listener(), &p.use_time_fader_listener());
    EXPECT_EQ(r.sec().use_time_tb().get_listener(), &p.use_time_display_listener());
    EXPECT_EQ(r.sec().use_name_tb().get_listener(), &p.use_name_listener());
    EXPECT_EQ(r.sec().use_sel_pb().get_listener(), &p.use_sel_listener());
    EXPECT_EQ(p.use_all_listener().get_nbr_preset(), 12);
    // An exclusion filter of 0 leaves nothing out, so a partial load or store still covers all the
    // values.
    EXPECT_EQ(p.use_stld_filter().get_exclusion_filter(), 0);
}

TEST(PresetPanelConnect, WithoutPresetsTheOtherSevenControlsAreConnected)
{
    EditorRig            e;
    // The manager is declared ahead of the controls, so it is destroyed after them and their
    // listeners exist for as long as they do.
    PanePresetMgr        mgr(0);
    mppi::PresetStLdData data(0);
    ZdmPresetMgr&        preset_mgr = e.data()._preset_mgr;
    mgr.init(e.gui(), preset_mgr.use_stld_mgr(), data);
    pengui::FlipFlop   mem, scope;
    pengui::PushButton all, sel;
    pengui::Knob       knob;
    pengui::TextBox    time_tb, name_tb;
    data.set_transition_time(3.f);
    // A null button array is accepted here because the manager was made for 0 presets. The 3 s set
    // just above show that connecting itself resets the time.
    mgr.connect_controls(nullptr, mem, scope, all, knob, time_tb, name_tb, sel);
    EXPECT_EQ(mgr.use_number_listeners().size(), 0);
    EXPECT_EQ(mem.get_listener(), &mgr.use_mem_listener());
    EXPECT_EQ(scope.get_listener(), &mgr.use_scope_listener());
    EXPECT_EQ(all.get_listener(), &mgr.use_all_listener());
    EXPECT_EQ(knob.get_listener(), &mgr.use_time_fader_listener());
    EXPECT_EQ(time_tb.get_listener(), &mgr.use_time_display_listener());
    EXPECT_EQ(name_tb.get_listener(), &mgr.use_name_listener());
    EXPECT_EQ(sel.get_listener(), &mgr.use_sel_listener());
    EXPECT_EQ(data.get_transition_time(), 0.f);
    EXPECT_EQ(time_tb.get_text(), "0");
}

TEST(PresetPanelConnect, InitNeedsTheProductsEditorAndConnectNeedsInit)
{
    GuiDouble            gui;
    PanePresetMgr        mgr(12);
    mppi::PresetStLdMgr  stld_mgr;
    mppi::PresetStLdData data(12);
    // The manager needs the product's own editor type. The failed init leaves it uninitialised,
    // which the connection below then reports as a logic_error.
    EXPECT_THROW(mgr.init(gui, stld_mgr, data), std::bad_cast);
    pengui::FlipFlop   mem, scope;
    pengui::PushButton all, sel;
    pengui::Knob       knob;
    pengui::TextBox    time_tb, name_tb;
    EXPECT_THROW(mgr.connect_controls(nullptr, mem, scope, all, knob, time_tb, name_tb, sel),
                 std::logic_error);
    // The missing init is noticed before any control is touched, so no listener is left on the
    // switch.
    EXPECT_EQ(mem.get_listener(), nullptr);
}

TEST(PresetPaneToolkit, UnsetLinksThrowAndAForeignToolkitIsABadCast)
{
    // Twelve presets make 0 to 11 the valid numbers. A valid number without a listener throws on
    // use just as 12 does, while setting a listener for 12 is silently ignored.
    ZdmPresetPaneToolkit toolkit(12);
    EXPECT_THROW(toolkit.use_mem_listener(), std::runtime_error);
    EXPECT_THROW(toolkit.use_number_listener(0), std::runtime_error);
    PresetNumberListener listener;
    toolkit.set_number_listener(12, listener);  // no such preset: ignored
    EXPECT_FALSE(listener.has_toolkit());
    EXPECT_THROW(toolkit.use_number_listener(12), std::runtime_error);
    listener.set_number(0);
    // A listener without a toolkit fails in the same way as one whose toolkit is of another type,
    // as the next press shows.
    EXPECT_THROW(listener.send_custom_event(0, nullptr), std::bad_cast);
    BrowserToolkitDouble browser_toolkit;
    listener.set_toolkit(browser_toolkit);
    EXPECT_THROW(listener.send_custom_event(0, nullptr), std::bad_cast);
}

// --- Preset buttons ---------------------------------------------------------------------------

TEST_F(PresetPanel, PressAtLoadStopsTheRunningMorphAndLoadsThePresetOnTheNextTick)
{
    // Ten seconds keep the first morph running until the second press, so there is something to
    // stop.
    r.data().set_transition_time(10.f);
    r.press(7);
    ASSERT_TRUE(r.interp().is_interpolating());
    r.data().set_transition_time(0.f);
    r.press(3);
    EXPECT_EQ(r.data().get_cur_preset_nbr(), 3);
    EXPECT_EQ(r.sec().use_name_tb().get_text(), prog_name(3));
    EXPECT_EQ(r._led.reset_arr, (std::vector<int>{7, 3}));
    // The press only starts the interpolator; the program reaches the DSP part when its timer
    // fires.
    r.tick();
    EXPECT_FALSE(r.interp().is_interpolating());
    EXPECT_EQ(r.dsp().get_program_name(), prog_name(3));
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(r.program_priorities().empty());
    for (int prio : r.program_priorities()) { EXPECT_EQ(prio, 140); }
    // The editor bank is not touched by a load.
    EXPECT_EQ(std::string(r.bank()[3].get_name()), prog_name(3));
}

TEST_F(PresetPanel, PressAtStoreWritesTheRunningProgramAndReturnsToLoad)
{
    // The stored values are compared with the program as the DSP part gives it back, not with the
    // one that was passed in.
    const mppi::ProgramSlot running = r.set_running(make_zdm_prog(50), "Running");
    r.set_store(true);
    EXPECT_TRUE(all_enabled());
    r.press(2);
    const mppi::BankManager& bank = r.bank();
    EXPECT_EQ(std::string(bank[2].get_name()), "Running");
    EXPECT_EQ(values_of(bank[2]), values_of(running));
    // What extra_of reads has to agree across the whole bank after a store, while the values and
    // the name belong to the one preset.
    for (int i = 0; i < 12; ++i) { EXPECT_EQ(extra_of(bank[i]), extra_of(bank[2])) << i; }
    EXPECT_EQ(std::string(bank[3].get_name()), prog_name(3));
    EXPECT_EQ(mem_val(), 0.0);
    EXPECT_FALSE(all_enabled());
    EXPECT_EQ(r._led.reset_arr, std::vector<int>{2});
    EXPECT_EQ(r.data().get_cur_preset_nbr(), 2);
    EXPECT_EQ(r.sec().use_name_tb().get_text(), "Running");
    EXPECT_FALSE(r.interp().is_interpolating());
    // The whole bank reached the DSP part through the host's hand-over.
    r._editor.host().render();
    EXPECT_EQ(std::string(r.dsp().use_bank()[2].get_name()), "Running");
    EXPECT_EQ(std::string(r.dsp().use_bank()[11].get_name()), prog_name(11));
    // The next press loads.
    r.press(5);
    // Even with a time of 0 s the interpolator counts as running until its next tick, which tells
    // this load from another store.
    EXPECT_TRUE(r.interp().is_interpolating());
    EXPECT_EQ(std::string(bank[5].get_name()), prog_name(5));
}

TEST_F(PresetPanel, OtherButtonEventsOnlyShowTheName)
{
    for (long event : {1L, 2L, 5L})
    {
        r.sec().use_button(4).send_custom_event(event, nullptr);
        EXPECT_EQ(r.sec().use_name_tb().get_text(), prog_name(4));
        // Clearing the box makes the next event write the name again; otherwise the first event's
        // text would satisfy every pass.
        r.sec().use_name_tb().set_text("");
    }
    EXPECT_EQ(r.data().get_cur_preset_nbr(), -1);
    EXPECT_FALSE(r.interp().is_interpolating());
    EXPECT_TRUE(r.program_priorities().empty());
    EXPECT_TRUE(r._led.reset_arr.empty());
}

TEST_F(PresetPanel, ScopeSwitchWithAnEmptyFilterTakesTheWholeProgramButLeavesTheLeds)
{
    // Switches the scope to a part of the program. The filter is still empty, so that part is the
    // whole program, but the partial path keeps its own rules for names and LEDs.
    r.sec().use_scope_ff().set_val_user(1.0, 200);
    r.press(6);
    r.tick();
    EXPECT_EQ(r.dsp().get_program_name(), prog_name(6));
    const mppi::ProgramSlot running = r.set_running(make_zdm_prog(60), "Part");
    r.set_store(true);
    r.press(1);
    EXPECT_EQ(values_of(r.bank()[1]), values_of(running));
    // A partial store keeps the preset's name.
    EXPECT_EQ(std::string(r.bank()[1].get_name()), prog_name(1));
    EXPECT_TRUE(r._led.reset_arr.empty());
    EXPECT_EQ(mem_val(), 0.0);
}

// --- All button -------------------------------------------------------------------------------

TEST_F(PresetPanel, AllButtonCancelStoresNothingAndReturnsToLoad)
{
    // The running program differs from the bank, so an unwanted store would show in the names.
    r.set_running(make_zdm_prog(50), "Running");
    r.set_store(true);
    r.press_all();  // the box's default, Cancel
    const auto boxes = r._editor._msg_box.get_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              (Strings{"Warning", "This will overwrite the whole meta-patch.", "Are you sure?"}));
    for (int i = 0; i < 12; ++i) { EXPECT_EQ(std::string(r.bank()[i].get_name()), prog_name(i)); }
    EXPECT_TRUE(r._led.reset_arr.empty());
    // Cancelling also ends store mode, so the next press of a preset button loads.
    EXPECT_EQ(mem_val(), 0.0);
    EXPECT_FALSE(all_enabled());
}

TEST_F(PresetPanel, AllButtonOkStoresEveryPresetInOrder)
{
    r.set_running(make_zdm_prog(50), "Running");
    r.set_store(true);
    // The click is scripted ahead of the press because the box opens and is answered inside that
    // press.
    r._editor._msg_box.click(370, 210);  // OK
    r.press_all();
    for (int i = 0; i < 12; ++i) { EXPECT_EQ(std::string(r.bank()[i].get_name()), "Running"); }
    // Each preset resets its LED once, in ascending order, as twelve single stores would.
    EXPECT_EQ(r._led.reset_arr, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(mem_val(), 0.0);
    EXPECT_FALSE(all_enabled());
}

// --- Selector menu ----------------------------------------------------------------------------

TEST_F(PresetPanel, SelectorMenuListsThePresetsAndChecksOnlyTheCurrentOne)
{
    r.sec().use_sel_pb().send_custom_event(0, nullptr);  // dismissed: nothing scripted
    ASSERT_EQ(menus().get_shown().size(), 1u);
    Strings expected{"== Load preset =="};
    for (int i = 0; i < 12; ++i)
    {
        // Numbers are padded to two characters: index 3 gives " 4 - Prog 4" and index 9 gives "10
        // - Prog 10".
        expected.push_back((i < 9 ? " " : "") + std::to_string(i + 1) + " - " + prog_name(i));
    }
    EXPECT_EQ(last_menu(), expected);
    EXPECT_EQ(r.data().get_cur_preset_nbr(), -1);

    // The choice is matched by its text, so the leading blank belongs to it.
    menus().choose_path({" 4 - Prog 4"});
    r.sec().use_sel_pb().send_custom_event(0, nullptr);
    EXPECT_EQ(r.data().get_cur_preset_nbr(), 3);
    EXPECT_TRUE(r.interp().is_interpolating());
    EXPECT_EQ(r._led.reset_arr, std::vector<int>{3});
    EXPECT_EQ(r.sec().use_name_tb().get_text(), prog_name(3));

    r.sec().use_sel_pb().send_custom_event(0, nullptr);
    // The title is entry 0 of the list, which puts preset 3 at entry 4.
    expected[4] = "[x] " + expected[4];
    EXPECT_EQ(last_menu(), expected);
}

TEST_F(PresetPanel, SelectorAtStoreStoresTheChosenPresetAndReturnsToLoad)
{
    r.set_running(make_zdm_prog(50), "Running");
    r.set_store(true);
    menus().choose_lines({12});  // the title is line 1
    r.sec().use_sel_pb().send_custom_event(0, nullptr);
    EXPECT_EQ(last_menu()[0], "== Store preset ==");
    EXPECT_EQ(r.data().get_cur_preset_nbr(), 10);
    EXPECT_EQ(std::string(r.bank()[10].get_name()), "Running");
    EXPECT_EQ(r.sec().use_name_tb().get_text(), "Running");
    EXPECT_EQ(mem_val(), 0.0);
    EXPECT_FALSE(all_enabled());
    // Other events of the selector do nothing.
    r.sec().use_sel_pb().send_custom_event(1, nullptr);
    // The count stays at the one menu from the store, so event 1 opened no second one.
    EXPECT_EQ(menus().get_shown().size(), 1u);
}

// --- Name box ---------------------------------------------------------------------------------

TEST_F(PresetPanel, RenamingWithoutCurrentPresetNamesOnlyTheRunningProgram)
{
    r.type_name("New name");
    EXPECT_EQ(r.dsp().get_program_name(), "New name");
    for (int i = 0; i < 12; ++i) { EXPECT_EQ(std::string(r.bank()[i].get_name()), prog_name(i)); }
    // The rig has already rendered the bank it installed, so new data here could only come from
    // the rename.
    EXPECT_FALSE(r._editor.host().use_shared_bank().has_new_data());
}

TEST_F(PresetPanel, RenamingTheCurrentPresetCutsTheBankNameOnly)
{
    // The press makes preset 4 current; from then on a rename goes to its bank entry as well as to
    // the running program.
    r.press(4);
    // The bank entry keeps 63 characters at most, while the DSP part's name takes all 70.
    const std::string name(70, 'n');
    r.type_name(name);
    EXPECT_EQ(std::string(r.bank()[4].get_name()), name.substr(0, 63));
    EXPECT_EQ(r.dsp().get_program_name(), name);
    r._editor.host().render();
    EXPECT_EQ(std::string(r.dsp().use_bank()[4].get_name()), name.substr(0, 63));
    // Only a validated edit renames.
    r.sec().use_name_tb().set_text("other");
    r.sec().use_name_tb().send_custom_event(pengui::TextBox::Event_CLICK, nullptr);
    EXPECT_EQ(r.dsp().get_program_name(), name);
}

// --- Transition time --------------------------------------------------------------------------

struct KnobCase
{
    double      pos;
    double      time;
    const char* txt;
};

// Each case gets a newly built panel, so no position or time carries over.
class PresetPanelKnob : public PresetPanel, public ::testing::WithParamInterface<KnobCase>
{
};

TEST_P(PresetPanelKnob, PositionMapsToTimeAndShowsWholeSeconds)
{
    r.sec().use_time_knob().set_val_user(GetParam().pos, 200);
    EXPECT_NEAR(r.data().get_transition_time(), GetParam().time, 1e-4);
    EXPECT_EQ(r.sec().use_time_tb().get_text(), GetParam().txt);
    // The inverse has to lead back to the same position, because a typed time moves the knob
    // through it.
    EXPECT_NEAR(PresetTimeFaderListener::normalize_time(GetParam().time), GetParam().pos, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Editor, PresetPanelKnob,
                         ::testing::Values(KnobCase{0.0, 0.0, "0"}, KnobCase{0.25, 2.16228, "2"},
                                           KnobCase{0.5, 9.0, "9"}, KnobCase{1.0, 99.0, "99"}));

struct TypedCase
{
    const char* label;
    const char* typed;
    double      time;
    const char* shown;
};

class PresetPanelTyped : public PresetPanel, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(PresetPanelTyped, TypedTimeMovesTheKnobAndIsShownAgain)
{
    r.sec().use_time_tb().set_text(GetParam().typed);
    // Setting the text alone changes no time; the validated event makes the listener read it.
    r.sec().use_time_tb().send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    EXPECT_NEAR(r.data().get_transition_time(), GetParam().time, 1e-4);
    EXPECT_EQ(r.sec().use_time_tb().get_text(), GetParam().shown);
    EXPECT_NEAR(r.sec().use_time_knob().get_val(),
                PresetTimeFaderListener::normalize_time(GetParam().time), 1e-6);
}

// Typed times are held to 0 to 99 s. Text without a number and "nan" count as 0, "inf" as 99, and
// text after the number is ignored. Only the display is rounded: "12.6" is shown as "13" but stays
// 12.6 s in the data and on the knob.
INSTANTIATE_TEST_SUITE_P(Editor, PresetPanelTyped,
                         ::testing::Values(TypedCase{"Letters", "abc", 0.0, "0"},
                                           TypedCase{"Above", "150", 99.0, "99"},
                                           TypedCase{"Below", "-5", 0.0, "0"},
                                           TypedCase{"Fraction", "12.6", 12.6, "13"},
                                           TypedCase{"Trailing", "  7.5 s", 7.5, "8"},
                                           TypedCase{"NotANumber", "nan", 0.0, "0"},
                                           TypedCase{"Infinite", "inf", 99.0, "99"}),
                         [](const auto& info) { return std::string(info.param.label); });

struct FormatCase
{
    const char* label;
    int         decimals;
    int         width;
    bool        right_flag;
    double      time;
    const char* txt;
};

class PresetTimeFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(PresetTimeFormat, PrintsLikePrintf)
{
    PresetTimeDisplayListener l;
    l.set_nbr_decimal_digits(GetParam().decimals);
    l.set_digits_width(GetParam().width);
    l.set_right_align_flag(GetParam().right_flag);
    EXPECT_EQ(l.format_time(GetParam().time), GetParam().txt);
}

// Halves round up in whole seconds, so 2.5 gives "3". Width is the total length with the decimal
// point: 2.5 with one decimal has three characters, so width 5 adds two zeros in front or, with
// the flag set, two blanks behind. Width 0 adds nothing.
INSTANTIATE_TEST_SUITE_P(Editor, PresetTimeFormat,
                         ::testing::Values(FormatCase{"Default", 0, 0, false, 2.5, "3"},
                                           FormatCase{"DefaultNine", 0, 0, false, 9.0, "9"},
                                           FormatCase{"OneDecimalWidthFive", 1, 5, false, 2.5,
                                                      "002.5"},
                                           FormatCase{"RightAlignFlag", 1, 5, true, 2.5, "2.5  "},
                                           FormatCase{"WholeWidthFour", 0, 4, false, 9.0, "0009"},
                                           FormatCase{"WholeRightAlign", 0, 4, true, 9.0, "9   "}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PresetTimeFormatBound, TextNeverExceedsThirtyOneCharacters)
{
    PresetTimeDisplayListener l;
    // The settings cross the limit of 31 on both sides and include negative ones. 1e300 alone
    // would need 301 digits, so the bound has to hold for the number as well as for the padding.
    for (int decimals : {0, 1, 30, 31, 40, 1000000, -3})
    {
        for (int width : {0, 31, 32, 100, 1000000000, -50})
        {
            for (bool flag : {false, true})
            {
                l.set_nbr_decimal_digits(decimals);
                l.set_digits_width(width);
                l.set_right_align_flag(flag);
                for (double t : {0.0, 99.0, 1e300, -1e300})
                {
                    EXPECT_LE(l.format_time(t).size(), 31u) << decimals << " " << width;
                }
            }
        }
    }
}

TEST_F(PresetPanel, DisplaySettingsOfTheManagerReachTheTimeBox)
{
    r.pane().set_nbr_decimal_digits_for_trans_time(1);
    r.pane().set_digits_width_for_trans_time(5, false);
    // Going through normalize_time gives the position log10(3.5) / 2, about 0.272, which the
    // listener turns back into 2.5 s.
    r.sec().use_time_knob().set_val_user(PresetTimeFaderListener::normalize_time(2.5), 200);
    EXPECT_EQ(r.sec().use_time_tb().get_text(), "002.5");
    r.pane().set_digits_width_for_trans_time(5, true);
    // The same position is sent again: the time is still 2.5 s, but the text has to follow the new
    // layout.
    r.sec().use_time_knob().set_val_user(PresetTimeFaderListener::normalize_time(2.5), 200);
    EXPECT_EQ(r.sec().use_time_tb().get_text(), "2.5  ");
}

TEST_F(PresetPanel, LoadMorphsOverTheTransitionTime)
{
    r.sec().use_time_knob().set_val_user(0.5, 200);  // 9 s
    r.press(8);
    // The press hands the current transition time to the interpolator as its duration. One tick
    // covers 0.1 s of the 9, so the morph is still under way afterwards, whereas at 0 s one tick
    // ends it.
    EXPECT_NEAR(r.interp().get_duration(), 9.0, 1e-5);
    r.tick();
    EXPECT_TRUE(r.interp().is_interpolating());
}

}  // namespace
}  // namespace tvx::test
