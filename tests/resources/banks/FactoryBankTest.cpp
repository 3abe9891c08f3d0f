// The generated factory banks, read back as the product reads them.
#include "dsprun/BankBuilder.h"
#include "dsprun/DspSession.h"
#include "dsprun/ProgramRender.h"
#include "support/TempDir.h"

#include "engine/ZDMalvarinDsp.h"
#include "presets/banks/BankConverter.h"
#include "presets/samples/DbPathSplChn.h"
#include "presets/codec/PresetChunkPreformated.h"
#include "presets/codec/StateChunk.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "basic/IffChunk.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/mpc/MPCMidiSrcType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const std::string vtpb_dir         = std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/";
const char        factory_port_0[] = "^/usr^/local^/share^/Vantrel^/TessaronVX^/samples^/";
const char* const bank_name_arr[]  = {"static_presets", "default_preset_bank"};

std::unique_ptr<mppi::BankManager> load(const std::string& name)
{
    // Strict: the file must match the shape the DSP object keeps.
    auto bank_uptr = std::make_unique<mppi::BankManager>(ZDMalvarinDsp::MAX_NBR_PROG);
    for (int prog = 0; prog < bank_uptr->get_nbr_prog(); ++prog)
    {
        (*bank_uptr)[prog].set_nbr_param(ZDMalvarinDsp::NBR_PARAM);
    }
    BankConverter converter;
    EXPECT_EQ(mppi::VtpbFileOp::load_bank((vtpb_dir + name + ".vtpb").c_str(), *bank_uptr,
                                          &converter, true),
              0);
    return bank_uptr;
}

class FactoryBank : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FactoryBank, LoadsStrictlyAndSurvivesTheCodec)
{
    const std::string path = vtpb_dir + GetParam() + ".vtpb";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 260752u);
    const auto bank_uptr = load(GetParam());
    ASSERT_EQ(bank_uptr->get_nbr_prog(), ZDMalvarinDsp::MAX_NBR_PROG);

    std::set<std::string> name_set;
    auto                  preset_uptr = std::make_unique<ZdmPreset>();
    ZdmPresetCodec        codec;
    DbPathSplChn          ids;
    for (int prog = 0; prog < bank_uptr->get_nbr_prog(); ++prog)
    {
        const mppi::ProgramSlot& slot = (*bank_uptr)[prog];
        SCOPED_TRACE(slot.get_name());
        EXPECT_TRUE(name_set.insert(slot.get_name()).second);
        ASSERT_EQ(slot.get_nbr_param(), ZDMalvarinDsp::NBR_PARAM);
        ASSERT_EQ(slot.get_extra_byte_size(), ZDMalvarinDsp::EXTRA_BYTE_MAX);
        for (int index = 0; index < slot.get_nbr_param(); ++index)
        {
            EXPECT_TRUE(std::isfinite(slot[index]) && slot[index] >= 0 && slot[index] <= 1);
        }

        PresetChunkPreformated view;
        EXPECT_EQ(view.parse_chunk(basic::IffChunk::from(slot.use_extra_byte_buf()),
                                   slot.get_extra_byte_size()),
                  0);
        codec.program_slot_to_zdm_preset(slot, *preset_uptr);
        mppi::ProgramSlot again = slot;
        codec.zdm_preset_to_program_slot(*preset_uptr, again);
        for (int index = 0; index < slot.get_nbr_param(); ++index)
        {
            EXPECT_EQ(again[index], slot[index]) << index;
        }
        for (long pos = 0; pos < slot.get_extra_byte_size(); ++pos)
        {
            ASSERT_EQ(again.get_extra_byte(pos), slot.get_extra_byte(pos)) << pos;
        }

        char auth_0[64] = {};
        preset_uptr->get_auth_name(auth_0, sizeof(auth_0));
        EXPECT_STREQ(auth_0, dsprun::BankBuilder::AUTHOR_0);
        bool any_flag = false;
        for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k)
        {
            const ZdmPresetSampleSet& spl = preset_uptr->get_spl_set(k);
            if (!spl.is_active()) { continue; }
            any_flag                = true;
            const std::string name  = spl.use_name();
            const std::string start = factory_port_0;
            ASSERT_EQ(name.compare(0, start.size(), start), 0) << name;
            EXPECT_TRUE(fs::is_regular_file(std::string(TVX_LOCAL_SAMPLE_DIR) + "/" +
                                            name.substr(start.size())))
                << name;
            EXPECT_EQ(spl.get_id(), ids.make_key(name.c_str(), k));
        }
        EXPECT_TRUE(any_flag) << "a program without samples is silent";
    }
}

INSTANTIATE_TEST_SUITE_P(Banks, FactoryBank, ::testing::ValuesIn(bank_name_arr),
                         [](const auto& info) { return std::string(info.param); });

TEST(FactoryBankGenerator, TwoRunsWriteIdenticalBytes)
{
    tvx::test::TempDir dir("tvx_factorybank");
    const std::string  bundle = dir.get_path() + "/TessaronVX.bundle";
    const std::string  cmd    = std::string("'") + TVX_DEFAULTBANK + "' '" + bundle + "' '" +
                            TVX_BANK_SRC_DIR + "' '" + TVX_LOCAL_SAMPLE_DIR + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* name_0 : bank_name_arr)
    {
        const std::string file = std::string(name_0) + ".vtpb";
        EXPECT_EQ(tvx::test::read_file(bundle + "/Contents/Resources/vtpb/" + file),
                  tvx::test::read_file(vtpb_dir + file))
            << name_0;
    }
}

TEST(FactoryBankGenerator, FailsWithoutLeavingABank)
{
    tvx::test::TempDir dir("tvx_factorybank");
    const std::string  src = dir.get_path() + "/src";
    fs::create_directories(src);
    tvx::test::write_file(src + "/static_presets.txt", "[Only]\ncategory = c\ndescription = d\n");
    tvx::test::write_file(src + "/default_preset_bank.txt", "");
    const std::string bundle = dir.get_path() + "/TessaronVX.bundle";
    const std::string cmd    = std::string("'") + TVX_DEFAULTBANK + "' '" + bundle + "' '" + src +
                            "' '" + TVX_LOCAL_SAMPLE_DIR + "' 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(fs::exists(bundle + "/Contents/Resources/vtpb/static_presets.vtpb"));
    EXPECT_FALSE(fs::exists(bundle + "/Contents/Resources/vtpb/default_preset_bank.vtpb"));
}

TEST(FactoryBankGenerator, ListingLeavesTheBundlesBanksAlone)
{
    tvx::test::TempDir dir("tvx_factorybank");
    const std::string  bundle = dir.get_path() + "/TessaronVX.bundle";
    const std::string  exe    = std::string("'") + TVX_DEFAULTBANK + "' ";
    ASSERT_EQ(std::system((exe + "'" + bundle + "' '" + TVX_BANK_SRC_DIR + "' '" +
                           TVX_LOCAL_SAMPLE_DIR + "'")
                              .c_str()),
              0);
    const std::string list = dir.get_path() + "/list.txt";
    ASSERT_EQ(std::system((exe + "--list '" + bundle + "' > '" + list + "'").c_str()), 0);
    EXPECT_NE(tvx::test::read_file(list).find("\tOsc 1 Master Transp Fine = 0.0"),
              std::string::npos);
    for (const char* name_0 : bank_name_arr)
    {
        const std::string file = std::string(name_0) + ".vtpb";
        EXPECT_EQ(tvx::test::read_file(bundle + "/Contents/Resources/vtpb/" + file),
                  tvx::test::read_file(vtpb_dir + file))
            << name_0;
    }
}

// Texts of the programs' values as the editor shows them.
class FactoryBankContent : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        _dir_ptr = new tvx::test::TempDir("tvx_factorybank");
        for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        {
            ::setenv(name_0, _dir_ptr->get_path().c_str(), 1);
        }
        _session_ptr = new dsprun::DspSession(TVX_BUNDLE_DIR);
        ASSERT_EQ(_session_ptr->start(), 0);
        mppi::ProgramSlot def_prog;
        _session_ptr->use_dsp().get_program(def_prog);
        _builder_ptr  = new dsprun::BankBuilder(_session_ptr->use_dsp(), def_prog, "");
        _def_prog_ptr = new mppi::ProgramSlot(def_prog);
    }
    static void TearDownTestSuite()
    {
        delete _builder_ptr;
        delete _def_prog_ptr;
        delete _session_ptr;
        delete _dir_ptr;
    }

    static int index_of(const char* name_0)
    {
        const int index = _builder_ptr->find_param(name_0);
        EXPECT_GE(index, 0) << name_0;
        return index;
    }
    static std::string text(const mppi::ProgramSlot& slot, const std::string& name)
    {
        auto&       param = _session_ptr->use_dsp().get_param_ref(index_of(name.c_str()));
        const float keep  = param.get_val();
        param.set_val(slot[index_of(name.c_str())]);
        char txt_0[256] = {};
        param.print_val(txt_0, sizeof(txt_0));
        param.set_val(keep);
        return txt_0;
    }
    static bool is_stepped(int index)
    {
        return _session_ptr->use_dsp().get_param_ref(index).get_range_type() ==
               mppi::NormalizedParamInterface::RangeType_STEPPED;
    }

    static tvx::test::TempDir*  _dir_ptr;
    static dsprun::DspSession*  _session_ptr;
    static dsprun::BankBuilder* _builder_ptr;
    static mppi::ProgramSlot*   _def_prog_ptr;
};

tvx::test::TempDir*  FactoryBankContent::_dir_ptr      = nullptr;
dsprun::DspSession*  FactoryBankContent::_session_ptr  = nullptr;
dsprun::BankBuilder* FactoryBankContent::_builder_ptr  = nullptr;
mppi::ProgramSlot*   FactoryBankContent::_def_prog_ptr = nullptr;

TEST_F(FactoryBankContent, ShowcaseCoversTheEngine)
{
    const auto            bank_uptr = load("static_presets");
    std::set<std::string> play_set, sync_set, flt_set, breed_set, link_mode_set, poly_set;
    std::set<int>         src_set;
    int                   nbr_serial = 0;
    bool sub_flag = false, noise_flag = false, mix_flag = false, lfo_flag = false, env_flag = false,
         odrv_flag = false, pnch_flag = false, delay_flag = false;
    auto           preset_uptr = std::make_unique<ZdmPreset>();
    ZdmPresetCodec codec;
    for (int prog = 0; prog < bank_uptr->get_nbr_prog(); ++prog)
    {
        const mppi::ProgramSlot& s = (*bank_uptr)[prog];
        for (const char* osc_0 : {"Osc 1 ", "Osc 2 "})
        {
            play_set.insert(text(s, std::string(osc_0) + "Playback mode"));
            if (text(s, std::string(osc_0) + "Playback mode") == "Sync")
            {
                sync_set.insert(text(s, std::string(osc_0) + "Sync Style"));
            }
        }
        for (const char* band_0 : {"B1", "B2", "B3", "B4"})
        {
            const std::string b    = band_0;
            const std::string type = text(s, b + " Flt Type");
            if (s[index_of((b + " Flt Type").c_str())] !=
                (*_def_prog_ptr)[index_of((b + " Flt Type").c_str())])
            {
                flt_set.insert(type);
                breed_set.insert(type.substr(0, type.find(' ')));
            }
            if (text(s, b + " Dist Lvl") != "0.0")
            {
                const std::string dist = text(s, b + " Dist Type");
                odrv_flag |= dist.find("Odrv") != std::string::npos;
                pnch_flag |= dist.find("Pnch") != std::string::npos;
            }
            delay_flag |= text(s, b + " Dly").find('/') != std::string::npos;
        }
        for (const char* route_0 : {"Band 12-34", "Band 1-2", "Band 3-4"})
        {
            nbr_serial += (text(s, route_0) == "Serial") ? 1 : 0;
        }
        if (text(s, "Frq Lnk") == "On") { link_mode_set.insert(text(s, "Frq Lnk Mode")); }
        sub_flag |= text(s, "Osc Sub Gain") != "-oo";
        noise_flag |= text(s, "Noise Gain") != "-oo";
        for (int index = 0; index < s.get_nbr_param(); ++index)
        {
            char name_0[256] = {};
            _session_ptr->use_dsp().get_param_ref(index).get_name(name_0, sizeof(name_0));
            const std::string name    = name_0;
            const bool        changed = s[index] != (*_def_prog_ptr)[index];
            mix_flag |= changed && name.rfind("Mix ", 0) == 0 &&
                        name.find(" LFO") == std::string::npos &&
                        name.find(" ADSR") == std::string::npos;
            lfo_flag |= changed && name.find(" LFO Amt") != std::string::npos;
            env_flag |= changed && name.find(" ADSR Amt") != std::string::npos;
        }
        const std::string poly = text(s, "Polyphony Mode");
        if (poly != "Poly" && text(s, "Portamento time") != "0") { poly_set.insert(poly); }
        codec.program_slot_to_zdm_preset(s, *preset_uptr);
        for (int m = 0; m < preset_uptr->get_nbr_midi_mod(); ++m)
        {
            src_set.insert(preset_uptr->get_midi_mod(m).get_src());
        }
    }
    EXPECT_EQ(play_set, (std::set<std::string>{"Normal", "Sync"}));
    EXPECT_EQ(sync_set, (std::set<std::string>{"Fade", "Step"}));
    EXPECT_GE(flt_set.size(), 8u);
    for (const char* breed_0 : {"LP", "HP", "BP", "Peak", "Notch", "Comb"})
    {
        EXPECT_EQ(breed_set.count(breed_0), 1u) << breed_0;
    }
    EXPECT_GE(nbr_serial, 3);
    EXPECT_EQ(link_mode_set, (std::set<std::string>{"Harmonic", "Linear"}));
    EXPECT_TRUE(sub_flag && noise_flag && mix_flag && lfo_flag && env_flag && delay_flag);
    EXPECT_TRUE(odrv_flag && pnch_flag);
    EXPECT_FALSE(poly_set.empty());
    EXPECT_EQ(src_set.count(6), 1u);  // modulation wheel
    EXPECT_EQ(src_set.count(3), 1u);  // velocity
}

TEST_F(FactoryBankContent, MalvarinSetSharesEverySteppedValue)
{
    const auto               bank_uptr  = load("default_preset_bank");
    auto                     first_uptr = std::make_unique<ZdmPreset>();
    auto                     other_uptr = std::make_unique<ZdmPreset>();
    ZdmPresetCodec           codec;
    const mppi::ProgramSlot& first = (*bank_uptr)[0];
    codec.program_slot_to_zdm_preset(first, *first_uptr);
    for (int prog = 1; prog < bank_uptr->get_nbr_prog(); ++prog)
    {
        const mppi::ProgramSlot& s = (*bank_uptr)[prog];
        SCOPED_TRACE(s.get_name());
        for (int index = 0; index < s.get_nbr_param(); ++index)
        {
            if (is_stepped(index)) { EXPECT_EQ(s[index], first[index]) << index; }
        }
        codec.program_slot_to_zdm_preset(s, *other_uptr);
        for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k)
        {
            EXPECT_STREQ(other_uptr->get_spl_set(k).use_name(),
                         first_uptr->get_spl_set(k).use_name());
        }
        EXPECT_GE(other_uptr->get_malv_desc().get_malvarin_preset(), 0);
        EXPECT_GT(other_uptr->get_malv_desc().get_malvarin_morph_time(), 0.f);
    }
    // Calm to intense: the first band opens from key 0 to key 11.
    const int frq = index_of("B1 Flt Frq");
    for (int prog = 1; prog < bank_uptr->get_nbr_prog(); ++prog)
    {
        EXPECT_GT((*bank_uptr)[prog][frq], (*bank_uptr)[prog - 1][frq]) << prog;
    }
    // The LFOs the LFO modes reach are running.
    for (const char* name_0 : {"VCA LFO Amt", "Voice Filter Cutoff LFO Amt", "B1 Flt Frq LFO Amt",
                               "Osc Spread LFO Amt", "Osc Sub Brightness Amount LFO Amt"})
    {
        EXPECT_NE(text(first, name_0), "0.00") << name_0;
    }
}

}  // namespace

namespace
{

// Every program played as a listener would first hear it, measured.
struct ProgRender
{
    std::string                   _name;
    int                           _nbr_missing = 0;
    bool                          _clip_flag   = false;
    dsprun::ProgramRender::Levels _lvl;
    std::vector<double>           _spectrum;  // third-octave bands, dB
    std::vector<double>           _envelope;  // 50 ms windows, dB
    std::string                   _unpitched;  // the source's reason; empty: pitched
    double                        _a4_hz = 0;  // note 69 alone; 0: no pitch found
};

// Each bank renders once for all the checks that listen to it.
const std::vector<ProgRender>& render_bank(const std::string& bank)
{
    static tvx::test::TempDir                             dir("tvx_factoryrender");
    static std::map<std::string, std::vector<ProgRender>> cache;
    auto                                                  it = cache.find(bank);
    if (it != cache.end()) { return it->second; }
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, dir.get_path().c_str(), 1);
    }
    const dsprun::BankSource src = dsprun::BankSource::parse(
        bank, tvx::test::read_file(std::string(TVX_BANK_SRC_DIR) + "/" + bank + ".txt"));
    const auto         bank_uptr = load(bank);
    dsprun::DspSession session(TVX_BUNDLE_DIR, dsprun::ProgramRender::FS);
    EXPECT_EQ(session.start(), 0);
    dsprun::ProgramRender   render(session, TVX_LOCAL_SAMPLE_DIR);
    std::vector<ProgRender> out;
    for (int prog = 0; prog < bank_uptr->get_nbr_prog(); ++prog)
    {
        const mppi::ProgramSlot& slot = (*bank_uptr)[prog];
        ProgRender               r;
        r._name          = slot.get_name();
        r._nbr_missing   = render.use_program(slot);
        const auto inter = render.render(
            dsprun::ProgramRender::make_phrase(src.use_prog_arr()[size_t(prog)]._category));
        r._clip_flag = render.has_clipped();
        r._lvl       = dsprun::ProgramRender::measure(inter);
        r._spectrum  = dsprun::ProgramRender::third_octave_db(inter);
        r._envelope  = dsprun::ProgramRender::envelope_db(inter, 0.05);
        r._unpitched = src.use_prog_arr()[size_t(prog)]._unpitched;
        // After the phrase, as a player would come to it: a mono glide starts from the
        // phrase's last note and is skipped by the reader.
        render.use_program(slot);
        r._a4_hz = dsprun::ProgramRender::estimate_held_freq(render.render({{69, 0.f, 1.5f}}),
                                                             0.f, 1.5f, 300, 600);
        out.push_back(std::move(r));
    }
    return cache.emplace(bank, std::move(out)).first->second;
}

// Largest difference between two level curves; the shorter one reads as silence past its end.
double max_diff_db(const std::vector<double>& a, const std::vector<double>& b)
{
    double diff = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    {
        const double x = (i < a.size()) ? a[i] : dsprun::ProgramRender::FLOOR_DB;
        const double y = (i < b.size()) ? b[i] : dsprun::ProgramRender::FLOOR_DB;
        diff           = std::max(diff, std::fabs(x - y));
    }
    return diff;
}

class FactoryBankRender : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FactoryBankRender, ProgramsPlayCleanAndLevelled)
{
    double loud_min = 0, loud_max = -200;
    for (const ProgRender& r : render_bank(GetParam()))
    {
        SCOPED_TRACE(r._name);
        EXPECT_EQ(r._nbr_missing, 0) << "every sample loads";
        EXPECT_TRUE(r._lvl._finite_flag);
        EXPECT_FALSE(r._clip_flag);
        EXPECT_LE(r._lvl._peak_db, -0.3);
        EXPECT_GE(r._lvl._loud_db, -20.0);
        EXPECT_LE(r._lvl._loud_db, -8.0);
        EXPECT_LT(r._lvl._dc, 0.001);
        EXPECT_LT(r._lvl._tail_db, -70.0) << "silent 8 s after the last release";
        loud_min = std::min(loud_min, r._lvl._loud_db);
        loud_max = std::max(loud_max, r._lvl._loud_db);
    }
    EXPECT_LE(loud_max - loud_min, 6.0);
}

TEST_P(FactoryBankRender, PitchedProgramsPlayNote69InTune)
{
    for (const ProgRender& r : render_bank(GetParam()))
    {
        SCOPED_TRACE(r._name);
        const double cents = (r._a4_hz > 0) ? 1200 * std::log2(r._a4_hz / 440) : 0.0;
        if (!r._unpitched.empty())
        {
            // The source reader refuses an empty reason. A program that does play in tune
            // needs no excuse, and the excuse would hide it from this check.
            EXPECT_FALSE(r._a4_hz > 0 && std::fabs(cents) <= 5.0)
                << "declared unpitched (" << r._unpitched << ") but plays " << r._a4_hz << " Hz";
            continue;
        }
        ASSERT_GT(r._a4_hz, 0.0) << "no pitch found; an unpitched program says why";
        EXPECT_NEAR(cents, 0.0, 5.0) << r._a4_hz << " Hz";
    }
}

TEST_P(FactoryBankRender, NoTwoProgramsAreNearCopies)
{
    const auto& arr = render_bank(GetParam());
    for (size_t i = 0; i < arr.size(); ++i)
    {
        for (size_t j = i + 1; j < arr.size(); ++j)
        {
            EXPECT_TRUE(max_diff_db(arr[i]._spectrum, arr[j]._spectrum) >= 3.0 ||
                        max_diff_db(arr[i]._envelope, arr[j]._envelope) >= 6.0)
                << arr[i]._name << " and " << arr[j]._name;
        }
    }
}

// Modes 0 and 1 glide between neighbours of the Malvarin set without a bump in level: with a
// chord held above the zone, no 100 ms window of a walk through the twelve keys is more than
// 3 dB louder than the louder of the two programs it moves between, each heard alone.
class FactoryMalvarinWalk : public ::testing::TestWithParam<int>
{
};

TEST_P(FactoryMalvarinWalk, StaysWithinTheProgramsLevels)
{
    tvx::test::TempDir dir("tvx_factorywalk");
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, dir.get_path().c_str(), 1);
    }
    const auto         bank_uptr = load("default_preset_bank");
    dsprun::DspSession session(TVX_BUNDLE_DIR, dsprun::ProgramRender::FS);
    ASSERT_EQ(session.start(), 0);
    dsprun::ProgramRender                          render(session, TVX_LOCAL_SAMPLE_DIR);
    const std::vector<dsprun::ProgramRender::Step> chord = {
        {60, 0.f, 3.f}, {64, 0.f, 3.f}, {67, 0.f, 3.f}};
    std::vector<double> alone_db;
    for (int prog = 0; prog < bank_uptr->get_nbr_prog(); ++prog)
    {
        ASSERT_EQ(render.use_program((*bank_uptr)[prog]), 0);
        const auto env = dsprun::ProgramRender::envelope_db(render.render(chord), 0.1);
        alone_db.push_back(*std::max_element(env.begin(), env.end()));
    }

    // The walk starts from key 0's program in the mode under test.
    auto           preset_uptr = std::make_unique<ZdmPreset>();
    ZdmPresetCodec codec;
    codec.program_slot_to_zdm_preset((*bank_uptr)[0], *preset_uptr);
    preset_uptr->get_malv_desc().set_malvarin_preset(GetParam());
    mppi::ProgramSlot start = (*bank_uptr)[0];
    codec.zdm_preset_to_program_slot(*preset_uptr, start);
    ASSERT_EQ(render.use_program(start), 0);
    render.set_malvarin_mode(GetParam());
    const auto env =
        dsprun::ProgramRender::envelope_db(render.render(dsprun::ProgramRender::make_walk()), 0.1);
    // The chord sounds through the walk: its start is heard as key 0's program alone.
    ASSERT_FALSE(env.empty());
    EXPECT_GE(*std::max_element(env.begin(), env.end()), alone_db[0] - 6.0);
    const int last = bank_uptr->get_nbr_prog() - 1;
    // The keys did move the sound: mode 0 rests on key 11's program, mode 1 glides on.
    mppi::ProgramSlot now;
    session.use_dsp().get_program(now);
    int nbr_from_first = 0, nbr_from_last = 0;
    for (int i = 0; i < now.get_nbr_param(); ++i)
    {
        nbr_from_first += (now[i] != (*bank_uptr)[0][i]) ? 1 : 0;
        nbr_from_last += (now[i] != (*bank_uptr)[last][i]) ? 1 : 0;
    }
    EXPECT_GT(nbr_from_first, 0);
    if (GetParam() == 0) { EXPECT_EQ(nbr_from_last, 0); }
    for (size_t w = 0; w < env.size(); ++w)
    {
        // Key k sounds from WALK_START_S + k on, moving away from key k - 1.
        const double t   = 0.1 * double(w) - dsprun::ProgramRender::WALK_START_S;
        const int    key = std::clamp(int(std::floor(t)), 0, last);
        const double ref = std::max(alone_db[size_t(std::max(key - 1, 0))], alone_db[size_t(key)]);
        EXPECT_LE(env[w], ref + 3.0) << "window at " << 0.1 * double(w) << " s, key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FactoryMalvarinWalk, ::testing::Values(0, 1),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Banks, FactoryBankRender, ::testing::ValuesIn(bank_name_arr),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
