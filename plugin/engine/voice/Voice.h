#pragma once

#include "engine/AudioBus.h"
#include "engine/voice/OscNoise.h"
#include "engine/voice/OscSub.h"
#include "engine/voice/OscWrapperMulti.h"
#include "engine/voice/ParamPhantom.h"

#include "dsp/dyn/AdsrRC.h"
#include "dsp/dyn/ParamInertia.h"
#include "dsp/filter/Filter2p.h"
#include "dsp/mix/StereoLevel.h"
#include "mppi/core/iface/NotificationFlag.h"
#include "mppi/voice/SVoiceEvalInterface.h"

#include <array>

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
class Voice : public mppi::SVoiceEvalInterface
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
    void update_sub_brightness() noexcept;
    void update_sub_gain() noexcept;
    void update_sub_transp_coarse() noexcept;
    void update_sub_transp_fine() noexcept;
    void update_sub_osc_freq() noexcept;
    void update_noise_gain() noexcept;
    void update_noise_color() noexcept;
    void update_noise_bal() noexcept;
    void update_osc_spread() noexcept;
    void update_osc_bal() noexcept;
    void update_sb_matrix() noexcept;
    void update_vca() noexcept;
    void update_pitch() noexcept;

    void clear_buffers() noexcept;
    void clear_buffers_filters() noexcept;

    // Read-outs for the owner's checks and the editor's displays.
    ParamPhantomBase&        use_phantom(Category cat, int index) noexcept;
    const OscWrapperMulti&   use_osc(int osc) const noexcept { return _osc_arr[osc]; }
    const OscNoise&          use_noise() const noexcept { return _noise; }
    const OscSub&            use_sub() const noexcept { return _sub; }
    const dsp::AdsrRC&       use_env() const noexcept { return _env; }
    const dsp::Filter2p&     use_filter(int chn) const noexcept { return _filter_arr[chn]; }
    const dsp::ParamInertia& use_glide() const noexcept { return _glide; }
    const dsp::StereoLevel&  get_stereo_matrix() const noexcept { return _sb_mat; }
    const dsp::StereoLevel&  get_prev_stereo_matrix() const noexcept { return _sb_mat_old; }
    float                    get_note_freq() const noexcept { return _note_freq; }
    float                    get_pitch_bend() const noexcept { return _pitch_bend; }
    float                    get_vca_target() const noexcept { return _vca_target; }
    float                    get_vca_current() const noexcept { return _vca_cur; }
    float                    get_sample_freq() const noexcept { return _sample_freq; }
    bool                     is_fresh_start() const noexcept { return _fresh_start_flag; }

protected:
    float do_evaluate_activity() noexcept override;

private:
    void              tick(long nbr_spl) noexcept;
    ParamPhantomBase* find_phantom(Category cat, int index) noexcept;  // null outside the tables
    void              copy_filter_to_right() noexcept;
    template <bool SUB> void apply_vol_env(long nbr_spl) noexcept;
    void                     apply_vol_env_sub(long nbr_spl) noexcept;
    void                     apply_vol_env_no_sub(long nbr_spl) noexcept;
    float                    compute_vca() const noexcept;
    double get_ph_val(PhantomIndex index) const noexcept { return _phantom_arr[index]->get_val(); }

    VoiceOwnerInterface* _core_ptr    = nullptr;
    int                  _index       = -1;
    float                _sample_freq = 44100.f;  // Hz
    int                  _group_id    = -1;
    int                  _note_id     = -1;
    dsp::ParamInertia    _glide;  // semitones
    float                _velo        = 1.f;
    float                _velo_sq     = 1.f;
    bool                 _key_on_flag = false;
    bool                 _active_flag = false;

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
    std::array<mppi::NotificationFlagCascade, PhantomIndex_NBR_ELT> _flag_arr;
    mppi::NotificationFlag                                          _parent_flag;
    const std::array<ParamPhantomBase*, PhantomIndex_NBR_ELT>       _phantom_arr;
    bool _bound_flag = false;  // the copies have their masters

    dsp::AdsrRC                    _env;
    AudioBus*                      _bus_ptr = nullptr;
    std::array<OscWrapperMulti, 2> _osc_arr;
    OscSub                         _sub;
    OscNoise                       _noise;
    std::array<dsp::Filter2p, 2>   _filter_arr;  // the right one mirrors the left's design
    std::array<float, 4>           _bal_mat{1.f, 0.f, 0.f, 1.f};
    dsp::StereoLevel               _sb_mat;
    dsp::StereoLevel               _sb_mat_old;
    float                          _sub_coarse_ratio = 1.f;
    float                          _sub_fine_ratio   = 1.f;
    float                          _note_freq        = 1000.f;  // Hz, glided and bent
    float                          _vca_target       = 1.f;
    float                          _vca_cur          = 1.f;
    float                          _pitch_bend       = 0.f;  // semitones
    bool                           _fresh_start_flag = true;
};
