/*
 * Computes one LFO's value per tick as waveform times polarity times fade-in, and scales it by
 * depth for the output. do_tick first loads changed settings, then applies a requested phase, then
 * advances the fade and the oscillator if the depth is high enough. Note triggers and set_phase do
 * not move the oscillator themselves; they leave a phase for the next tick. init has to come
 * before the first tick, since the dirty flag starts raised and refresh_settings reads period,
 * depth and waveform unchecked.
 */
#include "mppi/mod/LfoModWrapper.h"

#include "mppi/mod/LfoWfShape.h"

#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/param/ParamRegistration.h"
#include "mppi/units/TimeUnit.h"
#include "zel/conc/TakeFlag.h"

#include <cmath>

namespace mppi
{

LfoModWrapper::LfoModWrapper() { _trig_dest.set_container(this); }

void LfoModWrapper::init(const std::string& name, int mask, PluginInternal& plugin, int category)
{
    _unit_ptr       = &plugin.get_time_unit();
    const char* n_0 = name.c_str();
    // Registration order is host-index order.
    _period_ptr = create_and_register_param<Period>(plugin, *this, 1.0, category, n_0, *_unit_ptr);
    _depth_ptr  = create_and_register_param<ParamLfoDepth>(plugin, *this, 0.0, category, n_0);
    _wf_ptr     = create_and_register_param<ParamLfoWf>(plugin, *this, 0.0, category, n_0);

    // Each optional setting has its own bit: a mask of 0x28 (0x08 + 0x20) creates S&H and resync
    // and leaves the smooth and fade-in pointers null. Code that reads these four has to test them
    // first.
    if ((mask & Mask_SNH) != 0)
    {
        _snh_ptr = create_and_register_param<ParamLfoSh>(plugin, *this, 0.0, category, n_0);
    }
    if ((mask & Mask_SMOOTH) != 0)
    {
        _smooth_ptr = create_and_register_param<ParamLfoSmooth>(plugin, *this, 0.0, category, n_0);
    }
    if ((mask & Mask_RESYNC) != 0)
    {
        _resync_ptr = create_and_register_param<ParamLfoResync>(plugin, *this, 1.0, category, n_0);
    }
    if ((mask & Mask_FADE_IN) != 0)
    {
        _fade_in_ptr =
            create_and_register_param<FadeIn>(plugin, *this, 0.0, category, n_0, *_unit_ptr);
    }
    clear_stamped();
    for (const MidiModParam* p : std::initializer_list<const MidiModParam*>{
             _period_ptr, _depth_ptr, _wf_ptr, _snh_ptr, _smooth_ptr, _resync_ptr, _fade_in_ptr})
    {
        add_stamped(p);
    }
    set_name(name);
    _fade.set_start_level(0.001f);
}

void LfoModWrapper::set_name(const std::string& name)
{
    _trig_dest.set_name(name + " LFO Trig Dest");
}

void LfoModWrapper::set_poly_mode(bool poly_flag)
{
    set_poly_mode_each(
        {_period_ptr, _depth_ptr, _wf_ptr, _snh_ptr, _smooth_ptr, _resync_ptr, _fade_in_ptr},
        poly_flag);
}

void LfoModWrapper::set_default_state()
{
    set_default_each({{_depth_ptr, 0.0},
                      {_period_ptr, 1.0},
                      {_wf_ptr, 0.0},
                      {_snh_ptr, 0.0},
                      {_smooth_ptr, 0.0},
                      {_resync_ptr, 1.0},
                      {_fade_in_ptr, 0.0}});
    // The lines from here write the defaults straight into the LFO as well, without waiting for a
    // tick to read them back from the parameters.
    _amount = 0.f;
    update_time();
    _lfo.set_type(0);
    _lfo._smooth = 0.f;
    _lfo.update_smooth();
    _lfo._snh = 0.f;
    _lfo.update_snh();
    _lfo.set_variation(0, 0.f);
    _lfo.set_variation(1, 0.f);
    _lfo.clear_buffers();
}

void LfoModWrapper::set_phase(float phase)
{
    // The phase is stored before the flag is raised with release, and do_tick takes the flag with
    // acquire, so a tick that sees the request also sees its phase. Of several requests before one
    // tick, the last wins.
    _pending_phase.store(phase, std::memory_order_relaxed);
    _phase_pending_flag.store(true, std::memory_order_release);
    count_settings_change();
}

float LfoModWrapper::get_cur_phase() const { return float(_lfo.use_osc().get_phase()); }

void LfoModWrapper::update_time()
{
    count_settings_change();
    apply_period();
}

// The stamp stays: the sub-parameters' change that led here has moved it.
void LfoModWrapper::apply_period()
{
    if (_unit_ptr != nullptr && _period_ptr != nullptr)
    {
        _lfo.set_period(float(_unit_ptr->convert_beats_to_time(_period_ptr->get_mod_val(-1))));
    }
    notify_listener();
}

void LfoModWrapper::notify(NotifierInterface& /*source*/)
{
    count_settings_change();
    _dirty_flag.store(true, std::memory_order_release);
    notify_listener();
}

void LfoModWrapper::mod_value_changed(ModDest* /*dest_ptr*/)
{
    // Only note-ons: the reset to 0 after a sub-block and the release mark -1 are ignored.
    const ModChannel* chn_ptr = _trig_dest.get_channel();
    if (chn_ptr == nullptr || chn_ptr->get_source() == nullptr) { return; }
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(chn_ptr->get_source()->get_val() > 0.f)) { return; }

    // With resync off, the fade level is the only thing a note can change here, so the listener is
    // told only if the restart moved it.
    const double prev_level = _fade.get_val();
    _fade.restart();
    if (_resync_flag)
    {
        set_phase(_resync_phase);
        notify_listener();
    }
    else if (_fade.get_val() != prev_level) { notify_listener(); }
}

void LfoModWrapper::refresh_settings()
{
    const double depth = _depth_ptr->get_mod_val(-1);
    _amount            = float(depth);
    // Only a depth of exactly 0 rewinds the LFO. A depth such as 0.0005 also stops it in do_tick,
    // but leaves the phase where it was.
    if (depth == 0.0) { _lfo.set_phase(0.0); }

    // The sign is kept apart from the shape: waveform 6 selects shape 4 with polarity -1, and
    // do_tick applies the polarity to the LFO value.
    const LfoWfShape wf = lfo_wf_shape(ParamLfoWf::get_wf_index(_wf_ptr->get_mod_val(-1)));
    _lfo.set_type(wf.shape);
    _polarity = wf.sign;

    if (_snh_ptr != nullptr)
    {
        _lfo._snh = float(_snh_ptr->get_mod_val(-1));
        _lfo.update_snh();
    }
    if (_smooth_ptr != nullptr)
    {
        _lfo._smooth = float(_smooth_ptr->get_mod_val(-1));
        _lfo.update_smooth();
    }
    if (_resync_ptr != nullptr)
    {
        const float resync = float(_resync_ptr->get_mod_val(-1));
        // One parameter holds both the switch and the phase: 0.25 means jump to phase 0.25 on each
        // note, while 0.99 and above, including the default 1.0, means off. Turning it off keeps
        // the last phase stored but unused.
        _resync_flag       = (resync < 0.99f);
        if (_resync_flag) { _resync_phase = resync; }
    }
    if (_fade_in_ptr != nullptr)
    {
        _fade.set_ramp_time(float(_unit_ptr->convert_beats_to_time(_fade_in_ptr->get_mod_val(-1))));
    }
    apply_period();
}

void LfoModWrapper::set_trig_activity(bool active_flag)
{
    // Called on each tick, but the channel hears only of changes, and finds the new state already
    // set.
    if (_trig_dest.is_active() == active_flag) { return; }
    _trig_dest.set_active(active_flag);
    if (_trig_dest.get_channel() != nullptr)
    {
        _trig_dest.get_channel()->dest_activity_changed(&_trig_dest);
    }
}

void LfoModWrapper::do_tick(int nbr_spl, float& val, float& amount)
{
    // Taking the flag before reading the settings keeps a change made meanwhile for the next tick.
    bool recompute_flag = zel::conc::take_flag(_dirty_flag, std::memory_order_acq_rel);
    if (recompute_flag) { refresh_settings(); }

    // This comes after the settings so that a requested phase survives the rewind refresh_settings
    // does at depth 0.
    if (zel::conc::take_flag(_phase_pending_flag, std::memory_order_acquire))
    {
        _lfo.set_phase(_pending_phase.load(std::memory_order_relaxed));
        recompute_flag = true;
    }

    // The comparison is signed, unlike the envelope's: a negative depth counts as off. While off,
    // fade and oscillator both stand still.
    if (_amount < 0.001f) { set_trig_activity(false); }
    else
    {
        _fade.tick(nbr_spl);
        _lfo.tick(nbr_spl);
        set_trig_activity(true);
        recompute_flag = true;
    }

    // While off, this still runs once after a change, so a depth lowered to 0 brings _output to 0
    // instead of leaving its last value.
    if (recompute_flag)
    {
        // An LFO value of 0.5 with polarity -1 and the fade at 0.5 gives -0.25; a depth of 0.4
        // then makes the output -0.1.
        _raw_val = float(float(_lfo.get_val() * _polarity) * _fade.get_val());
        _output  = _raw_val * _amount;
        notify_listener();
    }
    val    = _raw_val;
    amount = _amount;
    // Stored on each tick, even when off, so that other threads can read the phase without
    // touching the oscillator.
    _published_phase.store(float(_lfo.use_osc().get_phase()), std::memory_order_relaxed);
}

}  // namespace mppi
