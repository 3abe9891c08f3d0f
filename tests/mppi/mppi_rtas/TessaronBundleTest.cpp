// The built product bundle, loaded by tvx-host and through its entry table, with every folder
// root in a temporary folder.
#include "HostSession.h"
#include "RtasTestRoots.h"
#include "WavFile.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

// The roots hold no factory samples: renders play without them, which tvx-host is told to accept.
class BundleFixture : public ::testing::Test
{
protected:
    tvx::test::RtasTestRoots _roots;
};

TEST_F(BundleFixture, HostListsTheThreeTypesAndTheLogFileIsWritten)
{
    tvx::test::write_file(_roots.get_log_file(), "left from before\n");
    const tvx::test::ProgramResult r = tvx::test::run_program(
        {TVX_HOST_EXE, TVX_BUNDLE_DIR, "--list"}, _roots.get_path(), _roots.env());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Group: TessaronVX, version 123, maker Vantrel ('Vntl')\n"
                     "Type 0: 'mmRT' TessaronVX, inputs 1, outputs 1\n"
                     "Type 1: 'msRT' TessaronVX, inputs 1, outputs 2\n"
                     "Type 2: 'ssRT' TessaronVX, inputs 2, outputs 2\n");

    // The bundle's log is its own: read it from its file.
    const std::string log = tvx::test::read_file(_roots.get_log_file());
    EXPECT_EQ(log.find("left from before"), std::string::npos);
    const std::string first_line = log.substr(0, log.find('\n'));
    EXPECT_NE(first_line.find("\tLog started"), std::string::npos) << first_line;
    EXPECT_NE(log.find("\tWARNING\tBundle path found...\t"), std::string::npos);
    EXPECT_NE(log.find("\tINFO\tPlugin dir = /Library\t"), std::string::npos);
    EXPECT_EQ(log.find("CFBundleGetBundleWithIdentifier failed"), std::string::npos);
    EXPECT_NE(log.find("TessaronVX.bundle\t"), std::string::npos);  // the plug-in path
    EXPECT_EQ(log.find("\tERROR\tRtasMacProcessGroup"), std::string::npos);
}

// An instance initialises its parts and renders through the host without error; its log shows
// the whole sequence.
TEST_F(BundleFixture, HostRendersAMonoToStereoInstance)
{
    const std::string              out = _roots.get_path() + "/out.wav";
    const tvx::test::ProgramResult r   = tvx::test::run_program(
          {TVX_HOST_EXE, TVX_BUNDLE_DIR, "--type", "msRT", "--note", "60,0,0.05,100,1", "--length",
           "0.1", "--out", out, "--allow-missing-samples"},
          _roots.get_path(), _roots.env());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string log = tvx::test::read_file(_roots.get_log_file());
    EXPECT_NE(log.find("\tINFO\tRtasMacProcess::EffectInit _num_outputs = 2\t"), std::string::npos);
    EXPECT_NE(log.find("\tINFO\tRtasMacProcess::EffectInit end\t"), std::string::npos);
    EXPECT_EQ(log.find("\tERROR\tRtasMacProcess"), std::string::npos);
    EXPECT_NE(log.find("\tINFO\tRtasMacProcess::dtor end\t"), std::string::npos);
}

// The host automates the master bypass: from the block that takes the change, the instance
// passes its input (silence) through instead of the note.
TEST_F(BundleFixture, HostAutomatesTheMasterBypass)
{
    const std::string              out = _roots.get_path() + "/out.wav";
    const tvx::test::ProgramResult r   = tvx::test::run_program(
          {TVX_HOST_EXE, TVX_BUNDLE_DIR, "--type", "msRT", "--note", "60,0,0.3,100,1", "--length",
           "0.3", "--block", "480", "--auto", "1,0.1,1", "--out", out, "--allow-missing-samples"},
          _roots.get_path(), _roots.env());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Control 1: 'bypa' Master Bypass (master bypass), value 'Not Bypassed'\n"
                         "Chunk 'VTOC' Vantrel object chunk\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Control 2"), std::string::npos);
    const host::AudioData wav = host::read_audio_file(out);
    ASSERT_EQ(wav.chn_arr.size(), 2u);
    const size_t at   = size_t(0.1 * wav.sample_rate);  // a block boundary at 480 frames
    float        peak = 0.f;
    for (size_t i = 0; i < at; ++i) { peak = std::max(peak, std::fabs(wav.chn_arr[0][i])); }
    EXPECT_GT(peak, 1e-4f);
    for (size_t c = 0; c < 2; ++c)
    {
        for (size_t i = at; i < wav.chn_arr[c].size(); ++i)
        {
            ASSERT_EQ(wav.chn_arr[c][i], 0.f) << c << " " << i;
        }
    }
}

// tvx-host attaches the instance's editor to a host window, clicks it, pumps it, detaches it and
// destroys the instance cleanly.
TEST_F(BundleFixture, HostAttachesAndDetachesTheEditor)
{
    const std::string              out = _roots.get_path() + "/out.wav";
    const tvx::test::ProgramResult r =
        tvx::test::run_program({TVX_HOST_EXE, TVX_BUNDLE_DIR, "--type", "msRT", "--editor", "5",
                                "--length", "0.05", "--out", out, "--allow-missing-samples"},
                               _roots.get_path(), _roots.env());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Editor 602 x 402: click answered 0 0, 5 idle ticks, detached\n"),
              std::string::npos)
        << r.out;
    const std::string log = tvx::test::read_file(_roots.get_log_file());
    EXPECT_NE(log.find("\tINFO\tRtasMacProcess::SetViewPort port non null\t"), std::string::npos);
    EXPECT_NE(log.find("\tINFO\tgui_ptr->open ...\t"), std::string::npos);
    EXPECT_EQ(log.find("\tERROR\tRtasMacProcess"), std::string::npos);
    EXPECT_NE(log.find("\tINFO\tRtasMacProcess::dtor end\t"), std::string::npos);
}

TEST_F(BundleFixture, EntryTableDescribesEachType)
{
    host::PlugInModule    module(TVX_BUNDLE_DIR);
    const RtasEntryTable& api       = module.api();
    RtasPlugIn*           group_ptr = nullptr;
    ASSERT_EQ(api.load(&group_ptr), 0);
    RtasGroupInfo g{};
    ASSERT_EQ(api.get_group_info(group_ptr, &g), 0);
    EXPECT_STREQ(g.name, "TessaronVX");
    EXPECT_EQ(g.maker_id, make_os_type("Vntl"));
    ASSERT_EQ(g.type_count, 3);
    const uint32_t ids[3]  = {make_os_type("mmRT"), make_os_type("msRT"), make_os_type("ssRT")};
    const int32_t  ins[3]  = {1, 1, 2};
    const int32_t  outs[3] = {1, 2, 2};
    for (int32_t i = 0; i < 3; ++i)
    {
        RtasTypeInfo t{};
        ASSERT_EQ(api.get_type_info(group_ptr, i, &t), 0);
        EXPECT_EQ(t.type_id, ids[i]);
        EXPECT_EQ(t.product_id, make_os_type("TSRN"));
        EXPECT_EQ(t.category, 0x800u);
        EXPECT_EQ(t.sample_rate_support, 6);
        EXPECT_EQ(t.inputs, ins[i]);
        EXPECT_EQ(t.outputs, outs[i]);
        EXPECT_STREQ(t.name, "TessaronVX");
    }
    EXPECT_EQ(api.unload(group_ptr), 0);
}

}  // namespace
