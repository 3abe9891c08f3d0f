// The process as the effect group's probe uses it: constructed, never initialised, destroyed.
#include "RtasTestRoots.h"
#include "mppi/mppi_rtas/RtasMacProcessAS.h"
#include "mppi/mppi_rtas/RtasMacProcessGroup.h"
#include "rtas/CEffectType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tvx::test::log_texts;
using StrList = std::vector<std::string>;

// The inner scope ends the process's life before the log is read, so the destructor's two records
// belong to the expected list. That list is compared whole and in order: an INFO record added,
// dropped or moved in one of these calls fails the test.
TEST(RtasMacProcess, UninitialisedProcessServesItsHostAndGoesQuietly)
{
    // Made before the process, so the folder variables already point into the temporary folder
    // when get_plugin_dir() builds its path below get_library().
    tvx::test::RtasTestRoots roots;
    tvx::test::LogCapture    capture;
    {
        mppi::RtasMacProcess proc;
        EXPECT_FALSE(proc.is_dsp_ok());
        EXPECT_EQ(proc.use_midi_interface(), nullptr);
        EXPECT_EQ(proc.get_dsp_ptr(), nullptr);
        EXPECT_EQ(proc.get_midi_dev_sel_rtas_comp_ptr(), nullptr);
        EXPECT_TRUE(proc.is_output_connected(1));  // channel counts unknown yet
        EXPECT_FALSE(proc.is_param_free(0, 200));  // no parameters yet
        EXPECT_FALSE(proc.set_param_pi_and_host(0, 0.5f, 200));
        EXPECT_EQ(proc.start_bkg_thread(), 0);
        proc.exec_bkg_thread();  // no background part: nothing to run
        proc.stop_bkg_thread();
        proc.set_rel_plugin_dir("Elsewhere/Else");
        // The group's folder counts, not the process's own.
        EXPECT_EQ(proc.get_plugin_dir(),
                  roots.get_library() + "/" + mppi::RtasMacProcessGroup::get_rel_plugin_dir());
    }
    // exec_bkg_thread() adds no INFO record: the list goes straight from start to stop.
    EXPECT_EQ(
        log_texts(capture, "INFO"),
        (StrList{"RtasMacProcess::ctor called", "RtasMacProcess::start_bkg_thread called",
                 "RtasMacProcess::stop_bkg_thread called",
                 "RtasMacProcess::set_rel_plugin_dir 'Elsewhere/Else'",
                 "RtasMacProcess::get_plugin_dir begin",
                 "RtasMacProcess::get_plugin_dir end with dir_name = '" + roots.get_library() +
                     "/" + mppi::RtasMacProcessGroup::get_rel_plugin_dir() + "'",
                 "RtasMacProcess::dtor begin", "RtasMacProcess::dtor end"}));
    EXPECT_TRUE(log_texts(capture, "ERROR").empty());
}

// One input and two output pointers match the mono-in, stereo-out stem formats given to the type.
TEST(RtasMacProcess, AudioProcessRendersSilenceUntilItHasADspPart)
{
    mppi::RtasMacProcessAS proc;
    CEffectTypeRTAS        type(make_os_type("msRT"), make_os_type("TSRN"), 0x800);
    type.DefineStemFormats(ePlugIn_StemFormat_Mono, ePlugIn_StemFormat_Stereo,
                           ePlugIn_StemFormat_Mono);
    proc.SetProcessType(&type);
    // Input and outputs start at different non-zero values, so neither a copied input (0.5) nor an
    // untouched output (1) can pass for silence (0).
    std::vector<float> in(16, 0.5f), left(16, 1.f), right(16, 1.f);
    float*             in_arr[1]  = {in.data()};
    float*             out_arr[2] = {left.data(), right.data()};
    proc.RenderAudio(in_arr, out_arr, 16);
    EXPECT_EQ(left, std::vector<float>(16, 0.f));
    EXPECT_EQ(right, std::vector<float>(16, 0.f));
}

}  // namespace
