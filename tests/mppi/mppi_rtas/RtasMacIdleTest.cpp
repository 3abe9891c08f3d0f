// The effect idle tick, fired by the event loop's 1/60 s timer on a stepped clock: the host's
// tempo to the DSP part and the editor, and the background step.
#include "FakeDsp.h"
#include "RtasTestRoots.h"
#include "mppi/core/iface/BkgInterface.h"
#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "mppi/support/FakeGui.h"
#include "rtas/CEffectMIDI.h"
#include "rtas/MacServices.h"
#include "support/ManualClock.h"
#include "support/MsgBoxPictures.h"
#include "support/ScriptedMsgBox.h"
#include "support/StandInOpener.h"
#include "sys/ModalIdle.h"
#include "sys/ResourceManager.h"
#include "sys/SimpleMessageBox.h"
#include "sys/VarMac.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using tvx::test::log_texts;

class TempoDsp : public tvx::test::FakeDsp
{
public:
    TempoDsp() : FakeDsp(2) {}
    void set_tempo(float bpm) override
    {
        _tempo_arr.push_back(bpm);
        if (_throw_flag) { throw std::runtime_error("tempo refused"); }
    }
    std::vector<float> _tempo_arr;
    bool               _throw_flag = false;
};

class TempoGui : public tvx::test::FakeGui
{
public:
    void               set_tempo(float bpm) override { _tempo_arr.push_back(bpm); }
    std::vector<float> _tempo_arr;
};

class CountingBkg : public mppi::BkgInterface
{
public:
    int _nbr_steps = 0;

protected:
    void                do_process() override { ++_nbr_steps; }
    mppi::DspInterface* do_get_dsp() const override { return nullptr; }
    void                do_set_dsp(mppi::DspInterface&) override {}
};

// A process holding doubles as its parts, with its effect idle timer installed as the
// initialisation sequence does; the process deletes the parts.
class TickProcess : public mppi::RtasMacProcess
{
public:
    explicit TickProcess(bool parts_flag = true)
    {
        if (parts_flag)
        {
            _dsp_ptr = _dsp = new TempoDsp;
            _gui_ptr = _gui = new TempoGui;
            _bkg_ptr = _bkg = new CountingBkg;
        }
        InstallEventLoopTimer(GetCurrentEventLoop(), 0, 1.0 / 60, &fx_idle_proc, this,
                              &_fx_idle_timer);
    }
    TempoDsp*    _dsp = nullptr;
    TempoGui*    _gui = nullptr;
    CountingBkg* _bkg = nullptr;
};

class EffectIdleTick : public ::testing::Test
{
protected:
    void TearDown() override
    {
        rtas::use_host_direct_midi().set_tempo(120);
        rtas::use_host_direct_midi().set_version(2);
        rtas::set_host_has_direct_midi(true);
    }
    // Advances the clock by one period and lets the loop fire what is due.
    int tick()
    {
        _clock.advance(1.0 / 60);
        return GetCurrentEventLoop()->pump();
    }

    tvx::test::RtasTestRoots _roots;
    tvx::test::LogCapture    _capture;
    tvx::test::ManualClock   _clock;
};

TEST_F(EffectIdleTick, EditorLearnsTheFirstTempoAndBothPartsEveryChange)
{
    TickProcess proc;
    ASSERT_EQ(proc.MIDILogIn(), 0);
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(proc._gui->_tempo_arr, std::vector<float>{120});
    EXPECT_TRUE(proc._dsp->_tempo_arr.empty());

    tick();  // nothing changed: nothing told
    EXPECT_EQ(proc._gui->_tempo_arr.size(), 1u);

    ASSERT_TRUE(rtas::use_host_direct_midi().set_tempo(90));
    tick();
    tick();
    EXPECT_EQ(proc._dsp->_tempo_arr, std::vector<float>{90});
    EXPECT_EQ(proc._gui->_tempo_arr, (std::vector<float>{120, 90}));

    // Refused by the host's side, so they never arrive.
    EXPECT_FALSE(rtas::use_host_direct_midi().set_tempo(0));
    EXPECT_FALSE(rtas::use_host_direct_midi().set_tempo(-5));
    tick();
    EXPECT_EQ(proc._dsp->_tempo_arr, std::vector<float>{90});
    proc.MIDILogOut();
}

TEST_F(EffectIdleTick, TempoStaysAtItsDefaultWithoutTheHostsInterface)
{
    struct Case
    {
        const char* name;
        bool        log_in;
        bool        host_has_direct;
        int         version;
    };
    for (const Case& c :
         {Case{"not logged in", false, true, 2}, Case{"host without direct MIDI", true, false, 2},
          Case{"interface without tempo", true, true, 1}})
    {
        SCOPED_TRACE(c.name);
        rtas::set_host_has_direct_midi(c.host_has_direct);
        rtas::use_host_direct_midi().set_version(c.version);
        ASSERT_TRUE(rtas::use_host_direct_midi().set_tempo(75));
        TickProcess proc;
        if (c.log_in) { ASSERT_EQ(proc.MIDILogIn(), 0); }
        for (int i = 0; i < 3; ++i) { tick(); }
        EXPECT_TRUE(proc._dsp->_tempo_arr.empty());
        EXPECT_EQ(proc._gui->_tempo_arr, std::vector<float>{120});
        proc.MIDILogOut();
        TearDown();
    }
}

TEST_F(EffectIdleTick, ThrowingDspIsLoggedEveryTickAndAskedAgain)
{
    TickProcess proc;
    ASSERT_EQ(proc.MIDILogIn(), 0);
    ASSERT_TRUE(rtas::use_host_direct_midi().set_tempo(90));
    proc._dsp->_throw_flag = true;
    tick();
    tick();
    EXPECT_EQ(proc._dsp->_tempo_arr, (std::vector<float>{90, 90}));
    EXPECT_TRUE(proc._gui->_tempo_arr.empty());  // the tick ended before the editor's turn
    EXPECT_EQ(log_texts(_capture, "ERROR"),
              std::vector<std::string>(
                  2, "runtime_error catched in RtasMacProcess::fx_idle_proc : 'tempo refused'"));

    proc._dsp->_throw_flag = false;
    tick();
    tick();
    EXPECT_EQ(proc._dsp->_tempo_arr, (std::vector<float>{90, 90, 90}));
    EXPECT_EQ(proc._gui->_tempo_arr, std::vector<float>{90});
    proc.MIDILogOut();
}

TEST_F(EffectIdleTick, BackgroundStepsOncePerTickOnlyWhileStarted)
{
    TickProcess proc;
    tick();
    EXPECT_EQ(proc._bkg->_nbr_steps, 0);
    proc.start_bkg_thread();
    tick();
    tick();
    EXPECT_EQ(proc._bkg->_nbr_steps, 2);
    proc.stop_bkg_thread();
    tick();
    EXPECT_EQ(proc._bkg->_nbr_steps, 2);
}

// A background part that loads a requested sample at its next step.
class LoadingBkg : public mppi::BkgInterface
{
public:
    bool _requested_flag = false;
    bool _loaded_flag    = false;

protected:
    void do_process() override
    {
        if (_requested_flag) { _loaded_flag = true; }
    }
    mppi::DspInterface* do_get_dsp() const override { return nullptr; }
    void                do_set_dsp(mppi::DspInterface&) override {}
};

// A process with only a background part of the test's.
template <class Bkg> class BkgProcess : public TickProcess
{
public:
    BkgProcess() : TickProcess(false) { _bkg_ptr = _part = new Bkg; }
    Bkg* _part = nullptr;
};

// The event loop stands still while a message box is up: the box's wait does the idle work.
TEST_F(EffectIdleTick, SampleRequestedWhileABoxIsUpLoadsBeforeItCloses)
{
    tvx::test::write_msg_box_pictures(_roots.get_path() + "/T.bundle");
    sys::VarMac::use_instance().set_plugin_path(_roots.get_path() + "/T.bundle");
    sys::ResourceManager::use_instance().set_resource_method(
        sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
    tvx::test::ScriptedMsgBox box;
    for (int i = 0; i < 6; ++i) { box.push(sys::MsgBoxEvent::Type_NULL, 0, 0, false); }

    BkgProcess<LoadingBkg> proc;
    proc.start_bkg_thread();
    int  nbr_idle     = 0;
    bool loaded_early = false;
    // Added after the process's own hook: it sees what the same turn did.
    const int id = sys::add_modal_idle(
        [&]
        {
            ++nbr_idle;
            if (nbr_idle == 1) { proc._part->_requested_flag = true; }
            if (nbr_idle == 3) { loaded_early = proc._part->_loaded_flag; }
        });
    sys::SimpleMessageBox msg;
    EXPECT_EQ(msg.ask("Title", "Waiting", sys::SimpleMessageBox::Type_OK, 0), 0);
    sys::remove_modal_idle(id);
    EXPECT_GE(nbr_idle, 3);
    EXPECT_TRUE(loaded_early);
    EXPECT_EQ(box.get_boxes().size(), 1u);
}

// A background part that asks the user during its first step.
class AskingBkg : public mppi::BkgInterface
{
public:
    int _nbr_steps = 0;

protected:
    void do_process() override
    {
        if (++_nbr_steps == 1)
        {
            sys::SimpleMessageBox msg;
            msg.ask("Title", "Asking", sys::SimpleMessageBox::Type_OK, 0);
        }
    }
    mppi::DspInterface* do_get_dsp() const override { return nullptr; }
    void                do_set_dsp(mppi::DspInterface&) override {}
};

TEST_F(EffectIdleTick, BoxOpenedByATickDoesNotTickAgainInside)
{
    tvx::test::write_msg_box_pictures(_roots.get_path() + "/T.bundle");
    sys::VarMac::use_instance().set_plugin_path(_roots.get_path() + "/T.bundle");
    sys::ResourceManager::use_instance().set_resource_method(
        sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
    tvx::test::ScriptedMsgBox box;
    for (int i = 0; i < 4; ++i) { box.push(sys::MsgBoxEvent::Type_NULL, 0, 0, false); }
    BkgProcess<AskingBkg> proc;
    proc.start_bkg_thread();
    tick();
    EXPECT_EQ(proc._part->_nbr_steps, 1);
    EXPECT_EQ(box.get_boxes().size(), 1u);
    tick();
    EXPECT_EQ(proc._part->_nbr_steps, 2);
}

// A web page opener the editor started and that ends once the editor has closed is collected by
// the instance's idle tick, so no zombie of it stays while no editor is open.
TEST_F(EffectIdleTick, EndedWebPageOpenerIsCollectedWithoutAnEditor)
{
    TickProcess              proc;
    tvx::test::StandInOpener opener;
    ASSERT_EQ(sys::open_url("https://www.vantrel.example/"), 0);
    const pid_t pid = opener.wait_pid();
    ASSERT_GT(pid, 0);
    opener.release();
    EXPECT_TRUE(tvx::test::StandInOpener::wait_gone(pid, [&] { tick(); }));
}

TEST_F(EffectIdleTick, ProcessWithoutPartsTicksQuietlyAndRemovesItsTimer)
{
    const int before = GetCurrentEventLoop()->get_nbr_timers();
    {
        TickProcess proc(false);
        proc.start_bkg_thread();
        EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), before + 1);
        tick();
    }
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), before);
    EXPECT_TRUE(log_texts(_capture, "ERROR").empty());
}

}  // namespace
