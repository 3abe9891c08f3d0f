/*
 * Exercises the path of a parameter change between a control, its listener, the host and the
 * parameter, in both directions. A user change runs from the control through the listener to the
 * host, which writes the parameter and calls the editor, whose relay moves the control as an
 * automatic change; a write from the plug-in side enters at the host and takes the second half.
 * One fixture wires this loop with meta-controls; another leaves the editor out and steps a manual
 * clock to check who may write while a parameter is held.
 */
#include "mppi/gui/listen/ListenerBase.h"

#include "FakeDsp.h"
#include "mppi/core/iface/MasterMgr.h"
#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/core/iface/WritePriority.h"
#include "mppi/gui/panel/NumParamMgrInterface2.h"
#include "mppi/support/FakeGui.h"
#include "mppi/support/RecordingControl.h"
#include "mppi/support/TestHost.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

using tvx::test::RecordingControl;
using tvx::test::SpyListener;

// The control chain the listeners rely on: a veto stops the change, filters run in list order,
// and the chain cannot change while it runs.
TEST(ControlChain, VetoStopsAndFiltersRunInOrder)
{
    RecordingControl ctrl;
    EXPECT_TRUE(ctrl.set_val_user(0.25, 200));  // no listener: accepted
    EXPECT_EQ(ctrl.get_val(), 0.25);

    SpyListener first, second;
    ctrl.set_listener(&first);
    ctrl.push_back_listener(&second);
    EXPECT_EQ(&first.use_ci(), &ctrl);
    // The veto comes from the head of the chain, so the empty record of second shows that the walk
    // ends at the refusal, before later listeners are asked.
    first._allow_flag = false;
    EXPECT_FALSE(ctrl.set_val_auto(0.5, 1));
    EXPECT_EQ(ctrl.get_val(), 0.25);
    EXPECT_TRUE(second._change_arr.empty());

    first._allow_flag = true;
    ctrl.need_auto_update(false);
    const int nbr_refresh = ctrl._nbr_refresh;
    EXPECT_TRUE(ctrl.set_val_user(0.75, 200));
    EXPECT_EQ(ctrl._nbr_refresh, nbr_refresh);  // user change without auto update: no redraw
    EXPECT_TRUE(ctrl.set_val_auto(0.5, 1));
    EXPECT_EQ(ctrl._nbr_refresh, nbr_refresh + 1);  // automatic change: always redrawn
    EXPECT_EQ(first._change_arr.back(), (SpyListener::Change{0.5, 1, false}));
    EXPECT_EQ(second._change_arr.back(), (SpyListener::Change{0.5, 1, false}));
}

class ResettingListener : public pengui::DefaultEventListener
{
public:
    double change_num_val_auto(double val, int) override
    {
        use_ci().set_listener(nullptr);
        return val;
    }
};

TEST(ControlChain, ChangingTheChainFromInsideThrows)
{
    RecordingControl  ctrl;
    ResettingListener listener;
    ctrl.set_listener(&listener);
    try
    {
        ctrl.set_val_auto(0.5, 1);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "pengui::ControlInterface::set_listener() : Recursive call.");
    }
    // The refused call leaves the chain as it was, and the running state is cleared when the
    // exception unwinds, or the next call would throw too.
    EXPECT_EQ(ctrl.get_listener(), &listener);
    ctrl.set_listener(nullptr);  // allowed again once the change is over
    EXPECT_EQ(ctrl.get_listener(), nullptr);
}

// The editor relays host-parameter writes from the plug-in side to meta-control i.
class RelayGui : public tvx::test::FakeGui
{
public:
    // The base class records the call first, which is what the tests count, then the meta-control
    // moves its control. index must be below the size of _mcl; the fixture makes room for four.
    void set_param(int index, float val, int priority) override
    {
        FakeGui::set_param(index, val, priority);
        _mcl[index].set_param(val, priority);
    }
    mppi::MetaControlList _mcl;
};

// Four host parameters, each bound to a control through a listener and a meta-control.
class ListenerRoad : public ::testing::Test
{
protected:
    ListenerRoad()
    {
        _gui._mcl.resize(4);
        for (int i = 0; i < 4; ++i)
        {
            _listener_arr[i].set_meta_list(_gui._mcl);
            _listener_arr[i].set_host(_host.use_host_gui());
            _listener_arr[i].associate_param(i, _dsp.get_param_ref(i));
            _gui._mcl[i].connect(_ctrl_arr[i], _listener_arr[i]);
        }
    }

    // Members are built in this order and destroyed in reverse, so _dsp and _gui exist before
    // _host is bound to them and outlive it.
    tvx::test::ManualClock _clock;
    tvx::test::FakeDsp     _dsp{4};
    RelayGui               _gui;
    tvx::test::TestHost    _host{_dsp, &_gui};
    RecordingControl       _ctrl_arr[4];
    mppi::ListenerBase     _listener_arr[4];
};

TEST_F(ListenerRoad, UserEditWritesThroughTheHostWithTheControlsFlag)
{
    EXPECT_TRUE(_ctrl_arr[1].set_val_user(0.25, mppi::prio::USER_EDIT));
    EXPECT_EQ(_dsp.get_param_ref(1).get_val(), 0.25f);
    EXPECT_EQ(_host._host_report_arr,
              (std::vector<tvx::test::ParamCall>{{1, 0.25f, mppi::prio::USER_EDIT}}));
    // The relay moved the control back as an automatic change, which writes nothing.
    EXPECT_EQ(_ctrl_arr[1].get_val(), 0.25);
    EXPECT_EQ(_host._host_report_arr.size(), 1u);
}

TEST_F(ListenerRoad, PlugInSideWriteMovesTheControlWithoutWritingBack)
{
    EXPECT_TRUE(_host.use_host_dsp().set_param(2, 0.5f, mppi::prio::MORPH));
    EXPECT_EQ(_ctrl_arr[2].get_val(), 0.5);
    EXPECT_EQ(_gui._param_call_arr.size(), 1u);  // no second write came back
}

// A program load during an edit changes the DSP side only: the edited control stays put.
TEST_F(ListenerRoad, ProgramLoadDuringAnEditLeavesTheEditedControl)
{
    ASSERT_TRUE(_ctrl_arr[2].set_val_user(0.75, mppi::prio::USER_EDIT));
    // 0.2 s is still inside the half-second hold that the edit leaves on parameter 2. The load
    // writes the parameter regardless, but the hold keeps control 2 at 0.75 while control 3, which
    // nobody holds, follows to 0.125.
    _clock.advance(0.2);
    mppi::ProgramSlot prog;
    prog.set_nbr_param(4);
    for (int i = 0; i < 4; ++i) { prog[i] = 0.125f; }
    _host.use_host_gui().set_program(prog, mppi::prio::PROGRAM_LOAD);

    EXPECT_EQ(_dsp.get_param_ref(2).get_val(), 0.125f);
    EXPECT_EQ(_ctrl_arr[2].get_val(), 0.75);
    EXPECT_EQ(_ctrl_arr[3].get_val(), 0.125);
}

TEST_F(ListenerRoad, UpdateParamShowsTheParametersValueWithFlagOne)
{
    SpyListener spy;
    _ctrl_arr[0].push_back_listener(&spy);
    // Setting the parameter directly bypasses the host, so no relay runs and the control stays
    // behind until update_param or update_display fetches the value.
    _dsp.get_param_ref(0).set_val(0.625f);
    ASSERT_TRUE(_gui._mcl[0].is_connected());
    EXPECT_EQ(_gui._mcl[0].use_param(), &_dsp.get_param_ref(0));
    _gui._mcl[0].update_param();
    EXPECT_EQ(spy._change_arr.back(), (SpyListener::Change{0.625, 1, false}));
    _dsp.get_param_ref(0).set_val(0.375f);
    _listener_arr[0].update_display();
    EXPECT_EQ(spy._change_arr.back(), (SpyListener::Change{0.375, 1, false}));
    EXPECT_TRUE(_host._host_report_arr.empty());
}

// connect keeps a listener the control already has, so listeners behind it stay.
TEST(MetaControl, ConnectKeepsTheControlsOwnListener)
{
    RecordingControl   ctrl;
    mppi::ListenerBase listener, other;
    SpyListener        spy;
    ctrl.set_listener(&listener);
    ctrl.push_back_listener(&spy);

    mppi::MetaControl meta;
    EXPECT_FALSE(meta.is_connected());
    meta.connect(ctrl, listener);
    EXPECT_TRUE(meta.is_connected());
    EXPECT_EQ(ctrl.get_nbr_listeners(), 2);
    EXPECT_EQ(meta.use_control(), &ctrl);
    EXPECT_EQ(meta.use_listener(), &listener);

    // A different listener replaces the whole chain: the count falls from 2 to 1 because the spy
    // goes along with the old head.
    meta.connect(ctrl, other);
    EXPECT_EQ(ctrl.get_nbr_listeners(), 1);
    EXPECT_EQ(ctrl.get_listener(), &other);
}

class Panel : public mppi::NumParamMgrInterface2
{
public:
    void select() override {}
    void deselect() override {}
};

// Runs the same contract on either hub class: a default hub holds null everywhere, the
// three-argument constructor leaves the current manager null, and the setters accept null to
// detach.
template <typename M> void check_hub()
{
    mppi::MetaControlList mcl;
    tvx::test::FakeDsp    dsp(1);
    tvx::test::TestHost   host(dsp);
    M                     empty;
    EXPECT_EQ(empty.use_mcl_ptr(), nullptr);
    EXPECT_EQ(empty.use_host_gui_ptr(), nullptr);
    EXPECT_EQ(empty.use_current_mgr_ptr(), nullptr);
    EXPECT_EQ(empty.use_dsp(), nullptr);

    M hub(&mcl, &host.use_host_gui(), &dsp);
    EXPECT_EQ(hub.use_mcl_ptr(), &mcl);
    EXPECT_EQ(hub.use_host_gui_ptr(), &host.use_host_gui());
    EXPECT_EQ(hub.use_dsp(), &dsp);
    EXPECT_EQ(hub.use_current_mgr_ptr(), nullptr);
    hub.set_mcl_ptr(nullptr);
    hub.set_host_gui_ptr(nullptr);
    hub.set_dsp(nullptr);
    EXPECT_EQ(hub.use_mcl_ptr(), nullptr);
    EXPECT_EQ(hub.use_host_gui_ptr(), nullptr);
    EXPECT_EQ(hub.use_dsp(), nullptr);
}

TEST(MasterMgr, ConstructorsAndAccessors)
{
    check_hub<mppi::MasterMgr>();
    check_hub<mppi::MasterMgr2>();
    Panel            panel;
    mppi::MasterMgr2 hub;
    hub.set_current_mgr_ptr(&panel);
    EXPECT_EQ(hub.use_current_mgr_ptr(), &panel);
}

}  // namespace

namespace
{

// One control bound to parameter 0 of a host that arbitrates with the real write-priority list on
// the manual clock. Host automation arrives through the DSP-side host services.
class ListenerArbitration : public ::testing::Test
{
protected:
    ListenerArbitration()
    {
        // The host has no editor here, so an accepted automation write reaches the parameter but
        // is not relayed to the control; the tests read the parameter to see who won.
        _listener.set_host(_host.use_host_gui());
        _listener.associate_param(0, _dsp.get_param_ref(0));
        _ctrl.set_listener(&_listener);
    }

    bool automate(float val)
    {
        return _host.use_host_dsp().set_param(0, val, mppi::prio::HOST_AUTOMATION);
    }

    tvx::test::ManualClock _clock;
    tvx::test::FakeDsp     _dsp{2};
    tvx::test::TestHost    _host{_dsp};
    RecordingControl       _ctrl;
    mppi::ListenerBase     _listener;
};

TEST_F(ListenerArbitration, HeldKnobRefusesAutomationUntilTheRelease)
{
    // A drag renews its reservation on every 0.03 s tick for a whole second.
    for (int tick = 0; tick < 34; ++tick)
    {
        // Each call restarts the half-second hold, so automation is tried 0.03 s after the latest
        // renewal. Over the 34 ticks, 1.02 s pass; a single reservation would have lapsed at the
        // 17th, after 0.51 s.
        ASSERT_TRUE(_ctrl.reserve_val(mppi::prio::USER_EDIT));
        _clock.advance(0.03);
        ASSERT_FALSE(automate(0.75f)) << tick;
    }
    EXPECT_TRUE(_ctrl.set_val_user(0.25, mppi::prio::USER_EDIT));
    // Releasing at the priority that holds ends the reservation at once, with no half-second wait,
    // although the write just before would otherwise have kept automation out.
    _ctrl.release_val(mppi::prio::USER_EDIT);
    EXPECT_TRUE(automate(0.75f));  // right after the release
    EXPECT_EQ(_dsp.get_param_ref(0).get_val(), 0.75f);
}

TEST_F(ListenerArbitration, TypedWriteKeepsAutomationOutForHalfASecond)
{
    // The write alone starts the hold, without a reservation before it. Two steps of 0.25 add up
    // to 0.5 without rounding, which lets the test hit the limit itself; the comparison is strict,
    // so one more microsecond is needed.
    ASSERT_TRUE(_ctrl.set_val_user(0.25, mppi::prio::USER_EDIT));
    EXPECT_EQ(_dsp.get_param_ref(0).get_val(), 0.25f);
    _clock.advance(0.25);
    EXPECT_FALSE(automate(0.75f));
    _clock.advance(0.25);
    EXPECT_FALSE(automate(0.75f));  // exactly 0.5 s: not yet more than the hold time
    _clock.advance(1e-6);
    EXPECT_TRUE(automate(0.75f));
    EXPECT_EQ(_dsp.get_param_ref(0).get_val(), 0.75f);
}

TEST_F(ListenerArbitration, UpdateDisplayWaitsWhileTheParameterIsHeld)
{
    _dsp.get_param_ref(0).set_val(0.25f);
    _listener.update_display();
    EXPECT_EQ(_ctrl.get_val(), 0.25);

    ASSERT_TRUE(_ctrl.reserve_val(mppi::prio::USER_EDIT));
    _dsp.get_param_ref(0).set_val(0.5f);
    // 0.4 s after the reservation the refresh is refused, and that refusal does not restart the
    // hold: 0.2 s later, 0.6 s have passed and the refresh goes through.
    _clock.advance(0.4);
    _listener.update_display();
    EXPECT_EQ(_ctrl.get_val(), 0.25);  // held at 200 less than 0.5 s ago

    _clock.advance(0.2);
    _listener.update_display();
    EXPECT_EQ(_ctrl.get_val(), 0.5);
}

TEST_F(ListenerArbitration, LowerPriorityUserWriteIsRefusedAndLeavesTheControl)
{
    ASSERT_TRUE(_ctrl.set_val_user(0.25, mppi::prio::USER_EDIT));
    EXPECT_FALSE(_ctrl.set_val_user(0.5, mppi::prio::POT_BRAKING));
    EXPECT_EQ(_ctrl.get_val(), 0.25);
    EXPECT_EQ(_dsp.get_param_ref(0).get_val(), 0.25f);
    EXPECT_FALSE(_ctrl.reserve_val(mppi::prio::DISPLAY_REFRESH));
}

TEST_F(ListenerArbitration, ReleaseAtAnotherPriorityKeepsTheHold)
{
    ASSERT_TRUE(_ctrl.reserve_val(mppi::prio::USER_EDIT));
    // A release has to come at the priority that holds. Otherwise one writer could end another's
    // reservation.
    _ctrl.release_val(mppi::prio::POT_BRAKING);
    EXPECT_FALSE(automate(0.5f));
}

TEST(ListenerBase, ChangeNumValUserReturnsItsInputExactly)
{
    tvx::test::FakeDsp  dsp(1);
    tvx::test::TestHost host(dsp);
    mppi::ListenerBase  listener;
    listener.set_host(host.use_host_gui());
    listener.associate_param(0, dsp.get_param_ref(0));
    // 0.1, 1/3 and the long decimal have no exact float, so a listener returning the stored
    // parameter value instead of its input would differ here; 0 and 1 are the ends of the range.
    for (double v : {0.1, 1.0 / 3, 0.123456789012345678, 0.0, 1.0})
    {
        EXPECT_EQ(listener.change_num_val_user(v, mppi::prio::USER_EDIT), v);
        EXPECT_EQ(dsp.get_param_ref(0).get_val(), float(v));
    }
}

TEST(ListenerBase, UnboundListenerAllowsAndWritesNothing)
{
    RecordingControl   ctrl;
    mppi::ListenerBase listener;
    ctrl.set_listener(&listener);
    EXPECT_EQ(listener.get_param_index(), -1);
    EXPECT_EQ(listener.get_host(), nullptr);
    // With no host to arbitrate, the listener grants the request itself; -1 and null mark the
    // unbound state.
    EXPECT_TRUE(ctrl.reserve_val(mppi::prio::USER_EDIT));
    EXPECT_TRUE(ctrl.set_val_user(0.5, mppi::prio::USER_EDIT));
    ctrl.release_val(mppi::prio::USER_EDIT);
    EXPECT_EQ(ctrl.get_val(), 0.5);
}

}  // namespace
