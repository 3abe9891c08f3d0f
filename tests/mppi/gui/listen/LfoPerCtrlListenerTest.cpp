/*
 * Checks how the LFO period listener turns beats into knob positions, switches the knob's notches
 * with the time unit and prints the period into a text box. The panel fixture registers the knob,
 * the box and their listeners with one parameter manager; the knob's listener needs the box's
 * listener to get its text shown. A single table of unit and tempo steps runs first on a counting
 * fake and then on a real knob, so both have to meet the same refresh counts.
 */
#include "mppi/gui/listen/LfoPerCtrlListener.h"

#include "gui/PanelFakes.h"
#include "mppi/gui/panel/NumParamMgrInterface.h"
#include "mppi/gui/notch/TimeNotchTables.h"
#include "mppi/units/TimeUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using mppi::TimeNotchTables;
using mppi::TimeUnit;
using tvx::test::FakePot;
using tvx::test::TextParam;

mppi::LfoPerCtrlListener make_lfo_listener()
{
    return mppi::LfoPerCtrlListener(TimeNotchTables::use_lfo_per_notch_list(),
                                    TimeNotchTables::LFO_PER_NBR_NOTCHES);
}

TEST(LfoPerCtrlListener, PositionsAreLogarithmicOverTheTable)
{
    struct Row
    {
        double _beats;
        double _pos;
    };
    const mppi::LfoPerCtrlListener listener(TimeNotchTables::use_lfo_per_notch_list(),
                                            TimeNotchTables::LFO_PER_NBR_NOTCHES);
    // The table spans 1/64 to 256 beats, that is 14 octaves, so the position is (log2(beats) + 6)
    // / 14. For 1/4 beat this is (-2 + 6) / 14 = 4/14. Values beyond either end are clipped to 0
    // or 1.
    for (const Row row : {Row{1.0 / 64, 0}, Row{1.0 / 128, 0}, Row{1.0 / 4, 4.0 / 14},
                          Row{1, 6.0 / 14}, Row{4, 8.0 / 14}, Row{256, 1}, Row{512, 1}})
    {
        EXPECT_NEAR(listener.beats_to_norm_pos(row._beats), row._pos, 1e-15) << row._beats;
    }
    EXPECT_NEAR(listener.beats_to_norm_pos(1.0 / 24), 0.101074, 5e-7);
    // NaN fails every ordered comparison, so its result depends on how the clipping is written;
    // the top position is the one expected.
    EXPECT_EQ(listener.beats_to_norm_pos(NAN), 1.0);
    ASSERT_EQ(listener.use_notch_pos_arr().size(), 31u);
    EXPECT_EQ(listener.use_notch_pos_arr().front(), 0.0);
    EXPECT_EQ(listener.use_notch_pos_arr().back(), 1.0);
}

// With one entry the lowest and highest values coincide and the logarithmic span is zero, so the
// position cannot come from a division by it. Building the list again must replace the notch, not
// add a second one.
TEST(LfoPerCtrlListener, OneEntryTableHasOneNotchAtTheTop)
{
    const double             table[] = {2};
    mppi::LfoPerCtrlListener listener(table, 1);
    EXPECT_EQ(listener.use_notch_pos_arr(), std::vector<double>{1.0});
    listener.build_notch_list();
    EXPECT_EQ(listener.use_notch_pos_arr(), std::vector<double>{1.0});
}

// The LFO period knob of a numeric parameter panel, its period text box and its parameter.
template <typename Pot> class LfoPerPanel : public ::testing::Test
{
protected:
    LfoPerPanel()
    {
        _mgr.set_lfo_per_ctrl_listener_sptr(_listener);
        _mgr.set_lfo_per_tb_listener_sptr(_tb_listener);
        _mgr.set_lfo_per_ctrl_sptr(_pot);
        _mgr.set_lfo_per_tb_sptr(_tb);
        _listener->associate_param(3, _param);
    }

    // The listener gets this parameter by reference. Declared first, it is destroyed after the
    // listener and the manager.
    TextParam                                  _param{"Per", "ms"};
    basic::SharedPtr<mppi::LfoPerCtrlListener> _listener{new mppi::LfoPerCtrlListener(
        TimeNotchTables::use_lfo_per_notch_list(), TimeNotchTables::LFO_PER_NBR_NOTCHES)};
    basic::SharedPtr<mppi::LfoPerTbListener>   _tb_listener{new mppi::LfoPerTbListener};
    basic::SharedPtr<Pot>                      _pot{new Pot};
    basic::SharedPtr<pengui::TextBox>          _tb{new pengui::TextBox};
    mppi::NumParamMgrInterface                 _mgr;
};

class LfoPerFixture : public LfoPerPanel<FakePot>
{
};

class LfoPerKnobFixture : public LfoPerPanel<tvx::test::CountingKnob>
{
};

// Unit and tempo steps with what the knob sees.
struct LfoStep
{
    TimeUnit::UnitType _unit;
    double             _tempo;
    int                _nbr_set;
    int                _nbr_removed;
    int                _nbr_refresh;
};
// Each row's counts are what that step adds, given the state left by the row before, so rows
// cannot be reordered or removed on their own.
const LfoStep lfo_step_arr[] = {
    {TimeUnit::UnitType_MS, 120, 0, 1, 2},     // first: unit applied, tempo refreshes again
    {TimeUnit::UnitType_MS, 120, 0, 0, 0},     // nothing changed
    {TimeUnit::UnitType_MS, 140, 0, 0, 1},     // tempo only: one refresh
    {TimeUnit::UnitType_BEATS, 140, 1, 0, 1},  // notches on
    {TimeUnit::UnitType_BEATS, 100, 0, 0, 0},  // in beats only the tempo is stored
};

TEST_F(LfoPerFixture, FollowsUnitAndTempo)
{
    TimeUnit unit;
    for (const LfoStep& step : lfo_step_arr)
    {
        // The pot's counters run on over the whole test, so each step is judged by the difference
        // from these snapshots.
        const int set = _pot->_nbr_notch_set, removed = _pot->_nbr_notch_removed;
        const int refresh = _pot->_nbr_refresh;
        unit.set_unit(step._unit);
        unit.set_tempo(step._tempo);
        _listener->change_time_unit(unit);
        EXPECT_EQ(_pot->_nbr_notch_set - set, step._nbr_set) << step._tempo;
        EXPECT_EQ(_pot->_nbr_notch_removed - removed, step._nbr_removed) << step._tempo;
        EXPECT_EQ(_pot->_nbr_refresh - refresh, step._nbr_refresh) << step._tempo;
        EXPECT_EQ(_listener->get_cur_tempo(), step._tempo);
    }
    // Compared by address: the pot has to be given the listener's own array of positions.
    EXPECT_EQ(_pot->_notch_ptr, &_listener->use_notch_pos_arr());
}

// The same steps on a real knob with a drag held before each: the period shows in the box, the
// knob snaps to the table's notches in beats only, and a step that redraws it ends the drag.
TEST_F(LfoPerKnobFixture, FollowsUnitAndTempoOnAKnob)
{
    _param.set_val(0.25f);
    _listener->activate_unit_display(true);
    TimeUnit unit;
    int      step_nbr = 0;
    for (const LfoStep& step : lfo_step_arr)
    {
        // A step that refreshed the knob has ended the drag, so it is started again here; after a
        // step without refresh the earlier drag is still running.
        if (!_pot->is_dragging()) { _pot->press_to_drag(); }
        ASSERT_TRUE(_pot->is_dragging()) << step_nbr;
        const int refresh = _pot->_nbr_refresh;
        // A marker text: if it survives the step, nothing was printed.
        _tb->set_text("?");
        unit.set_unit(step._unit);
        unit.set_tempo(step._tempo);
        _listener->change_time_unit(unit);
        EXPECT_EQ(_pot->_nbr_refresh - refresh, step._nbr_refresh) << step_nbr;
        EXPECT_EQ(_pot->is_dragging(), step._nbr_refresh == 0) << step_nbr;
        EXPECT_EQ(_pot->get_notch_list(), (step._unit == TimeUnit::UnitType_BEATS)
                                              ? &_listener->use_notch_pos_arr()
                                              : nullptr)
            << step_nbr;
        EXPECT_EQ(_tb->get_text(), (step._nbr_refresh > 0) ? "25.0 ms" : "?") << step_nbr;
        EXPECT_EQ(_listener->get_cur_tempo(), step._tempo);
        ++step_nbr;
    }
    // Changing unit or tempo redraws the knob and its text but must not move the parameter's
    // value.
    EXPECT_EQ(_pot->get_val(), 0.25);
}

struct TextCase
{
    const char* name;
    bool        unit_flag;
    bool        space_flag;
    const char* txt_0;
};

class LfoPerText : public LfoPerFixture, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(LfoPerText, PrintsThePeriodWithItsUnit)
{
    _listener->activate_unit_display(GetParam().unit_flag);
    _listener->activate_space_before_unit(GetParam().space_flag);
    // The value passes through unchanged; the text is a side effect on the period box. The two
    // flags act separately, so a blank can end the text with no unit after it.
    EXPECT_EQ(_listener->change_num_val(0.25, 1), 0.25);
    EXPECT_EQ(_tb->get_text(), GetParam().txt_0);
}

INSTANTIATE_TEST_SUITE_P(Panels, LfoPerText,
                         ::testing::Values(TextCase{"UnitWithBlank", true, true, "25.0 ms"},
                                           TextCase{"BlankOnly", false, true, "25.0 "},
                                           TextCase{"UnitWithoutBlank", true, false, "25.0ms"},
                                           TextCase{"NeitherUnitNorBlank", false, false, "25.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A parameter whose printed value has a given length.
class LongParam : public TextParam
{
public:
    explicit LongParam(int len) : TextParam("Per", "ms"), _len(len) {}

protected:
    void do_print_val(char* txt_0, long max_len, double) const override
    {
        // snprintf writes at most max_len - 1 characters plus the terminator, so the 127 nines
        // asked for below appear in full only when max_len is at least 128.
        std::snprintf(txt_0, size_t(max_len), "%s", std::string(size_t(_len), '9').c_str());
    }
    int _len;
};

TEST_F(LfoPerFixture, BlankThatFillsTheBufferLeavesNoUnit)
{
    _listener->activate_unit_display(true);
    // The text holds at most 127 characters. With 126 digits the blank takes the last place and
    // "ms" is dropped; with 127 there is no room even for the blank. The expected string therefore
    // ends in 127 - len blanks, 1 and then 0.
    for (const int len : {126, 127})
    {
        LongParam param(len);
        _listener->associate_param(3, param);
        _listener->change_num_val(0.5, 1);
        EXPECT_EQ(_tb->get_text(),
                  std::string(size_t(len), '9') + std::string(size_t(127 - len), ' '));
    }
}

TEST_F(LfoPerFixture, WithoutPeriodBoxListenerNothingIsPrinted)
{
    _tb->set_text("old");
    // Puts an empty pointer in place of the box's listener. The box itself stays registered, yet
    // its text must remain "old".
    _mgr.set_lfo_per_tb_listener_sptr(basic::SharedPtr<mppi::LfoPerTbListener>());
    EXPECT_EQ(_listener->change_num_val(0.25, 1), 0.25);
    // This listener has neither a manager nor a parameter, and must still return the value it is
    // given.
    mppi::LfoPerCtrlListener orphan = make_lfo_listener();
    EXPECT_EQ(orphan.change_num_val(0.5, 1), 0.5);
    EXPECT_EQ(_tb->get_text(), "old");
}

}  // namespace
