/*
 * Follows a hidden-parameter write from a command object through the main manager into the DSP
 * manager's list, and on to the editor's manager when one is attached. The DSP command has an
 * effect only once init_hp has linked it, and restore_hp empties the list again. The thread of the
 * write decides how the editor is told: directly on its own thread, through the update hook from
 * another. The recording classes keep what arrives on each path, so the tests can check which one
 * was taken and in what order.
 */
#include "mppi/hp/HPDspPart.h"
#include "mppi/hp/HPGuiMgrInterface.h"
#include "mppi/hp/HPGuiUpdateInterface.h"
#include "mppi/mpc/ParamMPC.h"
#include "mppi/param/ParamReserved.h"

#include "mppi/support/PluginInternalDouble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// A DSP object that has nothing but its hidden parameters.
class HPDsp : public tvx::test::PluginInternalDouble, public mppi::HPDspPart
{
};

class CountingListener : public mppi::NotifiedInterface
{
public:
    void notify(mppi::NotifierInterface& source) override
    {
        // The reference cast throws std::bad_cast if the notifier is not a normalised parameter,
        // so a wrong source cannot pass unnoticed.
        auto& param = dynamic_cast<mppi::NormalizedParamInterface&>(source);
        _nat_arr.push_back(param.get_val_nat());
    }
    std::vector<double> _nat_arr;
};

// The editor's list: records what is mirrored to it.
class GuiMgrLog : public mppi::HPGuiMgrInterface
{
public:
    void set_param(int index, float val) override { _write_arr.emplace_back(index, val); }
    int  get_nbr_param() const override { return 0; }
    mppi::NormalizedParamInterface&       use_param_ref(int) override { return _dummy; }
    const mppi::NormalizedParamInterface& use_param_ref(int) const override { return _dummy; }

    std::vector<std::pair<int, float>> _write_arr;
    mppi::ParamReserved                _dummy;
};

// Registration order fixes the indices: the reserved parameter gets 0 and the sensibility
// parameter 1. SetUp stops short of init_hp so that a test can look at the state before linking.
class HPDspPartFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _dsp.use_hp_dsp_mgr().register_param(
            basic::SharedPtr<mppi::NormalizedParamInterface>(new mppi::ParamReserved));
        // The raw pointer is kept only for the checks. The SharedPtr built below owns the object,
        // so _sens must not be used once restore_hp has emptied the list.
        _sens = new mppi::ParamMPCSensibility;
        _sens->init(0.0, 0);
        _sens->set_notified(&_listener);
        _dsp.use_hp_dsp_mgr().register_param(
            basic::SharedPtr<mppi::NormalizedParamInterface>(_sens));
    }

    HPDsp                      _dsp;
    CountingListener           _listener;
    mppi::ParamMPCSensibility* _sens = nullptr;
};

TEST_F(HPDspPartFixture, WritesGoThroughTheMainManagerOnceLinked)
{
    EXPECT_EQ(_dsp.use_hp_dsp_mgr().get_nbr_param(), 2);
    EXPECT_EQ(_dsp.use_hp_dsp_cmd().get_nbr_param(), 0);  // not linked yet
    // Without the link the write is dropped, not queued: the listener hears nothing now, and only
    // one notification is counted after the later write.
    _dsp.use_hp_dsp_cmd().set_param(1, 1.f);
    EXPECT_TRUE(_listener._nat_arr.empty());

    // Linking makes the two parameters already registered reachable through the command and the
    // main manager. The address check below shows that they are the same objects, not copies.
    ASSERT_EQ(_dsp.init_hp(), 0);
    EXPECT_EQ(_dsp.use_hp_dsp_cmd().get_nbr_param(), 2);
    EXPECT_EQ(&_dsp.use_hp_main_mgr().use_param_ref(1), _sens);

    _dsp.use_hp_dsp_cmd().set_param(1, 1.f);
    EXPECT_EQ(_sens->get_val(), 1.f);
    // Normalised 1 corresponds to natural 4 here, so the two scales cannot be confused: a listener
    // reading the old natural value or the normalised one would not record 4.
    EXPECT_DOUBLE_EQ(_sens->get_val_nat(), 4.0);
    ASSERT_EQ(_listener._nat_arr.size(), 1u);
    EXPECT_DOUBLE_EQ(_listener._nat_arr[0], 4.0);  // natural value set before the notification
}

TEST_F(HPDspPartFixture, TheEditorFollowsOnlyWhenAttached)
{
    _dsp.init_hp();
    // Written before the editor is attached, so 0.75 reaches the DSP side only. Attaching does not
    // replay it, which is why it is missing from the expected list.
    _dsp.use_hp_dsp_cmd().set_param(1, 0.75f);
    GuiMgrLog gui;
    _dsp.use_hp_main_mgr().set_gui_mgr(gui);
    _dsp.use_hp_dsp_cmd().set_param(1, 0.25f);

    // The editor's own writer reaches the same main manager.
    mppi::HPGuiCmd gui_cmd;
    gui_cmd.set_main_mgr(_dsp.use_hp_main_mgr());
    gui_cmd.set_param(0, 0.5f);

    const std::vector<std::pair<int, float>> expected = {{1, 0.25f}, {0, 0.5f}};
    EXPECT_EQ(gui._write_arr, expected);
    // The two notifications are for 0.75 and 0.25 on index 1. The write to index 0 goes to the
    // reserved parameter, on which the fixture set no listener.
    EXPECT_EQ(_listener._nat_arr.size(), 2u);
    EXPECT_EQ(_dsp.use_hp_dsp_mgr().use_param_ref(0).get_val(), 0.5f);
}

TEST_F(HPDspPartFixture, RestoreEmptiesTheListAndIndicesStartAgain)
{
    _dsp.init_hp();
    basic::SharedPtr<mppi::NormalizedParamInterface> keep(new mppi::ParamReserved);
    _dsp.use_hp_dsp_mgr().register_param(keep);
    // One reference is held by keep and one by the list.
    EXPECT_EQ(keep.get_count(), 2);
    _dsp.restore_hp();
    EXPECT_EQ(_dsp.use_hp_dsp_mgr().get_nbr_param(), 0);
    EXPECT_EQ(_dsp.use_hp_dsp_cmd().get_nbr_param(), 0);
    EXPECT_EQ(keep.get_count(), 1);  // the list let go of it

    // The same object had index 2 before the restore and now gets 0, so an index kept from before
    // restore_hp is no longer valid.
    _dsp.use_hp_dsp_mgr().register_param(keep);
    EXPECT_EQ(&_dsp.use_hp_dsp_mgr().use_param_ref(0), keep.get());
}

}  // namespace

namespace
{

// Has no lock: in these tests the pushes come from one writer thread, and the array is read after
// that thread has been joined.
class HookLog : public mppi::HPGuiUpdateInterface
{
public:
    void push_hp_update(int index, float val) noexcept override
    {
        _write_arr.emplace_back(index, val);
    }
    std::vector<std::pair<int, float>> _write_arr;
};

TEST_F(HPDspPartFixture, DetachedEditorIsNeverCalled)
{
    _dsp.init_hp();
    GuiMgrLog gui;
    _dsp.use_hp_main_mgr().set_gui_mgr(gui);
    EXPECT_EQ(_dsp.use_hp_main_mgr().get_gui_mgr(), &gui);
    _dsp.use_hp_main_mgr().clear_gui_mgr();
    _dsp.use_hp_dsp_cmd().set_param(1, 0.5f);
    EXPECT_TRUE(gui._write_arr.empty());
    EXPECT_EQ(_sens->get_val(), 0.5f);
    EXPECT_EQ(_dsp.use_hp_main_mgr().get_gui_mgr(), nullptr);
}

// The MIDI-control manager writes on the audio thread: the editor hears of it through the hook,
// never by a call on that thread.
TEST_F(HPDspPartFixture, WriteFromAnotherThreadGoesThroughTheHook)
{
    _dsp.init_hp();
    GuiMgrLog gui;
    _dsp.use_hp_main_mgr().set_gui_mgr(gui);

    // Joining at once makes the write complete before the checks and leaves the arrays to one
    // thread at a time.
    std::thread([this] { _dsp.use_hp_dsp_cmd().set_param(1, 0.25f); }).join();
    EXPECT_EQ(_sens->get_val(), 0.25f);   // the DSP side always takes it
    EXPECT_TRUE(gui._write_arr.empty());  // no hook yet: the editor is not told

    HookLog hook;
    _dsp.use_hp_main_mgr().set_gui_update(&hook);
    std::thread([this] { _dsp.use_hp_dsp_cmd().set_param(1, 0.75f); }).join();
    EXPECT_TRUE(gui._write_arr.empty());
    EXPECT_EQ(hook._write_arr, (std::vector<std::pair<int, float>>{{1, 0.75f}}));

    _dsp.use_hp_dsp_cmd().set_param(0, 0.5f);  // the editor's own thread: called directly
    EXPECT_EQ(gui._write_arr, (std::vector<std::pair<int, float>>{{0, 0.5f}}));
    EXPECT_EQ(hook._write_arr.size(), 1u);
}

// An audio-thread writer and the editor attaching and detaching run without a lock.
TEST(HPMainMgrConcurrency, AttachAndDetachWhileTheAudioThreadWrites)
{
    HPDsp dsp;
    dsp.use_hp_dsp_mgr().register_param(
        basic::SharedPtr<mppi::NormalizedParamInterface>(new mppi::ParamReserved));
    dsp.init_hp();
    HookLog           hook;
    GuiMgrLog         gui;
    std::atomic<bool> stop{false};
    std::atomic<int>  nbr_write{0};
    // Set before the writer starts, so only attaching and detaching overlap with the writes.
    dsp.use_hp_main_mgr().set_gui_update(&hook);

    std::thread audio(
        [&]
        {
            // Ends after 20000 writes or when stop is seen, whichever comes first, which bounds
            // the hook's record. The value alternates between 0 and 1.
            for (int k = 0; k < 20000 && !stop.load(); ++k)
            {
                dsp.use_hp_dsp_cmd().set_param(0, float(k & 1));
                ++nbr_write;
            }
        });
    for (int k = 0; k < 2000; ++k)
    {
        dsp.use_hp_main_mgr().set_gui_mgr(gui);
        dsp.use_hp_main_mgr().clear_gui_mgr();
    }
    stop.store(true);
    audio.join();
    EXPECT_TRUE(gui._write_arr.empty());  // never called from the audio thread
    // Which writes meet an attached editor varies from run to run, so only the upper bound of one
    // push per write can be checked.
    EXPECT_LE(int(hook._write_arr.size()), nbr_write.load());
}

}  // namespace
