#pragma once

#include "dsp/dyn/AdsrLin.h"
#include "mppi/mod/ModDest.h"
#include "mppi/mod/ModDestContainerInterface.h"
#include "mppi/mod/ModWrapperBase.h"
#include "mppi/core/iface/NotifiedInterface.h"
#include "mppi/core/iface/NotifierInterface.h"
#include "mppi/mod/ParamAdsr.h"
#include "mppi/units/TempoParamBase.h"

#include <atomic>
#include <string>

namespace mppi
{

class PluginInternal;
class TimeUnit;

// One parameter's own ADSR envelope. Its seven settings are parameters of their own (registered
// with the plug-in, modulated by MIDI); the times are kept in beats and follow the tempo. Note
// triggers arrive on the trigger destination: a value above 0 starts the envelope with that
// velocity, below -0.5 releases it. The envelope runs only while |amount| > 0.001.
//
// do_tick runs on the audio thread; sub-parameter and trigger notifications only raise atomic
// flags that the next tick consumes.
class AdsrModWrapper : public TempoParamBase,
                       public NotifierInterface,
                       public NotifiedInterface,
                       public ModWrapperBase,
                       public ModDestContainerInterface
{
public:
    AdsrModWrapper();

    // Creates and registers, in host-index order: amount, attack, decay, sustain time, sustain
    // level, release, then velocity when asked. [main]
    void init(const std::string& name, PluginInternal& plugin, int category, bool velo_flag);
    void set_name(const std::string& name);  // the trigger destination's
    void set_poly_mode(bool poly_flag);
    void set_default_state();

    void update_time() override;
    void notify(NotifierInterface& source) override;  // [any]

    int            get_nbr_dest() override { return 1; }
    const ModDest& use_dest(int /*index*/) const override { return _trig_dest; }
    ModDest&       use_dest(int /*index*/) override { return _trig_dest; }
    void           mod_value_changed(ModDest* dest_ptr) override;  // [any] trigger
    void           dest_connection_changed(ModDest* /*dest_ptr*/) override {}

    dsp::AdsrLin& use_env() noexcept { return _env; }

    ParamAdsrAmt*     use_amount() const noexcept { return _amt_ptr; }
    ParamAdsrAtk*     use_attack() const noexcept { return _atk_ptr; }
    ParamAdsrDcy*     use_decay() const noexcept { return _dcy_ptr; }
    ParamAdsrSusTime* use_sus_time() const noexcept { return _sus_time_ptr; }
    ParamAdsrSusLvl*  use_sus_lvl() const noexcept { return _sus_lvl_ptr; }
    ParamAdsrRls*     use_release() const noexcept { return _rls_ptr; }
    ParamAdsrVelo*    use_velo() const noexcept { return _velo_ptr; }
    bool              is_running() const noexcept { return _running_flag; }
    float             get_velo_sens() const noexcept { return _velo_sens; }

    // True when a tick would change nothing and tell no one: no settings or trigger to take,
    // the envelope off and its trigger already inactive, no probe. [audio]
    bool is_still() const noexcept
    {
        return !_param_changed_flag.load(std::memory_order_acquire) &&
               !_trig_changed_flag.load(std::memory_order_acquire) && !_running_flag &&
               !_trig_dest.is_active() && !has_probe();
    }

    static constexpr float ENDLESS_SUSTAIN = 1999.f;  // s, for a sustain time of 256 beats

protected:
    void do_tick(int nbr_spl, float& val, float& amount) override;  // [audio]

private:
    void set_trig_activity(bool active_flag);

    ModDest           _trig_dest;
    TimeUnit*         _unit_ptr = nullptr;
    dsp::AdsrLin      _env;
    bool              _running_flag = false;
    ParamAdsrAmt*     _amt_ptr      = nullptr;
    ParamAdsrAtk*     _atk_ptr      = nullptr;
    ParamAdsrDcy*     _dcy_ptr      = nullptr;
    ParamAdsrSusTime* _sus_time_ptr = nullptr;
    ParamAdsrSusLvl*  _sus_lvl_ptr  = nullptr;
    ParamAdsrRls*     _rls_ptr      = nullptr;
    ParamAdsrVelo*    _velo_ptr     = nullptr;
    float             _velo         = 0.f;  // trigger value of the last note-on
    float             _velo_sens    = 1.f;
    std::atomic<bool> _param_changed_flag{true};
    std::atomic<bool> _trig_changed_flag{true};
};

}  // namespace mppi
