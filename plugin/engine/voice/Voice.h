#pragma once

#include "engine/AudioBus.h"
#include "engine/CpuOpt.h"
#include "engine/voice/osc/OscNoise.h"
#include "engine/voice/osc/OscSub.h"
#include "engine/voice/osc/OscWrapperMulti.h"
#include "engine/voice/param/ParamPhantom.h"

#include "dsp/dyn/AdsrRC.h"
#include "dsp/dyn/ParamInertia.h"
#include "dsp/filter/Filter2p.h"
#include "dsp/mix/StereoLevel.h"
#include "mppi/core/iface/NotificationFlag.h"
#include "mppi/voice/SVoiceEvalInterface.h"

#include <emmintrin.h>

#include <array>
#include <atomic>
#include <cstdint>

class FullZdmParamBase;
class SampleLoadObj;
class SynthGroup;
class VoiceOwnerInterface;

namespace mppi
{
class PluginInternal;
}

// One note of the synth: two sample oscillators, a sub oscillator and noise, a balance and
// spread matrix, a stereo pair of voice filters and an amplitude envelope with the VCA, all
// rendered into the voice scratch buffers of the bus (0, 1, 2, noise in 9 and 10) and summed
// into the voice sums (3 to 6). Twelve per-voice copies of the voice-section parameters give
// every note its own LFO and envelope modulation; their changes raise flags that the next
// tick turns into filter coefficients, matrices, gains and frequencies, nothing per sample.
// Pitches are fractional MIDI notes (69 = 440 Hz); the glide runs in semitones.
// Audio thread only, through the synth core; set-up (set_core .. init_phantom_params) on the
// main thread before any audio. Nothing allocates after init_phantom_params.
class alignas(64) Voice : public mppi::SVoiceEvalInterface
{
public:
    enum Category
    {
        Category_OSC_1 = 0,  // oscillator 1's copies, OscWrapperMulti::PhantomIndex
        Category_OSC_2,      // oscillator 2's copies
        Category_VOICE,      // the voice section's, PhantomIndex below

        Category_NBR_ELT
    };

    enum PhantomIndex
    {
        PhantomIndex_CUTOFF = 0,      // Hz
        PhantomIndex_RESO,            // filter Q (gain and Q for the band-pass)
        PhantomIndex_SUB_BRIGHTNESS,  // sub drive amount
        PhantomIndex_SUB_GAIN,        // sub level in the left channel
        PhantomIndex_SUB_COARSE,      // semitones
        PhantomIndex_SUB_FINE,        // semitones
        PhantomIndex_NOISE_GAIN,
        PhantomIndex_NOISE_COLOR,  // -1 .. 1
        PhantomIndex_NOISE_BAL,    // -1 .. 1
        PhantomIndex_SPREAD,       // 0 .. 1: 1 swaps the oscillators
        PhantomIndex_OSC_BAL,      // -1 (oscillator 1) .. 1 (oscillator 2)
        PhantomIndex_VCA,          // gain 0 .. 4

        PhantomIndex_NBR_ELT
    };

    // Voice filter types as the product's type switch numbers them.
    enum FilterMode
    {
        FilterMode_LOW_PASS = 0,
        FilterMode_HIGH_PASS,
        FilterMode_BAND_PASS,

        FilterMode_NBR_ELT
    };

    // 69 = 440 Hz: 2^((p + OFFSET) / 12) with OFFSET = 12 log2(440) - 69.
    static constexpr float NOTE_FREQ_OFFSET = 36.376312f;

    Voice() noexcept;
    ~Voice() override              = default;
    Voice(const Voice&)            = delete;
    Voice& operator=(const Voice&) = delete;

    // Set-up, in this order. [main]
    void set_core(VoiceOwnerInterface& core, int index) noexcept;
    void set_buffers(AudioBus& bus) noexcept;  // the core must be set
    // Arrays of 8, 8 and 12 full parameters, in the copies' index orders. Allocates.
    void init_phantom_params(mppi::PluginInternal& pi, FullZdmParamBase** osc1,
                             FullZdmParamBase** osc2, FullZdmParamBase** voice);

    void set_sample_freq(float fs) noexcept;  // host rate x oversampling
    void set_steptable(const OscWrapperSync::StepTable& table) noexcept;
    void set_sample_data(int osc, const SampleLoadObj& spl) noexcept;
    void remove_sample_data(int osc) noexcept;
    void set_loop(int osc, bool loop_flag) noexcept;
    void set_autogain(int osc, double amount) noexcept;
    void set_playback_mode(int osc, int mode) noexcept;
    void set_sync_style(int osc, int style) noexcept;
    void set_filter_type(int mode) noexcept;  // FilterMode; others are ignored
    void set_sub_filter_type(int mode) noexcept;
    void set_noise_stereo(bool flag) noexcept;

    // group: MIDI channel 0..15; pitch in semitones; glide time in s (0: none); velocity 0..1.
    void set_note_on(int group, int note, float pitch, float glide_time, float velo,
                     bool retrigger_flag) noexcept;
    void set_note_off(float velo) noexcept;  // the release velocity is not used
    void set_pitch_bend(float semitones) noexcept;
    void deactivate() noexcept;

    // nbr_spl: 1..128 at the voice's rate.
    void process_block(long nbr_spl) noexcept;

    // The buffers the voice renders into: oscillator 1 then left, oscillator 2 then right, and
    // the sub. set_buffers() names the bus's own (0, 1, 2); an owner that keeps several voices'
    // blocks at once gives each its own.
    struct LaneBufs
    {
        float* _l;
        float* _r;
        float* _s;
    };
    void set_lane_buffers(const LaneBufs& bufs) noexcept
    {
        // A voice mostly keeps its place in the quads from block to block. The first two
        // pointers in one compare.
        static_assert(sizeof(LaneBufs) == 3 * sizeof(float*), "three pointers");
        const __m128i lr =
            _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&bufs._l)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&_lane._l)));
        if (_mm_movemask_epi8(lr) != 0xFFFF || bufs._s != _lane._s) { bind_lane_buffers(bufs); }
    }

    // process_block() of the fast loops in stages, so that the owner can run the recursions of
    // up to four voices side by side in SSE lanes with the same results: process_head() ticks
    // the parameters and plays the sample players; where it returns true the voice can join
    // a quad, which process_quad() finishes (the voices in the owner's order, each on its own
    // buffers); otherwise process_rest() finishes the block alone.
    static constexpr int QUAD_SIZE = 4;
    bool                 process_head(long nbr_spl) noexcept;
    void                 process_rest(long nbr_spl) noexcept;
    static void process_quad(Voice* const voice_arr[], int nbr_voices, long nbr_spl) noexcept;

    // The fast loops' pass over the active voices of a range, in its order: each voice on the
    // lane buffers of its place in the quad being gathered. A voice that cannot join finishes
    // alone after the quad gathered so far, so the voices reach the sums in their own order
    // either way. on_voice() once for every voice that played, after the pass.
    using LaneSet = std::array<LaneBufs, QUAD_SIZE>;
    // Lane 0 on the bus's own buffers (0, 1, 2), lanes 1 to 3 on buffers 0 to 8 of a spare bus.
    static LaneSet make_lanes(AudioBus& bus, AudioBus& spare) noexcept;
    template <class Range, class OnVoice>
    static void process_voices_fast(Range& voices, const LaneSet& lanes, long nbr_spl,
                                    OnVoice&& on_voice) noexcept;

    bool is_active() const noexcept override { return _active_flag; }
    bool is_key_on() const noexcept override { return _key_on_flag; }

    float       get_velo() const noexcept { return _velo; }
    int         get_note_id() const noexcept { return _note_id; }
    int         get_group_id() const noexcept { return _group_id; }
    int         get_index() const noexcept { return _index; }
    float       get_cur_base_pitch() const noexcept { return float(_glide.get_val()); }
    SynthGroup& use_group() noexcept;  // the voice must be playing a note

    void update_lfo(Category cat, int index) noexcept;
    void update_env(Category cat, int index) noexcept;

    void update_filter_cutoff() noexcept;
    void update_filter_reso() noexcept;
    // In line, as the reactions below: every voice's tick may run them.
    void update_sub_brightness() noexcept
    {
        const bool ana_flag = _sub.is_analysing();
        _sub.set_brightness(float(_ph_sub_brightness.get_val()));  // _phantom_arr's
        if (_sub.is_analysing() != ana_flag) { touch_lanes(); }
    }
    void update_sub_gain() noexcept;
    void update_sub_transp_coarse() noexcept;
    void update_sub_transp_fine() noexcept;
    void update_sub_osc_freq() noexcept;
    void update_noise_gain() noexcept;
    void update_noise_color() noexcept;
    void update_noise_bal() noexcept;
    void update_osc_spread() noexcept;
    void update_osc_bal() noexcept;
    void update_sb_matrix() noexcept
    {
        // b[2] - s (b[2] - b[0]) is b[2] + s (b[0] - b[2]), bit for bit.
        const float s = float(_ph_spread.get_val());  // _phantom_arr's
        const auto& b = _bal_mat;
        const auto& d = _bal_diff;
        _sb_mat.l2l   = b[0] + s * d[0];
        _sb_mat.l2r   = b[1] + s * d[1];
        _sb_mat.r2l   = b[2] + s * d[2];
        _sb_mat.r2r   = b[3] + s * d[3];
    }
    void update_vca() noexcept { _vca_target = compute_vca(); }
    void update_pitch() noexcept;

    void clear_buffers() noexcept;
    void clear_buffers_filters() noexcept;

    // Read-outs for the owner's checks and the editor's displays.
    ParamPhantomBase&        use_phantom(Category cat, int index) noexcept;
    // The state a quad may hold comes back first.
    const OscWrapperMulti& use_osc(int osc) const noexcept
    {
        const_cast<Voice*>(this)->touch_lanes();
        return _osc_arr[osc];
    }
    const OscNoise&          use_noise() const noexcept { return _noise; }
    const OscSub& use_sub() const noexcept
    {
        const_cast<Voice*>(this)->touch_lanes();
        return _sub;
    }
    const dsp::AdsrRC&       use_env() const noexcept { return _env; }
    const dsp::Filter2p& use_filter(int chn) const noexcept
    {
        const_cast<Voice*>(this)->touch_lanes();
        return _filter_arr[chn];
    }
    const dsp::ParamInertia& use_glide() const noexcept { return _glide; }
    const dsp::StereoLevel&  get_stereo_matrix() const noexcept { return _sb_mat; }
    const dsp::StereoLevel&  get_prev_stereo_matrix() const noexcept { return _sb_mat_old; }
    float                    get_note_freq() const noexcept { return _note_freq; }
    float                    get_pitch_bend() const noexcept { return _pitch_bend; }
    float                    get_vca_target() const noexcept { return _vca_target; }
    float                    get_vca_current() const noexcept { return _vca_cur; }
    float                    get_sample_freq() const noexcept { return _sample_freq; }
    bool                     is_fresh_start() const noexcept { return _fresh_start_flag; }
    // The fast loops' head skips all three copy groups' ticks (see process_head()).
    bool                     are_groups_idle() const noexcept
    {
        return _idle_bits == (Idle_VOICE | Idle_OSC);
    }

protected:
    float do_evaluate_activity() noexcept override;

private:
    struct DesignCaches;
    // cache_ptr: the designs shared by the voices of process_voices_fast()'s pass, for the
    // reactions to changes.
    void tick(long nbr_spl, bool idle_flag = false, DesignCaches* cache_ptr = nullptr) noexcept;
    // The idle bits after the groups' ticks: those still set (their groups skipped, nothing
    // touched since) kept, the others found again.
    void              find_groups_idle() noexcept
    {
        const uint8_t         kept      = _idle_bits;
        const uint32_t* const epoch_ptr = _phantom_group.get_quiet_epoch_ptr();
        uint8_t               bits      = kept;
        if ((bits & Idle_VOICE) == 0 && _phantom_group.is_idle() && !_glide.is_ramping())
        {
            bits |= Idle_VOICE;
        }
        if ((bits & Idle_OSC) == 0 && _osc_arr[0].is_group_idle(epoch_ptr) &&
            _osc_arr[1].is_group_idle(epoch_ptr))
        {
            bits |= Idle_OSC;
        }
        // Kept bits hold for the epoch as it reads now.
        if (bits != kept)
        {
            _idle_bits      = bits;
            _idle_epoch_ptr = epoch_ptr;
            _idle_epoch     = *epoch_ptr;
        }
    }
    void              tick_fresh(long nbr_spl, DesignCaches* cache_ptr) noexcept;
    void react_to_changes(uint32_t told = 0, DesignCaches* cache_ptr = nullptr) noexcept;
    void              react_seldom(uint32_t changed) noexcept;  // the rarer ones
    // sub_flag: the owner's is_using_sub(), norm_pair_flag: the oscillators' can_take_norm_pair(),
    // both asked once for all the voices of a pass.
    bool process_head(long nbr_spl, bool sub_flag, bool norm_pair_flag,
                      DesignCaches* cache_ptr = nullptr) noexcept;
    // process_voices_fast() over nbr_voices voices from voice_ptr; the number that played. Out
    // of the template, so that each voice's head runs in line.
    static int process_pass(Voice* voice_ptr, int nbr_voices, const LaneSet& lanes,
                            long nbr_spl) noexcept;
    static bool       is_core_using_sub(const VoiceOwnerInterface* core_ptr) noexcept;
    ParamPhantomBase* find_phantom(Category cat, int index) noexcept;  // null outside the tables
    struct QuadLane;  // process_quad()'s loops, with access to the voices' state
    void              design_filter() noexcept;  // the left filter, then the right
    void              set_sub_filter_freq(float f0, dsp::Filter2p::DesignCache& cache) noexcept;
    void              copy_filter_to_right() noexcept;
    static long clamp_len(long nbr_spl) noexcept
    {
        return (nbr_spl > AudioBusBuf::size()) ? long(AudioBusBuf::size()) : nbr_spl;
    }
    void              bind_lane_buffers(const LaneBufs& bufs) noexcept;
    // Matrix (unless the caller applied it already), noise, sub into the left (unless the
    // caller shapes the sub afterwards and mixes it then). Inline: the quads call it for every
    // voice.
    void              mix_sources(long nbr_spl, bool mat_done_flag = false,
                                  bool sub_later_flag = false) noexcept
    {
        float* const l = _lane._l;
        float* const r = _lane._r;
        if ((_osc_1_flag || _osc_2_flag) && !mat_done_flag)
        {
            CpuOpt::copy_mat_2_2_vlrauto(l, r, l, r, nbr_spl, _sb_mat_old, _sb_mat);
        }
        _noise.filter_block(nbr_spl);
        // The sub buffer holds this voice's sub only when it was generated just now.
        if (_sub_on_flag && !sub_later_flag) { _sub.mix_sub_into_osc_1(nbr_spl); }
    }
    void              filter_voice(long nbr_spl) noexcept;
    // Envelope, VCA, sums, end of note.
    void              end_block(long nbr_spl) noexcept;
    template <bool SUB> bool apply_vol_env(long nbr_spl) noexcept;
    // end_block() after the sums: end of note, the matrix and VCA reached.
    void finish_block() noexcept
    {
        if (!_key_on_flag && _env.get_cur_section() == dsp::AdsrRC::Section_OFF) { deactivate(); }
        _sb_mat_old = _sb_mat;
        _vca_cur    = _vca_target;
    }
    float compute_vca() const noexcept
    {
        // _phantom_arr's, without the pointer
        return float(_ph_vca.get_val() * _ph_vca.get_velo_factor());
    }
    // A full quad holds the newest memories of its voices' filters, DC filters and sub in its
    // lanes from one block to the next. Whatever else reads or writes them first takes them
    // back (touch_lanes()); new designs of the voice and analysis filters only raise a flag.
    void touch_lanes() noexcept
    {
        if (_held_key != 0) { release_lanes(); }
    }
    void touch_designs() noexcept { _designs_moved_flag = true; }
    void release_lanes() noexcept;  // VoiceQuad.cpp
    double get_ph_val(PhantomIndex index) const noexcept { return _phantom_arr[index]->get_val(); }

    void design_cutoff(float f0, DesignCaches& cache) noexcept;

    // What every block reads and writes comes first and together, so that a voice's own
    // stages touch few cache lines (a voice's state does not stay in L1 between its blocks);
    // the parameter copies and the set-up state follow.
    bool                         _active_flag      = false;
    bool                         _key_on_flag      = false;
    bool                         _head_flag        = false;  // process_head() played this block
    bool                         _osc_1_flag       = false;  // the players' flags of this block
    bool                         _osc_2_flag       = false;
    bool                         _sub_on_flag      = false;
    bool                         _fresh_start_flag = true;
    bool                         _bound_flag       = false;  // the copies have their masters
    AudioBus*                    _bus_ptr          = nullptr;
    LaneBufs                     _lane{nullptr, nullptr, nullptr};
    VoiceOwnerInterface*         _core_ptr         = nullptr;
    DesignCaches*                _design_cache_ptr = nullptr;  // during react_to_changes()
    dsp::ParamInertia            _glide;                        // semitones
    dsp::StereoLevel             _sb_mat;
    dsp::StereoLevel             _sb_mat_old;
    std::array<dsp::Filter2p, 2> _filter_arr;  // the right one mirrors the left's design
    OscSub                       _sub;
    float                        _vca_target = 1.f;
    float                        _vca_cur    = 1.f;
    std::atomic<uint32_t>        _changed_mask{0};  // bit i: copy i changed since the last tick
    uintptr_t                    _held_key = 0;  // the holding quad's state and lane; 0: none
    bool                         _designs_moved_flag = false;  // touch_designs() since held
    // Idle bits: the voice's copy group, or both oscillators' groups, would return at once from
    // their ticks while no master moved, i.e. while the epoch at _idle_epoch_ptr reads
    // _idle_epoch. Every copy of the three groups clears the word when touched. Idle_VOICE
    // also says that the pitch does not glide: a glide's start clears it.
    enum IdleBit : uint8_t
    {
        Idle_VOICE = 1 << 0,
        Idle_OSC   = 1 << 1
    };
    // The epoch is there before any bit is set: the head compares it without looking at them.
    static constexpr uint32_t    NO_IDLE_EPOCH   = 0;
    uint8_t                      _idle_bits      = 0;
    uint32_t                     _idle_epoch     = 0;
    const uint32_t*              _idle_epoch_ptr = &NO_IDLE_EPOCH;
    std::array<float, 4>         _bal_mat{1.f, 0.f, 0.f, 1.f};
    std::array<float, 4>         _bal_diff{-1.f, 1.f, 1.f, -1.f};  // b2 - b0, b3 - b1, negated
    dsp::AdsrRC                  _env;
    OscNoise                     _noise;  // last: a silent noise reads only its first line
    float                        _sub_coarse_ratio = 1.f;
    float                        _sub_fine_ratio   = 1.f;
    float                        _note_freq        = 1000.f;  // Hz, glided and bent
    float                        _pitch_bend       = 0.f;     // semitones
    float                        _velo             = 1.f;
    int                          _index            = -1;
    float                        _sample_freq      = 44100.f;  // Hz
    int                          _group_id         = -1;
    int                          _note_id          = -1;

    static_assert(PhantomIndex_NBR_ELT <= 32, "one bit per copy");

    std::array<mppi::NotificationBit, PhantomIndex_NBR_ELT>         _change_bit_arr;
    const std::array<ParamPhantomBase*, PhantomIndex_NBR_ELT>       _phantom_arr;
    ParamPhantomGroup<PhantomIndex_NBR_ELT>                         _phantom_group;
    std::array<OscWrapperMulti, 2>                                  _osc_arr;
    ParamPhantomMulExp<100, 12>                                     _ph_cutoff;
    ParamPhantomMulExp<2, 1>                                        _ph_reso;
    ParamPhantomAdditive<1, 1>                                      _ph_sub_brightness;
    ParamPhantomAdditive<1, 1>                                      _ph_sub_gain;
    ParamPhantomAdditive<50, 1>                                     _ph_sub_coarse;
    ParamPhantomAdditive<1, 1>                                      _ph_sub_fine;
    ParamPhantomAdditive<1, 1>                                      _ph_noise_gain;
    ParamPhantomAdditive<1, 1>                                      _ph_noise_color;
    ParamPhantomAdditive<1, 1>                                      _ph_noise_bal;
    ParamPhantomAdditive<1, 1>                                      _ph_spread;
    ParamPhantomAdditive<1, 1>                                      _ph_osc_bal;
    ParamPhantomVca                                                 _ph_vca;

    // The lanes of the full quad this voice leads, kept by its loops between blocks (see
    // VoiceQuad.cpp); zeros hold no voice.
    static constexpr size_t QUAD_STATE_SIZE = 1024;
    alignas(16) std::array<unsigned char, QUAD_STATE_SIZE> _quad_state{};

    // The designs shared by the voices of process_voices_fast()'s pass, during process_head().
    struct DesignCaches
    {
        dsp::Filter2p::DesignCache _filter;
        dsp::Filter2p::DesignCache _sub;  // the sub's analysis filter
    };
};

template <class Range, class OnVoice>
void Voice::process_voices_fast(Range& voices, const LaneSet& lanes, long nbr_spl,
                                OnVoice&& on_voice) noexcept
{
    for (int n = process_pass(voices.data(), int(voices.size()), lanes, nbr_spl); n > 0; --n)
    {
        on_voice();
    }
}
