#pragma once

#include "engine/AudioBus.h"
#include "engine/malv/MorphLevelMatch.h"
#include "engine/voice/param/ZdmParamDspInterface.h"
#include "presets/banks/BankConverter.h"
#include "presets/codec/StateChunkOwnerInterface.h"
#include "presets/codec/StateChunkSerializer.h"
#include "presets/mgr/ZdmDspPresetStLd.h"
#include "presets/samples/SampleBanker.h"
#include "presets/samples/SplDsp.h"
#include "presets/samples/SplDspOwnerInterface.h"
#include "presets/samples/TotalSampleObject.h"

#include "basic/LockFreeBuffer.h"
#include "basic/LockFreeRingFifo.h"
#include "basic/SharedPtr.h"
#include "mppi/core/iface/NotificationFlag.h"
#include "mppi/core/iface/PluginInternal.h"
#include "mppi/core/morph/PMorpherDspPart.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/MetaPProgChangeDspPart.h"
#include "mppi/core/setting/SettingDspMixin.h"
#include "mppi/hp/HPDspPart.h"
#include "mppi/hp/HPGuiUpdateInterface.h"
#include "mppi/malv/MalvDspPart.h"
#include "mppi/midi/MidiChannelFilter.h"
#include "mppi/midi/MidiReceiverInterface.h"
#include "mppi/midi/mod/MidiModFilterTrigVelo.h"
#include "mppi/midi/queue/MidiGuiFifo.h"
#include "mppi/midi/queue/MidiReceiverAsync2Sync.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mpc/MPCDspPart.h"
#include "mppi/param/PinProperty.h"
#include "mppi/units/FreqUnit.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace mppi
{
class MidiGuiKbdMgrInterface;
}
class Effect;
class MixStage;
class ParamTempo;
class SynthCore;
class ZDMalvarinBkg;
class ZdmMalvAlgoMgr;

// The plug-in's DSP part: owns the sound engine (synth core, mix stage, effect, Malvarin
// algorithms), the audio bus, the time-stamped MIDI queue with its receiver chain, the sample
// side, the program store and the program bank. Its block loop cuts host blocks into sub-blocks
// of at most 64 samples at MIDI time stamps, dispatches the due events, ticks modulation and
// renders each sub-block into the host outputs.
//
// Threads: construction, init, set_default_state, restore and the program calls on the main
// thread while no block runs. The block calls, update_bank and the MIDI input on the audio
// thread. Requests from the editor or the host's idle thread (oversampling, panic, synth channel,
// clear, tempo, editor attach) only store an atomic value that the next block takes. Programs
// applied on the main thread reach the audio thread the same way (parameter flags, the sample
// request ring, pending LFO phases); banks go through the host's hand-over. The editor
// reads what its keyboard must show from the GUI update ring; its own keyboard and wheels come in
// through the GUI MIDI ring.
class ZDMalvarinDsp : public virtual mppi::DspInterface,
                      public virtual mppi::PluginInternal,
                      public virtual mppi::HPDspPart,
                      public mppi::PMorpherDspPart,
                      public mppi::MetaPProgChangeDspPart,
                      public mppi::MPCDspPart,
                      public mppi::MalvDspPart,
                      public mppi::SettingDspMixin,
                      public virtual mppi::MidiReceiverInterface,
                      public ZdmParamDspInterface,
                      public SplDspOwnerInterface,
                      public StateChunkOwnerInterface,
                      public mppi::HPGuiUpdateInterface
{
public:
    static constexpr int    NBR_PARAM        = 1216;
    static constexpr int    NBR_PARAM_ALLOC  = 1280;   // values reserved per program
    static constexpr long   EXTRA_BYTE_ALLOC = 17812;  // extra bytes reserved per program
    static constexpr long   EXTRA_BYTE_MAX   = 16788;  // the product's preset extra bytes
    static constexpr int    MAX_NBR_PROG     = 12;
    static constexpr int    MAX_SUB_BLOCK    = 64;
    static constexpr int    HIDDEN_MPC       = 7;  // first hidden index of the MIDI control
    static constexpr float  MORPH_FREQ_MIN   = 10000;
    static constexpr float  MORPH_FREQ_MAX   = 30000;
    static constexpr int    GUI_UPDATE_SIZE  = 1024;
    static constexpr double TEMPO_MIN        = 60;
    static constexpr double TEMPO_MAX        = 240;
    static constexpr double TEMPO_DEF        = 120;
    static constexpr int    NRPN_CC          = 99;
    static constexpr long   MIN_SAMPLE_FREQ  = 42000;
    static constexpr long   MAX_SAMPLE_FREQ  = 384000;

    static constexpr char RSRC_TYPE_0[]      = "VTPB";
    static constexpr char RSRC_BANK_NAME_0[] = "default_preset_bank";

    // What the editor must show, queued by the audio thread: its keyboard's notes and wheels,
    // and parameter values written there.
    struct GuiUpdate
    {
        enum Type : int
        {
            Type_NOTE_ON = 0,
            Type_NOTE_OFF,
            Type_ALL_NOTES_OFF,
            Type_PITCH_BEND,   // val: semitones
            Type_MOD_WHEEL,    // val: 0..1
            Type_HOST_PARAM,   // note: parameter index, val: normalised, flag: write priority
            Type_HIDDEN_PARAM  // note: hidden-parameter index, val: normalised
        };
        Type  _type = Type_NOTE_ON;
        int   _note = 0;
        float _val  = 0;
        int   _flag = 0;
    };

    // Told of every sub-block once it is rendered, before the velocity trigger is put back to
    // rest; for measuring and diagnosis. [audio]
    class SubBlockObserver
    {
    public:
        virtual ~SubBlockObserver()                            = default;
        virtual void on_sub_block(long pos, long len) noexcept = 0;
    };

    ZDMalvarinDsp();
    ~ZDMalvarinDsp() override;
    ZDMalvarinDsp(const ZDMalvarinDsp&)            = delete;
    ZDMalvarinDsp& operator=(const ZDMalvarinDsp&) = delete;

    // mppi::DspInterface
    int                     init() override;
    void                    set_default_state() override;
    void                    restore() override;
    mppi::HostDspInterface* get_host() const override { return _host_ptr; }
    void                    set_host(mppi::HostDspInterface& host) override;  // owned
    // Gives the host services back to a caller that keeps them (they are not deleted then).
    mppi::HostDspInterface* release_host() noexcept;
    mppi::GuiInterface*     get_gui() const override { return _gui_ptr; }
    // [main] Parameter records are queued for the editor from here on.
    void set_gui(mppi::GuiInterface& gui) override;
    // [main] The editor is going away: nothing more is queued for it.
    void                     clear_gui() noexcept;
    bool                     is_gui_linked() const noexcept { return _gui_link_flag.load(); }
    int                      get_nbr_in_pin() const override { return 0; }
    const mppi::PinProperty& get_input_pin_prop(int) const override { return _in_pin; }
    int                      get_nbr_out_pin() const override { return 1; }
    const mppi::PinProperty& get_output_pin_prop(int) const override { return _out_pin; }
    long                     get_min_sample_freq() const override { return MIN_SAMPLE_FREQ; }
    long                     get_max_sample_freq() const override { return MAX_SAMPLE_FREQ; }
    void                     set_sample_freq(float sample_freq) override;
    int                      get_nbr_param() const override { return NBR_PARAM; }
    void                     set_program_name(const std::string& name) override;
    std::string              get_program_name() const override { return _program_name; }
    void                     send_scalar_msg(int id, float val) override;  // [audio]
    void        update_bank(basic::LockFreeBuffer<mppi::BankManager>& bank_buf) override;
    double      get_property(const char* name_0) const override;
    std::string get_string_property(const char* name_0) const override;
    void        clear_buffers() override;       // [any]
    void        set_tempo(float bpm) override;  // [any]
    void        land_program_req() override;    // [any]
    using mppi::PluginInternal::get_param_ref;

    // ZdmParamDspInterface
    void              register_zdm_param(mppi::NormalizedParamInterface& param,
                                         FullZdmParamBase&               full_param) override;
    FullZdmParamBase* get_zdm_param(const mppi::NormalizedParamInterface* param_ptr) const override;
    MutatorList&      use_param_mutator_list() override;
    const SharedMutators& use_shared_mutators() const override;
    mppi::FreqUnit*       get_freq_unit() noexcept override { return &_freq_unit; }
    void                  notify_trig_mode(int mode) override;
    void                  post_gui_kbd_all_notes_off() noexcept override;
    void                  post_gui_kbd_pitch_bend(float semitones) noexcept override;

    // Requests taken by the next block. [any]
    int  get_ovrspl() const noexcept override { return _ovrspl.load(); }
    void set_ovrspl(int ovrspl) noexcept override;
    void send_midi_panic_async() noexcept { _panic_req.store(true); }
    int  get_synth_channel() const noexcept override { return _synth_channel_req.load(); }
    void set_synth_channel(int chn) noexcept override;

    // StateChunkOwnerInterface [main]
    void get_state_program(mppi::ProgramSlot& prog) override;
    void apply_state_program(const mppi::ProgramSlot& prog) override;
    void visit_state_bank(const std::function<void(const mppi::BankManager&)>& fnc) override;
    void apply_state_bank(const mppi::BankManager& bank) override;
    mppi::HPDspMgrInterface& use_state_hp_mgr() override { return use_hp_dsp_mgr(); }
    mppi::HPDspCmdInterface& use_state_hp_cmd() override { return use_hp_dsp_cmd(); }
    // [gui] The editor's keyboard on open, null on close. The audio thread only sees a flag.
    void set_gui_kbd_mgr(mppi::MidiGuiKbdMgrInterface* mgr_ptr) noexcept;
    bool is_gui_kbd_attached() const noexcept { return _gui_kbd_flag.load(); }

    // [audio] A host-parameter value for the editor's control, written off the editor's thread.
    void post_gui_param(int index, float val, int flag) noexcept;
    // mppi::HPGuiUpdateInterface [audio]
    void push_hp_update(int index, float val) noexcept override;

    // [gui] The GUI update ring; the refresh flag says records were dropped, so the editor
    // must redraw its controls and keyboard from the state.
    bool pop_gui_update(GuiUpdate& update) noexcept { return _gui_update_fifo.pop(update); }
    bool take_gui_refresh_all() noexcept { return _gui_refresh_flag.exchange(false); }
    // [gui] The editor's own keyboard and wheels.
    mppi::MidiGuiFifo& use_gui_midi_fifo() noexcept { return _gui_midi_fifo; }

    void set_sub_block_observer(SubBlockObserver* obs_ptr) noexcept
    {
        _observer_ptr = obs_ptr;
    }                              // [main]
    void update_param() noexcept;  // [audio] a tempo change reaches the tempo-synced LFOs
    int  load_default_bank();

    SynthCore*      use_synth_core() const noexcept { return _synth_core_ptr; }
    MixStage*       use_mix_stage() const noexcept { return _mix_stage_ptr; }
    Effect*         use_effect() const noexcept { return _effect_ptr; }
    ZdmMalvAlgoMgr* use_malv_algo_mgr() const noexcept { return _malv_algo_mgr_ptr; }
    SplDsp&         use_spl_dsp() noexcept { return _spl_dsp; }
    SampleBanker&   use_sample_banker() noexcept { return _sample_banker; }
    basic::SharedPtr<TotalSampleObject> use_total_sample_object() const
    {
        return _total_sample_object;
    }
    ParamTempo*                       get_tempo_param() const noexcept { return _tempo_param_ptr; }
    mppi::BankManager&                use_bank() noexcept { return _bank; }
    AudioBus&                         use_bus() noexcept { return _bus; }
    mppi::MidiReceiverAsync2Sync<64>& use_midi_queue() noexcept { return _midi_queue; }
    mppi::MidiModFilterTrigVelo&      use_velo_trigger() noexcept { return _velo_trigger; }
    mppi::ModChannel&                 use_trigger_channel() noexcept { return _trigger_channel; }
    const std::map<const mppi::NormalizedParamInterface*, FullZdmParamBase*>&
    use_zdm_params() const noexcept
    {
        return _zdm_params;
    }

    // The tempo the host's bpm folds to: octaves up below 60, down above 240; 0 when it is
    // not a usable tempo (not finite, 0 or negative).
    static double fold_tempo(double bpm) noexcept;

protected:
    // SplDspOwnerInterface: the core exists from construction to destruction.
    SynthCore& do_use_synth_core() noexcept override { return *_synth_core_ptr; }

    // mppi::DspInterface
    void                          do_set_bkg(mppi::BkgInterface& bkg) override;
    mppi::BkgInterface*           do_get_bkg() const override;
    basic::SerializableInterface* do_get_serializer() const override;
    mppi::BankConverterInterface* do_get_converter() const override;
    void                          do_set_program(const mppi::ProgramSlot& prog) override;
    void                          do_get_program(mppi::ProgramSlot& prog) override;
    int do_process_replacing(float** out_ptr_arr, const float** in_ptr_arr, long nbr_spl,
                             bool flag) override;
    int do_process_mix(float** out_ptr_arr, const float** in_ptr_arr, long nbr_spl,
                       bool flag) override;

    // mppi::MidiReceiverInterface: the host adapter's MIDI input, just before the block.
    void do_set_time_stamp(long time_stamp) override;
    int  do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                              bool trig) override;
    int  do_send_midi_note_off(int chn, int note, float velo) override;
    int  do_send_midi_velo(int chn, int note, float value) override;
    int  do_send_midi_pitch_bend(int chn, float bend) override;
    int  do_send_midi_program_change(int chn, long program) override;
    int  do_send_midi_cc(int chn, int number, int value) override;
    int  do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override;

private:
    // Tells the morpher which parameters set how loud the sound is, and which shape a note or
    // a band. [main, init]
    void mark_morph_levels();
    void allocate_objects();
    void deallocate_objects() noexcept;
    void process_block(float** out_ptr_arr, long nbr_spl) noexcept;
    void tick(long nbr_spl) noexcept;
    // [main] morph_sound: a saved sound a morph made, which keeps its guard.
    void put_program(const mppi::ProgramSlot& prog, bool morph_sound = false);
    void process_frame_stereo(float** out_ptr_arr, long pos, long nbr_spl) noexcept;
    void process_frame_mono(float** out_ptr_arr, long pos, long nbr_spl) noexcept;
    void update_mix_stage(long nbr_spl) noexcept;
    void write_output(float* dst_ptr, const float* src_ptr, long nbr_spl) const noexcept;
    void sync_clear_buffers() noexcept;
    void land_program() noexcept;
    void take_waiting_switch() noexcept;
    bool is_sounding() const noexcept { return _out_level > SOUNDING_LEVEL; }
    void measure_output(long nbr_spl, bool stereo_flag) noexcept;
    void apply_tempo() noexcept;
    void refresh_host_tempo_flag();
    // The answer to MISSING_SAMPLES. [main]
    std::string format_missing_samples() const;
    void post_gui_update(const std::atomic<bool>& gate, GuiUpdate::Type type, int note, float val,
                         int flag = 0) noexcept;
    void reserve_bank();
    // src as the audio thread installs it: at most 12 programs of every parameter, values that
    // are not finite at their default, the others held to [0, 1]. [any]
    void copy_bank_in(const mppi::BankManager& src, mppi::BankManager& dst) const;
    void all_notes_off_synth() noexcept;

    mppi::HostDspInterface* _host_ptr = nullptr;  // owned
    mppi::GuiInterface*     _gui_ptr  = nullptr;
    ZDMalvarinBkg*          _bkg_ptr  = nullptr;
    std::string             _init_failure_text;  // why init failed, for the host
    mppi::FreqUnit          _freq_unit;
    ParamTempo*             _tempo_param_ptr = nullptr;  // owned by the registry
    mppi::NotificationFlag  _tempo_flag;
    float                   _sample_freq = 0;
    std::atomic<bool>       _clear_req{false};
    bool                    _mix_output = false;
    std::string             _program_name;
    mppi::PinProperty       _in_pin;
    mppi::PinProperty       _out_pin;
    mppi::BankManager       _bank;
    AudioBusStore           _bus_store;
    AudioBus&               _bus;
    SynthCore*              _synth_core_ptr = nullptr;
    MixStage*               _mix_stage_ptr  = nullptr;
    Effect*                 _effect_ptr     = nullptr;
    std::map<const mppi::NormalizedParamInterface*, FullZdmParamBase*> _zdm_params;
    SampleBanker                                                       _sample_banker;
    SplDsp                                                             _spl_dsp;
    basic::SharedPtr<TotalSampleObject>                                _total_sample_object;
    mppi::MidiModFilterTrigVelo                                        _velo_trigger;
    mppi::ModChannel                                                   _trigger_channel;
    ZdmMalvAlgoMgr*                                                    _malv_algo_mgr_ptr = nullptr;
    mppi::MidiGuiKbdMgrInterface*    _gui_kbd_mgr_ptr = nullptr;  // never used by the audio thread
    std::atomic<bool>                _gui_kbd_flag{false};
    std::atomic<bool>                _gui_link_flag{false};
    mppi::MidiReceiverAsync2Sync<64> _midi_queue;
    mppi::MidiChannelFilter          _synth_channel;
    ZdmDspPresetStLd                 _preset_st_ld;  // [main]
    std::atomic<int>                 _ovrspl{1};
    std::atomic<bool>                _ovrspl_changed{false};
    std::atomic<bool>                _panic_req{false};
    std::atomic<int>                 _synth_channel_req{-1};
    std::atomic<double>              _tempo_req{0};
    std::atomic<bool>                _tempo_req_flag{false};
    mppi::MidiGuiFifo                _gui_midi_fifo;
    basic::LockFreeRingFifo<GuiUpdate> _gui_update_fifo{GUI_UPDATE_SIZE};
    std::atomic<bool>                  _gui_refresh_flag{false};
    SubBlockObserver*                  _observer_ptr = nullptr;
    StateChunkSerializer               _state_serializer{*this};
    BankConverter                      _converter;
    // Keep the state writer and the audio thread's bank install apart without the audio
    // thread waiting: it leaves a bank pending while the writer reads the bank.
    std::atomic<bool> _bank_visit_flag{false};
    // The values of the program put in place last, for the audio thread to stop a morph that
    // would go on writing over them and end the morph guard. [main -> audio]
    struct PutProgram
    {
        ZdmDspPresetStLd::ValueArray _val_arr{};
        int                          _nbr         = 0;
        bool                         _morph_sound = false;  // a saved sound a morph made
    };
    basic::LockFreeBuffer<PutProgram> _put_prog_buf;
    // A state restored or a program put in place: the next block lands every setting before its
    // notes. [any -> audio]
    std::atomic<bool> _prog_land_flag{false};
    // A program to land and an oversampling factor to take, waiting for the output's dip. The
    // output's peak, falling 60 dB a second: below -60 dBFS nothing sounds. [audio]
    static constexpr float SOUNDING_LEVEL = 1e-3f;
    bool                   _land_wait     = false;
    bool                   _ovrspl_wait   = false;
    float                  _out_level     = 0.f;
    float                  _blk_peak      = 0.f;  // of the block so far
    // The smoothed levels that a morph's switch lands at once, under the output's dip. [init]
    std::vector<FullZdmParamBase*>   _level_full_arr;
    std::unique_ptr<MorphLevelMatch> _level_match_uptr;  // lowers a morph's target, see there
    std::atomic<bool>                _bank_install_flag{false};
};
