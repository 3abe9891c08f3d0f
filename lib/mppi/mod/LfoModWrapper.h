#pragma once

#include "dsp/dyn/RampExp.h"
#include "dsp/lfo/LfoModule.h"
#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/core/iface/NotifierInterface.h"
#include "mppi/mod/LfoParamBase.h"
#include "mppi/mod/ModDest.h"
#include "mppi/mod/ModDestContainerInterface.h"
#include "mppi/mod/ModWrapperBase.h"
#include "mppi/mod/ParamLfo.h"
#include "mppi/units/TempoParamBase.h"

#include <atomic>
#include <string>

namespace mppi
{

class PluginInternal;
class TimeUnit;

// One parameter's own LFO. Its settings are parameters of their own (registered with the plug-in,
// so the host can automate them and MIDI can modulate them); the period is kept in beats and
// follows the tempo. Each note-on on the trigger destination restarts the fade-in and, with resync
// on, jumps the LFO to the resync phase. The output (LFO value x depth) is read by the owning
// parameter after each tick.
//
// do_tick, mod_value_changed and set_phase run on the audio thread; sub-parameter notifications
// come from any thread and only raise the atomic dirty flag, so settings are read at the next
// tick.
class LfoModWrapper : public LfoParamBase,
                      public TempoParamBase,
                      public NotifierInterface,
                      public NotifiedInterface,
                      public ModWrapperBase,
                      public ModDestContainerInterface
{
public:
    enum Mask
    {
        Mask_SNH     = 0x08,
        Mask_SMOOTH  = 0x10,
        Mask_RESYNC  = 0x20,
        Mask_FADE_IN = 0x40
    };

    using Period = ParamLfoPer<TimeUnit::BasicUnitType_BEATS>;
    using FadeIn = ParamLfoFadeIn<TimeUnit::BasicUnitType_BEATS>;

    LfoModWrapper();

    // Creates and registers, in host-index order: period, depth, waveform, then S&H, smooth,
    // resync and fade-in as the mask asks. [main]
    void init(const std::string& name, int mask, PluginInternal& plugin, int category);
    void set_name(const std::string& name);  // the trigger destination's
    void set_poly_mode(bool poly_flag);
    void set_default_state();

    void  set_phase(float phase) override;  // [audio] applied at the next tick
    float get_cur_phase() const override;   // [audio]
    void  update_time() override;
    void  notify(NotifierInterface& source) override;  // [any]

    int            get_nbr_dest() override { return 1; }
    const ModDest& use_dest(int /*index*/) const override { return _trig_dest; }
    ModDest&       use_dest(int /*index*/) override { return _trig_dest; }
    void           mod_value_changed(ModDest* dest_ptr) override;  // [audio] note trigger
    void           dest_connection_changed(ModDest* /*dest_ptr*/) override {}

    dsp::LfoModule& use_lfo() noexcept { return _lfo; }
    dsp::RampExp&   use_fade() noexcept { return _fade; }

    Period*         use_period() const noexcept { return _period_ptr; }
    ParamLfoDepth*  use_depth() const noexcept { return _depth_ptr; }
    ParamLfoWf*     use_wf() const noexcept { return _wf_ptr; }
    ParamLfoSh*     use_snh() const noexcept { return _snh_ptr; }
    ParamLfoSmooth* use_smooth() const noexcept { return _smooth_ptr; }
    ParamLfoResync* use_resync() const noexcept { return _resync_ptr; }
    FadeIn*         use_fade_in() const noexcept { return _fade_in_ptr; }
    float           get_polarity() const noexcept { return _polarity; }
    bool            is_resync_on() const noexcept { return _resync_flag; }
    // A phase request not yet taken by the next tick; per-voice copies follow it.
    bool is_phase_pending() const noexcept
    {
        return _phase_pending_flag.load(std::memory_order_acquire);
    }
    float get_pending_phase() const noexcept
    {
        return _pending_phase.load(std::memory_order_relaxed);
    }
    // True when a tick would change nothing and tell no one: no settings or phase to take, the
    // LFO off and its trigger already inactive, no probe. [audio]
    bool is_still() const noexcept
    {
        return !_dirty_flag.load(std::memory_order_acquire) &&
               !_phase_pending_flag.load(std::memory_order_acquire) && _amount < 0.001f &&
               !_trig_dest.is_active() && !has_probe();
    }
    // The phase as the last tick left it, for readers off the audio thread (program store). [any]
    float get_published_phase() const noexcept
    {
        return _published_phase.load(std::memory_order_relaxed);
    }

protected:
    void do_tick(int nbr_spl, float& val, float& amount) override;  // [audio]

private:
    void refresh_settings();
    void apply_period();  // the period from beats, then the listener
    void set_trig_activity(bool active_flag);

    TimeUnit*          _unit_ptr = nullptr;
    ModDest            _trig_dest;
    dsp::LfoModule     _lfo;
    dsp::RampExp       _fade;
    ParamLfoDepth*     _depth_ptr    = nullptr;
    ParamLfoWf*        _wf_ptr       = nullptr;
    Period*            _period_ptr   = nullptr;
    ParamLfoSh*        _snh_ptr      = nullptr;
    ParamLfoSmooth*    _smooth_ptr   = nullptr;
    ParamLfoResync*    _resync_ptr   = nullptr;
    FadeIn*            _fade_in_ptr  = nullptr;
    float              _resync_phase = 0.f;
    float              _polarity     = 1.f;
    bool               _resync_flag  = false;
    std::atomic<float> _pending_phase{0.f};
    std::atomic<bool>  _dirty_flag{true};
    std::atomic<bool>  _phase_pending_flag{false};
    std::atomic<float> _published_phase{0.f};
};

}  // namespace mppi
