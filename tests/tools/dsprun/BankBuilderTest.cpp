/*
 * Builds program slots from short bank texts with BankBuilder and checks what they hold, either by
 * printing values through the parameters of a running DspSession or by decoding the slot with
 * ZdmPresetCodec. Before each test the fixture lays out a bundle with a boot bank and a sample
 * folder, then starts a session on it. From there build() takes the text through BankSource::parse
 * and build_prog. The default program read from the session is given to the builder and is also
 * the reference for values a text leaves alone. Faulty texts must end in a BankSource::Error whose
 * whole message matches.
 */
#include "dsprun/BankBuilder.h"
#include "dsprun/DspSession.h"
#include "support/TempDir.h"

#include "presets/samples/DbPathSplChn.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace bank_builder_test
{
namespace
{

using dsprun::BankBuilder;
using dsprun::BankSource;

const char header_0[] = "[Test Prog]\ncategory = Lead\ndescription = A test\n";

class BankBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the folders, the environment and the boot bank are in place before
        // the session starts, and the default program is read before the builder receives it. A
        // failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no test
        // runs on a null session or builder.
        const std::string& root = _dir.get_path();
        _bundle                 = root + "/TessaronVX.bundle";
        _spl_dir                = root + "/samples";
        std::filesystem::create_directories(_bundle + "/Contents/Resources/vtpb");
        std::filesystem::create_directories(_spl_dir);
        // One byte is enough: the tests need a file of this name to be found, not audio that can
        // be decoded.
        tvx::test::write_file(_spl_dir + "/Saw.wav", "x");
        // The last argument of setenv replaces values already set, so a developer's own XDG
        // folders are not what the session sees.
        for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        {
            ::setenv(name_0, root.c_str(), 1);
        }
        ASSERT_EQ(BankBuilder::write_boot_bank(_bundle +
                                               "/Contents/Resources/vtpb/default_preset_bank.vtpb"),
                  0);
        _session_uptr = std::make_unique<dsprun::DspSession>(_bundle);
        ASSERT_EQ(_session_uptr->start(), 0);
        _session_uptr->use_dsp().get_program(_def_prog);
        _builder_uptr =
            std::make_unique<BankBuilder>(_session_uptr->use_dsp(), _def_prog, _spl_dir);
    }

    mppi::ProgramSlot build(const std::string& body)
    {
        // The label is the same for the parser and the builder, so an error reads bank "bank"
        // whichever of the two throws it. The program is passed by reference out of src, which
        // lives until the slot is finished.
        const BankSource  src = BankSource::parse("bank", header_0 + body);
        mppi::ProgramSlot slot;
        _builder_uptr->build_prog("bank", src.use_prog_arr()[0], slot);
        return slot;
    }

    // Lets the session's own parameter turn the slot's raw value into text: the value is set,
    // printed, and the earlier one put back, so that one reading leaves nothing behind for the
    // next.
    std::string text_of(const mppi::ProgramSlot& slot, const char* name_0)
    {
        const int index = _builder_uptr->find_param(name_0);
        EXPECT_GE(index, 0) << name_0;
        auto&       param = _session_uptr->use_dsp().get_param_ref(index);
        const float keep  = param.get_val();
        param.set_val(slot[index]);
        char txt_0[256] = {};
        param.print_val(txt_0, sizeof(txt_0));
        param.set_val(keep);
        return txt_0;
    }

    // Members are destroyed from the last to the first: the builder goes before the session whose
    // DSP it was given, and the session before the temporary directory that holds its bundle.
    tvx::test::TempDir                  _dir{"tvx_bankbuilder"};
    std::string                         _bundle;
    std::string                         _spl_dir;
    std::unique_ptr<dsprun::DspSession> _session_uptr;
    mppi::ProgramSlot                   _def_prog;
    std::unique_ptr<BankBuilder>        _builder_uptr;
};

TEST_F(BankBuilderTest, ValuesGoThroughTheirParameters)
{
    const mppi::ProgramSlot slot = build("B1 Flt Type = LP Moog\n"
                                         "B1 Flt Frq = 800\n"
                                         "B2 Dly = 3/4\n"
                                         "Voice Filter Cutoff LFO WF = Triangle\n"
                                         "Polyphony Mode = Legato\n");
    EXPECT_STREQ(slot.get_name(), "Test Prog");
    EXPECT_EQ(text_of(slot, "B1 Flt Type"), "LP Moog");
    // The text is the parameter's own print, not an echo of the source: 800 goes in and 800.0
    // comes out.
    EXPECT_EQ(text_of(slot, "B1 Flt Frq"), "800.0");
    EXPECT_EQ(text_of(slot, "B2 Dly"), "3/4");
    EXPECT_EQ(text_of(slot, "Voice Filter Cutoff LFO WF"), "Triangle");
    EXPECT_EQ(text_of(slot, "Polyphony Mode"), "Legato");
    // Everything not named keeps the default state.
    const int changed[] = {_builder_uptr->find_param("B1 Flt Type"),
                           _builder_uptr->find_param("B1 Flt Frq"),
                           _builder_uptr->find_param("B2 Dly"),
                           _builder_uptr->find_param("Voice Filter Cutoff LFO WF"),
                           _builder_uptr->find_param("Polyphony Mode")};
    // Compares without tolerance, so even a rounding change in a parameter the text did not name
    // fails, with its index in the output.
    for (int index = 0; index < slot.get_nbr_param(); ++index)
    {
        if (std::find(std::begin(changed), std::end(changed), index) != std::end(changed))
        {
            continue;
        }
        EXPECT_EQ(slot[index], _def_prog[index]) << index;
    }
}

TEST_F(BankBuilderTest, WritesProgramDataIntoTheChunks)
{
    const mppi::ProgramSlot slot        = build("polyphony = 5\n"
                                                       "malvarin mode = 1\n"
                                                       "morph time = 1.5\n"
                                                       "sensitivity = 0.25\n"
                                                       "sample 1 = Saw.wav\n"
                                                       "midi mod = B1 Flt Frq | Modulation Wheel | 3 | -0.5\n"
                                                       "midi mod = VCA | Key velocity | 0 | 0.5\n");
    auto                    preset_uptr = std::make_unique<ZdmPreset>();
    ZdmPresetCodec          codec;
    // The settings checked here are not read as parameters of the slot but decoded into a preset,
    // so a disagreement between builder and codec shows up too.
    codec.program_slot_to_zdm_preset(slot, *preset_uptr);
    const ZdmPreset& p = *preset_uptr;
    EXPECT_EQ(p.get_polyphony(), 5);
    EXPECT_EQ(p.get_malv_desc().get_malvarin_preset(), 1);
    EXPECT_FLOAT_EQ(p.get_malv_desc().get_malvarin_morph_time(), 1.5f);
    EXPECT_FLOAT_EQ(p.get_malv_desc().get_malvarin_sensitivity(), 0.25f);
    // Fatal on purpose: the lines below index entries 0 and 1.
    ASSERT_EQ(p.get_nbr_midi_mod(), 2);
    EXPECT_EQ(p.get_midi_mod(0).get_param(), _builder_uptr->find_param("B1 Flt Frq"));
    EXPECT_EQ(p.get_midi_mod(0).get_src(), 6);  // modulation wheel
    EXPECT_EQ(p.get_midi_mod(0).get_curve(), 3);
    EXPECT_DOUBLE_EQ(p.get_midi_mod(0).get_lvl(), -0.5);
    EXPECT_EQ(p.get_midi_mod(1).get_src(), 3);  // velocity
    char auth_0[64] = {};
    p.get_auth_name(auth_0, sizeof(auth_0));
    EXPECT_STREQ(auth_0, "Tessaron VX factory");

    // The factory file by its default install path, never the build machine's.
    EXPECT_FALSE(p.get_spl_set(0).is_active());
    const ZdmPresetSampleSet& spl = p.get_spl_set(1);
    // The builder looked for Saw.wav in the temporary sample folder, yet the name stored is the
    // installed one, with each separator written as ^/.
    const char path_0[]           = "^/usr^/local^/share^/Vantrel^/TessaronVX^/samples^/Saw.wav";
    ASSERT_TRUE(spl.is_active());
    EXPECT_STREQ(spl.use_name(), path_0);
    DbPathSplChn ids;
    // The expected id is computed from the stored path, so name and id must agree with each other.
    EXPECT_EQ(spl.get_id(), ids.make_key(path_0, 1));
}

struct BadCase
{
    const char* _label;
    const char* _body;
    const char* _msg;
};

// Bodies follow the three header lines, which makes their first line number 4. UnreadableValue
// opens with an empty line and expects 5, which shows that blank lines count. TooManyVoices asks
// for 33, the first value above the limit of 32.
const BadCase bad_case_arr[] = {
    {"UnknownParameter", "B9 Flt Type = LP Moog\n",
     "bank \"bank\", program \"Test Prog\", line 4: unknown parameter \"B9 Flt Type\""},
    {"UnreadableValue", "\nB1 Flt Type = LP Mog\n",
     "bank \"bank\", program \"Test Prog\", line 5: unreadable value \"LP Mog\" for \"B1 Flt "
     "Type\""},
    {"UnreadableNumber", "B1 Flt Frq = loud\n",
     "bank \"bank\", program \"Test Prog\", line 4: unreadable value \"loud\" for \"B1 Flt Frq\""},
    {"UnknownModTarget", "midi mod = Nothing | Key velocity | 0 | 1\n",
     "bank \"bank\", program \"Test Prog\", line 4: unknown parameter \"Nothing\""},
    {"UnknownSource", "midi mod = VCA | Elbow | 0 | 1\n",
     "bank \"bank\", program \"Test Prog\", line 4: unknown MIDI source \"Elbow\""},
    {"CurveOutOfRange", "midi mod = VCA | Key velocity | 26 | 1\n",
     "bank \"bank\", program \"Test Prog\", line 4: unknown MIDI curve 26"},
    {"MissingSample", "sample 0 = Nope.wav\n",
     "bank \"bank\", program \"Test Prog\", line 4: no factory sample \"Nope.wav\""},
    {"TooManyVoices", "polyphony = 33\n",
     "bank \"bank\", program \"Test Prog\", line 4: polyphony above 32"},
};

// Adds the case parameter to the existing fixture through WithParamInterface. TestWithParam would
// bring in a second ::testing::Test base.
class BankBuilderBad : public BankBuilderTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(BankBuilderBad, StopsWithBankProgramAndLine)
{
    try
    {
        build(GetParam()._body);
        // Reached only if nothing was thrown. An exception of another type passes the handler
        // below and GoogleTest reports it as a failure.
        FAIL() << "no error";
    }
    catch (const BankSource::Error& e)
    {
        EXPECT_STREQ(e.what(), GetParam()._msg);
    }
}

// The labels become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, BankBuilderBad, ::testing::ValuesIn(bad_case_arr),
                         [](const auto& info) { return std::string(info.param._label); });

}  // namespace
}  // namespace bank_builder_test
