/*
 * Checks how numeric parameter managers share nine panel slots and one current-manager pointer,
 * and how a manager runs the three LFO sub-controls beside its parameter. Wiring has two stages:
 * NumPanel::wire() hands the manager its controls, boxes, listeners and indexes, then
 * associate_param() binds the LFO listeners to the host's parameters and meta-controls. After
 * that, select() and deselect() move members in and out of the slots, value changes reprint the
 * value box, and the LFO amplitude decides the highlight. The fakes count calls, so tests also
 * catch work done twice or left out.
 */
#include "mppi/gui/panel/NumParamMgrInterface.h"

#include "FakeDsp.h"
#include "gui/PanelFakes.h"
#include "mppi/core/iface/MasterMgr.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/notch/TimeNotchTables.h"
#include "mppi/support/TestHost.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tvx::test::FakePot;
using tvx::test::PanelCtrl;
using tvx::test::TextParam;
using Slot = mppi::NumParamMgrInterface;

// A manager that counts its hooks.
class HookNumMgr : public mppi::NumParamMgrInterface
{
public:
    int _nbr_associate = 0;
    int _nbr_select    = 0;
    int _nbr_unit      = 0;

protected:
    void do_associate_param() override { ++_nbr_associate; }
    void do_select() override { ++_nbr_select; }
    void do_change_time_unit(const mppi::TimeUnit&) override { ++_nbr_unit; }
};

// An LFO listener that notes, when it is given its host and its parameter, how far the binding
// has gone: whether it sits on its control, whether its meta-list is set and whether the
// meta-control is connected.
template <typename K> class OrderListener : public K
{
public:
    // Both overrides take their note before they call the base, so an entry shows what was in
    // place when the call came, not what the call added.
    void set_host(mppi::HostGuiInterface& host) override
    {
        note("host");
        K::set_host(host);
    }
    void associate_param(int index, mppi::NormalizedParamInterface& param) override
    {
        note("param");
        K::associate_param(index, param);
    }
    void note(const std::string& step)
    {
        if (_ctrl_ptr == nullptr) { return; }  // not watched
        // Each word stands for a condition already met: "param ctrl mcl" means on the control and
        // with a meta-list, but not yet connected. The this-> is needed because use_meta_list()
        // comes from the template parameter's class, where a plain name would not be looked up.
        _log.push_back(step + (_ctrl_ptr->get_nbr_listeners() > 0 ? " ctrl" : "") +
                       (this->use_meta_list() != nullptr ? " mcl" : "") +
                       ((*_mcl_ptr)[_index].is_connected() ? " meta" : ""));
    }

    // Null keeps the listener silent. Once it is set, _mcl_ptr must be set too and _index must lie
    // within that list, as note() goes straight to that entry.
    pengui::ControlInterface* _ctrl_ptr = nullptr;
    mppi::MetaControlList*    _mcl_ptr  = nullptr;
    int                       _index    = 0;
    std::vector<std::string>  _log;
};

// One numeric parameter panel with its three LFO sub-controls on host parameters base + 1..3.
struct NumPanel
{
    explicit NumPanel(const std::string& name) : _param(name, "Hz") {}

    // Takes exactly nine groups, indexed by the Slot constants. With base 0 the LFO parameters are
    // 1, 2 and 3; with base 4 they are 5, 6 and 7, the last index in the fixture's list of eight.
    // Without lfo_flag the LFO indexes, listeners and controls are left unset, which is how a
    // panel without LFO is made.
    void wire(mppi::MasterMgr& hub, pengui::CtrlGroupItem (&cgi_arr)[9], int base, bool lfo_flag)
    {
        _mgr.set_master_mgr_ptr(&hub);
        _mgr.set_param_ctrl_index(base);
        // The value control's own listener is bound by hand here, while the LFO listeners get
        // their parameters later, from associate_param().
        _ctrl.set_listener(&_listener);
        _listener.associate_param(base, _param);
        _mgr.set_num_val_listener(&_listener);
        _mgr.set_num_val_tb_listener_sptr(_val_tb_listener);
        _mgr.set_num_val_tb_sptr(_val_tb);
        _mgr.set_num_unit_tb_sptr(_unit_tb);
        _mgr.set_num_name_tb_sptr(_name_tb);
        _mgr.set_num_val_tb_cgi_ptr(&cgi_arr[Slot::Slot_VAL_TB]);
        _mgr.set_num_unit_tb_cgi_ptr(&cgi_arr[Slot::Slot_UNIT_TB]);
        _mgr.set_num_name_tb_cgi_ptr(&cgi_arr[Slot::Slot_NAME_TB]);
        if (lfo_flag)
        {
            _mgr.set_lfo_type_ctrl_index(base + 1);
            _mgr.set_lfo_amp_ctrl_index(base + 2);
            _mgr.set_lfo_per_ctrl_index(base + 3);
            _mgr.set_lfo_type_ctrl_listener_sptr(_type_listener);
            _mgr.set_lfo_amp_ctrl_listener_sptr(_amp_listener);
            _mgr.set_lfo_per_ctrl_listener_sptr(_per_listener);
            _mgr.set_lfo_type_tb_listener_sptr(_type_tb_listener);
            _mgr.set_lfo_amp_tb_listener_sptr(_amp_tb_listener);
            _mgr.set_lfo_per_tb_listener_sptr(_per_tb_listener);
            _mgr.set_lfo_type_ctrl_sptr(_type_ctrl);
            _mgr.set_lfo_amp_ctrl_sptr(_amp_ctrl);
            _mgr.set_lfo_per_ctrl_sptr(_per_ctrl);
            _mgr.set_lfo_type_tb_sptr(_type_tb);
            _mgr.set_lfo_amp_tb_sptr(_amp_tb);
            _mgr.set_lfo_per_tb_sptr(_per_tb);
            _mgr.set_type_ctrl_cgi_ptr(&cgi_arr[Slot::Slot_TYPE_CTRL]);
            _mgr.set_amp_ctrl_cgi_ptr(&cgi_arr[Slot::Slot_AMP_CTRL]);
            _mgr.set_per_ctrl_cgi_ptr(&cgi_arr[Slot::Slot_PER_CTRL]);
            _mgr.set_type_tb_cgi_ptr(&cgi_arr[Slot::Slot_TYPE_TB]);
            _mgr.set_amp_tb_cgi_ptr(&cgi_arr[Slot::Slot_AMP_TB]);
            _mgr.set_per_tb_cgi_ptr(&cgi_arr[Slot::Slot_PER_TB]);
        }
    }

    TextParam                                                  _param;
    PanelCtrl                                                  _ctrl;
    // The manager gets this listener's plain address, so it is declared first and outlives _mgr.
    mppi::NumValListenerInterface                              _listener;
    HookNumMgr                                                 _mgr;
    basic::SharedPtr<pengui::TextBox>                          _val_tb{new pengui::TextBox};
    basic::SharedPtr<pengui::TextBox>                          _unit_tb{new pengui::TextBox};
    basic::SharedPtr<pengui::TextBox>                          _name_tb{new pengui::TextBox};
    basic::SharedPtr<pengui::TextBox>                          _type_tb{new pengui::TextBox};
    basic::SharedPtr<pengui::TextBox>                          _amp_tb{new pengui::TextBox};
    basic::SharedPtr<pengui::TextBox>                          _per_tb{new pengui::TextBox};
    basic::SharedPtr<pengui::ControlInterface>                 _type_ctrl{new PanelCtrl};
    basic::SharedPtr<pengui::PotInterface>                     _amp_ctrl{new FakePot};
    basic::SharedPtr<pengui::PotInterface>                     _per_ctrl{new FakePot};
    basic::SharedPtr<OrderListener<mppi::LfoTypeCtrlListener>> _type_listener{
        new OrderListener<mppi::LfoTypeCtrlListener>};
    basic::SharedPtr<mppi::LfoAmpCtrlListener> _amp_listener{new mppi::LfoAmpCtrlListener};
    basic::SharedPtr<mppi::LfoPerCtrlListener> _per_listener{
        new mppi::LfoPerCtrlListener(mppi::TimeNotchTables::use_lfo_per_notch_list(),
                                     mppi::TimeNotchTables::LFO_PER_NBR_NOTCHES)};
    basic::SharedPtr<mppi::LfoTypeTbListener> _type_tb_listener{new mppi::LfoTypeTbListener};
    basic::SharedPtr<mppi::LfoAmpTbListener>  _amp_tb_listener{new mppi::LfoAmpTbListener};
    basic::SharedPtr<mppi::LfoPerTbListener>  _per_tb_listener{new mppi::LfoPerTbListener};
    basic::SharedPtr<mppi::NumValTbListener>  _val_tb_listener{new mppi::NumValTbListener};
};

// Panel A (parameter 0, with LFO on 1..3) and panel B (parameter 4, without LFO) sharing nine
// panel slots.
class NumPanelFixture : public ::testing::Test
{
protected:
    NumPanelFixture()
    {
        _mcl.resize(8);
        // The type listener is told what to watch before wire() and associate_param() run,
        // otherwise the binding steps would go unlogged.
        _a._type_listener->_ctrl_ptr = _a._type_ctrl.get();
        _a._type_listener->_mcl_ptr  = &_mcl;
        _a._type_listener->_index    = 1;
        _a.wire(_hub, _cgi_arr, 0, true);
        _b.wire(_hub, _cgi_arr, 4, false);
        _a._mgr.associate_param();
        _b._mgr.associate_param();
        _a._param.set_val(0.25f);
        _b._param.set_val(0.5f);
    }

    int nbr_members(int slot) { return _cgi_arr[slot].get_nbr_controls(); }

    // The hub's initializer uses the list, the host and the DSP, so they are declared before it;
    // the host in turn needs the DSP.
    tvx::test::FakeDsp    _dsp{8};
    tvx::test::TestHost   _host{_dsp};
    mppi::MetaControlList _mcl;
    mppi::MasterMgr       _hub{&_mcl, &_host.use_host_gui(), &_dsp};
    pengui::CtrlGroupItem _cgi_arr[9];
    NumPanel              _a{"Alpha"};
    NumPanel              _b{"Beta"};
};

TEST_F(NumPanelFixture, AssociateBindsEachLfoSubControlInOrder)
{
    // The host arrives when the listener is already on its control, the parameter once the
    // meta-list is set too. Neither entry has " meta": the meta-control is connected last, and the
    // next check shows that it was.
    EXPECT_EQ(_a._type_listener->_log, (std::vector<std::string>{"host ctrl", "param ctrl mcl"}));
    EXPECT_TRUE(_mcl[1].is_connected());
    EXPECT_EQ(_mcl[1].use_control(), _a._type_ctrl.get());
    const mppi::NumParamListener* listener_arr[] = {_a._type_listener.get(), _a._amp_listener.get(),
                                                    _a._per_listener.get()};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(listener_arr[k]->get_param_index(), 1 + k);
        EXPECT_EQ(listener_arr[k]->use_param(), &_dsp.get_param_ref(1 + k));
        EXPECT_EQ(listener_arr[k]->get_host(), &_host.use_host_gui());
        EXPECT_EQ(listener_arr[k]->use_num_param_mgr(), &_a._mgr);
    }
    EXPECT_EQ(_a._type_tb->get_nbr_listeners(), 1);
    EXPECT_EQ(_a._val_tb->get_listener(), _a._val_tb_listener.get());
    EXPECT_EQ(_a._mgr._nbr_associate, 1);
    EXPECT_TRUE(_a._mgr.has_lfo());
    EXPECT_FALSE(_b._mgr.has_lfo());
    // Parameter 5 would be B's LFO type. B was wired without LFO, so nothing took that entry.
    EXPECT_FALSE(_mcl[5].is_connected());
}

TEST_F(NumPanelFixture, SubControlWithoutListenerOrIndexStaysUnbound)
{
    NumPanel c("Gamma");
    c.wire(_hub, _cgi_arr, 4, true);
    // Panel c has its LFO on 5, 6 and 7. The amplitude loses its index and the period its
    // listener; each is skipped by itself, and the type on 5 is still bound.
    c._mgr.set_lfo_amp_ctrl_index(-1);
    c._mgr.set_lfo_per_ctrl_listener_sptr(basic::SharedPtr<mppi::LfoPerCtrlListener>());
    c._mgr.associate_param();
    EXPECT_EQ(c._amp_listener->get_param_index(), -1);
    EXPECT_EQ(c._amp_tb->get_nbr_listeners(), 1);  // attached by its setter only
    EXPECT_FALSE(_mcl[6].is_connected());
    EXPECT_FALSE(_mcl[7].is_connected());
    EXPECT_TRUE(_mcl[5].is_connected());
}

// Each row runs a sequence of selections (upper case) and deselections (lower case) of A and B
// with A's value control active, then checks the shared slots.
struct ProtocolCase
{
    const char* name;
    const char* ops_0;
    char        current;          // '-' for none
    int         nbr_a_members;    // A's controls in the slots
    int         nbr_b_members;    // B's boxes in the slots
    int         nbr_a_do_select;  // A's hook calls
    bool        a_active_flag;    // A's value control afterwards
};

// The fixture is also used by plain tests, so the parameter comes in through WithParamInterface
// rather than TestWithParam.
class NumPanelProtocol : public NumPanelFixture, public ::testing::WithParamInterface<ProtocolCase>
{
};

TEST_P(NumPanelProtocol, SlotsShowTheCurrentManagerOnly)
{
    const ProtocolCase& row = GetParam();
    _a._ctrl.activate();  // A's control clicked: A is selected
    // The click has filled the slots and counted a select. Count, current manager and slots are
    // put back to empty, so that only A's active control is left over for the sequence to act on.
    _a._mgr._nbr_select = 0;
    _hub.set_current_mgr_ptr(nullptr);
    for (pengui::CtrlGroupItem& cgi : _cgi_arr)
    {
        // Erasing moves the rest down, so index 0 is used until the group is empty.
        while (cgi.get_nbr_controls() > 0) { cgi.erase(0); }
    }
    for (const char* op_ptr = row.ops_0; *op_ptr != '\0'; ++op_ptr)
    {
        HookNumMgr& mgr = (*op_ptr == 'A' || *op_ptr == 'a') ? _a._mgr : _b._mgr;
        if (*op_ptr == 'A' || *op_ptr == 'B') { mgr.select(); }
        else { mgr.deselect(); }
    }
    const mppi::NumParamMgrInterface* expected = (row.current == 'A')   ? &_a._mgr
                                                 : (row.current == 'B') ? &_b._mgr
                                                                        : nullptr;
    EXPECT_EQ(_hub.use_current_mgr_ptr(), expected);
    // Follows the order of the Slot constants, since each entry is compared with the group at the
    // same position.
    pengui::ControlInterface* a_arr[] = {
        _a._type_ctrl.get(), _a._amp_ctrl.get(), _a._per_ctrl.get(),
        _a._type_tb.get(),   _a._amp_tb.get(),   _a._per_tb.get(),
        _a._val_tb.get(),    _a._unit_tb.get(),  _a._name_tb.get()};
    int nbr_a = 0;
    for (int slot = 0; slot < 9; ++slot)
    {
        if (a_arr[slot]->get_group() == nullptr) { continue; }
        EXPECT_EQ(a_arr[slot]->get_group(), &_cgi_arr[slot]) << slot;
        ++nbr_a;
    }
    const int nbr_b = (_b._val_tb->get_group() != nullptr) + (_b._unit_tb->get_group() != nullptr) +
                      (_b._name_tb->get_group() != nullptr);
    EXPECT_EQ(nbr_a, row.nbr_a_members);
    EXPECT_EQ(nbr_b, row.nbr_b_members);
    // Counts again from the groups' side. A box added twice to its slot would count once in nbr_a
    // but twice here.
    int nbr_total = 0;
    for (int slot = 0; slot < 9; ++slot) { nbr_total += nbr_members(slot); }
    EXPECT_EQ(nbr_total, row.nbr_a_members + row.nbr_b_members);  // nothing appended twice
    EXPECT_EQ(_a._mgr._nbr_select, row.nbr_a_do_select);
    EXPECT_EQ(_a._ctrl.is_activated(), row.a_active_flag);
}

// A fills nine slots and B three. In "AB" the switch clears A's slots and turns its value control
// off; "Ab" changes nothing, as B is not current. "AA" calls the hook again without adding
// members. In "ABA" the slots go back to A, but its control stays off after B's turn, since
// select() does not activate it.
INSTANTIATE_TEST_SUITE_P(
    Panels, NumPanelProtocol,
    ::testing::Values(ProtocolCase{"SelectOne", "A", 'A', 9, 0, 1, true},
                      ProtocolCase{"ReselectCurrent", "AA", 'A', 9, 0, 2, true},
                      ProtocolCase{"SelectOther", "AB", 'B', 0, 3, 1, false},
                      ProtocolCase{"DeselectNotCurrent", "Ab", 'A', 9, 0, 1, true},
                      ProtocolCase{"DeselectCurrent", "Aa", '-', 0, 0, 1, false},
                      ProtocolCase{"BackAndForth", "ABA", 'A', 9, 0, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumPanelFixture, SelectPrintsTheTextsOnEveryCall)
{
    _a._mgr.select();
    EXPECT_EQ(_a._name_tb->get_text(), "Alpha");
    EXPECT_EQ(_a._unit_tb->get_text(), "Hz");
    EXPECT_EQ(_a._val_tb->get_text(), "25.0");
    // The parameter changes without telling the manager, so the new texts can only come from
    // select() reading it again.
    _a._param._name = "Renamed";
    _a._param.set_val(0.75f);
    _a._mgr.select();
    EXPECT_EQ(_a._name_tb->get_text(), "Renamed");
    EXPECT_EQ(_a._val_tb->get_text(), "75.0");
}

TEST_F(NumPanelFixture, ValueControlReprintsTheValueBox)
{
    // Neither panel is selected here. A user edit and an automated change both print, 0.125 as
    // 12.5 and 0.5 as 50.0.
    _a._ctrl.set_val_user(0.125, 200);
    EXPECT_EQ(_a._val_tb->get_text(), "12.5");
    _a._ctrl.set_val_auto(0.5, 1);
    EXPECT_EQ(_a._val_tb->get_text(), "50.0");
}

TEST_F(NumPanelFixture, HighlightFollowsTheLfoAmplitude)
{
    struct Step
    {
        double                            _amp;
        std::vector<std::pair<int, bool>> _calls;
    };
    // Calls appear only when the state flips, so the rows depend on their order. 1e-10 is too
    // small to count, 1e-9 switches the highlight on, 0.5 and -1e-9 leave it on because only the
    // size matters, 0.0 switches it off once, and -0.25 switches it on again.
    const Step step_arr[] = {{1e-10, {}},         {1e-9, {{0, true}}}, {0.5, {}},
                             {-1e-9, {}},         {0.0, {{0, false}}}, {0.0, {}},
                             {-0.25, {{0, true}}}};
    for (const Step& step : step_arr)
    {
        _a._ctrl._highlight_arr.clear();
        _dsp.get_param_ref(2).set_val_nat(step._amp);
        _a._mgr.check_param_highlight();
        EXPECT_EQ(_a._ctrl._highlight_arr, step._calls) << step._amp;
    }
}

TEST_F(NumPanelFixture, WithoutAmplitudeListenerTheParameterIsNotModulated)
{
    _a._mgr.set_lfo_amp_ctrl_listener_sptr(basic::SharedPtr<mppi::LfoAmpCtrlListener>());
    // An amplitude of 0.5 is far above the 1e-9 that is enough for a highlight, but without the
    // amplitude listener the manager takes the parameter as unmodulated.
    _dsp.get_param_ref(2).set_val_nat(0.5);
    _a._mgr.check_param_highlight();
    EXPECT_TRUE(_a._ctrl._highlight_arr.empty());
    EXPECT_FALSE(_a._mgr.get_highlight_state());
}

struct UnitCase
{
    const char*              name;
    mppi::TimeUnit::UnitType unit;
    bool                     beat_display_flag;
    bool                     shown_flag;
};

class NumPanelTimeUnit : public NumPanelFixture, public ::testing::WithParamInterface<UnitCase>
{
};

TEST_P(NumPanelTimeUnit, PeriodShowsItsUnitExceptInHiddenBeats)
{
    const UnitCase& row = GetParam();
    _a._mgr.activate_lfo_beat_unit_display(row.beat_display_flag);
    // Starts from the opposite state, so the check after the call passes only if
    // change_time_unit() really set the display.
    _a._per_listener->activate_unit_display(!row.shown_flag);
    auto&          pot = static_cast<FakePot&>(*_a._per_ctrl);
    mppi::TimeUnit unit;
    unit.set_unit(row.unit);
    _a._param._unit       = "new";
    const int nbr_refresh = pot._nbr_refresh;
    _a._mgr.change_time_unit(unit);
    EXPECT_EQ(_a._per_listener->is_unit_display_active(), row.shown_flag);
    EXPECT_EQ(_a._per_listener->get_cur_unit(), int(row.unit));
    EXPECT_GT(pot._nbr_refresh, nbr_refresh);
    EXPECT_EQ(_a._unit_tb->get_text(), "new");
    EXPECT_EQ(_a._mgr._nbr_unit, 1);
}

// Only one pair hides the unit: beats with the beat display off. Milliseconds and seconds are
// shown with the flag off, and milliseconds with it on as well.
INSTANTIATE_TEST_SUITE_P(
    Panels, NumPanelTimeUnit,
    ::testing::Values(UnitCase{"MsShown", mppi::TimeUnit::UnitType_MS, false, true},
                      UnitCase{"SecondsShown", mppi::TimeUnit::UnitType_S, false, true},
                      UnitCase{"BeatsShown", mppi::TimeUnit::UnitType_BEATS, true, true},
                      UnitCase{"BeatsHidden", mppi::TimeUnit::UnitType_BEATS, false, false},
                      UnitCase{"MsWithFlag", mppi::TimeUnit::UnitType_MS, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumPanelFixture, WithoutLfoOnlyTheUnitBoxAndTheHookChange)
{
    // B's manager was given A's period listener, but B has no LFO index.
    _b._mgr.set_lfo_per_ctrl_listener_sptr(_a._per_listener);
    _b._param._unit = "beat";
    mppi::TimeUnit unit;
    unit.set_unit(mppi::TimeUnit::UnitType_BEATS);
    _b._mgr.change_time_unit(unit);
    EXPECT_EQ(_b._unit_tb->get_text(), "beat");
    EXPECT_EQ(_b._mgr._nbr_unit, 1);
    // Still -1, the value from before any unit was given: having the listener is not enough, the
    // manager needs its LFO indexes to pass the unit on.
    EXPECT_EQ(_a._per_listener->get_cur_unit(), -1);
    EXPECT_FALSE(_a._per_listener->is_unit_display_active());
}

}  // namespace
