#pragma once

#include "engine/AudioBus.h"
#include "engine/voice/param/FullZdmParam.h"
#include "engine/voice/KeyboardMono.h"
#include "engine/voice/SynthGroup.h"
#include "engine/voice/Voice.h"
#include "engine/voice/VoiceMixer.h"
#include "engine/voice/VoiceOwnerInterface.h"

#include "dsp/filter/Downsampler2x.h"
#include "dsp/lfo/GenWhiteNoiseFast.h"
#include "mppi/core/iface/NotificationFlag.h"
#include "mppi/midi/MidiReceiverSyncInterface.h"
#include "mppi/voice/SVoiceAllocAlgoStealLast.h"
#include "mppi/voice/SVoiceAllocator.h"

#include <array>
#include <atomic>

class ParamFilterType;
class ParamNoiseStereo;
class ParamOscAutoGain;
class ParamOscLoop;
class ParamOscPbkMode;
class ParamOscSyncStyle;
class ParamPolyMode;
class ParamPolyphony;
class ParamPortaTime;
class SampleLoadObj;
class ZdmParamDspInterface;

namespace mppi
{
class FreqUnit;
class HPDspMgrInterface;
class MidiGuiKbdMgrInterface;
class ModChannel;
class PluginInternal;
}  // namespace mppi

// The polyphonic generator: 32 voices of which the first `polyphony` play, one group per MIDI
// channel, the synth section's 405 host parameters and the hidden polyphony. Turns notes into
// voice starts by polyphony mode (Poly, Legato, Mono), pushes parameter changes into the voices
// once per sub-block from change flags, renders the active voices into bus buffers 3 to 6 and
// brings them back to the host rate at oversampling 2.
// Construction and init on the main thread; everything else on the audio thread, where nothing
// locks, waits or allocates. The editor only flips the keyboard link flag.
class SynthCore : public mppi::MidiReceiverSyncInterface, public VoiceOwnerInterface
{
public:
    static constexpr int NBR_VOICES      = 32;
    static constexpr int NBR_GROUPS      = 16;
    static constexpr int NBR_OSC         = 2;
    static constexpr int NBR_DOWNSAMPLER = 4;
    static constexpr int DEF_POLYPHONY   = 8;

    enum PolyMode
    {
        PolyMode_POLY = 0,
        PolyMode_LEGATO,
        PolyMode_MONO
    };

    // A host index whose value belongs to a filter type's: a morph moves both at its switch.
    struct TypeTie
    {
        int type  = -1;
        int value = -1;
    };
    static constexpr int NBR_TYPE_TIES = 3;
    // The voice filter's cutoff and resonance, the sub oscillator's brightness amount. [main]
    const std::array<TypeTie, NBR_TYPE_TIES>& use_type_ties() const noexcept
    {
        return _type_tie_arr;
    }

    // One oscillator's parameters: eight modulated members (Voice copies' index order) and four
    // switches, with their change flags: member and switch flags, their two group flags, a top.
    class OscParam
    {
    public:
        static constexpr int NBR_MEMBERS = OscWrapperMulti::PhantomIndex_NBR_ELT;
        enum Plain
        {
            Plain_AUTO_GAIN = 0,
            Plain_LOOP,
            Plain_SYNC_STYLE,
            Plain_PBK_MODE,

            Plain_NBR_ELT
        };

        OscParam();

        FullZdmParamBase& use_member(int i) noexcept { return *_member_arr[i]; }

        FullZdmParam<ParModAdditive<50, 1>>                      _coarse_master;
        FullZdmParam<ParModAdditive<1, 1>>                       _fine_master;
        FullZdmParam<ParModAdditive<50, 1>>                      _coarse_slave;
        FullZdmParam<ParModAdditive<1, 1>>                       _fine_slave;
        FullZdmParam<ParModAdditive<1, 1>>                       _sync_pos;
        FullZdmParam<ParModAdditive<1, 1>>                       _sync_speed;
        FullZdmParam<ParModAdditive<1, 1>>                       _link_pitch;
        FullZdmParam<ParModAdditive<1, 1>>                       _link_speed;
        ParamOscAutoGain*                                        _auto_gain_ptr  = nullptr;
        ParamOscLoop*                                            _loop_ptr       = nullptr;
        ParamOscSyncStyle*                                       _sync_style_ptr = nullptr;
        ParamOscPbkMode*                                         _pbk_mode_ptr   = nullptr;
        std::array<mppi::NotificationFlagCascade, NBR_MEMBERS>   _member_flag_arr;
        std::array<mppi::NotificationFlagCascade, Plain_NBR_ELT> _plain_flag_arr;
        mppi::NotificationFlagCascade                            _member_group_flag;
        mppi::NotificationFlagCascade                            _plain_group_flag;
        mppi::NotificationFlag                                   _top_flag;
        const std::array<FullZdmParamBase*, NBR_MEMBERS>         _member_arr;
    };

    enum VoiceGroup
    {
        VoiceGroup_FILTER = 0,
        VoiceGroup_SUB_FILTER,
        VoiceGroup_SUB_TRANSP,
        VoiceGroup_NOISE,
        VoiceGroup_MIX,

        VoiceGroup_NBR_ELT
    };

    SynthCore(mppi::PluginInternal& pi, mppi::FreqUnit& freq_unit, AudioBus& bus);
    ~SynthCore() override                  = default;
    SynthCore(const SynthCore&)            = delete;
    SynthCore& operator=(const SynthCore&) = delete;

    // Registers the synth parameters (the next 405 host ids) and the hidden polyphony, binds the
    // voices' copies and fills the step table. pi must also be a ZdmParamDspInterface. [main]
    int  init(mppi::ModChannel& trigger, mppi::HPDspMgrInterface& hp_mgr);
    void set_default_state();  // [main]
    void restore() {}
    void set_tempo(float /*bpm*/) noexcept {}
    void set_sample_freq(float fs) noexcept;
    void set_ovrspl(int ovrspl) noexcept;  // 1 or 2
    // Another oversampling factor: every voice stops and the keys still down are struck again
    // at the new rate.
    void switch_ovrspl(int ovrspl) noexcept;
    void update_sample_freq() noexcept;
    void clear_buffers() noexcept;
    // Stops the voices whose key is up, their copies of the settings cleared: a note struck next
    // starts on a voice set to the settings in place, not one gliding from the program before.
    void clear_released_voices() noexcept;

    // nbr_spl: host-rate sub-block length, 1..64 (128 / oversampling).
    void process_block(long nbr_spl) noexcept;
    void set_sub_usage_from_mixer(bool flag) noexcept { _sub_usage_flag = flag; }
    bool has_generated_sound() const noexcept { return _generated_sound_flag; }
    void reset_generated_sound_flag() noexcept { _generated_sound_flag = false; }
    // [gui] Only records whether an editor keyboard is attached; its display is fed through the
    // DSP object's queue, never called from here.
    void set_gui_kbd_mgr(mppi::MidiGuiKbdMgrInterface* mgr_ptr) noexcept;
    bool is_gui_kbd_attached() const noexcept
    {
        return _gui_kbd_flag.load(std::memory_order_acquire);
    }

    void set_sample_data(int osc, const SampleLoadObj& spl) noexcept;
    void remove_sample_data(int osc) noexcept;

    Voice&                           use_voice(int index) noexcept { return _voice_arr[index]; }
    SynthGroup&                      use_group(int chn) noexcept { return _group_arr[chn]; }
    int                              get_polyphony() const noexcept { return _polyphony; }
    int                              get_poly_mode() const noexcept { return _poly_mode; }
    float                            get_porta_time() const noexcept { return _porta_time; }
    float                            get_sample_freq() const noexcept { return _sample_freq; }
    int                              get_ovrspl() const noexcept { return _ovrspl; }
    const VoiceMixer&                use_mixer() const noexcept { return _mixer; }
    const KeyboardMono&              use_kbd_mono() const noexcept { return _kbd_mono; }
    const OscWrapperSync::StepTable& use_steptable() const noexcept { return _steptable; }
    OscParam&                        use_osc_param(int osc) noexcept { return _osc_param_arr[osc]; }
    FullZdmParamBase& use_voice_member(int i) noexcept { return *_voice_member_arr[i]; }
    ParamPolyphony*   get_polyphony_param() const noexcept { return _polyphony_ptr; }
    bool              is_voice_group_flag_raised(VoiceGroup g) const noexcept
    {
        return _voice_group_flag_arr[g]();
    }
    bool is_voice_top_flag_raised() const noexcept { return _voice_top_flag(); }
    bool is_polyphony_flag_raised() const noexcept { return _polyphony_flag(); }

    void set_polyphony(int nbr_voices) noexcept;
    void update_polyphony() noexcept;
    // A raised polyphony flag is lowered and the polyphony updated. tick() does this; the DSP
    // object also calls it before a block's first notes, which a change would stop.
    void take_polyphony_change() noexcept;
    // Every setting written since the last tick that the voices copy, voice mode, glide time
    // and polyphony included, taken without advancing time. The DSP object calls it before a
    // block's first notes: a note at the block's first frame plays with them, as one a frame
    // later does.
    void take_settings() noexcept;
    // While on, a new voice mode, polyphony or stepped voice setting waits: the DSP object holds
    // them until its output has faded out, where their switch cannot click.
    void set_switch_hold(bool hold_flag) noexcept { _switch_hold = hold_flag; }
    void tick(long nbr_spl) noexcept;
    void set_all_notes_off() noexcept;
    void set_all_sounds_off() noexcept;
    void apply_note_off_now(int chn, int note, float velo) noexcept;
    void release_all_notes_auto() noexcept;
    void reset_noise_buffers() noexcept { _noise_ready_arr = {false, false}; }

    void update_auto_gain(int osc) noexcept;
    void update_loop(int osc) noexcept;
    void update_sync_style(int osc) noexcept;
    void update_pbk_mode(int osc) noexcept;
    void update_filter_type(bool force_flag) noexcept;
    void update_sub_filter_type(bool force_flag) noexcept;
    void update_noise_stereo(bool force_flag) noexcept;
    void update_porta_time() noexcept;
    void update_poly_mode(bool force_flag) noexcept;
    void update_voice_lfo(Voice::Category cat, int index) noexcept;
    void update_voice_env(Voice::Category cat, int index) noexcept;

protected:
    int do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                             bool trig) override;
    int do_send_midi_note_off(int chn, int note, float velo) override;
    int do_send_midi_velo(int chn, int note, float value) override;
    int do_send_midi_pitch_bend(int chn, float bend) override;
    int do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override;

    void         do_prepare_noise_buf(int chn, long nbr_spl) noexcept override;
    const Voice& do_use_voice(int index) const noexcept override { return _voice_arr[index]; }
    SynthGroup&  do_use_group(int chn) noexcept override { return _group_arr[chn]; }
    bool         do_is_using_sub() const noexcept override;

private:
    static constexpr int CMD_CTRL_CHANGE  = 11;
    static constexpr int CC_ALL_SOUND_OFF = 120;
    static constexpr int CC_ALL_NOTES_OFF = 123;

    int  allocate_voice() noexcept;  // -1 when none
    void tick_osc(int osc, long nbr_spl) noexcept;
    void take_osc_members(int osc) noexcept;
    void take_osc_plain(int osc) noexcept;
    // Takes a member's LFO and envelope flags and updates the voices' copies of those raised.
    void reread_member(Voice::Category cat, int i) noexcept;
    FullZdmParamBase& use_member(Voice::Category cat, int i) noexcept;
    static int        master_index(Voice::Category cat, int i) noexcept
    {
        return (cat == Voice::Category_VOICE) ? NBR_OSC * OscParam::NBR_MEMBERS + i
                                              : cat * OscParam::NBR_MEMBERS + i;
    }
    void reread_voice_member(int i) noexcept;
    void tick_voice_section() noexcept;
    // The voice mode and polyphony written since the last tick, then the keys they stopped
    // struck again.
    void take_voice_mode() noexcept;
    // Inside take_voice_mode, before a switch stops the voices: the keys held then, once.
    void keep_held_keys() noexcept;
    void restrike_held_keys() noexcept;
    void release_all_voices() noexcept;
    void post_all_notes_off() noexcept;
    // The fast loops' voice pass: voices that can go side by side in quads, in voice order.
    void process_voices_fast(long nbr_spl) noexcept;

    mppi::PluginInternal&              _pi;
    mppi::FreqUnit&                    _freq_unit;
    AudioBus&                          _bus;
    ZdmParamDspInterface*              _dsp_ptr = nullptr;  // _pi as the DSP object, from init
    std::array<SynthGroup, NBR_GROUPS> _group_arr;
    std::array<Voice, NBR_VOICES>      _voice_arr;
    // Buffers of the quad's lanes: lane 0 is the bus's own, lanes 1 to 3 come from a second bus.
    AudioBusStore                                  _lane_store = create_audio_bus_store();
    Voice::LaneSet                                 _lane_arr{};
    float                              _sample_freq = 44100.f;  // Hz, host rate
    int                                _ovrspl      = 1;
    mppi::SVoiceAllocAlgoStealLast     _alloc_algo;
    mppi::SVoiceAllocator              _allocator{NBR_VOICES};
    int                                _polyphony = NBR_VOICES;
    std::array<OscParam, NBR_OSC>      _osc_param_arr;

    std::array<TypeTie, NBR_TYPE_TIES>                               _type_tie_arr{};
    ParamFilterType*                                                 _filter_type_ptr = nullptr;
    FullZdmParam<ParModMulExp<100, 12>>                              _cutoff;
    FullZdmParam<ParModMulExp<2, 1>>                                 _reso;
    ParamFilterType*                                                 _sub_filter_type_ptr = nullptr;
    FullZdmParam<ParModAdditive<1, 1>>                               _sub_brightness;
    FullZdmParam<ParModAdditive<1, 1>>                               _sub_gain;
    FullZdmParam<ParModAdditive<50, 1>>                              _sub_coarse;
    FullZdmParam<ParModAdditive<1, 1>>                               _sub_fine;
    FullZdmParam<ParModAdditive<1, 1>>                               _noise_gain;
    FullZdmParam<ParModAdditive<1, 1>>                               _noise_color;
    FullZdmParam<ParModAdditive<1, 1>>                               _noise_bal;
    ParamNoiseStereo*                                                _noise_stereo_ptr = nullptr;
    FullZdmParam<ParModAdditive<1, 1>>                               _spread;
    FullZdmParam<ParModAdditive<1, 1>>                               _osc_bal;
    FullZdmParam<ParModAdditive<1, 1>>                               _vca;
    ParamPortaTime*                                                  _porta_time_ptr = nullptr;
    ParamPolyMode*                                                   _poly_mode_ptr  = nullptr;
    ParamPolyphony*                                                  _polyphony_ptr  = nullptr;
    std::array<mppi::NotificationFlagCascade, VoiceGroup_NBR_ELT>    _voice_group_flag_arr;
    mppi::NotificationFlag                                           _voice_top_flag;
    mppi::NotificationFlag                                           _polyphony_flag;
    const std::array<FullZdmParamBase*, Voice::PhantomIndex_NBR_ELT> _voice_member_arr;
    uint32_t _snap_epoch = 0;  // moved by the masters' ticks, read by the voices' copies
    // Each member's copies in the voices, osc 1's members first, for its notices.
    static constexpr int NBR_MASTERS =
        NBR_OSC * OscParam::NBR_MEMBERS + Voice::PhantomIndex_NBR_ELT;
    std::array<std::array<ParamPhantomBase*, NBR_VOICES>, NBR_MASTERS> _copy_list_arr{};
    // A member's last notice to the voices' copies: its stamp, the copies' re-read count and
    // the polyphony then. The fast loops skip a notice that would find all three unchanged.
    struct Notice
    {
        uint32_t _stamp     = 0;
        uint32_t _reread    = 0;
        int      _polyphony = 0;
        bool     _flag      = false;  // one was sent
    };
    bool                            may_skip(const Notice& last, uint32_t stamp) const noexcept;
    std::array<Notice, NBR_MASTERS> _lfo_notice_arr{};
    std::array<Notice, NBR_MASTERS> _env_notice_arr{};
    uint32_t                        _reread_count = 0;  // moved by the copies

    VoiceMixer                                         _mixer;
    OscWrapperSync::StepTable                          _steptable;
    std::array<dsp::Downsampler2x<8>, NBR_DOWNSAMPLER> _dspl_arr;
    float                                              _porta_time      = 0.f;  // s
    bool                                               _no_glide_flag   = true;
    int                                                _filter_type     = 0;
    int                                                _sub_filter_type = 1;
    int                                                _poly_mode       = PolyMode_POLY;
    KeyboardMono                                       _kbd_mono;
    // Keys held when a voice mode or polyphony switch stopped their voices, the latest of
    // each channel after the others.
    struct HeldKey
    {
        int   _chn   = 0;
        int   _note  = 0;
        float _pitch = 0.f;
        float _velo  = 0.f;
    };
    std::array<HeldKey, NBR_VOICES> _held_arr{};
    int                             _nbr_held    = 0;
    bool                            _held_open   = false;  // inside take_voice_mode
    bool                            _held_kept   = false;  // a switch kept them
    bool                            _switch_hold = false;
    dsp::GenWhiteNoiseFast                             _noise_gen;
    std::array<bool, 2>                                _noise_ready_arr{false, false};
    bool                                               _noise_stereo_flag    = false;
    bool                                               _sub_usage_flag       = true;
    bool                                               _generated_sound_flag = false;
    std::atomic<bool>                                  _gui_kbd_flag{false};
};
