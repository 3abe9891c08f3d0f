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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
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

// The default playback mode, sync, plays a sample at a fixed rate whatever the key: every
// program says which mode each oscillator plays in.
TEST(FactoryBankSource, EveryProgramChoosesItsPlaybackModes)
{
    for (const char* bank_0 : bank_name_arr)
    {
        const dsprun::BankSource src = dsprun::BankSource::parse(
            bank_0, tvx::test::read_file(std::string(TVX_BANK_SRC_DIR) + "/" + bank_0 + ".txt"));
        for (const dsprun::BankSource::Program& prog : src.use_prog_arr())
        {
            for (const char* key_0 : {"Osc 1 Playback mode", "Osc 2 Playback mode"})
            {
                EXPECT_TRUE(std::any_of(prog._param_arr.begin(), prog._param_arr.end(),
                                        [&](const dsprun::BankSource::Line& l)
                                        { return l._key == key_0; }))
                    << bank_0 << ", " << prog._name << ": " << key_0;
            }
        }
    }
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
    std::string                   _decays;     // the source's reason; empty: held notes hold
    std::string                   _category;
    std::vector<double>           _held_env;  // HELD_S chord or note, 100 ms windows, dB
    double _chord_peak_db = 0;                // the loudest eight-key chord, either channel
    // The range's ends as the source gives them; -1: not given.
    int _range_lo = -1, _range_hi = -1;
    // Per test chord of the range (lowest, highest): each note and its fundamental's level in
    // dB; mono and bass programs play the notes one by one, also giving the strongest line's.
    struct NoteLine
    {
        int    _note;
        double _fund_db;
        double _strongest_db;  // notes played alone only
    };
    std::vector<std::vector<NoteLine>> _range_chords;
};

// The longest held note of the checks, and chords that press eight keys at velocity 100: spread
// over two octaves (also held), a cluster, and a scale at the top of the factory ranges.
constexpr float HELD_S              = 5.f;
const int       chord_arr[8]        = {48, 52, 55, 59, 62, 65, 69, 72};
const int       loud_chord_arr[][8] = {{60, 61, 62, 63, 64, 65, 66, 67},
                                       {72, 74, 76, 77, 79, 81, 83, 84}};
constexpr float LOUD_CHORD_S        = 2.f;
// What is left of a chord after its keys go up: enough for the next check to start near silence.
constexpr float CHORD_TAIL_S = 2.f;
constexpr float CHORD_VELO   = dsprun::ProgramRender::PLAY_VELO;
// Where the held level is read: after the attack, before the keys go up.
constexpr double HELD_FROM_S = 1.0, HELD_TO_S = 4.5, HELD_WIN_S = 0.1;
// The Malvarin zone takes these keys in every program: no note of a check may fall in it.
constexpr int ZONE_LO = 36, ZONE_HI = 47;

double mtof(int note) { return 440 * std::exp2((note - 69) / 12.0); }

// The test chords of a range: a major triad up from its lowest note and one down to its
// highest, so that no note's fundamental falls on a harmonic of a lower one.
std::vector<std::vector<int>> range_chords(int lo, int hi)
{
    return {{lo, lo + 4, lo + 7}, {hi - 7, hi - 4, hi}};
}

// Each note's fundamental, read where every note of a test chord is held; alone: the notes one
// by one, each also with the strongest line of its own spectrum.
std::vector<ProgRender::NoteLine> read_range_chord(dsprun::ProgramRender&   render,
                                                   const mppi::ProgramSlot& slot,
                                                   const std::vector<int>& note_arr, bool alone)
{
    constexpr float                   len_s = 1.3f, from_s = 0.3f, to_s = 1.1f;
    const long                        from = long(from_s * dsprun::ProgramRender::FS);
    const long                        len  = long((to_s - from_s) * dsprun::ProgramRender::FS);
    std::vector<ProgRender::NoteLine> line_arr;
    if (!alone)
    {
        std::vector<dsprun::ProgramRender::Step> chord;
        for (int note : note_arr) { chord.push_back({note, 0.f, len_s, CHORD_VELO}); }
        const auto spectrum =
            dsprun::ProgramRender::spectrum(render.render(chord, CHORD_TAIL_S), from, len);
        for (int note : note_arr)
        {
            line_arr.push_back({note, spectrum.line_db(mtof(note), 40), 0});
        }
        return line_arr;
    }
    for (int note : note_arr)
    {
        // Each note from a fresh start, so that no glide runs into it.
        render.use_program(slot);
        const auto spectrum = dsprun::ProgramRender::spectrum(
            render.render({{note, 0.f, len_s, CHORD_VELO}}, CHORD_TAIL_S), from, len);
        line_arr.push_back({note, spectrum.line_db(mtof(note), 40), spectrum.peak_db(15, 20000)});
    }
    return line_arr;
}

// What a check listens to; each bank renders each part once per test run.
enum class Part
{
    PHRASE,  // the phrase and note 69
    HELD,    // the held eight-key chord (and a held note for a mono program)
    RANGE,   // the test chords of the range
};

void render_part(dsprun::ProgramRender& render, const mppi::ProgramSlot& slot,
                 const dsprun::BankSource::Program& p, Part part, ProgRender& r)
{
    const bool mono = p._polyphony == 1;
    if (part == Part::PHRASE)
    {
        const auto inter = render.render(dsprun::ProgramRender::make_phrase(p._category));
        r._clip_flag     = render.has_clipped();
        r._lvl           = dsprun::ProgramRender::measure(inter);
        r._spectrum      = dsprun::ProgramRender::third_octave_db(inter);
        r._envelope      = dsprun::ProgramRender::envelope_db(inter, 0.05);
        // After the phrase, as a player would come to it: a mono glide starts from the
        // phrase's last note and is skipped by the reader.
        render.use_program(slot);
        r._a4_hz = dsprun::ProgramRender::estimate_held_freq(render.render({{69, 0.f, 1.5f}}), 0.f,
                                                             1.5f, 300, 600);
    }
    else if (part == Part::HELD)
    {
        std::vector<dsprun::ProgramRender::Step> chord;
        for (int note : chord_arr) { chord.push_back({note, 0.f, HELD_S, CHORD_VELO}); }
        const auto chord_inter = render.render(chord, CHORD_TAIL_S);
        r._chord_peak_db       = dsprun::ProgramRender::measure(chord_inter)._peak_db;
        for (const auto& note_arr : loud_chord_arr)
        {
            std::vector<dsprun::ProgramRender::Step> loud;
            for (int note : note_arr) { loud.push_back({note, 0.f, LOUD_CHORD_S, CHORD_VELO}); }
            render.use_program(slot);
            r._chord_peak_db = std::max(
                r._chord_peak_db,
                dsprun::ProgramRender::measure(render.render(loud, CHORD_TAIL_S))._peak_db);
        }
        if (mono)
        {
            // One key of the phrase's kind, held.
            render.use_program(slot);
            const int note = dsprun::ProgramRender::make_phrase(p._category).back()._note;
            r._held_env    = dsprun::ProgramRender::envelope_db(
                   render.render({{note, 0.f, HELD_S, CHORD_VELO}}, CHORD_TAIL_S), HELD_WIN_S);
        }
        else { r._held_env = dsprun::ProgramRender::envelope_db(chord_inter, HELD_WIN_S); }
        r._held_env.resize(size_t(std::lround(HELD_S / HELD_WIN_S)));
    }
    else if (r._unpitched.empty() && r._range_lo >= 0)
    {
        for (const auto& note_arr : range_chords(r._range_lo, r._range_hi))
        {
            render.use_program(slot);
            r._range_chords.push_back(
                read_range_chord(render, slot, note_arr, mono || p._category == "Bass"));
        }
    }
}

const std::vector<ProgRender>& render_bank(const std::string& bank, Part part)
{
    static tvx::test::TempDir                                              dir("tvx_factoryrender");
    static std::map<std::pair<std::string, Part>, std::vector<ProgRender>> cache;
    auto it = cache.find({bank, part});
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
        const mppi::ProgramSlot&           slot = (*bank_uptr)[prog];
        const dsprun::BankSource::Program& p    = src.use_prog_arr()[size_t(prog)];
        ProgRender                         r;
        r._name        = slot.get_name();
        r._unpitched   = p._unpitched;
        r._decays      = p._decays;
        r._category    = p._category;
        r._range_lo    = p._range_lo;
        r._range_hi    = p._range_hi;
        r._nbr_missing = render.use_program(slot);
        render_part(render, slot, p, part, r);
        out.push_back(std::move(r));
    }
    return cache.emplace(std::make_pair(bank, part), std::move(out)).first->second;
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

// The quietest phrase a program may play. A few programs sit below -20 dB: their loudest chords
// (eight keys at velocity 100) would clip otherwise, and a clipping chord is worse than a
// program a dB quieter; the Malvarin set's three are its middle steps, the static set's is
// Harp Pluck.
double loud_floor_db(const std::string& bank)
{
    return (bank == "default_preset_bank") ? -21.5 : -20.6;
}

TEST_P(FactoryBankRender, ProgramsPlayCleanAndLevelled)
{
    double       loud_min = 0, loud_max = -200;
    const double floor_db = loud_floor_db(GetParam());
    for (const ProgRender& r : render_bank(GetParam(), Part::PHRASE))
    {
        SCOPED_TRACE(r._name);
        EXPECT_EQ(r._nbr_missing, 0) << "every sample loads";
        EXPECT_TRUE(r._lvl._finite_flag);
        EXPECT_FALSE(r._clip_flag);
        EXPECT_LE(r._lvl._peak_db, -0.3);
        EXPECT_GE(r._lvl._loud_db, floor_db);
        EXPECT_LE(r._lvl._loud_db, -8.0);
        EXPECT_LT(r._lvl._dc, 0.001);
        EXPECT_LT(r._lvl._tail_db, -70.0) << "silent 8 s after the last release";
        loud_min = std::min(loud_min, r._lvl._loud_db);
        loud_max = std::max(loud_max, r._lvl._loud_db);
        std::printf("%s, %s: phrase loudness %+.2f dB, peak %+.2f dBFS\n", GetParam(),
                    r._name.c_str(), r._lvl._loud_db, r._lvl._peak_db);
    }
    EXPECT_LE(loud_max - loud_min, 6.0);
}

TEST_P(FactoryBankRender, PitchedProgramsPlayNote69InTune)
{
    for (const ProgRender& r : render_bank(GetParam(), Part::PHRASE))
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

// A held chord (a held note for a mono program) keeps sounding while the keys are down, unless
// the source says why the program fades.
TEST_P(FactoryBankRender, HeldNotesHoldUnlessDeclaredDecaying)
{
    for (const ProgRender& r : render_bank(GetParam(), Part::HELD))
    {
        SCOPED_TRACE(r._name);
        ASSERT_FALSE(r._held_env.empty());
        const double loud  = *std::max_element(r._held_env.begin(), r._held_env.end());
        double       low   = loud;
        double       low_s = 0;
        for (size_t w = size_t(std::lround(HELD_FROM_S / HELD_WIN_S));
             w < size_t(std::lround(HELD_TO_S / HELD_WIN_S)); ++w)
        {
            if (r._held_env[w] < low)
            {
                low   = r._held_env[w];
                low_s = double(w) * HELD_WIN_S;
            }
        }
        const bool holds = low >= loud - 10.0;
        if (!r._decays.empty())
        {
            // The reader refuses an empty reason; a program that does hold needs none.
            EXPECT_FALSE(holds) << "declared decaying (" << r._decays << ") but holds";
            continue;
        }
        EXPECT_TRUE(holds) << "the window at " << low_s << " s reads " << low << " dB, the loudest "
                           << loud << " dB; a decaying program says why";
    }
}

TEST_P(FactoryBankRender, EightKeyChordStaysBelowFullScale)
{
    for (const ProgRender& r : render_bank(GetParam(), Part::HELD))
    {
        EXPECT_LT(r._chord_peak_db, 0.0) << r._name;
    }
}

// Every pitched program sounds the fundamental of the lowest and highest notes of its range:
// in each test chord no note's fundamental lies more than 12 dB below a neighbour's, and a
// bass's fundamental is within 6 dB of its strongest line.
TEST_P(FactoryBankRender, PitchedProgramsSoundTheirFundamentalsAcrossTheirRange)
{
    for (const ProgRender& r : render_bank(GetParam(), Part::RANGE))
    {
        SCOPED_TRACE(r._name);
        if (!r._unpitched.empty()) { continue; }
        ASSERT_GE(r._range_lo, 0) << "a pitched program gives its range";
        for (const auto& note_arr : range_chords(r._range_lo, r._range_hi))
        {
            for (int note : note_arr)
            {
                EXPECT_TRUE(note < ZONE_LO || note > ZONE_HI)
                    << "note " << note << " of the range's test chords is a Malvarin key";
            }
        }
        ASSERT_EQ(r._range_chords.size(), 2u);
        for (const auto& line_arr : r._range_chords)
        {
            ASSERT_EQ(line_arr.size(), 3u);
            for (size_t i = 0; i < line_arr.size(); ++i)
            {
                const auto& l = line_arr[i];
                EXPECT_GT(l._fund_db, -80.0) << "note " << l._note << " is silent";
                for (size_t j : {i - 1, i + 1})
                {
                    if (j >= line_arr.size()) { continue; }
                    EXPECT_GE(l._fund_db, line_arr[j]._fund_db - 12.0)
                        << "note " << l._note << " at " << l._fund_db << " dB, note "
                        << line_arr[j]._note << " at " << line_arr[j]._fund_db << " dB";
                }
            }
        }
        if (r._category != "Bass") { continue; }
        for (const auto& l : {r._range_chords.front().front(), r._range_chords.back().back()})
        {
            EXPECT_GE(l._fund_db, l._strongest_db - 6.0)
                << "note " << l._note << ": fundamental " << l._fund_db << " dB, strongest line "
                << l._strongest_db << " dB";
        }
    }
}

TEST_P(FactoryBankRender, NoTwoProgramsAreNearCopies)
{
    const auto& arr = render_bank(GetParam(), Part::PHRASE);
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

// Tine Keys promises an eighth-note echo: a short note comes back once, an eighth later (0.25 s
// at the default 120 BPM), clearly heard over the dry note's fading release.
TEST(FactoryEcho, TineKeysEchoesAnEighthLater)
{
    tvx::test::TempDir dir("tvx_factoryecho");
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, dir.get_path().c_str(), 1);
    }
    const auto bank_uptr = load("static_presets");
    int        prog      = 0;
    while (prog < bank_uptr->get_nbr_prog() &&
           std::string((*bank_uptr)[prog].get_name()) != "Tine Keys")
    {
        ++prog;
    }
    ASSERT_LT(prog, bank_uptr->get_nbr_prog());
    dsprun::DspSession session(TVX_BUNDLE_DIR, dsprun::ProgramRender::FS);
    ASSERT_EQ(session.start(), 0);
    dsprun::ProgramRender render(session, TVX_LOCAL_SAMPLE_DIR);
    ASSERT_EQ(render.use_program((*bank_uptr)[prog]), 0);
    render.render({}, 0.2f);
    constexpr double WIN_S  = 0.005;
    constexpr double ECHO_S = 0.25;
    const auto       env =
        dsprun::ProgramRender::envelope_db(render.render({{69, 0.f, 0.03f}}, 1.f), WIN_S);
    ASSERT_GT(env.size(), size_t(0.5 / WIN_S));
    const double dry_db = *std::max_element(env.begin(), env.begin() + long(0.1 / WIN_S));
    // The first clear rise after the dry note's attack is the echo's onset.
    long onset = -1;
    for (long w = long(0.1 / WIN_S); w < long(0.5 / WIN_S) && onset < 0; ++w)
    {
        if (env[size_t(w)] > env[size_t(w - 2)] + 3.0) { onset = w; }
    }
    ASSERT_GE(onset, 0) << "no echo";
    EXPECT_NEAR(double(onset) * WIN_S, ECHO_S, 0.015);
    const double echo_db =
        *std::max_element(env.begin() + onset, env.begin() + onset + long(0.05 / WIN_S));
    EXPECT_GT(echo_db, dry_db - 12.0);
    EXPECT_LT(echo_db, dry_db);
    // One copy only: nothing rises again at the second eighth.
    for (long w = long((2 * ECHO_S - 0.02) / WIN_S); w < long((2 * ECHO_S + 0.05) / WIN_S); ++w)
    {
        EXPECT_LE(env[size_t(w)], env[size_t(w - 2)] + 1.0) << "window at " << double(w) * WIN_S;
    }
    std::printf("Tine Keys: dry %+.1f dB, echo %+.1f dB at %.3f s\n", dry_db, echo_db,
                double(onset) * WIN_S);
}

INSTANTIATE_TEST_SUITE_P(Modes, FactoryMalvarinWalk, ::testing::Values(0, 1),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Banks, FactoryBankRender, ::testing::ValuesIn(bank_name_arr),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
