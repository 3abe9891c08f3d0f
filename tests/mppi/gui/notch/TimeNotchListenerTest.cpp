/*
 * Checks how time knobs map beats to positions and follow the time unit and tempo. A listener
 * converts its table into positions through a curve class given as template argument;
 * change_time_unit hands these positions to the pot in beats, takes them away in other units, and
 * prints the unit into a box the derived class supplies: its own in BoxNotchListener, the
 * manager's in TimeNListenerTpl. A listener has to be attached to a pot and bound to its parameter
 * before change_time_unit. The last test covers the build and undo order of a bundle of control,
 * listener and manager.
 */
#include "mppi/gui/notch/TimeNotchListenerBase.h"

#include "gui/PanelFakes.h"
#include "mppi/gui/panel/CtrlBundle.h"
#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "mppi/gui/panel/MainParamMgrBase.h"
#include "mppi/gui/panel/ModParamMgr.h"
#include "mppi/gui/notch/TimeNListenerTpl.h"
#include "mppi/gui/notch/TimeNotchTables.h"
#include "mppi/param/ParamMutatorTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using mppi::TimeNotchTables;
using mppi::TimeUnit;
using tvx::test::FakePot;
using tvx::test::TextParam;
using KbdTime    = mppi::ParamMKbdTime<TimeUnit::BasicUnitType_BEATS>;
using ModTime    = mppi::ParamModTimeBase<TimeUnit::BasicUnitType_BEATS>;
using NatDefault = mppi::TimeNListenerTplNaturalizerDefault;

// A notch listener that shows the unit in a box of its own, as the Malvarin knob does.
template <typename P>
class BoxNotchListener : public mppi::TimeNotchListenerBase<mppi::ListenerBase, P>
{
public:
    BoxNotchListener(const double table_ptr[], long nbr)
        : mppi::TimeNotchListenerBase<mppi::ListenerBase, P>(table_ptr, nbr)
    {
    }
    pengui::TextBox _unit_tb;

protected:
    pengui::TextBox& do_use_unit_text_box() override { return _unit_tb; }
};

// A time parameter whose unit text follows the time unit.
class UnitParam : public TextParam
{
public:
    // Holds a reference, so the unit must outlive the parameter; in exchange, a later set_unit
    // shows in the next get_unit without a rebind.
    explicit UnitParam(const TimeUnit& unit) : TextParam("Time"), _unit(unit) {}
    void get_unit(char* txt_0, long max_len) const override
    {
        // snprintf cuts the text at max_len, terminator included. max_len must not be negative, as
        // the cast would turn it into a huge size.
        std::snprintf(txt_0, size_t(max_len), "%s", _unit.get_unit_txt_0());
    }
    const TimeUnit& _unit;
};

TEST(TimeNotchTables, HoldTheProductsValues)
{
    const double morph_arr[36] = {
        0,        1.0 / 256, 1.0 / 192, 1.0 / 128, 1.0 / 92, 1.0 / 64, 1.0 / 32, 1.0 / 24, 1.0 / 16,
        1.0 / 12, 1.0 / 8,   1.0 / 6,   1.0 / 4,   1.0 / 3,  3.0 / 8,  1.0 / 2,  2.0 / 3,  3.0 / 4,
        1,        4.0 / 3,   3.0 / 2,   2,         3,        4,        6,        8,        12,
        16,       24,        32,        48,        64,       96,       128,      192,      256};
    for (int i = 0; i < 36; ++i)
    {
        EXPECT_EQ(TimeNotchTables::_morph_time_notch_list[i], morph_arr[i]) << i;
        EXPECT_EQ(TimeNotchTables::_adsr_time_notch_list[i], morph_arr[i]) << i;
    }
    // The fifth entry is 1/92, and this line keeps it from being evened out to 1/96.
    EXPECT_NE(TimeNotchTables::_morph_time_notch_list[4], 1.0 / 96);
    // The LFO table is the morph table from 1/64 on, and the period mutator's own array.
    EXPECT_EQ(TimeNotchTables::use_lfo_per_notch_list(),
              mppi::ParamMutatorLfoPer<TimeUnit::BasicUnitType_BEATS>::_lfo_per_notch_list);
    ASSERT_EQ(TimeNotchTables::LFO_PER_NBR_NOTCHES, 31);
    // Offset 5 is 1/64 and 5 + 30 = 35 is the last entry, 256, so the two tables end together. The
    // LFO table has no zero, which a logarithmic spacing could not place.
    for (int i = 0; i < 31; ++i)
    {
        EXPECT_EQ(TimeNotchTables::use_lfo_per_notch_list()[i], morph_arr[5 + i]) << i;
    }
    // Stops at 4 beats and leaves out 1/256, 1/192 and 1/92, which takes the 24 morph entries up
    // to 4 down to 21.
    const double delay_arr[21] = {0,        1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 24, 1.0 / 16,
                                  1.0 / 12, 1.0 / 8,   1.0 / 6,  1.0 / 4,  1.0 / 3,  3.0 / 8,
                                  1.0 / 2,  2.0 / 3,   3.0 / 4,  1,        4.0 / 3,  3.0 / 2,
                                  2,        3,         4};
    for (int i = 0; i < 21; ++i)
    {
        EXPECT_EQ(TimeNotchTables::_delay_time_notch_list[i], delay_arr[i]);
    }
}

struct PosCase
{
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    const char* name;
    double      beats;
    double      pos;
};

// Positions of the morph and envelope knobs: the inverse of their curve, in single precision.
class MorphNotchPos : public ::testing::TestWithParam<PosCase>
{
};

TEST_P(MorphNotchPos, InvertsTheTimeCurveInSinglePrecision)
{
    BoxNotchListener<KbdTime> kbd(TimeNotchTables::_morph_time_notch_list, 36);
    BoxNotchListener<ModTime> mod(TimeNotchTables::_adsr_time_notch_list, 36);
    const double              pos = kbd.beats_to_norm_pos(GetParam().beats);
    EXPECT_NEAR(pos, GetParam().pos, 5e-7);
    // Holds only if pos has no more than float precision, which pins the single-precision result;
    // the 5e-7 above merely absorbs the rounding of the listed decimals.
    EXPECT_EQ(pos, double(float(pos)));
    EXPECT_EQ(mod.beats_to_norm_pos(GetParam().beats), pos);
}

// Between 1 and 16 beats a factor of 4 adds about 0.125 (0.500, 0.625, 0.750), so 256 lands on 1.
// Near zero the curve leaves the logarithm, which lets 0 beats have position 0. Beyond the last
// entry, and for NaN, the result is clamped to 1.
INSTANTIATE_TEST_SUITE_P(
    Panels, MorphNotchPos,
    ::testing::Values(PosCase{"Zero", 0, 0}, PosCase{"Beat256th", 1.0 / 256, 0.0624993},
                      PosCase{"Beat92nd", 1.0 / 92, 0.119960},
                      PosCase{"Sixteenth", 1.0 / 16, 0.255465}, PosCase{"OneBeat", 1, 0.500350},
                      PosCase{"FourBeats", 4, 0.625087}, PosCase{"SixteenBeats", 16, 0.750021},
                      PosCase{"LastEntry", 256, 1}, PosCase{"AboveLast", 300, 1},
                      PosCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeNotchListener, LfoTableIsSpacedLogarithmically)
{
    BoxNotchListener<NatDefault> lfo(TimeNotchTables::use_lfo_per_notch_list(), 31);
    EXPECT_EQ(lfo.beats_to_norm_pos(1.0 / 64), 0.0);
    // The table runs from 2^-6 to 2^8, 14 doublings, and 1 beat lies 6 of them up: 6 / 14 = 3 / 7.
    // Values outside are clamped to the nearer end, NaN to the upper one.
    EXPECT_NEAR(lfo.beats_to_norm_pos(1), 3.0 / 7, 1e-15);
    EXPECT_EQ(lfo.beats_to_norm_pos(256), 1.0);
    EXPECT_EQ(lfo.beats_to_norm_pos(1.0 / 128), 0.0);
    EXPECT_EQ(lfo.beats_to_norm_pos(512), 1.0);
    EXPECT_EQ(lfo.beats_to_norm_pos(std::numeric_limits<double>::quiet_NaN()), 1.0);
    ASSERT_EQ(lfo.use_notch_pos_arr().size(), 31u);
    EXPECT_NEAR(lfo.use_notch_pos_arr()[13], 3.0 / 7, 1e-15);  // 1 beat
}

TEST(TimeNotchListener, DefaultNaturaliserPutsEveryNotchOfAZeroTableAtZero)
{
    // A first entry of 0 has no finite logarithm, so this table needs one of the time curves
    // instead; here even the last entry, 256, lands at 0.
    BoxNotchListener<NatDefault> def(TimeNotchTables::_morph_time_notch_list, 36);
    EXPECT_EQ(def.use_notch_pos_arr(), std::vector<double>(36, 0.0));
}

TEST(TimeNotchListener, NotchesAreTheTablesPositions)
{
    BoxNotchListener<KbdTime> kbd(TimeNotchTables::_morph_time_notch_list, 36);
    ASSERT_EQ(kbd.use_notch_pos_arr().size(), 36u);
    for (int i = 0; i < 36; ++i)
    {
        EXPECT_EQ(kbd.use_notch_pos_arr()[size_t(i)],
                  kbd.beats_to_norm_pos(TimeNotchTables::_morph_time_notch_list[i]));
    }
}

// The unit and tempo steps on a pot, each row with what the pot and the unit box see.
struct StepCase
{
    TimeUnit::UnitType unit;
    double             tempo;
    // This count and the three below are what the row adds, not running totals.
    int                nbr_stop;
    int                nbr_set;
    int                nbr_removed;
    int                nbr_refresh;
    const char*        unit_txt_0;
};

// Rows depend on the state left by the row before. The tempo is noted even in beats: 100 arrives
// there without effect, so the return to ms at 100 costs one refresh, for the unit. The last row
// changes unit and tempo and costs two.
const StepCase unit_step_arr[] = {
    // First call: the unit applies, then the tempo refreshes again (not beats).
    {TimeUnit::UnitType_MS, 120, 2, 0, 1, 2, "ms"},
    {TimeUnit::UnitType_MS, 120, 0, 0, 0, 0, "ms"},
    {TimeUnit::UnitType_BEATS, 120, 1, 1, 0, 1, "beat"},
    {TimeUnit::UnitType_BEATS, 100, 0, 0, 0, 0, "beat"},  // in beats the tempo does not matter
    {TimeUnit::UnitType_BEATS, 100, 0, 0, 0, 0, "beat"},
    {TimeUnit::UnitType_MS, 100, 1, 0, 1, 1, "ms"},
    {TimeUnit::UnitType_MS, 90, 1, 0, 0, 1, "ms"},
    {TimeUnit::UnitType_S, 140, 2, 0, 1, 2, "s"},
};

TEST(TimeNotchListener, FollowsTheUnitAndTheTempo)
{
    TimeUnit                  unit;
    UnitParam                 param(unit);
    FakePot                   pot;
    BoxNotchListener<ModTime> listener(TimeNotchTables::_adsr_time_notch_list, 36);
    pot.set_listener(&listener);
    listener.associate_param(0, param);

    int step = 0;
    for (const StepCase& row : unit_step_arr)
    {
        const int stop    = pot._nbr_stop;
        const int set     = pot._nbr_notch_set;
        const int removed = pot._nbr_notch_removed;
        const int refresh = pot._nbr_refresh;
        listener._unit_tb.set_text("?");
        unit.set_unit(row.unit);
        unit.set_tempo(row.tempo);
        listener.change_time_unit(unit);
        EXPECT_EQ(pot._nbr_stop - stop, row.nbr_stop) << step;
        EXPECT_EQ(pot._nbr_notch_set - set, row.nbr_set) << step;
        EXPECT_EQ(pot._nbr_notch_removed - removed, row.nbr_removed) << step;
        EXPECT_EQ(pot._nbr_refresh - refresh, row.nbr_refresh) << step;
        // A unit change that touches the notches prints the text; a change of tempo alone, as 100
        // to 90 in ms, refreshes the pot but leaves the box.
        const bool printed_flag = row.nbr_set + row.nbr_removed > 0;
        EXPECT_EQ(listener._unit_tb.get_text(), printed_flag ? row.unit_txt_0 : "?") << step;
        EXPECT_EQ(listener.get_cur_unit(), int(row.unit));
        EXPECT_EQ(listener.get_cur_tempo(), row.tempo);
        ++step;
    }
    // In beats the pot holds the listener's own positions.
    unit.set_unit(TimeUnit::UnitType_BEATS);
    listener.change_time_unit(unit);
    EXPECT_EQ(pot._notch_ptr, &listener.use_notch_pos_arr());
}

// The same steps on a real knob, a drag held before each: the knob snaps to the listener's
// notches only in beats, and a step that touches the knob ends the drag.
TEST(TimeNotchListener, FollowsTheUnitAndTheTempoOnAKnob)
{
    TimeUnit                  unit;
    UnitParam                 param(unit);
    tvx::test::CountingKnob   knob;
    BoxNotchListener<ModTime> listener(TimeNotchTables::_adsr_time_notch_list, 36);
    knob.set_listener(&listener);
    listener.associate_param(0, param);

    int step = 0;
    for (const StepCase& row : unit_step_arr)
    {
        // A row that leaves the knob alone leaves the drag alive, so a new press is needed at the
        // start and after a row that ended the drag.
        if (!knob.is_dragging()) { knob.press_to_drag(); }
        ASSERT_TRUE(knob.is_dragging()) << step;
        const int refresh = knob._nbr_refresh;
        listener._unit_tb.set_text("?");
        unit.set_unit(row.unit);
        unit.set_tempo(row.tempo);
        listener.change_time_unit(unit);
        EXPECT_EQ(knob.is_dragging(), row.nbr_stop == 0) << step;
        EXPECT_EQ(knob._nbr_refresh - refresh, row.nbr_refresh) << step;
        EXPECT_EQ(knob.get_notch_list(),
                  (row.unit == TimeUnit::UnitType_BEATS) ? &listener.use_notch_pos_arr() : nullptr)
            << step;
        const bool printed_flag = row.nbr_set + row.nbr_removed > 0;
        EXPECT_EQ(listener._unit_tb.get_text(), printed_flag ? row.unit_txt_0 : "?") << step;
        ++step;
    }
}

TEST(TimeNotchListener, ControlThatIsNoPotIsRefused)
{
    tvx::test::PanelCtrl      ctrl;
    BoxNotchListener<ModTime> listener(TimeNotchTables::_adsr_time_notch_list, 36);
    ctrl.set_listener(&listener);
    // The notches need a pot, so a control of another class is reported by the exception instead
    // of being passed over.
    EXPECT_THROW(listener.change_time_unit(TimeUnit()), std::bad_cast);
}

// A main-parameter manager with empty hooks.
class PlainMainMgr : public mppi::MainParamMgrBase
{
protected:
    void do_set_master_mgr_ptr(mppi::MasterMgr2*) override {}
    void do_set_index(int) override {}
    void do_associate_param() override {}
    bool do_has_mod() const override { return false; }
    void do_change_time_unit(const TimeUnit&) override {}
    void do_activate_beat_unit_display(bool) override {}
    void do_check_param_highlight(pengui::HighlightInfo&) override {}
    void do_select_pre() override {}
    void do_select() override {}
    void do_deselect() override {}
};

using LfoPerKnob =
    mppi::TimeNListenerTpl<mppi::ModParamMgr, mppi::ModParamCtrlListener, NatDefault>;
using EnvTimeKnob  = mppi::TimeNListenerTpl<mppi::ModParamMgr, mppi::ModParamCtrlListener, ModTime>;
using MainTimeKnob = mppi::TimeNListenerTpl<PlainMainMgr, mppi::MainParamCtrlListener, ModTime>;

TEST(TimeNListenerTpl, PrintsTheUnitIntoItsManagersUnitBox)
{
    TimeUnit                          unit;
    UnitParam                         param(unit);
    FakePot                           pot;
    basic::SharedPtr<pengui::TextBox> unit_tb(new pengui::TextBox);
    mppi::ModParamMgr                 mgr;
    // The box must be given to the manager before a unit change, as the knob looks it up there;
    // the test keeps a second owner in unit_tb to compare.
    mgr.set_tb_unit(unit_tb);
    LfoPerKnob knob(TimeNotchTables::use_lfo_per_notch_list(),
                    TimeNotchTables::LFO_PER_NBR_NOTCHES);
    knob.set_num_param_mgr(&mgr);
    knob.associate_param(0, param);
    pot.set_listener(&knob);
    unit.set_unit(TimeUnit::UnitType_BEATS);
    knob.change_time_unit(unit);
    EXPECT_EQ(unit_tb->get_text(), "beat");
    EXPECT_EQ(pot._notch_ptr, &knob.use_notch_pos_arr());
    EXPECT_EQ(&knob.use_unit_text_box(), unit_tb.get());
}

TEST(TimeNListenerTpl, ManagerOfAnotherClassRaisesBadCast)
{
    TimeUnit     unit;
    UnitParam    param(unit);
    FakePot      pot;
    PlainMainMgr main_mgr;
    EnvTimeKnob  knob(TimeNotchTables::_adsr_time_notch_list, 36);
    knob.associate_param(0, param);
    pot.set_listener(&knob);
    EXPECT_THROW(knob.use_unit_text_box(), std::bad_cast);  // no manager at all
    // Setting a manager of the wrong class is accepted; the cast happens when the box is needed,
    // so the error surfaces in change_time_unit.
    knob.set_num_param_mgr(&main_mgr);
    EXPECT_THROW(knob.change_time_unit(unit), std::bad_cast);

    mppi::ModParamMgr mod_mgr;
    MainTimeKnob      main_knob(TimeNotchTables::_adsr_time_notch_list, 36);
    main_knob.set_num_param_mgr(&mod_mgr);
    EXPECT_THROW(main_knob.use_unit_text_box(), std::bad_cast);
    main_knob.set_num_param_mgr(&main_mgr);
    // Right class but no box: the cast passes and a different exception tells the two failures
    // apart.
    EXPECT_THROW(main_knob.use_unit_text_box(), std::runtime_error);  // no unit box given
    main_mgr.set_tb_unit(basic::SharedPtr<pengui::TextBox>(new pengui::TextBox));
    EXPECT_EQ(&main_knob.use_unit_text_box(), main_mgr.use_tb_unit_ptr());
}

TEST(TimeNListenerTpl, HoldsASingleListenerBase)
{
    TextParam                   param("P");
    MainTimeKnob                knob(TimeNotchTables::_adsr_time_notch_list, 36);
    mppi::NumParamListenerBase& panel_side = knob;
    mppi::ListenerBase&         base_side  = knob;  // ambiguous if there were two
    // The index written through the panel side must be seen through the base side. With two copies
    // of the base, one would be bound and the other still at -1.
    panel_side.associate_param(7, param);
    EXPECT_EQ(base_side.get_param_index(), 7);
    EXPECT_EQ(base_side.use_param(), &param);
    EXPECT_EQ(&static_cast<mppi::ListenerBase&>(panel_side), &base_side);
    mppi::MainParamCtrlListener& ctrl_side = knob;
    EXPECT_EQ(&static_cast<mppi::ListenerBase&>(ctrl_side), &base_side);
}

// Members that count their constructions and destructions; one kind can be made to throw.
struct Counts
{
    std::vector<std::string> _log;
    bool                     _throw_mgr_flag      = false;
    bool                     _throw_listener_flag = false;
};
// CtrlBundle builds its members without arguments, so they find their log through this global. It
// must be set whenever a Member is built or destroyed.
Counts* counts_ptr = nullptr;

template <char K> struct Member
{
    Member()
    {
        // Throws before logging, and an object whose constructor throws gets no destructor call,
        // so a failed member leaves neither + nor - in the log.
        if ((K == 'M' && counts_ptr->_throw_mgr_flag) ||
            (K == 'L' && counts_ptr->_throw_listener_flag))
        {
            throw std::runtime_error("no");
        }
        counts_ptr->_log.push_back(std::string("+") + K);
    }
    ~Member() { counts_ptr->_log.push_back(std::string("-") + K); }
};
using Bundle = mppi::CtrlBundle<Member<'C'>, Member<'M'>, Member<'L'>>;

TEST(CtrlBundle, BuildsInOrderAndUndoesAFailedBuild)
{
    struct Row
    {
        bool                     _throw_listener_flag;
        bool                     _throw_mgr_flag;
        std::vector<std::string> _log;
    };
    // The build order is control, listener, manager, although the template lists the manager
    // second. A throwing listener undoes the control; a throwing manager undoes the listener, then
    // the control.
    const Row row_arr[] = {
        {false, false, {"+C", "+L", "+M", "-M", "-L", "-C"}},
        {true, false, {"+C", "-C"}},
        {false, true, {"+C", "+L", "-L", "-C"}},
    };
    for (const Row& row : row_arr)
    {
        Counts counts;
        counts_ptr                  = &counts;
        counts._throw_listener_flag = row._throw_listener_flag;
        counts._throw_mgr_flag      = row._throw_mgr_flag;
        try
        {
            Bundle bundle;
            EXPECT_EQ(bundle._index, -1);
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_EQ(counts._log, row._log);
        // counts ends with this pass of the loop, so the pointer must not outlive it.
        counts_ptr = nullptr;
    }
}

}  // namespace
