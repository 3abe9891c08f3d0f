/*
 * Runs the services that a host offers to the DSP part and the editor against fakes, to pin down
 * who hears of each change. One suite checks that a service makes a single command call; the other
 * tests use a test host wired to a fake DSP part, in most cases with a fake editor, and read what
 * these recorded. Parameter writes carry a priority as their last argument, and a manual clock
 * decides when an earlier write stops blocking lower ones. Banks take another path: they reach the
 * DSP part at the next render().
 */
#include "FakeDsp.h"
#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/core/iface/TimeInfo.h"
#include "mppi/support/FakeGui.h"
#include "mppi/support/HostServicesCases.h"
#include "mppi/support/TestHost.h"
#include "support/ManualClock.h"

#include "support/AllocGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

using tvx::test::ParamCall;

using tvx::test::MappingCase;
using tvx::test::PropCase;
using tvx::test::RecordingCmd;

class HostServicesMapping : public ::testing::TestWithParam<MappingCase>
{
};

INSTANTIATE_TEST_SUITE_P(Both, HostServicesMapping,
                         ::testing::ValuesIn(tvx::test::host_services_mapping_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each host service makes exactly one command call and passes its answer back.
TEST_P(HostServicesMapping, OneCommandPerService)
{
    tvx::test::FakeDsp     dsp(8);
    tvx::test::TestHost    host(dsp);
    RecordingCmd           cmd;
    tvx::test::TestHostDsp dsp_side(cmd, host);
    tvx::test::TestHostGui gui_side(cmd, host);

    EXPECT_TRUE(GetParam().call(dsp_side, gui_side));
    EXPECT_EQ(cmd._log, std::vector<std::string>{GetParam().expected});
    // Where a service reports a grant, the same call is repeated with the command refusing, so
    // that a constant true would be caught. The log is compared before this repeat, while it
    // should hold one call only.
    if (GetParam().has_grant)
    {
        cmd._grant_flag = false;
        EXPECT_FALSE(GetParam().call(dsp_side, gui_side));
    }
}

class TestHostFixture : public ::testing::Test
{
protected:
    // Member order matters: the clock is built before the host and outlives it, and _dsp and _gui
    // must exist before _host, which is given both of them.
    tvx::test::ManualClock _clock;
    tvx::test::FakeDsp     _dsp{4};
    tvx::test::FakeGui     _gui;
    tvx::test::TestHost    _host{_dsp, &_gui};

    float val(int i) const { return _dsp.get_param_ref(i).get_val(); }
};

TEST_F(TestHostFixture, WiresThePartsAsTheAdapterDoes)
{
    EXPECT_EQ(_dsp.get_host(), &_host.use_host_dsp());
    EXPECT_EQ(_gui.get_host(), &_host.use_host_gui());
    EXPECT_EQ(_dsp.get_gui(), &_gui);
    EXPECT_EQ(_gui.get_dsp(), &_dsp);
    EXPECT_EQ(_host.use_priority_list().get_nbr_param(), 4);
}

class TestHostProperty : public ::testing::TestWithParam<PropCase>
{
};

TEST_P(TestHostProperty, AnswersTheVocabulary)
{
    tvx::test::FakeDsp  dsp(1);
    tvx::test::TestHost host(dsp);
    const PropCase&     c = GetParam();
    EXPECT_EQ(host.use_host_dsp().get_property(c.prop), c.dsp_host);
    EXPECT_EQ(host.use_host_gui().get_property(c.prop), c.gui_host);
    EXPECT_EQ(host.use_host_gui().get_string_property(c.prop), c.gui_text);
}

INSTANTIATE_TEST_SUITE_P(Names, TestHostProperty,
                         ::testing::ValuesIn(tvx::test::host_property_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestHostFixture, AnswersWhatTheRtasHostAnswers)
{
    mppi::TimeInfo info;
    // A tempo put in beforehand must come back unchanged with the valid flag down, so a caller has
    // to test the flag and not the number.
    info._tempo = 97.0;
    _host.use_host_dsp().get_time_info(info);
    EXPECT_EQ(info._tempo, 97.0);
    EXPECT_FALSE(info._tempo_valid_flag);
    EXPECT_EQ(_host.use_host_dsp().use_param_reorder(), nullptr);
    EXPECT_EQ(_host.use_host_gui().resize_window(800, 600), 0);
    EXPECT_EQ(_host.use_host_dsp().init(), 0);
    EXPECT_EQ(_host.use_host_dsp().use_midi_interface(), nullptr);
    EXPECT_EQ(_host.use_host_gui().use_midi_interface(), nullptr);
}

TEST_F(TestHostFixture, SecondChannelIsConnectedUnlessTheCountIsOne)
{
    mppi::HostDspInterface& host = _host.use_host_dsp();
    EXPECT_TRUE(host.is_output_connected(0, 0));
    EXPECT_TRUE(host.is_output_connected(0, 1));
    // With one channel each way, only channel 1 loses its connection; channel 0 keeps it.
    _host.set_nbr_chn(1, 1);
    EXPECT_TRUE(host.is_output_connected(0, 0));
    EXPECT_FALSE(host.is_output_connected(0, 1));
    EXPECT_FALSE(host.is_input_connected(5, 1));  // the pin is not looked at
}

TEST_F(TestHostFixture, PluginDirIsUnderTheLocalLibrary)
{
    tvx::test::TempDir dir;
    const char*        old_ptr = std::getenv("TVX_LOCAL_LIBRARY");
    // The text is copied before setenv(), which may invalidate what getenv() returned. From then
    // on old_ptr serves only to tell whether the variable existed.
    const std::string  old     = (old_ptr != nullptr) ? old_ptr : "";
    setenv("TVX_LOCAL_LIBRARY", dir.get_path().c_str(), 1);
    const std::string expected = dir.get_path() + "/Vantrel/TessaronVX";
    EXPECT_EQ(_host.use_host_dsp().get_plugin_dir(), expected);
    EXPECT_EQ(_host.use_host_gui().get_plugin_dir(), expected);
    // A variable that did not exist is removed again and not left defined, so later tests find the
    // environment as it was.
    if (old_ptr != nullptr) { setenv("TVX_LOCAL_LIBRARY", old.c_str(), 1); }
    else { unsetenv("TVX_LOCAL_LIBRARY"); }
}

class CountingBkg : public mppi::BkgInterface
{
public:
    int                 _nbr_process = 0;
    mppi::DspInterface* _dsp_ptr     = nullptr;

protected:
    void                do_process() override { ++_nbr_process; }
    mppi::DspInterface* do_get_dsp() const override { return _dsp_ptr; }
    void                do_set_dsp(mppi::DspInterface& dsp) override { _dsp_ptr = &dsp; }
};

TEST_F(TestHostFixture, IdleRunsTheBackgroundPartOnlyWhileAskedFor)
{
    CountingBkg bkg;
    _dsp.set_bkg(bkg);
    bkg.set_dsp(_dsp);
    EXPECT_EQ(_dsp.get_bkg(), &bkg);
    EXPECT_EQ(bkg.get_dsp(), &_dsp);

    // idle() returns false and runs nothing before the start and after the stop, so only the two
    // calls in between count, which gives 2 at the end.
    EXPECT_FALSE(_host.idle());
    EXPECT_EQ(_host.use_host_dsp().start_bkg_thread(), 0);
    EXPECT_TRUE(_host.idle());
    EXPECT_TRUE(_host.idle());
    _host.use_host_dsp().stop_bkg_thread();
    EXPECT_FALSE(_host.idle());
    EXPECT_EQ(bkg._nbr_process, 2);
}

TEST_F(TestHostFixture, GrantedWriteReachesDspEditorAndHost)
{
    EXPECT_TRUE(_host.use_host_gui().set_param(2, 0.75f, 200));
    EXPECT_EQ(val(2), 0.75f);
    EXPECT_EQ(_gui._param_call_arr, (std::vector<ParamCall>{{2, 0.75f, 200}}));
    EXPECT_EQ(_host._host_report_arr, (std::vector<ParamCall>{{2, 0.75f, 200}}));

    // Plug-in side only: the editor follows, the host does not.
    EXPECT_TRUE(_host.use_host_dsp().set_param_pi_only(1, 0.5f, 200));
    EXPECT_EQ(_gui._param_call_arr.back(), (ParamCall{1, 0.5f, 200}));
    EXPECT_EQ(_host._host_report_arr.size(), 1u);

    // Host only: nothing changes in the plug-in.
    _host.use_host_dsp().set_param_host_only(3, 0.25f, 160);
    EXPECT_EQ(val(3), 0.0f);
    EXPECT_EQ(_host._host_report_arr.back(), (ParamCall{3, 0.25f, 160}));
}

// A user edit holds its parameter for 0.5 s against every lower writer.
TEST_F(TestHostFixture, UserEditHoldsItsParameterForHalfASecond)
{
    ASSERT_TRUE(_host.use_host_gui().set_param(2, 0.75f, 200));
    // At 0.1 s the hold is still on, so priorities 180, 125 and 100 are refused by each write path
    // tried here, and is_param_free() gives the same answer without writing.
    _clock.advance(0.1);
    EXPECT_FALSE(_host.use_host_dsp().set_param(2, 0.1f, 180));
    EXPECT_FALSE(_host.use_host_dsp().set_param_pi_only(2, 0.1f, 180));
    EXPECT_FALSE(_host.set_param_pi_and_host(2, 0.1f, 125));
    EXPECT_FALSE(_host.set_param_pi(2, 0.1f, 100));
    EXPECT_FALSE(_host.use_host_gui().is_param_free(2, 180));
    EXPECT_TRUE(_host.use_host_gui().is_param_free(1, 100));  // other parameters are free
    EXPECT_EQ(val(2), 0.75f);
    // The one recorded call is the user's own edit: a refused write is not shown in the editor.
    EXPECT_EQ(_gui._param_call_arr.size(), 1u);

    // The clock now stands at 0.55 s after the edit, past the half second, so the write with
    // priority 180 that was refused before is granted.
    _clock.advance(0.45);
    EXPECT_TRUE(_host.use_host_dsp().set_param(2, 0.1f, 180));
    EXPECT_EQ(val(2), 0.1f);
}

// The DSP part takes the whole program; the editor and the host hear only of granted parameters.
TEST_F(TestHostFixture, ProgramLoadReportsOnlyGrantedParameters)
{
    ASSERT_TRUE(_host.use_host_gui().set_param(2, 0.75f, 200));
    // Both lists already hold the user edit; clearing them leaves only what the program load
    // reports.
    _gui._param_call_arr.clear();
    _host._host_report_arr.clear();
    _clock.advance(0.2);

    mppi::ProgramSlot prog;
    prog.set_name("Loaded");
    prog.set_nbr_param(4);
    // The slots get 0.125, 0.25, 0.375 and 0.5. Parameter 2 is still held by the edit made 0.2 s
    // ago, so its 0.375 reaches the DSP part but is missing from both reports.
    for (int i = 0; i < 4; ++i) { prog[i] = 0.125f * float(i + 1); }
    _host.use_host_gui().set_program(prog, 140);

    EXPECT_EQ(_dsp.get_program_name(), "Loaded");
    for (int i = 0; i < 4; ++i) { EXPECT_EQ(val(i), prog[i]) << i; }
    const std::vector<ParamCall> told = {{0, 0.125f, 140}, {1, 0.25f, 140}, {3, 0.5f, 140}};
    EXPECT_EQ(_gui._param_call_arr, told);
    EXPECT_EQ(_host._host_report_arr, told);
    ASSERT_EQ(_host._program_call_arr.size(), 1u);
    EXPECT_FALSE(_host._program_call_arr[0]._flag_2);
}

TEST_F(TestHostFixture, HiddenParametersAreNeverReportedToTheHost)
{
    // Hiding cuts only the way to the host: the granted write still reaches the editor, while
    // neither it nor the host-only write is reported.
    _dsp._hide_param_val = 1.0;
    EXPECT_TRUE(_host.use_host_gui().set_param(0, 0.5f, 200));
    _host.use_host_dsp().set_param_host_only(1, 0.5f, 160);
    EXPECT_TRUE(_host._host_report_arr.empty());
    EXPECT_EQ(_gui._param_call_arr.size(), 1u);
}

// Each program gets four parameters, as many as the fixture's DSP part has. The count is set
// before index 3 is written, because that index needs a slot of four.
mppi::BankManager bank_named(int nbr_prog, const char* name_0)
{
    mppi::BankManager bank(nbr_prog);
    for (int i = 0; i < nbr_prog; ++i)
    {
        bank[i].set_name(name_0);
        bank[i].set_nbr_param(4);
        bank[i][3] = 0.5f;
    }
    return bank;
}

TEST_F(TestHostFixture, FactoryBankReachesTheDspPartAtTheFirstRender)
{
    _host.load_factory_bank(bank_named(12, "Factory"));
    // Loading only leaves the bank waiting; the DSP part keeps its single program until render()
    // hands the new bank over.
    EXPECT_EQ(_dsp._bank.get_nbr_prog(), 1);
    _host.render();
    ASSERT_EQ(_dsp._bank.get_nbr_prog(), 12);
    EXPECT_STREQ(_dsp._bank[11].get_name(), "Factory");
    // A second render with nothing new waiting must not hand the same bank over again, so the
    // count stays at 1.
    _host.render();
    EXPECT_EQ(_dsp._nbr_bank_taken, 1);
}

TEST_F(TestHostFixture, EditorBankIsTakenAtTheNextRenderWithoutAllocating)
{
    _host.load_factory_bank(bank_named(12, "Factory"));
    // The DSP part's bank is sized beforehand for 12 programs of 4 parameters, and one render is
    // made, so that first-time setup does not fall into the guarded render below.
    _dsp._bank.set_nbr_prog(12);
    _dsp._bank.reserve_memory(4, 0);
    _host.render();

    _host.use_host_gui().update_dsp_bank(bank_named(12, "First"));
    _host.use_host_gui().update_dsp_bank(bank_named(12, "Second"));
    EXPECT_STREQ(_dsp._bank[0].get_name(), "Factory");
    {
        // The guard's scope holds render() alone, because building the banks above may allocate.
        tvx::test::AllocGuard guard;
        _host.render();
        EXPECT_EQ(guard.get_count(), 0u);
    }
    EXPECT_STREQ(_dsp._bank[0].get_name(), "Second");  // only the newest counts
    // The editor sent these banks itself, so it is not told to update.
    EXPECT_EQ(_gui._nbr_bank_update, 0);
}

TEST_F(TestHostFixture, DspBankIsShownInTheEditorAndHandedBack)
{
    // Taking the initial bank now means that the next render can only bring the one passed to
    // update_bank().
    _host.render();  // the buffer's initial bank
    _host.use_host_dsp().update_bank(bank_named(3, "FromState"));
    // The editor has the bank as soon as update_bank() returns, whereas the DSP part gets it at
    // the render that follows.
    EXPECT_EQ(_gui._nbr_bank_update, 1);
    EXPECT_STREQ(_gui._bank[2].get_name(), "FromState");
    _host.render();
    ASSERT_EQ(_dsp._bank.get_nbr_prog(), 3);
    EXPECT_STREQ(_dsp._bank[0].get_name(), "FromState");
}

}  // namespace
