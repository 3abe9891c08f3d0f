#include "engine/voice/SynthCore.h"

#include "engine/CpuOpt.h"
#include "engine/FastLoops.h"

#include "engine/voice/param/ParamFilter.h"
#include "engine/voice/param/ParamNoise.h"
#include "engine/voice/param/ParamOsc.h"
#include "engine/voice/param/ParamTempo.h"
#include "engine/voice/param/ParamVoice.h"

#include "mppi/mod/MidiModParam.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/units/FreqUnit.h"

#include "SampleDouble.h"
#include "ZdmDspDouble.h"
#include "support/AllocGuard.h"
#include "support/MpcFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

namespace synth_core_test
{
namespace
{

constexpr float FS = 44100.f;

class SynthCoreTest : public ::testing::Test
{
protected:
    SynthCoreTest()
    {
        CpuOpt::setup();
        auto* tempo = new ParamTempo;
        tempo->init(120.0, 0, _dsp.get_time_unit());
        _dsp.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(tempo));
        _core.init(_trig, _hp);
    }

    void start(int polyphony = 8)
    {
        _core.set_default_state();
        _core.set_sample_freq(FS);
        _core.tick(64);
        if (polyphony != 8)
        {
            _hp.use_param_ref(0).set_val_nat(polyphony);
            _core.tick(64);
        }
    }

    void on(int chn, int note) { _core.send_midi_note_on(chn, note, float(note), 0.f, 1.f, false); }
    void off(int chn, int note) { _core.send_midi_note_off(chn, note, 1.f); }
    std::vector<int> active()
    {
        std::vector<int> a;
        for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
        {
            if (_core.use_voice(i).is_active()) { a.push_back(i); }
        }
        return a;
    }

    tvx::test::ZdmDspDouble     _dsp;
    tvx::test::HiddenParamsFake _hp;
    mppi::FreqUnit              _freq;
    mppi::ModChannel            _trig;
    AudioBusStore               _store = create_audio_bus_store();
    SynthCore                   _core{_dsp, _freq, _store[0]};
};

struct IdRow
{
    int                   id;
    const std::type_info* type;
    bool                  block;
    double                def;
};

TEST_F(SynthCoreTest, RegistersTheSynthIds)
{
    EXPECT_EQ(_dsp.get_next_param_id(), 406);
    const double       vca = std::exp(-12 * 0.11512925464970229);
    std::vector<IdRow> rows;
    for (int k = 0; k < 2; ++k)
    {
        const int b = 1 + 116 * k;
        rows.insert(rows.end(), {{b, &typeid(ParamOscTranspCoarse), true, 0},
                                 {b + 14, &typeid(ParamOscTranspFine), true, 0},
                                 {b + 28, &typeid(ParamOscTranspCoarse), true, 0},
                                 {b + 42, &typeid(ParamOscTranspFine), true, 0},
                                 {b + 56, &typeid(ParamOscSyncPos), true, 0},
                                 {b + 70, &typeid(ParamOscSyncPosSpeed), true, 0},
                                 {b + 84, &typeid(ParamOscLinkP2Pr), true, 1},
                                 {b + 98, &typeid(ParamOscLinkP2Spsl), true, 1},
                                 {b + 112, &typeid(ParamOscAutoGain), false, 0},
                                 {b + 113, &typeid(ParamOscSyncStyle), false, 1},
                                 {b + 114, &typeid(ParamOscPbkMode), false, 1},
                                 {b + 115, &typeid(ParamOscLoop), false, 1}});
    }
    rows.insert(rows.end(), {{233, &typeid(ParamFilterType), false, 0},
                             {234, &typeid(ParamFilterCutoff), true, 1000},
                             {248, &typeid(ParamFilterReso), true, 1},
                             {262, &typeid(ParamFilterType), false, 1},
                             {263, &typeid(ParamOscSubBrightness), true, 0},
                             {277, &typeid(ParamOscSubGain), true, 0},
                             {291, &typeid(ParamOscSubTranspCoarse), true, 0},
                             {305, &typeid(ParamOscSubTranspFine), true, 0},
                             {319, &typeid(ParamNoiseAmount), true, 0},
                             {333, &typeid(ParamNoiseColor), true, 0},
                             {347, &typeid(ParamNoiseBalance), true, 0},
                             {361, &typeid(ParamNoiseStereo), false, 0},
                             {362, &typeid(ParamOscSpread), true, 0},
                             {376, &typeid(ParamOscBal), true, 0},
                             {390, &typeid(ParamVoiceVol), true, vca},
                             {404, &typeid(ParamPortaTime), false, 0},
                             {405, &typeid(ParamPolyMode), false, 0}});
    int next = 1;
    for (const IdRow& r : rows)
    {
        EXPECT_EQ(r.id, next);
        mppi::NormalizedParamInterface& p = _dsp.get_param_ref(r.id);
        EXPECT_EQ(typeid(p), *r.type) << r.id;
        EXPECT_NEAR(p.get_val_nat(), r.def, 1e-6) << r.id;
        EXPECT_EQ(_dsp.get_zdm_param(&p) != nullptr, r.block) << r.id;
        next = r.id + (r.block ? 14 : 1);
    }
    EXPECT_EQ(next, 406);
    EXPECT_EQ(_dsp.name_of(1), "Osc 1 Master Transp Coarse");
    EXPECT_EQ(_dsp.name_of(117), "Osc 2 Master Transp Coarse");
    EXPECT_EQ(_dsp.name_of(405), "Polyphony Mode");
    EXPECT_EQ(_dsp.name_of(390), "VCA");
    EXPECT_EQ(_dsp.name_of(234), "Voice Filter Cutoff");
    EXPECT_EQ(_dsp.name_of(248), "Voice Filter Reso");
    EXPECT_EQ(_dsp.name_of(319), "Noise Gain");
    EXPECT_EQ(_dsp.name_of(233), "Voice Filter type");
    EXPECT_EQ(_dsp.name_of(262), "Osc Sub Brightness Type");
    ASSERT_EQ(_hp.get_nbr_param(), 1);
    EXPECT_EQ(&_hp.use_param_ref(0), _core.get_polyphony_param());
    EXPECT_EQ(_hp.use_param_ref(0).get_val_nat(), 8.0);
}

TEST_F(SynthCoreTest, StepTableValues)
{
    const auto& t = _core.use_steptable();
    struct Row
    {
        int   i;
        short v;
    };
    for (const Row r : {Row{0, 0}, Row{1024, 2399}, Row{2047, 8185}, Row{2048, -8192}})
    {
        EXPECT_EQ(t.use_row(r.i % 256)[r.i / 256], r.v) << r.i;
    }
}

TEST_F(SynthCoreTest, DefaultStateDiffersFromRegisteredDefaults)
{
    mppi::NormalizedParamInterface& vca     = _dsp.get_param_ref(390);
    const float                     reg_def = vca.get_default_val();
    EXPECT_NEAR(vca.get_val_nat(), 0.251189, 1e-6);
    start();
    EXPECT_EQ(vca.get_val_nat(), 1.0);
    EXPECT_EQ(vca.get_default_val(), reg_def);
    EXPECT_NEAR(vca.denormalize_val(vca.get_default_val()), 0.251189, 1e-5);
    for (const int id : {85, 99, 201, 215})
    {
        EXPECT_EQ(_dsp.get_param_ref(id).get_val_nat(), 0.0);
    }
    EXPECT_EQ(_core.get_polyphony(), 8);
}

TEST_F(SynthCoreTest, PolyVoicesStealLowestScore)
{
    start(4);
    for (int n = 0; n < 4; ++n) { on(0, 60 + n); }
    EXPECT_EQ(active(), (std::vector<int>{0, 1, 2, 3}));
    on(0, 65);  // equal scores: the lowest index
    EXPECT_EQ(_core.use_voice(0).get_note_id(), 65);
    EXPECT_EQ(active(), (std::vector<int>{0, 1, 2, 3}));
    off(0, 61);  // voice 1 released: lowest score
    on(0, 70);
    EXPECT_EQ(_core.use_voice(1).get_note_id(), 70);
    // 0, 1, 3 playing and 2 finished: the next note takes 2.
    _core.use_voice(2).deactivate();
    on(0, 71);
    EXPECT_EQ(_core.use_voice(2).get_note_id(), 71);
}

TEST_F(SynthCoreTest, MonoFallsBackToHeldNote)
{
    start();
    _dsp.get_param_ref(405).set_val_nat(2);
    _core.tick(64);
    EXPECT_EQ(_core.get_poly_mode(), 2);
    EXPECT_EQ(_dsp._trig_mode_arr.back(), 2);
    on(0, 60);
    on(0, 64);
    EXPECT_EQ(active(), (std::vector<int>{0}));
    _dsp.get_param_ref(404).set_val_nat(0.5);
    _core.tick(64);
    off(0, 64);
    EXPECT_EQ(_core.use_voice(0).get_note_id(), 60);
    EXPECT_TRUE(_core.use_voice(0).is_key_on());
    EXPECT_TRUE(_core.use_voice(0).use_glide().is_ramping());  // back to 60 with portamento
    EXPECT_EQ(_core.use_voice(0).get_cur_base_pitch(), 64.f);
    off(0, 60);
    EXPECT_FALSE(_core.use_voice(0).is_key_on());
    on(0, 67);  // after the release: no glide
    EXPECT_EQ(_core.use_voice(0).get_cur_base_pitch(), 67.f);
}

TEST_F(SynthCoreTest, HandledEventsLetTheChainGoOn)
{
    start();
    using R = mppi::MidiReceiverInterface::Result;
    EXPECT_EQ(_core.send_midi_note_on(0, 60, 60.f, 0.f, 1.f, false), R::Result_USED);
    EXPECT_EQ(_core.send_midi_velo(0, 60, 0.5f), R::Result_USED);
    EXPECT_EQ(_core.send_midi_pitch_bend(0, 0.5f), R::Result_USED);
    EXPECT_EQ(_core.send_midi_note_off(0, 60, 1.f), R::Result_USED);
    EXPECT_EQ(_core.send_midi_chn_cmd(0, 11, 7, 100), R::Result_USED);
    EXPECT_EQ(_core.send_midi_program_change(0, 3), R::Result_IGNORED);
    // Out-of-range channels and notes reach no array and no voice.
    EXPECT_EQ(_core.send_midi_note_on(16, 60, 60.f, 0.f, 1.f, false), R::Result_USED);
    EXPECT_EQ(_core.send_midi_note_on(0, 128, 128.f, 0.f, 1.f, false), R::Result_USED);
    EXPECT_EQ(_core.send_midi_pitch_bend(-1, 1.f), R::Result_USED);
    EXPECT_EQ(_core.use_voice(1).is_active(), false);
}

TEST_F(SynthCoreTest, ControllersAndBend)
{
    start();
    on(0, 60);
    on(3, 62);
    EXPECT_EQ(_core.send_midi_pitch_bend(3, 2.f), 1);
    EXPECT_EQ(_core.use_voice(1).get_pitch_bend(), 2.f);
    EXPECT_EQ(_core.use_voice(0).get_pitch_bend(), 0.f);
    EXPECT_EQ(_core.send_midi_chn_cmd(5, 11, 123, 0), 1);
    EXPECT_FALSE(_core.use_voice(0).is_key_on());
    EXPECT_TRUE(_core.use_voice(0).is_active());
    EXPECT_EQ(_core.send_midi_chn_cmd(5, 11, 120, 0), 1);
    EXPECT_TRUE(active().empty());
}

TEST_F(SynthCoreTest, PolyphonyChangeAppliesAtNextTickAlone)
{
    start();
    on(0, 60);
    _hp.use_param_ref(0).set_val_nat(2);
    _core.tick(64);
    EXPECT_EQ(_core.get_polyphony(), 2);
    // Every voice stopped; the key still down is struck again on one of the new ones.
    EXPECT_EQ(active(), (std::vector<int>{0}));
    EXPECT_EQ(_core.use_voice(0).get_note_id(), 60);
    off(0, 60);
    for (int n = 0; n < 5; ++n) { on(0, 60 + n); }
    EXPECT_EQ(active(), (std::vector<int>{0, 1}));
}

// A switch of voice mode or polyphony (a morph from a poly program to a mono one) stops every
// voice: the keys still down go on in the new mode, a mono voice on the latest, the editor's
// keyboard still showing them; once every key is up no voice is left held.
TEST_F(SynthCoreTest, KeysDownGoOnAcrossAVoiceModeSwitch)
{
    struct Row
    {
        const char*      name;
        int              mode;
        int              polyphony;
        std::vector<int> sounding;  // after the switch
        int              fallback;  // key on once 64 is up, -1: none
    };
    for (const Row& r :
         {Row{"Mono", 2, 1, {64}, 60}, Row{"Legato", 1, 1, {64}, 60},
          Row{"MonoSamePolyphony", 2, 8, {64}, 60}, Row{"PolyFewerVoices", 0, 2, {60, 64}, 60}})
    {
        start();
        int dummy = 0;
        _core.set_gui_kbd_mgr(reinterpret_cast<mppi::MidiGuiKbdMgrInterface*>(&dummy));
        const int gui_off = _dsp._gui_all_notes_off_count;
        on(0, 60);
        on(0, 64);
        _dsp.get_param_ref(405).set_val_nat(r.mode);
        _hp.use_param_ref(0).set_val_nat(r.polyphony);
        _core.tick(64);
        ASSERT_EQ(_core.get_poly_mode(), r.mode) << r.name;
        ASSERT_EQ(_core.get_polyphony(), r.polyphony) << r.name;
        std::vector<int> sounding;
        for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
        {
            if (_core.use_voice(i).is_key_on())
            {
                sounding.push_back(_core.use_voice(i).get_note_id());
            }
        }
        std::sort(sounding.begin(), sounding.end());
        EXPECT_EQ(sounding, r.sounding) << r.name;
        EXPECT_EQ(_dsp._gui_all_notes_off_count, gui_off) << r.name;
        off(0, 64);
        int held = -1;
        for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
        {
            if (_core.use_voice(i).is_key_on()) { held = _core.use_voice(i).get_note_id(); }
        }
        EXPECT_EQ(held, r.fallback) << r.name;
        off(0, 60);
        for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
        {
            EXPECT_FALSE(_core.use_voice(i).is_key_on()) << r.name << " voice " << i;
        }
        _core.set_gui_kbd_mgr(nullptr);
        _core.send_midi_chn_cmd(0, 11, 120, 0);
    }
}

// While the DSP object waits for its output's dip, a new voice mode and polyphony wait too: the
// voices sounding then keep playing rather than stop at once (a click). Released, the switch
// comes at the next tick, the keys still down struck again. A new oversampling factor stops the
// voices the same way and strikes the keys still down again at the new rate.
TEST_F(SynthCoreTest, HeldSwitchWaitsAndKeysDownGoOnAcrossIt)
{
    start();
    on(0, 60);
    on(0, 64);
    _core.set_switch_hold(true);
    _dsp.get_param_ref(405).set_val_nat(2);
    _hp.use_param_ref(0).set_val_nat(1);
    _core.take_settings();
    _core.tick(64);
    EXPECT_EQ(_core.get_poly_mode(), 0);
    EXPECT_EQ(_core.get_polyphony(), 8);
    EXPECT_EQ(active(), (std::vector<int>{0, 1}));
    _core.set_switch_hold(false);
    _core.tick(64);
    EXPECT_EQ(_core.get_poly_mode(), 2);
    EXPECT_EQ(_core.get_polyphony(), 1);
    EXPECT_EQ(active(), (std::vector<int>{0}));
    EXPECT_EQ(_core.use_voice(0).get_note_id(), 64);

    _core.switch_ovrspl(2);
    EXPECT_EQ(_core.get_ovrspl(), 2);
    ASSERT_EQ(active(), (std::vector<int>{0}));
    EXPECT_TRUE(_core.use_voice(0).is_key_on());
    EXPECT_EQ(_core.use_voice(0).get_note_id(), 64);
}

// At oversampling 2 a note that ended leaves nothing behind: silent blocks keep only tiny
// offsets in the voice sums instead of recirculating old data through the decimators.
TEST_F(SynthCoreTest, SilenceStaysSilentAtOversamplingTwo)
{
    tvx::test::SampleDouble spl(4000, FS, tvx::test::sample_sine(100, 8000));
    start();
    _core.set_ovrspl(2);
    _core.set_sample_data(0, spl);
    on(0, 60);
    for (int b = 0; b < 20; ++b) { _core.process_block(64); }
    _core.send_midi_chn_cmd(0, 11, 120, 0);
    for (int b = 0; b < 10; ++b) { _core.process_block(64); }  // the decimators' tails die out
    float max_abs = 0.f;
    for (int b = 0; b < 200; ++b)
    {
        _core.process_block(64);
        for (int k = AudioBusIdx_SUM_L; k <= AudioBusIdx_SUB_PROD; ++k)
        {
            for (int i = 0; i < 64; ++i)
            {
                max_abs = std::max(max_abs, std::fabs(_store[0][k][i]));
            }
        }
    }
    EXPECT_LT(max_abs, 1e-8f);
}

TEST_F(SynthCoreTest, RenderingAndMidiAllocateNothing)
{
    tvx::test::SampleDouble spl(4000, FS, tvx::test::sample_sine(100, 8000));
    start();
    _core.set_sample_data(0, spl);
    tvx::test::AllocGuard guard;
    on(0, 60);
    on(1, 64);
    _core.send_midi_pitch_bend(1, 1.f);
    for (int b = 0; b < 10; ++b) { _core.process_block(64); }
    off(0, 60);
    _core.send_midi_chn_cmd(0, 11, 123, 0);
    for (int b = 0; b < 10; ++b) { _core.process_block(64); }
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace

namespace
{

// Editor thread attaching and detaching its keyboard while the audio thread bends and silences.
class SynthCoreConcurrency : public SynthCoreTest
{
};

TEST_F(SynthCoreConcurrency, KeyboardLinkFlipsWhileAudioRuns)
{
    start();
    std::atomic<bool> stop{false};
    std::thread       editor(
        [&]
        {
            int n = 0;
            while (!stop.load())
            {
                _core.set_gui_kbd_mgr(
                          (++n & 1) ? reinterpret_cast<mppi::MidiGuiKbdMgrInterface*>(&n) : nullptr);
            }
        });
    for (int b = 0; b < 2000; ++b)
    {
        _core.send_midi_pitch_bend(0, float(b % 5));
        _core.send_midi_chn_cmd(0, 11, 123, 0);
        _core.process_block(16);
    }
    stop = true;
    editor.join();
    _core.set_gui_kbd_mgr(nullptr);
    const int before = _dsp._gui_all_notes_off_count;
    _core.set_all_notes_off();
    EXPECT_EQ(_dsp._gui_all_notes_off_count, before);
}

// Editor writes of the voice-section switches while the audio thread ticks: the last value of
// each reaches the voices once the writes stop.
TEST_F(SynthCoreConcurrency, SwitchesWrittenWhileTickingAllArrive)
{
    start();
    std::atomic<bool> done{false};
    std::thread       editor(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                _dsp.get_param_ref(233).set_val_nat(i % 3);
                _dsp.get_param_ref(361).set_val_nat(i % 2);
                _dsp.get_param_ref(404).set_val_nat(0.001 * (i % 100));
            }
            _dsp.get_param_ref(233).set_val_nat(2);
            _dsp.get_param_ref(361).set_val_nat(1);
            _dsp.get_param_ref(404).set_val_nat(0.25);
            done = true;
        });
    while (!done.load()) { _core.tick(16); }
    editor.join();
    _core.tick(16);
    EXPECT_EQ(_core.use_voice(0).use_filter(0)._type, dsp::Filter2p::Type_BAND_PASS);
    EXPECT_TRUE(_core.use_voice(0).use_noise().is_stereo());
    EXPECT_FLOAT_EQ(_core.get_porta_time(), 0.25f);
}

}  // namespace

namespace
{

// Every change flag of the synth, in a fixed order.
std::vector<int> flag_state(SynthCore& core)
{
    std::vector<int> f;
    for (int k = 0; k < 2; ++k)
    {
        SynthCore::OscParam& op = core.use_osc_param(k);
        for (auto& m : op._member_flag_arr) { f.push_back(m()); }
        for (auto& m : op._plain_flag_arr) { f.push_back(m()); }
        f.push_back(op._member_group_flag());
        f.push_back(op._plain_group_flag());
        f.push_back(op._top_flag());
    }
    for (int g = 0; g < SynthCore::VoiceGroup_NBR_ELT; ++g)
    {
        f.push_back(core.is_voice_group_flag_raised(SynthCore::VoiceGroup(g)));
    }
    f.push_back(core.is_voice_top_flag_raised());
    f.push_back(core.is_polyphony_flag_raised());
    return f;
}

constexpr int OSC_FLAGS = 8 + 4 + 3;
constexpr int VOICE_TOP = 2 * OSC_FLAGS + SynthCore::VoiceGroup_NBR_ELT;

struct FlagRow
{
    int id;      // host id, -1: the hidden polyphony
    int osc;     // 0 or 1 for an oscillator parameter, else -1
    int member;  // member index, or -1
    int plain;   // OscParam::Plain, or -1
    int group;   // SynthCore::VoiceGroup, or -1
};

std::vector<int> expected_flags(const FlagRow& r)
{
    std::vector<int> f(VOICE_TOP + 2, 0);
    if (r.osc >= 0)
    {
        const int b = r.osc * OSC_FLAGS;
        if (r.member >= 0)
        {
            f[b + r.member] = 1;
            f[b + 12]       = 1;
        }
        else
        {
            f[b + 8 + r.plain] = 1;
            f[b + 13]          = 1;
        }
        f[b + 14] = 1;
    }
    else if (r.group >= 0)
    {
        f[2 * OSC_FLAGS + r.group] = 1;
        f[VOICE_TOP]               = 1;
    }
    else { f[VOICE_TOP + 1] = 1; }
    return f;
}

std::vector<FlagRow> flag_rows()
{
    std::vector<FlagRow> rows;
    for (int k = 0; k < 2; ++k)
    {
        const int b = 1 + 116 * k;
        for (int i = 0; i < 8; ++i) { rows.push_back({b + 14 * i, k, i, -1, -1}); }
        using OP = SynthCore::OscParam;
        rows.push_back({b + 112, k, -1, OP::Plain_AUTO_GAIN, -1});
        rows.push_back({b + 113, k, -1, OP::Plain_SYNC_STYLE, -1});
        rows.push_back({b + 114, k, -1, OP::Plain_PBK_MODE, -1});
        rows.push_back({b + 115, k, -1, OP::Plain_LOOP, -1});
    }
    using SC = SynthCore;
    for (const auto& [id, g] : std::vector<std::pair<int, int>>{{233, SC::VoiceGroup_FILTER},
                                                                {234, SC::VoiceGroup_FILTER},
                                                                {248, SC::VoiceGroup_FILTER},
                                                                {262, SC::VoiceGroup_SUB_FILTER},
                                                                {263, SC::VoiceGroup_SUB_FILTER},
                                                                {277, SC::VoiceGroup_SUB_FILTER},
                                                                {291, SC::VoiceGroup_SUB_TRANSP},
                                                                {305, SC::VoiceGroup_SUB_TRANSP},
                                                                {319, SC::VoiceGroup_NOISE},
                                                                {333, SC::VoiceGroup_NOISE},
                                                                {347, SC::VoiceGroup_NOISE},
                                                                {361, SC::VoiceGroup_NOISE},
                                                                {362, SC::VoiceGroup_MIX},
                                                                {376, SC::VoiceGroup_MIX},
                                                                {390, SC::VoiceGroup_MIX},
                                                                {404, SC::VoiceGroup_MIX},
                                                                {405, SC::VoiceGroup_MIX}})
    {
        rows.push_back({id, -1, -1, -1, g});
    }
    rows.push_back({-1, -1, -1, -1, -1});
    return rows;
}

TEST_F(SynthCoreTest, EachParameterRaisesOnlyItsOwnFlags)
{
    start();
    const std::vector<int> clean(VOICE_TOP + 2, 0);
    for (const FlagRow& r : flag_rows())
    {
        for (int t = 0; t < 400 && flag_state(_core) != clean; ++t) { _core.tick(64); }
        ASSERT_EQ(flag_state(_core), clean) << r.id;
        mppi::NormalizedParamInterface& p =
            (r.id >= 0) ? _dsp.get_param_ref(r.id) : _hp.use_param_ref(0);
        p.set_val((p.get_val() < 0.5f) ? 0.75f : 0.25f);
        EXPECT_EQ(flag_state(_core), expected_flags(r)) << r.id;
    }
}

// The reset raises every flag; the next tick puts the whole synth state back into the voices.
TEST_F(SynthCoreTest, NextTickAfterResetReappliesEverything)
{
    EXPECT_EQ(_core.get_polyphony(), 32);
    _core.set_default_state();
    _core.use_voice(0).set_filter_type(2);
    _core.tick(64);
    EXPECT_EQ(_core.get_polyphony(), 8);
    EXPECT_EQ(_core.use_voice(0).use_filter(0)._type, dsp::Filter2p::Type_LOW_PASS);
    EXPECT_EQ(_core.use_voice(0).use_filter(0)._f0, 1000.f);
}

TEST_F(SynthCoreTest, PortamentoFromTheSecondNote)
{
    start();
    _dsp.get_param_ref(404).set_val_nat(0.5);
    _core.tick(64);
    EXPECT_FLOAT_EQ(_core.get_porta_time(), 0.5f);
    on(0, 60);
    EXPECT_FALSE(_core.use_voice(0).use_glide().is_ramping());
    on(0, 64);
    EXPECT_TRUE(_core.use_voice(1).use_glide().is_ramping());
    EXPECT_EQ(_core.use_voice(1).get_cur_base_pitch(), 60.f);
    _core.send_midi_chn_cmd(0, 11, 123, 0);
    on(0, 67);
    EXPECT_FALSE(_core.use_voice(2).use_glide().is_ramping());
    EXPECT_EQ(_core.use_voice(2).get_cur_base_pitch(), 67.f);
}

TEST_F(SynthCoreTest, LegatoKeepsOneVoiceAndNeverRetriggers)
{
    tvx::test::SampleDouble spl(4000, FS, tvx::test::sample_sine(100, 8000));
    start();
    _core.set_sample_data(0, spl);
    on(0, 60);
    on(0, 64);
    // Releases every held voice first; the keys still down go on in one voice, on the latest.
    _dsp.get_param_ref(405).set_val_nat(1);
    _core.tick(64);
    EXPECT_FALSE(_core.use_voice(0).is_key_on());
    EXPECT_TRUE(_core.use_voice(1).is_key_on());
    EXPECT_EQ(_core.use_voice(1).get_note_id(), 64);
    EXPECT_EQ(_dsp._trig_mode_arr, (std::vector<int>{1}));
    _core.send_midi_chn_cmd(0, 11, 120, 0);

    on(0, 60);
    const int v = _core.use_group(0).get_latest_note_on_voice();
    for (int b = 0; b < 20; ++b) { _core.process_block(64); }
    const auto sec = _core.use_voice(v).use_env().get_cur_section();
    on(0, 64);
    EXPECT_EQ(_core.use_group(0).get_latest_note_on_voice(), v);
    EXPECT_EQ(_core.use_voice(v).use_env().get_cur_section(), sec);
    EXPECT_TRUE(_core.use_voice(v).is_key_on());  // 60 was not released
    off(0, 64);
    EXPECT_EQ(_core.use_voice(v).get_note_id(), 60);
    off(0, 60);
    EXPECT_FALSE(_core.use_voice(v).is_key_on());
    on(0, 67);
    EXPECT_EQ(_core.use_group(0).get_latest_note_on_voice(), v);
    EXPECT_EQ(_core.use_voice(v).get_cur_base_pitch(), 67.f);  // no glide after a release
    EXPECT_EQ(_core.use_voice(v).use_env().get_cur_section(), dsp::AdsrSection::Section_ATTACK);
}

// Press 60, press 64, release 60: the voice keeps 64 without a restart.
// The same note held on two channels: a note-off on one leaves the other's voice held.
TEST_F(SynthCoreTest, PolyNoteOffReleasesOnlyItsChannel)
{
    start();
    on(0, 60);
    on(1, 60);
    ASSERT_EQ(active(), (std::vector<int>{0, 1}));
    off(0, 60);
    for (const int v : {0, 1})
    {
        const Voice& voice = _core.use_voice(v);
        EXPECT_EQ(voice.is_key_on(), voice.get_group_id() == 1) << v;
    }
}

// Released in mono mode, the newest key hands over to the highest key still held, also when
// held keys share one group of eight notes.
TEST_F(SynthCoreTest, MonoFallsBackToTheHighestHeldKey)
{
    struct Row
    {
        std::vector<int> held;  // in press order; the last is released
        int              expected;
    };
    const Row rows[] = {{{57, 59, 70}, 59}, {{59, 57, 70}, 59}, {{56, 63, 70}, 63},
                        {{0, 1, 2}, 1},     {{120, 127, 100}, 127}, {{40, 62, 61, 70}, 62}};
    for (const Row& r : rows)
    {
        start();
        _dsp.get_param_ref(405).set_val_nat(2);
        _core.tick(64);
        for (const int n : r.held) { on(0, n); }
        off(0, r.held.back());
        EXPECT_EQ(_core.use_voice(0).get_note_id(), r.expected) << r.held.back();
        EXPECT_EQ(_core.use_kbd_mono().get_last_note(), r.expected);
        _core.send_midi_chn_cmd(0, 11, 120, 0);
    }
}

TEST_F(SynthCoreTest, MonoReleaseOfTheOlderKeyKeepsTheNewer)
{
    start();
    _dsp.get_param_ref(405).set_val_nat(2);
    _core.tick(64);
    on(0, 60);
    on(0, 64);
    for (int b = 0; b < 20; ++b) { _core.process_block(64); }
    const auto sec = _core.use_voice(0).use_env().get_cur_section();
    off(0, 60);
    EXPECT_EQ(_core.use_voice(0).get_note_id(), 64);
    EXPECT_EQ(_core.use_voice(0).get_cur_base_pitch(), 64.f);
    EXPECT_EQ(_core.use_voice(0).use_env().get_cur_section(), sec);
    EXPECT_EQ(_core.use_kbd_mono().get_last_note(), 64);
}

// Keys on two channels share the mono keyboard: once every key is up, no voice is left held.
TEST_F(SynthCoreTest, MonoKeysOnTwoChannelsLeaveNoVoiceHeld)
{
    struct Row
    {
        const char* name;
        int         mode;
        int         first_off_chn;  // released first: 0 holds 60, 1 holds 64
    };
    for (const Row r : {Row{"MonoOlderFirst", 2, 0}, Row{"MonoNewerFirst", 2, 1},
                        Row{"LegatoOlderFirst", 1, 0}, Row{"LegatoNewerFirst", 1, 1}})
    {
        start();
        _dsp.get_param_ref(405).set_val_nat(r.mode);
        _core.tick(64);
        on(0, 60);
        on(1, 64);
        off(r.first_off_chn, (r.first_off_chn == 0) ? 60 : 64);
        off(1 - r.first_off_chn, (r.first_off_chn == 0) ? 64 : 60);
        EXPECT_EQ(_core.use_kbd_mono().get_last_note(), -1) << r.name;
        for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
        {
            EXPECT_FALSE(_core.use_voice(i).is_key_on()) << r.name << " voice " << i;
        }
        _core.send_midi_chn_cmd(0, 11, 120, 0);
    }
}

TEST_F(SynthCoreTest, VoicesShareOneNoisePerSubBlock)
{
    start();
    _dsp.get_param_ref(319).set_val_nat(0.5);
    _core.tick(64);
    on(0, 60);
    on(0, 64);
    _core.process_block(64);
    dsp::GenWhiteNoiseFast ref;
    ref.set_rough_level(1.f);
    float first[64];
    ref.process_block(first, 64);
    for (int i = 0; i < 64; ++i) { EXPECT_EQ(_store[0][AudioBusIdx_NOISE_0][i], first[i]) << i; }
}

TEST_F(SynthCoreTest, OversamplingRendersTwiceTheSamples)
{
    start();
    _core.set_ovrspl(2);
    EXPECT_EQ(_core.use_voice(0).get_sample_freq(), 2 * FS);
    EXPECT_EQ(_core.use_mixer().get_sample_freq(), 2 * FS);
    _dsp.get_param_ref(319).set_val_nat(0.5);
    on(0, 60);
    _core.process_block(64);
    // The noise was made for the oversampled run.
    dsp::GenWhiteNoiseFast ref;
    ref.set_rough_level(1.f);
    float first[128];
    ref.process_block(first, 128);
    EXPECT_EQ(_store[0][AudioBusIdx_NOISE_0][127], first[127]);
    EXPECT_EQ(_core.get_ovrspl(), 2);
}

TEST_F(SynthCoreTest, EditorKeyboardGetsRecordsOnlyWhileAttached)
{
    start();
    _core.send_midi_pitch_bend(0, 1.5f);
    _core.set_all_notes_off();
    EXPECT_EQ(_dsp._gui_bend, 0.f);
    EXPECT_EQ(_dsp._gui_all_notes_off_count, 0);
    int dummy = 0;
    _core.set_gui_kbd_mgr(reinterpret_cast<mppi::MidiGuiKbdMgrInterface*>(&dummy));
    _core.send_midi_pitch_bend(0, 1.5f);
    _core.set_all_sounds_off();
    _core.release_all_notes_auto();
    EXPECT_EQ(_dsp._gui_bend, 1.5f);
    EXPECT_EQ(_dsp._gui_all_notes_off_count, 2);
}

}  // namespace

namespace
{

// Writes one parameter from inside the core's tick, after the voice section has read its
// values: an editor write that lands at that moment.
class WriteDuringTick : public mppi::ModProbeInterface
{
public:
    mppi::NormalizedParamInterface* _param_ptr = nullptr;
    double                          _val_nat   = 0.0;
    void                            tick(int, float, float) override
    {
        if (_param_ptr == nullptr) { return; }
        _param_ptr->set_val_nat(_val_nat);
        _param_ptr = nullptr;
    }
};

struct LateWriteRow
{
    const char* name;
    int         id;
    double      val_nat;
    bool (*applied)(SynthCore& core);
};

// A switch written while the core ticks reaches the voices by the following ticks.
TEST_F(SynthCoreTest, WriteDuringTickIsNotLost)
{
    const LateWriteRow rows[] = {
        {"FilterType", 233, 2.0,
         [](SynthCore& c)
         { return c.use_voice(0).use_filter(0)._type == dsp::Filter2p::Type_BAND_PASS; }},
        {"NoiseStereo", 361, 1.0,
         [](SynthCore& c) { return c.use_voice(0).use_noise().is_stereo(); }},
        {"PortaTime", 404, 0.5, [](SynthCore& c) { return c.get_porta_time() == 0.5f; }},
        {"PolyMode", 405, 2.0, [](SynthCore& c) { return c.get_poly_mode() == 2; }},
    };
    for (const LateWriteRow& r : rows)
    {
        start();
        WriteDuringTick probe;
        _core.use_voice_member(Voice::PhantomIndex_CUTOFF).set_main_probe(probe);
        // A change in the same group makes the tick read the group's values first.
        _dsp.get_param_ref(234).set_val_nat(2000.0);
        probe._param_ptr = &_dsp.get_param_ref(r.id);
        probe._val_nat   = r.val_nat;
        _core.tick(64);
        ASSERT_EQ(probe._param_ptr, nullptr) << r.name;
        for (int t = 0; t < 3; ++t) { _core.tick(64); }
        _core.use_voice_member(Voice::PhantomIndex_CUTOFF).remove_main_probe();
        EXPECT_TRUE(r.applied(_core)) << r.name;
    }
}

}  // namespace

namespace
{

FullZdmParamBase& member_of(SynthCore& core, Voice::Category cat, int member)
{
    return (cat == Voice::Category_VOICE) ? core.use_voice_member(member)
                                          : core.use_osc_param(cat).use_member(member);
}

// One LFO or envelope setting of a parameter and the copy of it that voice 0 holds.
struct ModTarget
{
    const char*     name;
    Voice::Category cat;
    int             member;
    bool            lfo_flag;  // false: the envelope amount

    mppi::NormalizedParamInterface& setting(SynthCore& core) const
    {
        FullZdmParamBase& m = member_of(core, cat, member);
        if (lfo_flag) { return *m.use_lfo().use_depth(); }
        return *m.use_adsr().use_amount();
    }
    float voice_copy(SynthCore& core) const
    {
        const ParamPhantomBase& ph = core.use_voice(0).use_phantom(cat, member);
        return lfo_flag ? ph.get_lfo_depth() : ph.get_adsr_amount();
    }
};

const ModTarget OSC_LFO{"OscLfoDepth", Voice::Category_OSC_1, 0, true};
const ModTarget OSC_ENV{"OscEnvAmount", Voice::Category_OSC_2, 3, false};
const ModTarget VOICE_LFO{"VoiceLfoDepth", Voice::Category_VOICE, Voice::PhantomIndex_VCA, true};
const ModTarget VOICE_ENV{"VoiceEnvAmount", Voice::Category_VOICE, Voice::PhantomIndex_OSC_BAL,
                          false};

// The write lands inside a member's tick: after the core has looked at the member's flags and
// before the tick is over (for a voice-section member, another member's tick that comes first).
TEST_F(SynthCoreTest, LfoAndEnvelopeWritesDuringTickReachVoiceZero)
{
    struct Row
    {
        ModTarget       target;
        Voice::Category probe_cat;  // the member whose tick writes
        int             probe_member;
    };
    const Row rows[] = {{OSC_LFO, Voice::Category_OSC_1, 0},
                        {OSC_ENV, Voice::Category_OSC_2, 3},
                        {VOICE_LFO, Voice::Category_VOICE, Voice::PhantomIndex_CUTOFF},
                        {VOICE_ENV, Voice::Category_VOICE, Voice::PhantomIndex_RESO}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.target.name);
        start();
        _core.tick(64);
        mppi::NormalizedParamInterface& setting = r.target.setting(_core);
        const float                     before  = r.target.voice_copy(_core);
        WriteDuringTick                 probe;
        FullZdmParamBase&               writer  = member_of(_core, r.probe_cat, r.probe_member);
        writer.set_main_probe(probe);
        const float val  = setting.get_val();
        probe._param_ptr = &setting;
        probe._val_nat   = setting.denormalize_val((val < 0.5f) ? val + 0.25f : val - 0.25f);
        _core.tick(64);
        ASSERT_EQ(probe._param_ptr, nullptr);
        for (int t = 0; t < 3; ++t) { _core.tick(64); }
        writer.remove_main_probe();
        EXPECT_NE(r.target.voice_copy(_core), before);
        EXPECT_EQ(r.target.voice_copy(_core), float(setting.get_mod_val(0)));
    }
}

// A running LFO notifies the voices at every block with the same settings stamp; the fast loops
// skip such notices, but not the first after a note: the copy then reads the settings for its
// new note (here the LFO depth, MIDI-modulated for note 64 only), as the plain loops do.
TEST_F(SynthCoreTest, NoteAmongUnchangedNoticesReadsItsSettings)
{
    for (bool fast_flag : {true, false})
    {
        SCOPED_TRACE(fast_flag ? "fast" : "plain");
        FastLoops::Scope scope(fast_flag);
        start(1);
        auto& depth = dynamic_cast<mppi::MidiModParam&>(VOICE_LFO.setting(_core));
        depth.set_val_nat(0.25);
        mppi::ModSrc     src;
        mppi::ModChannel chn;
        chn.set_source(&src);
        chn.add_dest(&depth.use_dest(0));
        depth.set_sensibility(0.5f);
        src.set_voice(64);
        src.set_val(1.f);
        chn.value_changed();
        const ParamPhantomBase& ph =
            _core.use_voice(0).use_phantom(Voice::Category_VOICE, Voice::PhantomIndex_VCA);
        for (int note : {60, 64, 60})
        {
            on(0, note);
            for (int b = 0; b < 4; ++b) { _core.process_block(64); }
            ASSERT_EQ(ph.get_voice(), note);
            EXPECT_EQ(ph.get_lfo_depth(), float(depth.get_mod_val(note))) << note;
            off(0, note);
        }
        EXPECT_NE(depth.get_mod_val(60), depth.get_mod_val(64));
        chn.remove_dest(&depth.use_dest(0));
    }
}

// An editor writing the members' values while the audio thread renders a note: each value is
// in the playing voice's copies within a full block after the write, whether it lands before,
// during or after the masters' tick.
TEST_F(SynthCoreConcurrency, MemberValuesWrittenWhileRenderingReachThePlayingVoice)
{
    start(2);
    on(0, 60);
    const std::vector<int> playing = active();
    ASSERT_EQ(playing.size(), 1u);
    Voice& voice = _core.use_voice(playing[0]);
    const struct
    {
        Voice::Category cat;
        int             member;
    } targets[] = {{Voice::Category_VOICE, Voice::PhantomIndex_SUB_GAIN},
                   {Voice::Category_VOICE, Voice::PhantomIndex_NOISE_COLOR},
                   {Voice::Category_OSC_1, 0},
                   {Voice::Category_OSC_2, 3}};
    constexpr int                               NBR_TARGETS = 4;
    std::array<std::atomic<float>, NBR_TARGETS> seen;
    std::atomic<long>                           nbr_blocks{0};
    std::atomic<bool>                           stop{false};
    std::thread                                 audio(
        [&]
        {
            while (!stop.load())
            {
                _core.process_block(16);
                for (int k = 0; k < NBR_TARGETS; ++k)
                {
                    seen[k] = voice.use_phantom(targets[k].cat, targets[k].member)
                                  .use_inertia()
                                  .get_target();
                }
                ++nbr_blocks;
            }
        });
    constexpr int NBR_WRITES = 4000;
    int           nbr_lost   = 0;
    for (int i = 0; i < NBR_WRITES; ++i)
    {
        const int                       k = i % NBR_TARGETS;
        mppi::NormalizedParamInterface& param =
            *member_of(_core, targets[k].cat, targets[k].member).use_param();
        const float val = 0.25f + 0.5f * float(i % 997) / 997.f;
        param.set_val(val);
        // As below: the read-modify-write orders the write before every later block.
        const long t0 = nbr_blocks.fetch_add(0);
        while (nbr_blocks.load() < t0 + 2) { std::this_thread::yield(); }
        if (seen[k].load() != param.get_val()) { ++nbr_lost; }
    }
    stop = true;
    audio.join();
    EXPECT_EQ(nbr_lost, 0);
    EXPECT_TRUE(voice.is_active());
}

// An editor writing LFO and envelope settings while the audio thread ticks: each write is in
// voice 0's copy within a few ticks.
TEST_F(SynthCoreConcurrency, LfoAndEnvelopeWritesWhileTickingAllArrive)
{
    start(2);  // few voices: quick ticks, many of them
    const ModTarget                targets[] = {OSC_LFO, OSC_ENV, VOICE_LFO, VOICE_ENV};
    constexpr int                  NBR_TARGETS = 4;
    std::array<std::atomic<float>, NBR_TARGETS> seen;
    std::atomic<long>              nbr_ticks{0};
    std::atomic<bool>              stop{false};
    std::thread                    audio(
        [&]
        {
            while (!stop.load())
            {
                _core.tick(16);
                for (int k = 0; k < NBR_TARGETS; ++k) { seen[k] = targets[k].voice_copy(_core); }
                ++nbr_ticks;
            }
        });
    constexpr int NBR_WRITES = 20000;
    int           nbr_lost   = 0;
    for (int i = 0; i < NBR_WRITES; ++i)
    {
        const int                       k       = i % NBR_TARGETS;
        mppi::NormalizedParamInterface& setting = targets[k].setting(_core);
        setting.set_val(0.25f + 0.5f * float(i % 1000) / 1000.f);
        const float expected = float(setting.get_mod_val(0));
        // The tick under way may have missed it; the next one starts after it and must not.
        // The count is read with a read-modify-write: a plain load may be served before this
        // thread's writes are visible to the audio thread, which then starts "the next" tick
        // without them. Every later increment reads from this one, so the write happens before
        // every tick counted from here.
        const long  t0       = nbr_ticks.fetch_add(0);
        while (nbr_ticks.load() < t0 + 2) { std::this_thread::yield(); }
        if (seen[k].load() != expected) { ++nbr_lost; }
    }
    stop = true;
    audio.join();
    EXPECT_EQ(nbr_lost, 0);
}

}  // namespace
}  // namespace synth_core_test
