// Both host-services objects of the RTAS adapter, on a process whose commands record.
#include "mppi/mppi_rtas/HostDspRtasMac.h"
#include "RecordingProcess.h"
#include "RtasTestRoots.h"
#include "mppi/core/iface/TimeInfo.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/mppi_rtas/HostGuiRtasMac.h"
#include "mppi/mppi_rtas/RtasMacProcessGroup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tvx::test::log_texts;
using tvx::test::MappingCase;
using tvx::test::PropCase;
using StrList = std::vector<std::string>;

// Members are destroyed in reverse order, so _proc outlives both host objects, which hold a
// pointer to it. _capture comes last, which keeps the constructor records of those host objects
// out of the logs that the tests compare.
class RtasHostFixture : public ::testing::Test
{
protected:
    // Both sides share one process, so a test can act through one side and check the effect on
    // _proc. The exact log comparisons below also rely on set_plugin() adding no INFO record.
    void SetUp() override
    {
        _dsp_side.set_plugin(_proc);
        _gui_side.set_plugin(_proc);
    }

    tvx::test::RecordingProcess _proc;
    mppi::HostDspRtasMac        _dsp_side;
    mppi::HostGuiRtasMac        _gui_side;
    tvx::test::LogCapture       _capture;  // from here on
};

class RtasHostMapping : public RtasHostFixture, public ::testing::WithParamInterface<MappingCase>
{
};

// Each service reaches the process with one command, and its answer comes back.
TEST_P(RtasHostMapping, OneCommandPerService)
{
    EXPECT_TRUE(GetParam().call(_dsp_side, _gui_side));
    // The whole command log is compared, so a second command, or one left over from SetUp(), fails
    // the test just as a wrong command does.
    EXPECT_EQ(_proc._cmd._log, StrList{GetParam().expected});
    if (GetParam().has_grant)
    {
        // With the grant withdrawn, the same call must return false, which shows that the result
        // comes from the process and is not a constant true. The log was compared before this
        // second call, so what the call appends does not matter.
        _proc._cmd._grant_flag = false;
        EXPECT_FALSE(GetParam().call(_dsp_side, _gui_side));
    }
}

// The name of each case becomes part of the test name, so it must be unique and use only
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Both, RtasHostMapping,
                         ::testing::ValuesIn(tvx::test::host_services_mapping_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

class RtasHostProperty : public RtasHostFixture, public ::testing::WithParamInterface<PropCase>
{
};

TEST_P(RtasHostProperty, AnswersAndLogsTheVocabulary)
{
    const PropCase&   c    = GetParam();
    const std::string name = c.prop;

    EXPECT_EQ(_dsp_side.get_property(c.prop), c.dsp_host);
    // Stays empty for any property other than the two below, which means the DSP side must answer
    // those without an INFO record.
    StrList dsp_log;
    if (name == "can_tempo")
    {
        dsp_log = {"HostDspRtasMac::get_property ask for tempo",
                   "HostDspRtasMac::get_property tempo is supported"};
    }
    if (name == "param_quantization")
    {
        dsp_log = {"HostDspRtasMac::get_property ask for param_quantization"};
    }
    EXPECT_EQ(log_texts(_capture, "INFO"), dsp_log);

    EXPECT_EQ(_gui_side.get_property(c.prop), c.gui_host);
    // The capture accumulates, so each later comparison covers everything since the start of the
    // test. For can_tempo the expected log grows from 2 records to 3 after the GUI query and to 4
    // after the string query. For can_resize_window it goes from 0 to 2, then 3.
    StrList gui_log = dsp_log;
    gui_log.push_back("HostGuiRtasMac::get_property : " + name);
    if (name == "can_resize_window")
    {
        gui_log.push_back("HostGuiRtasMac::get_property with can_resize_window");
    }
    EXPECT_EQ(log_texts(_capture, "INFO"), gui_log);

    EXPECT_EQ(_gui_side.get_string_property(c.prop), c.gui_text);
    gui_log.push_back("HostGuiRtasMac::get_string_property : " + name);
    EXPECT_EQ(log_texts(_capture, "INFO"), gui_log);
}

INSTANTIATE_TEST_SUITE_P(Names, RtasHostProperty,
                         ::testing::ValuesIn(tvx::test::host_property_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConnectCase
{
    // Used as the test name suffix. A count of -1 stands for a process whose channels have not
    // been set up, and there the second channel is expected to count as connected.
    const char* name;
    int         nbr_chn;
    bool        second_connected;
};

class RtasHostConnection : public RtasHostFixture, public ::testing::WithParamInterface<ConnectCase>
{
};

// Only the second channel of a one-channel side is unconnected; the pin is not looked at.
TEST_P(RtasHostConnection, SecondChannelFollowsTheChannelCount)
{
    const ConnectCase& c = GetParam();
    // Input and output get the same count here, so one expected value serves both directions.
    _proc.set_nbr_chn(c.nbr_chn, c.nbr_chn);
    for (int pin : {0, 1, 5})
    {
        EXPECT_TRUE(_dsp_side.is_input_connected(pin, 0)) << pin;
        EXPECT_TRUE(_dsp_side.is_output_connected(pin, 0)) << pin;
        EXPECT_EQ(_dsp_side.is_input_connected(pin, 1), c.second_connected) << pin;
        EXPECT_EQ(_dsp_side.is_output_connected(pin, 1), c.second_connected) << pin;
        // Index 2 is reported as connected even in the mono case: the answer is not a general
        // comparison of index against count.
        EXPECT_TRUE(_dsp_side.is_output_connected(pin, 2)) << pin;
    }
    // Different counts show that each direction reads its own. In the mono case the input has 1
    // channel and the output 2, so channel 1 is unconnected on input and connected on output.
    _proc.set_nbr_chn(c.nbr_chn, 2);
    EXPECT_EQ(_dsp_side.is_input_connected(0, 1), c.second_connected);
    EXPECT_TRUE(_dsp_side.is_output_connected(0, 1));
}

INSTANTIATE_TEST_SUITE_P(Counts, RtasHostConnection,
                         ::testing::Values(ConnectCase{"BeforeInit", -1, true},
                                           ConnectCase{"Mono", 1, false},
                                           ConnectCase{"Stereo", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtasHostFixture, FixedAnswers)
{
    mppi::TimeInfo info;
    // Values set beforehand reveal any write: get_time_info() must leave the caller's structure as
    // it found it.
    info._tempo            = 97.0;
    info._tempo_valid_flag = true;
    _dsp_side.get_time_info(info);
    EXPECT_EQ(info._tempo, 97.0);
    EXPECT_TRUE(info._tempo_valid_flag);
    EXPECT_EQ(_dsp_side.use_param_reorder(), nullptr);
    EXPECT_EQ(_gui_side.resize_window(800, 600), 0);
    EXPECT_EQ(_dsp_side.use_midi_interface(), nullptr);
    EXPECT_EQ(_gui_side.use_midi_interface(), nullptr);
    // None of the calls above may reach the process as a command, including the resize request,
    // which still returns 0.
    EXPECT_TRUE(_proc._cmd._log.empty());
}

TEST_F(RtasHostFixture, InitLogsTheProcessAddress)
{
    EXPECT_EQ(_dsp_side.init(), 0);
    _gui_side.init();
    // The log prints the pointer as a decimal integer, hence the conversion through uintptr_t and
    // not a hexadecimal pointer format.
    const std::string addr = std::to_string(reinterpret_cast<uintptr_t>(&_proc));
    EXPECT_EQ(log_texts(_capture, "INFO"),
              (StrList{"HostDspRtasMac::init called _plugin_ptr = " + addr,
                       "HostGuiRtasMac::init called _plugin_ptr = " + addr}));
}

TEST_F(RtasHostFixture, ConstructionAndDestructionRecords)
{
    {
        // The inner scope ends both lifetimes before the log is read. Destruction runs in reverse,
        // GUI side first, but only the DSP side records it, so three records are expected and not
        // four. No process is attached, so construction and destruction must work without one.
        mppi::HostDspRtasMac dsp_side;
        mppi::HostGuiRtasMac gui_side;
    }
    EXPECT_EQ(log_texts(_capture, "INFO"),
              (StrList{"HostDspRtasMac::ctor called", "HostGuiRtasMac::ctor called",
                       "HostDspRtasMac::dtor called"}));
}

TEST_F(RtasHostFixture, BackgroundRequestsBecomeTheProcessFlag)
{
    EXPECT_FALSE(_proc.is_bkg_thread_started());
    EXPECT_EQ(_dsp_side.start_bkg_thread(), 0);
    EXPECT_TRUE(_proc.is_bkg_thread_started());
    _dsp_side.stop_bkg_thread();
    EXPECT_FALSE(_proc.is_bkg_thread_started());
    // The records carry the name of the process class, so the host object forwards the request
    // without an INFO record of its own.
    EXPECT_EQ(log_texts(_capture, "INFO"), (StrList{"RtasMacProcess::start_bkg_thread called",
                                                    "RtasMacProcess::stop_bkg_thread called"}));
}

// Both entries get the same name, so a test can check either index to see which bank arrived.
mppi::BankManager bank_named(const char* name_0)
{
    mppi::BankManager bank(2);
    bank[0].set_name(name_0);
    bank[1].set_name(name_0);
    return bank;
}

// A bank from either side is published for the DSP part; only the DSP part's also goes to the
// editor, which this process has none of.
TEST_F(RtasHostFixture, BanksArePublishedForTheDspPart)
{
    mppi::BankManager taken;
    // Reading once consumes the initial bank. Without this, the first read() below could succeed
    // on old content and not on the bank just sent.
    _proc.use_shared_bank().read(taken);  // the buffer's initial bank

    _gui_side.update_dsp_bank(bank_named("FromGui"));
    // A fatal assertion, because after a failed read the name check would only look at the
    // previous content of taken.
    ASSERT_TRUE(_proc.use_shared_bank().read(taken));
    EXPECT_STREQ(taken[1].get_name(), "FromGui");

    _dsp_side.update_bank(bank_named("FromDsp"));
    ASSERT_TRUE(_proc.use_shared_bank().read(taken));
    EXPECT_STREQ(taken[0].get_name(), "FromDsp");
    EXPECT_EQ(log_texts(_capture, "INFO"),
              (StrList{"RtasMacProcess::update_bank_from_gui called",
                       "RtasMacProcess::update_bank_from_dsp called"}));
}

TEST_F(RtasHostFixture, PluginDirIsUnderTheLocalLibrary)
{
    // The roots are set up before the group and, being declared first, outlive it. The group
    // supplies the subdirectory that the expected path ends with.
    tvx::test::RtasTestRoots  roots;
    mppi::RtasMacProcessGroup group("TessaronVX", 0, nullptr, nullptr, nullptr, 0x800u,
                                    "Vantrel/TessaronVX", true);
    // A separate capture started here leaves out whatever building the roots and the group may
    // have logged.
    tvx::test::LogCapture     capture;
    const std::string         expected = roots.get_library() + "/Vantrel/TessaronVX";
    EXPECT_EQ(_dsp_side.get_plugin_dir(), expected);
    EXPECT_EQ(_gui_side.get_plugin_dir(), expected);
    // Each query produces a begin and end pair from the process. The DSP side adds a record of its
    // own after its pair and the GUI side does not, which gives 3 + 2 records.
    EXPECT_EQ(log_texts(capture, "INFO"),
              (StrList{"RtasMacProcess::get_plugin_dir begin",
                       "RtasMacProcess::get_plugin_dir end with dir_name = '" + expected + "'",
                       "HostDspRtasMac::do_get_plugin_dir return '" + expected + "'",
                       "RtasMacProcess::get_plugin_dir begin",
                       "RtasMacProcess::get_plugin_dir end with dir_name = '" + expected + "'"}));
}

TEST_F(RtasHostFixture, PluginDirIsEmptyWithoutTheLibraryFolder)
{
    // The variable is then redirected to a subfolder that is not there; the last argument of
    // setenv, 1, makes it replace an existing value. Both sides must report the failure as an
    // empty string.
    tvx::test::RtasTestRoots roots;
    ::setenv("TVX_LOCAL_LIBRARY", (roots.get_path() + "/missing").c_str(), 1);
    EXPECT_EQ(_dsp_side.get_plugin_dir(), "");
    EXPECT_EQ(_gui_side.get_plugin_dir(), "");
}

}  // namespace
