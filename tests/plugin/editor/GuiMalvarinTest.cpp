// The Malvarin section on the real editor and DSP part: values between its knobs, boxes and the
// hidden parameters, notches, the settings menu, and the listeners it lends the keyboard panel.
#include "EditorRig.h"

#include "editor/sections/GuiKeyboard.h"
#include "editor/sections/GuiKeyboardInterface.h"
#include "editor/sections/GuiMalvarin.h"
#include "editor/sections/MalvarinModeAdtListener.h"
#include "editor/sections/MalvarinOffsetAdtListener.h"
#include "editor/sections/MalvarinVuListener.h"

#include "mppi/gui/notch/TimeNotchTables.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMainMgr.h"
#include "mppi/malv/MalvLedMgrInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/ctrl/EmptyCtrl.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/TextBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace tvx::test
{
namespace
{

// Gives the editor's side of a hidden parameter. The DSP part keeps its own copy behind
// use_hp_main_mgr(), so a test must choose the side it means to check.
mppi::NormalizedParamInterface& hp_param(EditorRig& r, int index)
{
    return r.gui().use_hp_gui_mgr().use_param_ref(index);
}

// Goes from the manager's list of linked controls to the widget itself. The pointer is
// dereferenced unchecked, so the index must be one whose control the editor has already linked.
pengui::ControlInterface& hp_ctrl(EditorRig& r, int index)
{
    return *r.gui().use_hp_gui_mgr().use_hp_mcl()[index].use_control();
}

// Knows the mode, the offset and the time; any other index falls through to the time box, so add a
// case here before passing a new one.
pengui::TextBox& value_box(EditorRig& r, int index)
{
    GuiMalvarin& m = r.data()._malvarin;
    if (index == mppi::hp::MALV_MODE) { return m.use_mode_tb(); }
    if (index == mppi::hp::MALV_OFFSET) { return m.use_offset_tb(); }
    return m.use_time_tb();
}

// What the section prints for a normalised value.
std::string printed(const mppi::NormalizedParamInterface& param, double val)
{
    char txt[128] = {};
    // Takes the value as an argument instead of reading the parameter's own, so a test can print
    // an expected value whatever the parameter holds at that moment.
    param.print_val_nat(txt, sizeof(txt), param.denormalize_val(float(val)));
    return txt;
}

// Ends an edit of the box as the text box does.
void type_into(pengui::TextBox& tb, const char* txt_0)
{
    tb.set_text(txt_0);
    // The text must be in place first, because the section reads the box while it handles this
    // event.
    tb.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
}

TEST(GuiMalvarin, KnobsAreTheHiddenParametersControls)
{
    EditorRig    r;
    GuiMalvarin& m = r.data()._malvarin;
    // Addresses are compared, not values: a second control that merely showed the same number
    // would fail here.
    EXPECT_EQ(&hp_ctrl(r, mppi::hp::MALV_MODE), &m.use_ctrl_mode()._ctrl);
    EXPECT_EQ(&hp_ctrl(r, mppi::hp::MALV_OFFSET), &m.use_ctrl_offset()._ctrl);
    EXPECT_EQ(&hp_ctrl(r, mppi::hp::MALV_TIME), &m.use_time_knob());
    EXPECT_EQ(&r.gui().use_malvarin_ctrl_mode(), &m.use_ctrl_mode());
    EXPECT_EQ(&r.gui().use_malvarin_ctrl_offset(), &m.use_ctrl_offset());
    EXPECT_EQ(&r.gui().use_malvarin_menu_list(), &m.use_malvarin_menu_list());
    // The menus ride on invisible carriers of the channel and the sensitivity.
    EXPECT_NE(dynamic_cast<pengui::EmptyCtrl*>(&hp_ctrl(r, mppi::hp::MALV_MIDI_CH)), nullptr);
    EXPECT_NE(dynamic_cast<pengui::EmptyCtrl*>(&hp_ctrl(r, mppi::hp::MALV_SENSIT)), nullptr);
    // The build showed the current values.
    for (int index : {mppi::hp::MALV_MODE, mppi::hp::MALV_OFFSET, mppi::hp::MALV_TIME})
    {
        const mppi::NormalizedParamInterface& param = hp_param(r, index);
        // The parameter holds a float and the knob a double, so the float is widened before the
        // comparison.
        EXPECT_DOUBLE_EQ(hp_ctrl(r, index).get_val(), double(param.get_val())) << index;
        EXPECT_EQ(value_box(r, index).get_text(), printed(param, param.get_val())) << index;
    }
}

// Knob, command sink, DSP part, and back through the editor's hidden-parameter manager.
TEST(GuiMalvarin, ValuesTravelFromTheKnobToTheDspPartAndBack)
{
    const struct
    {
        // Each row uses two different values, so a direction that did nothing would leave the
        // earlier value behind and fail. For the mode, 0.5 is step 3 of 6 and 1/6 is step 1; for
        // the offset, 0.3 and 0.7 are steps 3 and 7 of 10.
        int    index;
        double user;     // the knob, moved by the user
        float  dsp_val;  // then written by the DSP part
    } rows[] = {
        {mppi::hp::MALV_MODE, 0.5, 1.f / 6},
        {mppi::hp::MALV_OFFSET, 0.3, 0.7f},
        {mppi::hp::MALV_TIME, 0.25, 0.75f},
    };
    EditorRig r;
    for (const auto& row : rows)
    {
        mppi::NormalizedParamInterface& param = hp_param(r, row.index);
        pengui::ControlInterface&       knob  = hp_ctrl(r, row.index);
        knob.set_val_user(row.user, 200);
        // Reads the DSP part's manager, not the editor's, to prove that the value crossed over. It
        // does so without rendering a block first.
        EXPECT_FLOAT_EQ(r.dsp().use_hp_main_mgr().use_param_ref(row.index).get_val(),
                        float(row.user))
            << row.index;
        EXPECT_EQ(value_box(r, row.index).get_text(), printed(param, row.user)) << row.index;

        // Called on the thread that built the editor, so the knob is expected to follow at once.
        // The same call from another thread waits for drain_gui_updates().
        r.dsp().use_hp_main_mgr().set_param(row.index, row.dsp_val);
        EXPECT_DOUBLE_EQ(knob.get_val(), double(row.dsp_val)) << row.index;
        EXPECT_EQ(value_box(r, row.index).get_text(), printed(param, row.dsp_val)) << row.index;
    }
}

// Written on the audio thread, the value waits for the editor's drain.
TEST(GuiMalvarin, AudioThreadWritesReachTheKnobThroughTheDrain)
{
    EditorRig                 r;
    pengui::ControlInterface& knob   = hp_ctrl(r, mppi::hp::MALV_OFFSET);
    const double              before = knob.get_val();
    // The write has to come from a different thread, as the thread is what makes the value wait.
    // The join that follows ends the writer before the knob is read, so the unchanged value is no
    // matter of timing.
    std::thread audio([&r] { r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_OFFSET, 0.9f); });
    audio.join();
    EXPECT_DOUBLE_EQ(knob.get_val(), before);
    r.gui().drain_gui_updates();
    EXPECT_DOUBLE_EQ(knob.get_val(), double(0.9f));
    // The drain carries the value past the knob to the keyboard panel: 0.9 is step 9 of 10, and
    // the offsets start at -1, so 9 - 1 = 8.
    EXPECT_EQ(r.data()._effect.use_kbd().get_malvarin_offset(), 8);
}

TEST(GuiMalvarin, TypedValuesMoveTheKnobs)
{
    const struct
    {
        // Mode and offset are each typed once as a word and once as a number, since the boxes
        // accept both.
        int         index;
        const char* txt_0;
    } rows[] = {
        {mppi::hp::MALV_MODE, "Mutate"}, {mppi::hp::MALV_MODE, "4"},   {mppi::hp::MALV_OFFSET, "3"},
        {mppi::hp::MALV_OFFSET, "Off"},  {mppi::hp::MALV_TIME, "250"},
    };
    EditorRig r;
    for (const auto& row : rows)
    {
        mppi::NormalizedParamInterface& param   = hp_param(r, row.index);
        bool                            ok_flag = false;
        // The parameter's own scan and normalisation give the expected value, so the table needs
        // no normalised numbers. This runs before the typing, which changes the parameter.
        const float expected = param.normalize_val(param.scan_val(row.txt_0, ok_flag));
        // Stops the test if the parameter cannot read the row's text, because the expected value
        // would then mean nothing.
        ASSERT_TRUE(ok_flag) << row.txt_0;
        type_into(value_box(r, row.index), row.txt_0);
        EXPECT_FLOAT_EQ(float(hp_ctrl(r, row.index).get_val()), expected) << row.txt_0;
        EXPECT_FLOAT_EQ(param.get_val(), expected) << row.txt_0;
        EXPECT_EQ(value_box(r, row.index).get_text(), printed(param, expected)) << row.txt_0;
    }
}

TEST(GuiMalvarin, UnreadableTextShowsTheValueAgain)
{
    EditorRig                       r;
    mppi::NormalizedParamInterface& param  = hp_param(r, mppi::hp::MALV_OFFSET);
    // Taken before the typing, to show that the rejected text changed neither the value nor its
    // display.
    const float                     before = param.get_val();
    type_into(r.data()._malvarin.use_offset_tb(), "zz");
    char txt[128] = {};
    // Unlike print_val_nat(), this prints the value the parameter holds now, which is what the box
    // must return to.
    param.print_val(txt, sizeof(txt));
    EXPECT_EQ(r.data()._malvarin.use_offset_tb().get_text(), txt);
    EXPECT_EQ(param.get_val(), before);
}

TEST(GuiMalvarin, ModeAndOffsetKnobsSnapToTheirNotches)
{
    EditorRig                  r;
    GuiMalvarin&               m    = r.data()._malvarin;
    const std::vector<double>& mode = m.use_mode_notches();
    ASSERT_EQ(mode.size(), 7u);
    // Seven modes make six steps, so notch i lies at i / 6; mode 3, for example, is at 0.5. Inner
    // notches may be off by float rounding, but both ends are checked exactly, as the knob must
    // reach its full range.
    for (int i = 0; i < 7; ++i) { EXPECT_NEAR(mode[size_t(i)], i / 6.0, 1e-6) << i; }
    EXPECT_EQ(mode.front(), 0.0);
    EXPECT_EQ(mode.back(), 1.0);
    const std::vector<double>& offset = m.use_offset_notches();
    ASSERT_EQ(offset.size(), 11u);
    // Eleven offsets, from -1 to 9, make ten steps: notch i stands for offset i - 1, so 0.3 is
    // offset 2.
    for (int i = 0; i < 11; ++i) { EXPECT_NEAR(offset[size_t(i)], i / 10.0, 1e-6) << i; }
    EXPECT_EQ(offset.front(), 0.0);
    EXPECT_EQ(offset.back(), 1.0);
    // The knob refers to the section's own array, not to a copy, so that array must stay in place
    // for as long as the knob uses it.
    EXPECT_EQ(m.use_ctrl_mode()._ctrl.get_behaviour().get_notch_list(), &mode);
    EXPECT_EQ(m.use_ctrl_offset()._ctrl.get_behaviour().get_notch_list(), &offset);
}

// The editor's unit changes reach the morph-time knob: notches and the unit box follow.
TEST(GuiMalvarin, MorphTimeSnapsToBeatsOnlyWhileTheUnitIsBeats)
{
    EditorRig                             r;
    GuiMalvarin&                          m             = r.data()._malvarin;
    const mppi::NormalizedParamInterface& param         = hp_param(r, mppi::hp::MALV_TIME);
    char                                  unit_txt[128] = {};
    // The build followed the DSP part's unit from the start.
    EXPECT_EQ(m.use_time_listener().get_cur_unit(), r.gui().get_time_unit().get_unit());
    param.get_unit(unit_txt, sizeof(unit_txt));
    EXPECT_EQ(m.use_time_unit_tb().get_text(), unit_txt);

    // Kept as a reference because its address is compared below: the listener hands the knob this
    // very array each time the unit becomes beats.
    const std::vector<double>& pos = m.use_time_listener().use_notch_pos_arr();
    ASSERT_EQ(pos.size(), 36u);
    for (int i = 0; i < 36; ++i)
    {
        const double beats = mppi::TimeNotchTables::_morph_time_notch_list[i];
        // The table's entries are natural values of the parameter, so normalize_val() alone turns
        // them into knob positions.
        EXPECT_NEAR(pos[size_t(i)], double(param.normalize_val(beats)), 1e-6) << i;
    }
    // Beats come up twice, once after seconds and once after milliseconds, so the notches must
    // return after having been taken away. The rows build on one another through the same editor.
    const struct
    {
        mppi::TimeUnit::UnitType unit;
        bool                     notch_flag;
    } rows[] = {
        {mppi::TimeUnit::UnitType_S, false},
        {mppi::TimeUnit::UnitType_BEATS, true},
        {mppi::TimeUnit::UnitType_MS, false},
        {mppi::TimeUnit::UnitType_BEATS, true},
    };
    for (const auto& row : rows)
    {
        mppi::TimeUnit unit;
        unit.set_unit(row.unit);
        r.gui().change_time_unit(unit);
        EXPECT_EQ(r.gui().get_time_unit().get_unit(), row.unit);
        // A null list means that the knob moves freely, without notches.
        EXPECT_EQ(m.use_time_knob().get_behaviour().get_notch_list(),
                  row.notch_flag ? &pos : nullptr)
            << row.unit;
        // The parameter is asked again after each change, as its unit text follows the editor's
        // time unit.
        param.get_unit(unit_txt, sizeof(unit_txt));
        EXPECT_EQ(m.use_time_unit_tb().get_text(), unit_txt) << row.unit;
    }
    // Without an argument the DSP part's own unit is told again.
    EXPECT_EQ(m.use_time_listener().get_cur_unit(), mppi::TimeUnit::UnitType_BEATS);
    // The last row left the unit at beats, so the notches must survive this call. They do because
    // the earlier change also reached the DSP part, whose unit is the one used here.
    r.gui().change_time_unit();
    EXPECT_EQ(m.use_time_knob().get_behaviour().get_notch_list(), &pos);
}

TEST(GuiMalvarin, ModeHalfwayIsModeThreeOnTheKeyboard)
{
    EditorRig r;
    // With six steps between the seven modes, 0.5 x 6 = 3.
    hp_ctrl(r, mppi::hp::MALV_MODE).set_val_user(0.5, 200);
    EXPECT_EQ(r.data()._malvarin.use_mode_tb().get_text(), "LFO Modifier Notes");
    EXPECT_EQ(r.data()._effect.use_kbd().get_malvarin_mode(), 3);
}

TEST(GuiMalvarin, SettingsMenuHoldsSensitivityDensityAndChannel)
{
    EditorRig         r;
    pengui::MenuList& menu = r.gui().use_malvarin_menu_list();
    EXPECT_EQ(menu.get_label(), "Malvarin settings");
    std::vector<std::string> labels;
    for (int i = 0; i < menu.get_size(); ++i) { labels.push_back(menu.use_node(i)->get_label()); }
    EXPECT_EQ(labels, (std::vector<std::string>{"Malvarin Sensitivity", "Malvarin Density",
                                                "Malvarin Channel"}));
    GuiMalvarin& m = r.data()._malvarin;
    // The entries are the listeners' own lists, compared by address, so a tick that a listener
    // sets shows in this menu without copying.
    EXPECT_EQ(menu.use_node(0), &m.use_sens_listener().use_menu_list());
    EXPECT_EQ(menu.use_node(1), &m.use_dens_mgr().use_menu_list());
    EXPECT_EQ(menu.use_node(2), &m.use_chn_listener().use_menu_list());
    EXPECT_EQ(m.use_dens_mgr().get_min_freq(), 10000.f);
    EXPECT_EQ(m.use_dens_mgr().get_max_freq(), 30000.f);
    // A channel written by the DSP part ticks its entry.
    r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_MIDI_CH, float(5 + 1) / 16);
    // The value written is 6 / 16 = 0.375, and 0.375 x 16 = 6 is the ticked entry: channel 5,
    // counted from 0, sits one entry further down.
    EXPECT_EQ(m.use_chn_listener().get_checked_item(), 6);
}

TEST(GuiMalvarin, PlacesItsControlsInTheMalvarinGroup)
{
    EditorRig    r;
    GuiMalvarin& m = r.data()._malvarin;
    // Its 9 and the preset section's 16.
    EXPECT_EQ(r.data()._layout.use_cgi(3).get_nbr_controls(), 25);
    // Positions are relative to the group, not to the window.
    EXPECT_EQ(m.use_ctrl_mode()._ctrl.get_rel_coord(), pengui::Coord2D(69, 149));
    EXPECT_EQ(m.use_ctrl_offset()._ctrl.get_rel_coord(), pengui::Coord2D(32, 236));
    EXPECT_EQ(m.use_time_knob().get_rel_coord(), pengui::Coord2D(97, 236));
    EXPECT_EQ(m.use_mode_tb().get_rel_coord(), pengui::Coord2D(5, 201));
    EXPECT_EQ(m.use_time_unit_tb().get_rel_coord(), pengui::Coord2D(102, 253));
    EXPECT_EQ(m.use_time_tb().get_box(), pengui::Rect(0, 0, 41, 12));
    EXPECT_TRUE(m.use_time_tb().is_editable());
    // The unit box only displays; its text changes with the time unit, not by typing.
    EXPECT_FALSE(m.use_time_unit_tb().is_editable());
}

// ---- Listeners lent to the keyboard panel ----

class KbdRecorder : public GuiKeyboardInterface
{
public:
    // Both listeners write into this one log, so it also shows the order of their calls.
    std::vector<std::string> _log;

protected:
    void do_set_malvarin_mode(int mode) override { _log.push_back("mode " + std::to_string(mode)); }
    void do_set_malvarin_offset(int offset) override
    {
        _log.push_back("offset " + std::to_string(offset));
    }
    // No expected log holds these words, so an unwanted hold call would show up as an extra entry.
    void do_set_toggle_mode(bool flag) override { _log.push_back(flag ? "hold" : "free"); }
};

TEST(MalvarinAdtListener, PassTheRoundedValueOnlyWhileLinked)
{
    EditorRig                 r;
    // Declared before the listeners, so it is destroyed after them and outlives their links.
    KbdRecorder               kbd;
    MalvarinModeAdtListener   mode;
    MalvarinOffsetAdtListener offset;
    // Unlinked: the value only passes.
    EXPECT_EQ(mode.change_num_val(0.5, 0), 0.5);
    EXPECT_EQ(offset.change_num_val(0.3, 0), 0.3);
    EXPECT_TRUE(kbd._log.empty());

    mode.init(kbd, r.gui().use_hp_gui_mgr());
    offset.init(kbd);
    // The mode is the value times 6, rounded: 0.08 gives 0.48 and mode 0, while 0.09 gives 0.54
    // and mode 1.
    const double mode_vals[] = {0.0, 0.08, 0.09, 0.5, 1.0};
    for (double v : mode_vals) { EXPECT_EQ(mode.change_num_val(v, 7), v); }
    // The offset is the value times 10, rounded, minus 1: 0.04 gives 0.4, so -1; 0.05 gives 0.5,
    // which rounds up to 1, so 0.
    const double offset_vals[] = {0.0, 0.04, 0.05, 0.3, 1.0};
    for (double v : offset_vals) { EXPECT_EQ(offset.change_num_val(v, 7), v); }
    // Repeats are not filtered: two values that round to the same mode or offset tell the panel
    // twice.
    EXPECT_EQ(kbd._log, (std::vector<std::string>{"mode 0", "mode 0", "mode 1", "mode 3", "mode 6",
                                                  "offset -1", "offset -1", "offset 0", "offset 2",
                                                  "offset 9"}));

    kbd._log.clear();
    // After restore() a listener still returns the value it is given, so the knob keeps working,
    // but the panel hears nothing more.
    mode.restore();
    offset.restore();
    EXPECT_EQ(mode.change_num_val(1.0, 0), 1.0);
    EXPECT_EQ(offset.change_num_val(1.0, 0), 1.0);
    EXPECT_TRUE(kbd._log.empty());
}

// Stands in for the DSP part's LED levels, which the test sets by hand. Keys must lie within 0 to
// 11, as the lookup is not checked.
class LedLevels : public mppi::MalvLedMgrInterface
{
public:
    float _val[12] = {};

    int   get_nbr_key() const override { return 12; }
    float get_key_led_value(int key) const override { return _val[key]; }
    void  activate(bool) override {}
    bool  is_active() const override { return true; }
    void  reset_async(int) override {}
};

// Counts the values pushed into the LED.
class PushCounter : public pengui::DefaultEventListener
{
public:
    double change_num_val_user(double val, int) override
    {
        ++_nbr;
        // Returned unchanged, so that counting does not alter what the LED shows.
        return val;
    }
    int _nbr = 0;
};

TEST(MalvarinVuListener, PushesALevelOnlyWhenItMoved)
{
    LedLevels          leds;
    pengui::EmptyCtrl  led;
    MalvarinVuListener listener;
    PushCounter        counter;
    listener.init(leds, 4);
    // The listener sits on the same control that it feeds: an event on the LED makes it read its
    // key's level and push that back into the LED, where the counter sees it.
    led.push_back_listener(&listener);
    led.push_back_listener(&counter);

    const struct
    {
        // Event 0 is the tick; the row with event 1 changes the level but must cause no push.
        long  event;
        float level;
        // A running total, so the rows depend on their order and a new one shifts the counts after
        // it. The smallest step up from 0.5f is 2^-24, about 6e-8, and still counts as a move.
        int   nbr_pushes;  // in total, after the event
    } rows[] = {
        {0, 0.f, 0},                        // a first 0: the LED shows 0 already
        {0, 0.5f, 1},                       //
        {0, 0.5f, 1},                       // unchanged
        {1, 0.75f, 1},                      // not a tick
        {0, std::nextafter(0.5f, 1.f), 2},  // any move of a float is more than 1e-9
        {0, 0.f, 3},                        //
        {0, 0.f, 3},                        //
    };
    for (const auto& row : rows)
    {
        // The level must be set before the event, since the listener reads it while handling the
        // event. The push happens within that call, so the count can be checked straight away
        // without a timer or a window.
        leds._val[4] = row.level;
        led.send_custom_event(row.event, nullptr);
        EXPECT_EQ(counter._nbr, row.nbr_pushes) << row.level;
    }
    EXPECT_EQ(led.get_val(), 0.0);
    EXPECT_EQ(listener.get_key(), 4);
}

}  // namespace
}  // namespace tvx::test
