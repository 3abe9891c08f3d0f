// The editor's routines that bind a main parameter's panel manager, on a built editor and the
// real DSP part.
#include "../../EditorRig.h"

#include "editor/panes/main/ParamMidiCmdSourceInterface.h"
#include "editor/panes/main/ZdmMainParamMgr.h"

#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "mppi/gui/panel/ModParamMgr.h"
#include "mppi/gui/notch/TimeNotchListenerBase.h"
#include "mppi/gui/notch/TimeNotchTables.h"
#include "mppi/units/TimeUnit.h"
#include "mppi/units/TimeUnitUpdatableInterface.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/ctrl/button/Switch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tvx::test
{
namespace
{

// The main parameter's index. The tests expect its modulation parameters right behind it: 391 to
// 396 for the LFO and 397 to 403 for the envelope.
constexpr int MAIN = 390;

// A command panel that counts its instances.
class CountedCmd : public mppi::NumParamMgrInterface2
{
public:
    explicit CountedCmd(int index) : _index(index) { ++_nbr_alive; }
    ~CountedCmd() override { --_nbr_alive; }
    void              select() override {}
    void              deselect() override {}
    // Remembers the index the panel was created for, so a slot can be checked to hold its own
    // panel and not a neighbour's.
    int               _index;
    static inline int _nbr_alive = 0;
};

// Stands for the MIDI-mapping pane; notes the indices asked for, in order.
class FakeMidiSource : public ParamMidiCmdSourceInterface
{
public:
    // Main and modulation requests go into separate lists, so a test can tell which routine asked.
    // The returned pointer is the new panel's only holder, so the panel lives as long as whoever
    // keeps it.
    basic::SharedPtr<mppi::NumParamMgrInterface2> create_cmd_for_main_param(int index) override
    {
        _main_arr.push_back(index);
        return basic::SharedPtr<mppi::NumParamMgrInterface2>(new CountedCmd(index));
    }
    basic::SharedPtr<mppi::NumParamMgrInterface2> create_cmd_for_mod_param(int index) override
    {
        _mod_arr.push_back(index);
        return basic::SharedPtr<mppi::NumParamMgrInterface2>(new CountedCmd(index));
    }
    std::vector<int> _main_arr;
    std::vector<int> _mod_arr;
};

// The manager and the main control's listener outlive the editor, as the panes' members would
// not: the meta-controls keep pointing at the panel's knobs until the editor goes.
struct SetupRig
{
    // Declared first so that it outlives the editor, which is given a plain pointer to it.
    FakeMidiSource                   _midi;
    std::unique_ptr<ZdmMainParamMgr> _mgr_uptr = std::make_unique<ZdmMainParamMgr>();
    mppi::MainParamCtrlListener      _listener;
    EditorRig                        _r;

    SetupRig()
    {
        // The editor leaves its own modulation part without an editor, and the part's styling
        // operations throw in that state, so this has to come before a modulated parameter is
        // bound.
        _r.gui().use_data()._mod.init(_r.gui());
        // Must precede the binding calls, which ask the source for a command panel per slot while
        // they run.
        _r.gui().set_midi_cmd_source(&_midi);
    }
    ZdmMainParamMgr&       mgr() { return *_mgr_uptr; }
    pengui::CtrlGroupItem& cgi() { return _r.gui().use_gui_layout().use_cgi(5); }
};

// The slot is a position within a panel and the index a parameter number. time_flag says whether
// the slot's listener must follow changes of time unit.
struct SlotCase
{
    int  slot;
    int  index;
    int  x, y;
    bool time_flag;
};

// Checks one filled slot from all sides: its own links, the meta-control of its index and the DSP
// parameter behind its listener. A failed ASSERT leaves only this function, so the caller goes on
// to the next slot.
template <class Panel> void expect_slot(SetupRig& s, Panel& panel, const SlotCase& c)
{
    SCOPED_TRACE(c.slot);
    const mppi::ModParamMgr& sub = panel.use_sub_mgr(c.slot);
    EXPECT_EQ(panel.get_index(c.slot), c.index);
    ASSERT_NE(sub.use_ctrl(), nullptr);
    ASSERT_NE(sub.use_ctrl_listener_ptr(), nullptr);
    EXPECT_NE(sub.use_tb_name_ptr(), nullptr);
    EXPECT_NE(sub.use_tb_val_ptr(), nullptr);
    EXPECT_NE(sub.use_tb_unit_ptr(), nullptr);
    EXPECT_NE(sub.use_tb_val_listener_ptr(), nullptr);
    EXPECT_EQ(sub.use_ctrl()->get_rel_coord(), pengui::Coord2D(c.x, c.y));
    // The control and the three text boxes each keep their own group pointer; all four must be the
    // same group.
    for (pengui::CtrlGroupItem* g : {sub.use_ctrl_cgi_ptr(), sub.use_tb_name_cgi_ptr(),
                                     sub.use_tb_val_cgi_ptr(), sub.use_tb_unit_cgi_ptr()})
    {
        EXPECT_EQ(g, &s.cgi());
    }
    auto* cmd_ptr = dynamic_cast<CountedCmd*>(sub.get_optional_mgr());
    ASSERT_NE(cmd_ptr, nullptr);
    EXPECT_EQ(cmd_ptr->_index, c.index);
    // The meta-control of the slot's index ends on this slot's control and listener.
    mppi::MetaControl& meta = s._r.gui().use_mcl()[size_t(c.index)];
    EXPECT_EQ(meta.use_control(), sub.use_ctrl());
    // Both sides are compared as ListenerBase, since converting to a base class can change the
    // address when a class has several bases.
    EXPECT_EQ(meta.use_listener(), static_cast<mppi::ListenerBase*>(sub.use_ctrl_listener_ptr()));
    EXPECT_EQ(sub.use_ctrl_listener_ptr()->use_param(),
              &s._r.dsp().get_param_ref(c.index));  // bound by the final associate_param
    // The listener is recognised by the interface it implements, found by a cast at run time, so
    // the test needs no concrete listener type.
    const bool time_flag = dynamic_cast<const mppi::TimeUnitUpdatableInterface*>(
                               sub.use_ctrl_listener_ptr()) != nullptr;
    EXPECT_EQ(time_flag, c.time_flag);
}

// An unused slot must have index -1 and no objects at all, so that code going through the panel
// can tell it from a filled one.
template <class Panel> void expect_empty(Panel& panel, int slot)
{
    SCOPED_TRACE(slot);
    const mppi::ModParamMgr& sub = panel.use_sub_mgr(slot);
    EXPECT_EQ(panel.get_index(slot), -1);
    EXPECT_EQ(sub.use_ctrl(), nullptr);
    EXPECT_EQ(sub.use_tb_name_ptr(), nullptr);
    EXPECT_EQ(sub.use_tb_val_ptr(), nullptr);
    EXPECT_EQ(sub.use_tb_unit_ptr(), nullptr);
    EXPECT_EQ(sub.use_ctrl_listener_ptr(), nullptr);
    EXPECT_EQ(sub.use_tb_val_listener_ptr(), nullptr);
    EXPECT_EQ(sub.get_optional_mgr(), nullptr);
}

TEST(ZdmMainParamSetup, ModulatableParameterFillsBothPanels)
{
    SetupRig s;
    s._r.gui().set_main_mgr_mod(s.mgr(), s._listener, MAIN);

    // The main panel.
    EXPECT_EQ(s.mgr().get_index(), MAIN);
    EXPECT_EQ(s.mgr().use_master_mgr(), &s._r.gui().use_master_mgr());
    EXPECT_EQ(s.mgr().use_zdm_gui_ptr(), &s._r.gui());
    EXPECT_EQ(s.mgr().use_ctrl_listener_ptr(), &s._listener);
    EXPECT_EQ(s._listener.use_param(), &s._r.dsp().get_param_ref(MAIN));
    EXPECT_NE(s.mgr().use_tb_name_ptr(), nullptr);
    EXPECT_NE(s.mgr().use_tb_val_ptr(), nullptr);
    EXPECT_NE(s.mgr().use_tb_unit_ptr(), nullptr);
    EXPECT_NE(s.mgr().use_zdm_param_ptr(), nullptr);
    EXPECT_EQ(s.mgr().use_oscillo_mgr(), &s._r.gui().use_oscillo_mgr());
    EXPECT_EQ(s.mgr().use_optional_mgr(), nullptr);  // only the MIDI set-up fills it
    // Follows from the slots filled by the binding: the LFO period, the LFO amount and the
    // envelope amount all have an index now.
    EXPECT_TRUE(s.mgr().has_mod());

    // The period slot's set-up is asked after the amount's.
    EXPECT_EQ(s._midi._mod_arr,
              (std::vector<int>{392, 391, 393, 394, 395, 396, 397, 398, 399, 400, 401, 402, 403}));
    // LFO slot s holds parameter 391 + s, so slot 5 holds 396. The positions are those the
    // modulation part gives its controls, and only the period follows the time unit.
    const SlotCase lfo_arr[] = {
        {0, 391, 27, 77, true},  {1, 392, 14, 103, false}, {2, 393, 110, 70, false},
        {3, 394, 75, 77, false}, {4, 395, 99, 77, false},  {5, 396, 51, 77, false},
    };
    for (const SlotCase& c : lfo_arr) { expect_slot(s, s.mgr().use_lfo_mgr(), c); }
    // The LFO panel has more slots than this editor uses; 6 to 8 stay empty.
    for (int slot = 6; slot < 9; ++slot) { expect_empty(s.mgr().use_lfo_mgr(), slot); }
    EXPECT_NE(dynamic_cast<pengui::Switch*>(s.mgr().use_lfo_mgr().use_sub_mgr(2).use_ctrl()),
              nullptr);

    // Slot 1 is skipped, so the numbering shifts: slot 0 holds 397, and from slot 2 on slot s
    // holds 396 + s, for example 400 in slot 4. The four time slots are 2, 3, 4 and 6.
    const SlotCase adsr_arr[] = {
        {0, 397, 17, 103, false}, {2, 398, 30, 77, true},  {3, 399, 53, 77, true},
        {4, 400, 99, 77, true},   {5, 401, 76, 77, false}, {6, 402, 122, 77, true},
        {7, 403, 89, 103, false},
    };
    for (const SlotCase& c : adsr_arr) { expect_slot(s, s.mgr().use_adsr_mgr(), c); }
    expect_empty(s.mgr().use_adsr_mgr(), 1);
}

// Gives null both when the control isn't a knob and when the knob has no notches. The list belongs
// to the knob's behaviour, so fetch it again after a change of unit.
const std::vector<double>* notches_of(const mppi::ModParamMgr& sub)
{
    auto* knob_ptr = dynamic_cast<pengui::Knob*>(sub.use_ctrl());
    return (knob_ptr != nullptr) ? knob_ptr->get_behaviour().get_notch_list() : nullptr;
}

TEST(ZdmMainParamSetup, TimeKnobsSnapToTheirNotchesInBeats)
{
    SetupRig s;
    s._r.gui().set_main_mgr_mod(s.mgr(), s._listener, MAIN);
    mppi::TimeUnit beats;
    beats.set_unit(mppi::TimeUnit::UnitType_BEATS);
    // One call on the main manager must reach the time listeners in both panels.
    s.mgr().change_time_unit(beats);

    const std::vector<double>* per_ptr = notches_of(s.mgr().use_lfo_mgr().use_sub_mgr(0));
    ASSERT_NE(per_ptr, nullptr);
    ASSERT_EQ(per_ptr->size(), 31u);
    const double* table = ZDMalvarinGui::_lfo_per_notch_list;
    // Compares addresses: both names must lead to one table, not to two with equal contents.
    EXPECT_EQ(table, mppi::TimeNotchTables::use_lfo_per_notch_list());
    for (size_t k = 0; k < 31; ++k)
    {
        // Notches are knob positions from 0 to 1 on a logarithmic scale. A table value of 1/64
        // gives log(1) = 0, and 256 gives log(16384) / log(16384) = 1. In between, 2 gives
        // log(128) / log(16384) = 7/14 = 0.5.
        EXPECT_NEAR((*per_ptr)[k], std::log(64 * table[k]) / std::log(16384.0), 1e-9) << k;
    }
    // The first and last notches must sit on the ends of the knob's travel, which fixes the
    // table's ends at 1/64 and 256.
    EXPECT_NEAR(per_ptr->front(), 0, 1e-12);
    EXPECT_NEAR(per_ptr->back(), 1, 1e-12);

    // Exactly the envelope slots whose listeners follow the time unit get notches; the loop over
    // 0, 5 and 7 checks that the others have none.
    for (int slot : {2, 3, 4, 6})
    {
        const std::vector<double>* n_ptr = notches_of(s.mgr().use_adsr_mgr().use_sub_mgr(slot));
        ASSERT_NE(n_ptr, nullptr) << slot;
        EXPECT_EQ(n_ptr->size(), 36u) << slot;
    }
    EXPECT_EQ(ZDMalvarinGui::_adsr_time_notch_list[4], 1.0 / 92);
    for (int slot : {0, 5, 7})
    {
        EXPECT_EQ(notches_of(s.mgr().use_adsr_mgr().use_sub_mgr(slot)), nullptr) << slot;
    }

    mppi::TimeUnit seconds;
    seconds.set_unit(mppi::TimeUnit::UnitType_S);
    s.mgr().change_time_unit(seconds);
    // The notches apply to beats only, so changing to seconds must take the list away again.
    EXPECT_EQ(notches_of(s.mgr().use_lfo_mgr().use_sub_mgr(0)), nullptr);
}

TEST(ZdmMainParamSetup, PlainMainParameterHasNoModulation)
{
    SetupRig s;
    s._r.gui().set_main_mgr(s.mgr(), s._listener, MAIN);
    EXPECT_FALSE(s.mgr().has_mod());
    // Both binding routines tell the panels which main parameter they belong to, but this one
    // leaves the amount slot at -1, which is why has_mod() is false.
    EXPECT_EQ(s.mgr().use_lfo_mgr().get_main_index(), MAIN);
    EXPECT_EQ(s.mgr().use_lfo_mgr().get_index(mppi::LfoParamMgr::DEPTH), -1);
    EXPECT_EQ(s._listener.use_param(), &s._r.dsp().get_param_ref(MAIN));
    // No slot is filled, so no command panel is requested for one.
    EXPECT_TRUE(s._midi._mod_arr.empty());
}

TEST(ZdmMainParamSetup, MainMidiPanelReplacesAndFreesThePreviousOne)
{
    // The counter is shared by the whole process, and panels are checked here by absolute number.
    CountedCmd::_nbr_alive = 0;
    {
        SetupRig s;
        s._r.gui().set_main_mgr(s.mgr(), s._listener, MAIN);
        s._r.gui().setup_main_param_midi(s.mgr(), MAIN);
        EXPECT_EQ(CountedCmd::_nbr_alive, 1);
        s._r.gui().setup_main_param_midi(s.mgr(), MAIN);
        // The second call creates a new panel and the first must go with it: two requests are
        // logged but one panel is alive.
        EXPECT_EQ(CountedCmd::_nbr_alive, 1);
        EXPECT_EQ(s._midi._main_arr, (std::vector<int>{MAIN, MAIN}));
        // The manager is the panel's only holder, so destroying it early, while the editor is
        // still there, must free the panel.
        s._mgr_uptr.reset();
        EXPECT_EQ(CountedCmd::_nbr_alive, 0);
    }
    // Without a MIDI-mapping pane nothing is attached.
    SetupRig s;
    // With the source removed, the set-up must return without attaching anything, even on a
    // manager that was never bound.
    s._r.gui().set_midi_cmd_source(nullptr);
    s._r.gui().setup_main_param_midi(s.mgr(), MAIN);
    EXPECT_EQ(s.mgr().use_optional_mgr(), nullptr);
}

// Selecting a bound manager puts its panels, text boxes and buttons into group 5; detaching it
// takes all of that out again, and another manager selects cleanly after its destruction.
TEST(ZdmMainParamSetup, SelectedManagerDetachedBeforeDestruction)
{
    SetupRig                    s;
    ZdmMainParamMgr             other;
    mppi::MainParamCtrlListener other_listener;
    // The group already holds controls of the editor, so the checks are relative to this count.
    const int                   base = s.cgi().get_nbr_controls();
    s._r.gui().set_main_mgr_mod(s.mgr(), s._listener, MAIN);
    s._r.gui().set_main_mgr(other, other_listener, MAIN);
    s.mgr().select();
    // More than the two buttons must arrive: the text boxes and the modulation panels' controls
    // join as well.
    EXPECT_GT(s.cgi().get_nbr_controls(), base + 2);
    mppi::MetaControlList&          mcl       = s._r.gui().use_mcl();
    const pengui::ControlInterface* spare_ptr = &s._r.gui().use_data()._spare_knob_arr[400];
    // Parameter 400 belongs to envelope slot 4 (396 + 4), so before detaching its meta-control
    // points at a knob owned by the panel.
    EXPECT_EQ(mcl[400].use_control(), s.mgr().use_adsr_mgr().use_sub_mgr(4).use_ctrl());
    s.mgr().detach();
    // Returning to the exact starting count shows that whatever the selection added was taken out
    // again.
    EXPECT_EQ(s.cgi().get_nbr_controls(), base);
    EXPECT_EQ(s._r.gui().use_master_mgr().use_current_mgr_ptr(), nullptr);
    // The meta-controls of the panels are back on the editor's spare controls.
    for (int index = MAIN + 1; index <= MAIN + 13; ++index)
    {
        EXPECT_EQ(mcl[size_t(index)].use_control(),
                  &s._r.gui().use_data()._spare_knob_arr[size_t(index)])
            << index;
    }
    EXPECT_EQ(mcl[400].use_control(), spare_ptr);
    // From here on the panel's knobs are gone, so the meta-controls must have been moved to the
    // spare ones by detach() beforehand.
    s._mgr_uptr.reset();
    s._r.gui().set_param(400, 0.5f, 1);  // reaches the spare knob, not a freed one
    // Selecting another manager looks at the master's current one first; it must find none and not
    // the destroyed manager.
    other.select();
    EXPECT_EQ(s._r.gui().use_master_mgr().use_current_mgr_ptr(), &other);
    other.detach();
    EXPECT_EQ(s.cgi().get_nbr_controls(), base);
}

}  // namespace
}  // namespace tvx::test
