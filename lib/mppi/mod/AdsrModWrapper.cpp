/*
 * Computes one envelope's value and amount per tick from sub-parameter settings and note triggers.
 * do_tick takes the settings flag first, then the trigger flag, and only then advances the
 * envelope, so a note that arrives together with new settings starts with them. The settings flag
 * begins raised and do_tick reads the amount pointer unchecked, so init has to run before the
 * first tick. update_time turns beats into envelope times, both when called from outside and from
 * within do_tick.
 */
#include "mppi/mod/AdsrModWrapper.h"

#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/param/ParamRegistration.h"
#include "mppi/units/TimeUnit.h"
#include "zel/conc/TakeFlag.h"

#include <cmath>

namespace mppi
{

AdsrModWrapper::AdsrModWrapper() { _trig_dest.set_container(this); }

void AdsrModWrapper::init(const std::string& name, PluginInternal& plugin, int category,
                          bool velo_flag)
{
    _unit_ptr       = &plugin.get_time_unit();
    TimeUnit&   tu  = *_unit_ptr;
    const char* n_0 = name.c_str();
    // Registration order is host-index order.
    _amt_ptr = create_and_register_param<ParamAdsrAmt>(plugin, *this, 0.0, category, n_0);
    _atk_ptr = create_and_register_param<ParamAdsrAtk>(plugin, *this, 0.0, category, n_0, tu);
    _dcy_ptr = create_and_register_param<ParamAdsrDcy>(plugin, *this, 0.0, category, n_0, tu);
    _sus_time_ptr =
        create_and_register_param<ParamAdsrSusTime>(plugin, *this, 1.0, category, n_0, tu);
    _sus_lvl_ptr = create_and_register_param<ParamAdsrSusLvl>(plugin, *this, 1.0, category, n_0);
    _rls_ptr     = create_and_register_param<ParamAdsrRls>(plugin, *this, 0.0, category, n_0, tu);
    set_name(name);
    // Without velocity, _velo_ptr stays null and _velo_sens keeps its initial 1, so the trigger
    // value scales the envelope in full. The pointer lists here and in the methods below then
    // carry a null last entry.
    if (velo_flag)
    {
        // Created at 0.0 (normalised 0.5); the default state then puts it at 1.0.
        _velo_ptr = create_and_register_param<ParamAdsrVelo>(plugin, *this, 0.0, category, n_0);
    }
    clear_stamped();
    for (const MidiModParam* p : std::initializer_list<const MidiModParam*>{
             _amt_ptr, _atk_ptr, _dcy_ptr, _sus_time_ptr, _sus_lvl_ptr, _rls_ptr, _velo_ptr})
    {
        add_stamped(p);
    }
}

void AdsrModWrapper::set_name(const std::string& name)
{
    _trig_dest.set_name(name + " ADSR Trig Dest");
}

void AdsrModWrapper::set_poly_mode(bool poly_flag)
{
    set_poly_mode_each(
        {_amt_ptr, _atk_ptr, _dcy_ptr, _sus_time_ptr, _sus_lvl_ptr, _rls_ptr, _velo_ptr},
        poly_flag);
}

void AdsrModWrapper::set_default_state()
{
    set_default_each({{_amt_ptr, 0.0},
                      {_atk_ptr, 0.0},
                      {_dcy_ptr, 0.0},
                      {_sus_time_ptr, 1.0},
                      {_sus_lvl_ptr, 1.0},
                      {_rls_ptr, 0.0},
                      {_velo_ptr, 1.0}});
    count_settings_change();
    notify_listener();
}

void AdsrModWrapper::notify(NotifierInterface& /*source*/)
{
    // The release store below pairs with the acquire in do_tick: a tick that sees the flag also
    // sees what this thread wrote before raising it.
    count_settings_change();
    _param_changed_flag.store(true, std::memory_order_release);
    notify_listener();
}

void AdsrModWrapper::mod_value_changed(ModDest* /*dest_ptr*/)
{
    _trig_changed_flag.store(true, std::memory_order_release);
    notify_listener();
}

void AdsrModWrapper::update_time()
{
    count_settings_change();
    // init sets the pointers together, so the attack pointer stands for the other times as well.
    // Before init only the stamp and the listener are served.
    if (_unit_ptr != nullptr && _atk_ptr != nullptr)
    {
        const TimeUnit& tu = *_unit_ptr;
        _env.set_attack_time(float(tu.convert_beats_to_time(_atk_ptr->get_mod_val(-1))));
        _env.set_decay_time(float(tu.convert_beats_to_time(_dcy_ptr->get_mod_val(-1))));
        _env.set_release_time(float(tu.convert_beats_to_time(_rls_ptr->get_mod_val(-1))));
        const double sus_beats = _sus_time_ptr->get_mod_val(-1);
        // From 256 beats up the tempo no longer matters and the fixed endless time is used; 255
        // beats at 120 BPM is still converted, to 127.5 s.
        _env.set_sustain_time((sus_beats >= 256) ? ENDLESS_SUSTAIN
                                                 : float(tu.convert_beats_to_time(sus_beats)));
    }
    notify_listener();
}

void AdsrModWrapper::set_trig_activity(bool active_flag)
{
    // do_tick calls this on each tick, so the early return limits the channel to real changes. The
    // new state is set before the channel is told.
    if (_trig_dest.is_active() == active_flag) { return; }
    _trig_dest.set_active(active_flag);
    if (_trig_dest.get_channel() != nullptr)
    {
        _trig_dest.get_channel()->dest_activity_changed(&_trig_dest);
    }
}

void AdsrModWrapper::do_tick(int nbr_spl, float& val, float& amount)
{
    if (zel::conc::take_flag(_param_changed_flag, std::memory_order_acq_rel))
    {
        const float amt = float(_amt_ptr->get_mod_val(-1));
        // Sustain level and velocity sensitivity do not depend on tempo, so they are read here and
        // not in update_time.
        _env.set_sustain_level(float(_sus_lvl_ptr->get_mod_val(-1)));
        if (_velo_ptr != nullptr) { _velo_sens = float(_velo_ptr->get_mod_val(-1)); }
        update_time();
        _amount                = amt;
        // The magnitude decides, so an amount of -0.5 runs too. The envelope is cleared only on
        // the step from running to off.
        const bool active_flag = (std::fabs(amt) > 0.001f);
        if (_running_flag && !active_flag) { _env.clear_buffers(); }
        _running_flag = active_flag;
    }

    if (zel::conc::take_flag(_trig_changed_flag, std::memory_order_acq_rel))
    {
        const ModChannel* chn_ptr = _trig_dest.get_channel();
        const ModSrc*     src_ptr = (chn_ptr != nullptr) ? chn_ptr->get_source() : nullptr;
        const float       t       = (src_ptr != nullptr) ? src_ptr->get_val() : 0.f;
        // A trigger taken while the envelope is off is used up: raising the amount later does not
        // start a note already held.
        if (_running_flag)
        {
            // Values from -0.5 to 0 change nothing, which covers the 0 used when there is no
            // channel or source.
            if (t > 0)
            {
                _velo = t;
                _env.note_on();
            }
            else if (t < -0.5f) { _env.note_off(); }
        }
    }

    if (_running_flag)
    {
        _env.skip_block(nbr_spl);
        // Sensitivity blends between ignoring velocity and full scaling: velocity 0.5 gives a
        // factor of 1 at sensitivity 0, 0.75 at 0.5 and 0.5 at 1.
        _raw_val = float(_env.get_val() * ((_velo - 1) * _velo_sens + 1));
        set_trig_activity(true);
    }
    else
    {
        _raw_val = 0.f;
        set_trig_activity(false);
    }
    _output = _raw_val * _amount;
    if (_running_flag) { notify_listener(); }

    val    = _raw_val;
    amount = _amount;
}

}  // namespace mppi
