#include "mppi/gui/learn/MidiAutoBindMgr.h"

#include "FakeDsp.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/listen/ListenerBase.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/support/RecordingControl.h"
#include "mppi/support/TestHost.h"
#include "support/TempPrefsDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mode = mppi::PersistentMidiSettings::AutobindMode;

constexpr long cc_id(int cc) { return long(cc) * 65536; }

// Four parameters, each bound to its control through a listener and a meta-control, as the
// editor leaves them before the setup menu initialises auto-bind.
class AutoBindFixture : public ::testing::Test
{
protected:
    AutoBindFixture()
    {
        _host.set_midi_mgr(&_midi);
        _mcl.resize(4);
        for (int i = 0; i < 4; ++i)
        {
            _listener_arr[i].set_host(_host.use_host_gui());
            _listener_arr[i].associate_param(i, _dsp.get_param_ref(i));
            _mcl[i].connect(_ctrl_arr[i], _listener_arr[i]);
        }
    }

    void init() { ASSERT_EQ(_abm.init(_mcl, _host.use_host_gui()), 0); }
    void set_mode(Mode mode)
    {
        _midi.use_persistent_midi_settings().set_autobind_mode(mode);
        ASSERT_EQ(_midi.use_persistent_midi_settings().get_autobind_mode(), mode);
    }
    // A mouse press on a control activates it.
    static void press(pengui::ControlInterface& ctrl)
    {
        const pengui::Coord2D p(0, 0);
        pengui::MouseClick    m(pengui::Rect(p, pengui::Coord2D(1, 1)), p,
                                pengui::MouseMessage::PRIMARY, pengui::MouseMessage::NO_KEY,
                                pengui::MouseMessage::RELEASED);
        ctrl.send_message(m);
    }
    void press(int i) { press(_ctrl_arr[i]); }
    // A controller arriving on the audio thread.
    void move_controller(int cc)
    {
        int   param = 0;
        float norm  = 0;
        _midi.autobind_cc_2_param(cc_id(cc), 100, param, norm);
    }
    bool has_record() const
    {
        int  param   = 0;
        long ctrl_id = 0;
        return _midi.get_latest_autobind_info(param, ctrl_id);
    }
    int target() const { return _midi.get_autobind_param(); }

    tvx::test::TempPrefsDir     _prefs;
    tvx::test::FakeDsp          _dsp{4};
    tvx::test::TestHost         _host{_dsp};
    mppi::MidiMgr               _midi;
    mppi::MetaControlList       _mcl;
    tvx::test::RecordingControl _ctrl_arr[4];
    mppi::ListenerBase          _listener_arr[4];
    mppi::ListenerBase          _bare;       // a listener without parameter
    tvx::test::RecordingControl _bare_ctrl;  // its control
    mppi::MidiAutoBindMgr       _abm;
};

TEST_F(AutoBindFixture, InitPutsOneLearnListenerBehindEachParametersListener)
{
    EXPECT_EQ(_abm.get_autobind_candidate_ref(), nullptr);  // before init
    _abm.select_param(2);
    EXPECT_EQ(_abm.get_autobind_candidate_ref(), nullptr);
    init();
    EXPECT_EQ(_abm.get_nbr_learn_listeners(), 4);
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(_ctrl_arr[i].get_nbr_listeners(), 2);
        EXPECT_EQ(_ctrl_arr[i].get_listener(0), &_listener_arr[i]);
        auto* learn_ptr = dynamic_cast<mppi::MidiAutoBindListener*>(_ctrl_arr[i].get_listener(1));
        ASSERT_NE(learn_ptr, nullptr);
        EXPECT_EQ(learn_ptr->use_main_listener(), &_listener_arr[i]);
        EXPECT_EQ(learn_ptr->get_param_index(), i);
    }
    init();  // again: the old learn listeners leave the chains
    EXPECT_EQ(_ctrl_arr[3].get_nbr_listeners(), 2);
    press(3);
    EXPECT_EQ(_abm.get_autobind_candidate_index(), 3);
}

// The editor's controls may outlive the manager (it goes with the setup menu).
TEST_F(AutoBindFixture, DestroyedManagerLeavesOnlyTheParametersListeners)
{
    auto abm_uptr = std::make_unique<mppi::MidiAutoBindMgr>();
    ASSERT_EQ(abm_uptr->init(_mcl, _host.use_host_gui()), 0);
    abm_uptr->activate_autobind(true);
    press(1);
    ASSERT_EQ(target(), 1);
    abm_uptr.reset();
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(_ctrl_arr[i].get_nbr_listeners(), 1) << i;
        EXPECT_EQ(_ctrl_arr[i].get_listener(0), &_listener_arr[i]) << i;
    }
    // A later press reaches no freed learn listener.
    press(2);
    press(3);
    EXPECT_EQ(_ctrl_arr[2].get_nbr_listeners(), 1);
}

// An owner whose controls die first releases the manager while they still exist: the chains
// are clean and nothing is left for the manager's destructor to reach.
TEST_F(AutoBindFixture, ReleasedManagerKeepsNoLearnListener)
{
    init();
    press(1);
    _abm.release();
    EXPECT_EQ(_abm.get_nbr_learn_listeners(), 0);
    EXPECT_EQ(_abm.get_autobind_candidate_ref(), nullptr);
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(_ctrl_arr[i].get_nbr_listeners(), 1) << i;
        EXPECT_EQ(_ctrl_arr[i].get_listener(0), &_listener_arr[i]) << i;
    }
    // Nothing left for the destructor to take out of a chain.
    press(2);
    EXPECT_EQ(_abm.get_autobind_candidate_index(), -1);
}

TEST_F(AutoBindFixture, CandidateFollowsThePressedControlLearnOnOrOff)
{
    init();
    press(2);
    EXPECT_EQ(_abm.get_autobind_candidate_index(), 2);
    EXPECT_EQ(_abm.get_autobind_candidate_ref(), &_dsp.get_param_ref(2));
    EXPECT_EQ(target(), -1);
    _abm.activate_autobind(true);
    EXPECT_EQ(target(), 2);
    press(1);
    EXPECT_EQ(target(), 1);
    _abm.activate_autobind(false);
    EXPECT_EQ(target(), -1);
    EXPECT_EQ(_abm.get_autobind_candidate_index(), 1);
    _abm.activate_autobind(true);
    EXPECT_EQ(target(), 1);
}

TEST_F(AutoBindFixture, SwitchingOnWithoutCandidateLeavesTheTargetClear)
{
    init();
    _abm.activate_autobind(true);
    EXPECT_TRUE(_abm.is_autobind_activated());
    EXPECT_EQ(target(), -1);
    press(0);
    EXPECT_EQ(target(), 0);
}

TEST_F(AutoBindFixture, OneShotEndsAfterARecordedBinding)
{
    set_mode(mppi::PersistentMidiSettings::AutobindMode_ONCE);
    init();
    _abm.activate_autobind(true);
    press(3);
    move_controller(7);
    EXPECT_EQ(target(), -1);  // the MIDI manager disarmed itself
    EXPECT_TRUE(has_record());
    EXPECT_FALSE(_abm.is_autobind_activated());
    EXPECT_FALSE(has_record());
    EXPECT_FALSE(_abm.is_autobind_activated());
    _midi.process_idle();
    EXPECT_TRUE(_midi.is_autobinded(3));
}

TEST_F(AutoBindFixture, ContinuousKeepsLearning)
{
    init();
    _abm.activate_autobind(true);
    press(0);
    move_controller(7);
    EXPECT_TRUE(_abm.is_autobind_activated());
    EXPECT_TRUE(has_record());
    EXPECT_EQ(target(), 0);
    press(2);
    EXPECT_EQ(target(), 2);
    move_controller(8);
    EXPECT_TRUE(_abm.is_autobind_activated());
}

TEST_F(AutoBindFixture, PressAfterARecordedOneShotSwitchesOffAndStillSelects)
{
    set_mode(mppi::PersistentMidiSettings::AutobindMode_ONCE);
    init();
    _abm.activate_autobind(true);
    press(1);
    move_controller(7);
    press(2);
    EXPECT_EQ(_abm.get_autobind_candidate_index(), 2);
    EXPECT_EQ(target(), -1);
    EXPECT_FALSE(has_record());
    EXPECT_FALSE(_abm.is_autobind_activated());
}

TEST_F(AutoBindFixture, SwitchingOnAgainIgnoresABindingOfTheEarlierLearn)
{
    set_mode(mppi::PersistentMidiSettings::AutobindMode_ONCE);
    init();
    _abm.activate_autobind(true);
    press(1);
    move_controller(7);
    _abm.activate_autobind(false);  // switched off before anything looked at the record
    _abm.activate_autobind(true);
    EXPECT_TRUE(_abm.is_autobind_activated());
    EXPECT_EQ(target(), 1);
}

TEST_F(AutoBindFixture, WithoutMidiManagerOnlyTheStateIsKept)
{
    _host.set_midi_mgr(nullptr);
    init();
    _midi.set_autobind_param(3);
    _abm.activate_autobind(true);
    press(2);
    EXPECT_TRUE(_abm.is_autobind_activated());
    EXPECT_EQ(_abm.get_autobind_candidate_index(), 2);
    EXPECT_EQ(target(), 3);  // untouched
}

TEST_F(AutoBindFixture, ListenerWithoutParameterClearsTheCandidate)
{
    // Controls outlive the manager, as in the editor: these two live in the fixture.
    mppi::ListenerBase&          bare = _bare;
    tvx::test::RecordingControl& ctrl = _bare_ctrl;
    _mcl.resize(5);  // a fifth meta-control whose listener has no parameter
    for (int i = 0; i < 4; ++i) { _mcl[i].connect(_ctrl_arr[i], _listener_arr[i]); }
    _mcl[4].connect(ctrl, bare);
    init();
    _abm.activate_autobind(true);
    press(0);
    ASSERT_EQ(target(), 0);
    press(ctrl);
    EXPECT_EQ(_abm.get_autobind_candidate_index(), -1);
    EXPECT_EQ(_abm.get_autobind_candidate_ref(), nullptr);
    EXPECT_EQ(target(), -1);
    _abm.select_param(9);  // beyond the learn listeners
    EXPECT_EQ(_abm.get_autobind_candidate_ref(), nullptr);
}

}  // namespace
