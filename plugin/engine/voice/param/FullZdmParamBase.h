#pragma once

#include "basic/SharedPtr.h"
#include "engine/FastLoops.h"
#include "dsp/dyn/ParamInertia.h"
#include "engine/voice/param/ParModifier.h"
#include "mppi/core/iface/NotificationFlag.h"
#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/core/iface/NotifierInterface.h"
#include "mppi/mod/AdsrModWrapper.h"
#include "mppi/mod/LfoModWrapper.h"
#include "mppi/mod/LfoParamBase.h"
#include "mppi/mod/ModProbeInterface.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/TempoParamBase.h"

#include <atomic>
#include <cstdint>

namespace mppi
{
class MidiModParam;
class ModChannel;
class PluginInternal;
class TimeUnit;
}  // namespace mppi

// One automatable sound parameter on the engine side, with its own LFO and envelope: once per
// sub-block the smoothed parameter value, the LFO, the envelope and the parameter's MIDI
// modulation combine into the modulated value. How they combine is the derived template's
// modifier; this base rule adds them in normalised units.
//
// Threads: init and set_default_state on the main thread while nothing renders; tick and the
// readers on the audio thread. Parameter writes notify from the writer's thread (editor, host
// chunk, morpher): notify only raises atomic flags and the next tick takes the new value into
// the inertia, so the audio thread's state has one writer.
class FullZdmParamBase : public mppi::TempoParamBase,
                         public mppi::LfoParamBase,
                         public mppi::NotifiedInterface,
                         public mppi::NotifierInterface
{
public:
    static constexpr int LFO_MASK       = 63;  // period .. resync, no fade-in
    static constexpr int NBR_SUB_PARAM  = 13;  // 6 LFO + 7 envelope
    static constexpr int SUB_NBR_OFFSET = 100;

    FullZdmParamBase();
    FullZdmParamBase(const FullZdmParamBase&)            = delete;
    FullZdmParamBase& operator=(const FullZdmParamBase&) = delete;
    ~FullZdmParamBase() override                         = default;

    // Registers the parameter and its 13 sub-parameters under 14 consecutive indices and wires
    // them. The parameter's own init has run. plugin must be the DSP object (std::bad_cast
    // otherwise). [main]
    void init(basic::SharedPtr<mppi::NormalizedParamInterface> param_sptr,
              mppi::PluginInternal& plugin, int number, mppi::ModChannel& trigger);

    // [audio] once per sub-block, before reading. A master that found nothing to step sleeps:
    // its ticks look at two fields until something raises its wake flag.
    void tick(long nbr_spl) noexcept
    {
        if (_asleep_flag && !_wake_flag.load(std::memory_order_acquire) && FastLoops::is_on())
        {
            return;
        }
        tick_awake(nbr_spl);
    }
    virtual void update_val() noexcept;        // [audio]

    void  notify(mppi::NotifierInterface& sender) override;  // [any]
    void  update_time() override;                            // [main] tempo changed
    void  set_phase(float phase) override;                   // [audio] taken at the LFO's tick
    float get_cur_phase() const override;                    // [audio]

    void set_default_state(double val_nat);   // [main]
    void clear_buffers();                     // [main, audio]
    void set_sample_freq(float sample_freq);  // [main]
    void set_inertia_time(float t) noexcept;  // s, 0: changes jump
    // Ends a glide at its target and takes the value from there. [audio]
    void land() noexcept;
    // Jumps to the parameter's value, a write not yet ticked included. [audio]
    void land_on_param() noexcept;

    void set_main_probe(mppi::ModProbeInterface& probe) noexcept;  // [gui]
    void remove_main_probe() noexcept;                             // [gui]
    void set_midi_probe(mppi::ModProbeInterface& probe) noexcept;  // [gui]
    void remove_midi_probe() noexcept;                             // [gui]

    // Ends a sleep: for changes that reach the modulators without a notification. [any]
    void wake() noexcept { _wake_flag.store(true, std::memory_order_release); }

    bool is_mod_active() const noexcept;
    void compute_min_max(double& min_val, double& max_val) const;

    double get_mod_val() const noexcept { return _mod_val; }
    float  get_mod_val_norm() const noexcept { return _mod_val_norm; }
    float  get_midi_mod() const noexcept { return _midi_mod; }
    double get_inertia_val() const noexcept { return _inertia.get_val(); }

    mppi::NotificationFlagCascade&  use_lfo_flag() noexcept { return _lfo_flag; }
    mppi::NotificationFlagCascade&  use_adsr_flag() noexcept { return _adsr_flag; }
    mppi::NotificationFlagCascade&  use_midi_flag() noexcept { return _midi_flag; }
    mppi::NormalizedParamInterface* use_param() const noexcept { return _param_sptr.get(); }
    mppi::LfoModWrapper&            use_lfo() noexcept { return _lfo; }
    mppi::AdsrModWrapper&           use_adsr() noexcept { return _adsr; }
    mppi::TimeUnit*                 get_time_unit() const noexcept { return _time_unit_ptr; }

    // With an epoch set, the parameter's value and MIDI change count (0 without MIDI
    // modulation) as the last tick read them. The epoch, shared by the masters of one engine,
    // moves at every tick that finds either changed, so copies grouped on it compare nothing
    // while it stays. [audio]
    float    get_snap_val() const noexcept { return _snap_val; }
    uint32_t get_snap_count() const noexcept { return _snap_count; }
    void set_snap_epoch(uint32_t* epoch_ptr) noexcept  // [main]
    {
        _snap_epoch_ptr = epoch_ptr;
        wake();
    }
    const uint32_t* get_snap_epoch() const noexcept { return _snap_epoch_ptr; }
    // While asleep the master's ticks step nothing, so its LFO's output stands still. The wake
    // count moves each time a sleep ends, and with it the epoch; the epoch moves too when a
    // sleep begins. [audio]
    bool     is_asleep() const noexcept { return _asleep_flag; }
    uint32_t get_wake_count() const noexcept { return _wake_count; }

    // The parameter's curve at the last base a per-voice copy asked for: copies whose bases
    // move together (the parameter itself moving) map each base once. [audio] copies only
    const LastBaseMap& use_voice_base_map() const noexcept { return _voice_base_map; }

protected:
    // The modifier's range and links, set once the parameter is registered. [main]
    virtual void do_init_range() {}
    // (LFO + envelope) + MIDI modulation, normalised units; also stores the MIDI part.
    float collect_mod() noexcept;
    void  store_mod_val(double val) noexcept;

    basic::SharedPtr<mppi::NormalizedParamInterface> _param_sptr;

private:
    void jump_inertia(float val) noexcept;
    void take_snapshot() noexcept;
    void tick_awake(long nbr_spl) noexcept;
    bool is_still() const noexcept;

    // Read by every tick, so together in one cache line with the snapshot the copies read.
    bool                          _asleep_flag = false;  // [audio]
    std::atomic<bool>             _wake_flag{true};      // raised by whatever may end the sleep
    float                         _snap_val       = 0.f;
    uint32_t                      _snap_count     = 0;
    uint32_t                      _wake_count     = 0;
    uint32_t*                     _snap_epoch_ptr = nullptr;

    mppi::TimeUnit*               _time_unit_ptr = nullptr;
    mppi::NotificationFlagCascade _lfo_flag;
    mppi::NotificationFlagCascade _adsr_flag;
    mppi::NotificationFlagCascade _midi_flag;
    mppi::LfoModWrapper           _lfo;
    mppi::AdsrModWrapper          _adsr;
    dsp::ParamInertia             _inertia;
    float                         _inertia_time   = 0.f;  // s
    float                         _inertia_target = 0.f;  // last value given to the inertia
    double                        _mod_val        = 0.0;
    float                         _mod_val_norm   = 0.f;
    float                         _midi_mod       = 0.f;
    std::atomic<bool>             _dirty_flag{true};
    std::atomic<bool>             _param_changed_flag{false};  // the inertia needs a new target
    const mppi::MidiModParam*     _midi_ptr       = nullptr;   // the parameter, when it takes MIDI
    LastBaseMap                   _voice_base_map;
    uint32_t                      _midi_read_count = 0;  // at the last reading of the modulation
    bool                          _midi_read_flag  = false;
    std::atomic<mppi::ModProbeInterface*> _main_probe_ptr{nullptr};
    std::atomic<mppi::ModProbeInterface*> _midi_probe_ptr{nullptr};
};
