/*
 * Checks the manager behind one main parameter's panel, which fills the name, value and unit boxes
 * and puts them into a shared group item when selected. Two wired panels share one hub, so
 * selecting one has to deselect the other; a test subclass notes the order in which the base class
 * calls its hooks. Other tests send values and typed text through the listeners, which reach the
 * control and the value box by way of the manager. The string log and the hook list are shared
 * state that tests clear before the step they examine.
 */
#include "mppi/gui/panel/MainParamMgrBase.h"

#include "gui/PanelFakes.h"
#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/WritePriority.h"
#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "mppi/gui/panel/ModParamMgr.h"
#include "mppi/support/RecordingControl.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/win/CtrlGroupItem.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using tvx::test::LogTextBox;
using tvx::test::PanelCtrl;
using tvx::test::SpyListener;
using tvx::test::TextParam;

// A product manager that notes its hooks and answers the highlight flags it is given.
class HookMgr : public mppi::MainParamMgrBase
{
public:
    // Hooks are kept as strings in call order, so one comparison checks which hooks ran, how often
    // and in what sequence.
    std::vector<std::string> _hook_arr;
    pengui::HighlightInfo    _next;
    bool                     _mod_flag = false;

protected:
    void do_set_master_mgr_ptr(mppi::MasterMgr2*) override { _hook_arr.push_back("master"); }
    void do_set_index(int index) override { _hook_arr.push_back("index " + std::to_string(index)); }
    void do_associate_param() override { _hook_arr.push_back("associate"); }
    bool do_has_mod() const override { return _mod_flag; }
    void do_change_time_unit(const mppi::TimeUnit&) override { _hook_arr.push_back("unit"); }
    void do_activate_beat_unit_display(bool flag) override
    {
        _hook_arr.push_back(flag ? "beat on" : "beat off");
    }
    // Overwrites the whole info with the flags set by the test, leaving the base class to work out
    // what differs from the control's present state.
    void do_check_param_highlight(pengui::HighlightInfo& info) override { info = _next; }
    void do_select_pre() override { _hook_arr.push_back("select_pre"); }
    void do_select() override { _hook_arr.push_back("select"); }
    void do_deselect() override { _hook_arr.push_back("deselect"); }
};

// One main parameter's panel: control, listener, three boxes and the value box's listener.
struct MainPanel
{
    // All panels of a fixture write to one log, so it shows the order across panels. A box appears
    // there when it is inserted into a group, not when its text is set: the test of a box without
    // group finds the unit filled but not logged.
    MainPanel(std::vector<std::string>& log, const std::string& name)
        : _param(name, "Hz"), _name_tb(new LogTextBox(log, name + " name")),
          _val_tb(new LogTextBox(log, name + " value")),
          _unit_tb(new LogTextBox(log, name + " unit"))
    {
    }

    // Every panel uses index 3; the tests tell panels apart by the addresses of their managers.
    // associate_param() comes last, after the manager has been given its listeners, boxes and
    // items.
    void wire(mppi::MasterMgr2& hub, pengui::CtrlGroupItem* cgi_ptr)
    {
        _ctrl.set_listener(&_listener);
        _listener.associate_param(3, _param);
        _mgr.set_master_mgr_ptr(&hub);
        _mgr.set_index(3);
        _mgr.set_ctrl_listener(&_listener);
        _mgr.set_tb_name(_name_tb);
        _mgr.set_tb_val(_val_tb);
        _mgr.set_tb_unit(_unit_tb);
        _mgr.set_tb_val_listener(_tb_listener);
        _mgr.set_tb_name_cgi_ptr(cgi_ptr);
        _mgr.set_tb_val_cgi_ptr(cgi_ptr);
        _mgr.set_tb_unit_cgi_ptr(cgi_ptr);
        _mgr.associate_param();
    }

    // The manager is declared last and so destroyed first, while the parameter, control, listeners
    // and boxes it was wired to still exist.
    TextParam                                    _param;
    PanelCtrl                                    _ctrl;
    mppi::MainParamCtrlListener                  _listener;
    basic::SharedPtr<LogTextBox>                 _name_tb;
    basic::SharedPtr<LogTextBox>                 _val_tb;
    basic::SharedPtr<LogTextBox>                 _unit_tb;
    basic::SharedPtr<mppi::NumParamListenerBase> _tb_listener{new mppi::MainParamTbListener};
    HookMgr                                      _mgr;
};

class MainPanelFixture : public ::testing::Test
{
protected:
    MainPanelFixture()
    {
        _a.wire(_hub, &_cgi);
        _b.wire(_hub, &_cgi);
        // Only the parameters get values. The controls remain at 0.0, which lets a test tell where
        // a printed text came from: "25.0" is parameter A's 0.25.
        _a._param.set_val(0.25f);
        _b._param.set_val(0.5f);
        // Forgets the hooks called during wiring, so each test sees only those it causes itself.
        _a._mgr._hook_arr.clear();
        _b._mgr._hook_arr.clear();
    }

    // The log has to be declared before the panels, whose initialisers pass it to their boxes; the
    // hub and the item likewise outlive the managers that point to them.
    std::vector<std::string> _log;
    mppi::MasterMgr2         _hub;
    pengui::CtrlGroupItem    _cgi;
    MainPanel                _a{_log, "A"};
    MainPanel                _b{_log, "B"};
};

TEST_F(MainPanelFixture, WiringMakesTheManagerTheListenersOwnerAndCallsTheHooks)
{
    MainPanel c(_log, "C");
    c.wire(_hub, &_cgi);
    EXPECT_EQ(c._listener.use_num_param_mgr(), &c._mgr);
    EXPECT_EQ(c._tb_listener->use_num_param_mgr(), &c._mgr);
    // The order follows the calls in wire(): hub, index, then association.
    EXPECT_EQ(c._mgr._hook_arr, (std::vector<std::string>{"master", "index 3", "associate"}));
    ASSERT_EQ(c._val_tb->get_nbr_listeners(), 1);
    EXPECT_EQ(c._val_tb->get_listener(), c._tb_listener.get());
}

TEST_F(MainPanelFixture, SelectingBWhileAIsCurrentMovesTheBoxesOver)
{
    _a._mgr.select();
    EXPECT_EQ(_hub.use_current_mgr_ptr(), &_a._mgr);
    // The boxes go in as name, value, unit, and the item keeps them in the current selection only.
    EXPECT_EQ(_log, (std::vector<std::string>{"A name", "A value", "A unit"}));
    EXPECT_EQ(_a._name_tb->get_text(), "A");
    EXPECT_EQ(_a._val_tb->get_text(), "25.0");
    EXPECT_EQ(_a._unit_tb->get_text(), "Hz");
    // Activating the control selects the manager through its listener, which adds hooks; that is
    // why the list is cleared again two lines on.
    _a._ctrl.activate();  // a click: selects the current manager again
    const int nbr_refresh = _a._ctrl._nbr_refresh;
    _a._mgr._hook_arr.clear();

    _log.clear();
    _b._mgr.select();
    EXPECT_EQ(_hub.use_current_mgr_ptr(), &_b._mgr);
    EXPECT_FALSE(_a._ctrl.is_activated());
    // Losing the selection redraws A's control exactly once, measured from the count taken after
    // the click.
    EXPECT_EQ(_a._ctrl._nbr_refresh, nbr_refresh + 1);
    EXPECT_EQ(_a._name_tb->get_group(), nullptr);
    EXPECT_EQ(_a._val_tb->get_group(), nullptr);
    EXPECT_EQ(_a._unit_tb->get_group(), nullptr);
    // Three and not six: A's boxes are removed when B's are inserted.
    EXPECT_EQ(_cgi.get_nbr_controls(), 3);
    EXPECT_EQ(_log, (std::vector<std::string>{"B name", "B value", "B unit"}));
    EXPECT_EQ(_b._val_tb->get_text(), "50.0");
    // The displaced manager sees only the deselect hook, while the new one sees select_pre before
    // select.
    EXPECT_EQ(_a._mgr._hook_arr, (std::vector<std::string>{"deselect"}));
    EXPECT_EQ(_b._mgr._hook_arr, (std::vector<std::string>{"select_pre", "select"}));
}

TEST_F(MainPanelFixture, SelectingTheCurrentManagerAgainOnlyReprints)
{
    _a._mgr.select();
    _a._param.set_val(0.75f);
    _log.clear();
    _a._mgr._hook_arr.clear();
    _a._mgr.select();
    EXPECT_EQ(_a._val_tb->get_text(), "75.0");
    EXPECT_TRUE(_log.empty());
    EXPECT_EQ(_cgi.get_nbr_controls(), 3);
    // For a manager that is already current, select_pre and the reprinting still run, but the
    // select hook and the insertion are skipped. The value box therefore follows the parameter
    // from 0.25 to 0.75 without entering the item a second time.
    EXPECT_EQ(_a._mgr._hook_arr, (std::vector<std::string>{"select_pre"}));
    EXPECT_EQ(_hub.use_current_mgr_ptr(), &_a._mgr);
}

TEST_F(MainPanelFixture, BoxWithoutGroupIsFilledButNeverInsertedAndMissingBoxesAreSkipped)
{
    _a._mgr.set_tb_unit_cgi_ptr(nullptr);
    _a._mgr.set_tb_name(basic::SharedPtr<pengui::TextBox>());
    _a._mgr.select();
    EXPECT_EQ(_a._unit_tb->get_text(), "Hz");
    EXPECT_EQ(_a._unit_tb->get_group(), nullptr);
    // The panel still owns its name box, but the manager was given an empty pointer in its place,
    // so this box stays blank.
    EXPECT_EQ(_a._name_tb->get_text(), "");
    EXPECT_EQ(_log, (std::vector<std::string>{"A value"}));
    // Deselecting must get past the same gaps as selecting: no name box at all, and a unit box
    // without an item.
    _a._mgr.deselect();
    EXPECT_EQ(_cgi.get_nbr_controls(), 0);
}

TEST_F(MainPanelFixture, HighlightCallsOnlyForTheKindsThatChanged)
{
    struct Step
    {
        pengui::HighlightInfo             _info;
        std::vector<std::pair<int, bool>> _calls;
    };
    // The steps build on each other, starting from no highlight. The first turns on kinds 0 and 2,
    // the second repeats it and expects no call, the third turns 0 off and 3 on while 2 stays as
    // it is, and the fourth turns off the remaining 2 and 3.
    const Step step_arr[] = {
        {{{true, false, true, false}}, {{0, true}, {2, true}}},
        {{{true, false, true, false}}, {}},
        {{{false, false, true, true}}, {{0, false}, {3, true}}},
        {{{false, false, false, false}}, {{2, false}, {3, false}}},
    };
    for (const Step& step : step_arr)
    {
        _a._ctrl._highlight_arr.clear();
        _a._mgr._next = step._info;
        _a._mgr.check_param_highlight();
        EXPECT_EQ(_a._ctrl._highlight_arr, step._calls);
        for (int i = 0; i < 4; ++i)
        {
            // The calls show only changes, so the full state of all four kinds is compared as
            // well.
            EXPECT_EQ(_a._ctrl.is_highlighted(i), step._info.flag_arr[i]);
        }
    }
}

TEST_F(MainPanelFixture, ChangeTimeUnitReprintsOnlyTheUnit)
{
    _a._mgr.select();
    _a._param._unit = "beat";
    _a._param._name = "Renamed";
    // Name, value and unit all change here, but the two stale texts "A" and "25.0" below show that
    // only the unit box is printed again.
    _a._param.set_val(0.75f);
    _a._mgr._hook_arr.clear();
    _a._mgr.change_time_unit(mppi::TimeUnit());
    EXPECT_EQ(_a._unit_tb->get_text(), "beat");
    EXPECT_EQ(_a._name_tb->get_text(), "A");
    EXPECT_EQ(_a._val_tb->get_text(), "25.0");
    EXPECT_EQ(_a._mgr._hook_arr, (std::vector<std::string>{"unit"}));
    _a._mgr.activate_beat_unit_display(false);
    EXPECT_EQ(_a._mgr._hook_arr.back(), "beat off");
    _a._mgr._mod_flag = true;
    EXPECT_TRUE(_a._mgr.has_mod());
}

TEST_F(MainPanelFixture, ControlMovesReprintTheValueBoxOnBothPaths)
{
    // Neither panel has been selected, so the value box is kept up to date even while it is not in
    // the item. A control value of 0.125 prints as "12.5" and 0.625 as "62.5".
    _a._ctrl.set_val_user(0.125, mppi::prio::USER_EDIT);
    EXPECT_EQ(_a._val_tb->get_text(), "12.5");
    _a._ctrl.set_val_auto(0.625, mppi::prio::HOST_AUTOMATION);
    EXPECT_EQ(_a._val_tb->get_text(), "62.5");
}

// One row of typed input. In refused rows val is not read, and shown_0 is the parameter's old
// value printed again.
struct TypedCase
{
    const char* name;
    const char* txt_0;
    bool        accepted_flag;
    double      val;
    const char* shown_0;  // the box afterwards
};

class MainTypedValue : public MainPanelFixture, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(MainTypedValue, TypedTextMovesTheControlOrIsRestored)
{
    const TypedCase& row = GetParam();
    SpyListener      spy;
    // Added behind the panel's own listener, the spy records each change that the typed text makes
    // to the control.
    _a._ctrl.push_back_listener(&spy);
    _a._val_tb->set_text(row.txt_0);
    _a._val_tb->send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    // Sent after the validation, so a reaction to it would show up as a second stop or a second
    // change below.
    _a._val_tb->send_custom_event(pengui::TextBox::Event_CLICK, nullptr);  // ignored
    if (row.accepted_flag)
    {
        EXPECT_EQ(_a._ctrl._nbr_stop, 1);
        EXPECT_EQ(spy._change_arr, (std::vector<SpyListener::Change>{{row.val, 200, true}}));
    }
    else
    {
        EXPECT_EQ(_a._ctrl._nbr_stop, 0);
        EXPECT_TRUE(spy._change_arr.empty());
    }
    // A refused text gives way to "25.0", printed from the parameter; the control itself stands at
    // 0.0.
    EXPECT_EQ(_a._val_tb->get_text(), row.shown_0);
}

// "1e6" is a valid number in exponent form and is clamped to 1.0, whereas "-inf" is refused
// outright instead of being clamped to 0.
INSTANTIATE_TEST_SUITE_P(Panels, MainTypedValue,
                         ::testing::Values(TypedCase{"InRange", "50", true, 0.5, "50.0"},
                                           TypedCase{"AboveRange", "1e6", true, 1.0, "100.0"},
                                           TypedCase{"BelowRange", "-7", true, 0.0, "0.0"},
                                           TypedCase{"Unparsable", "fast", false, 0, "25.0"},
                                           TypedCase{"NotANumber", "nan", false, 0, "25.0"},
                                           TypedCase{"Infinite", "-inf", false, 0, "25.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainPanelFixture, RefusedWriteLeavesTheTypedTextAndTheControl)
{
    SpyListener veto;
    // This listener turns the change down, although "50" is a valid entry. That differs from
    // unreadable text: the box is not restored and keeps what was typed, because no value change
    // took place to reprint it.
    veto._allow_flag = false;
    _a._ctrl.push_back_listener(&veto);
    _a._val_tb->set_text("50");
    _a._val_tb->send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr);
    EXPECT_EQ(_a._ctrl.get_val(), 0.0);
    EXPECT_EQ(_a._val_tb->get_text(), "50");
}

TEST(MainParamListeners, WiredToAnotherKindOfManagerRaiseBadCast)
{
    mppi::ModParamMgr           other;
    PanelCtrl                   ctrl;
    TextParam                   param("P");
    mppi::MainParamCtrlListener listener;
    listener.associate_param(0, param);
    // Both kinds of manager fit the listener's setter, so a wrong pairing compiles and shows only
    // at the first event. std::bad_cast is what a dynamic_cast to a reference throws on a
    // mismatch, and it travels through the control, or the box, to the caller.
    listener.set_num_param_mgr(&other);
    ctrl.set_listener(&listener);
    EXPECT_THROW(ctrl.set_val_auto(0.5, 1), std::bad_cast);

    mppi::MainParamTbListener tb_listener;
    pengui::TextBox           box;
    box.set_listener(&tb_listener);
    tb_listener.set_num_param_mgr(&other);
    EXPECT_THROW(box.send_custom_event(pengui::TextBox::Event_VALIDATED, nullptr), std::bad_cast);
}

}  // namespace
