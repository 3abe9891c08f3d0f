#include "engine/voice/param/FullZdmParamBase.h"

#include "engine/FastLoops.h"
#include "engine/voice/param/ZdmParamDspInterface.h"
#include "mppi/core/iface/PluginInternal.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/param/ParamMutatorList.h"
#include "zel/conc/TakeFlag.h"

#include <cmath>
#include <string>
#include <typeinfo>

FullZdmParamBase::FullZdmParamBase()
{
    _lfo_flag.set_notified(this);
    _adsr_flag.set_notified(this);
    _midi_flag.set_notified(this);
}

void FullZdmParamBase::init(basic::SharedPtr<mppi::NormalizedParamInterface> param_sptr,
                            mppi::PluginInternal& plugin, int number, mppi::ModChannel& trigger)
{
    ZdmParamDspInterface& dsp = dynamic_cast<ZdmParamDspInterface&>(plugin);

    mppi::NormalizedParamInterface& param   = *param_sptr;
    const int                       sub_nbr = number + param.get_category();
    _time_unit_ptr                          = &plugin.get_time_unit();

    char name_0[128];
    param.get_name(name_0, sizeof(name_0));
    const std::string name(name_0);

    _param_sptr  = param_sptr;
    const int id = plugin.get_next_param_id();
    plugin.register_param(param_sptr);
    _lfo.init(name, LFO_MASK, plugin, sub_nbr);
    _adsr.init(name, plugin, sub_nbr, true);

    // A note restarts both modulators.
    trigger.add_dest(&_adsr.use_dest(0));
    trigger.add_dest(&_lfo.use_dest(0));

    set_inertia_time(0.f);
    jump_inertia(param.get_val());

    plugin.register_lfo(static_cast<mppi::LfoParamBase&>(*this));
    plugin.register_tempo(*this);

    param.set_notified(this);
    _lfo.set_notified(&_lfo_flag);
    _adsr.set_notified(&_adsr_flag);
    auto* midi_ptr = dynamic_cast<mppi::MidiModParam*>(&param);
    if (midi_ptr != nullptr) { midi_ptr->set_notified_for_mod_change(&_midi_flag); }
    _midi_ptr       = midi_ptr;
    _midi_read_flag = false;

    dsp.register_zdm_param(param, *this);

    // Preset mutation: LFO period and depth, envelope amount and times get the shared rules.
    ZdmParamDspInterface::MutatorList&          mut_list = dsp.use_param_mutator_list();
    const ZdmParamDspInterface::SharedMutators& shared   = dsp.use_shared_mutators();
    if (id + NBR_SUB_PARAM < ZdmParamDspInterface::NBR_PARAM)
    {
        mut_list.set_mutator(id + 1, shared._lfo_per);
        mut_list.set_mutator(id + 2, shared._lfo_amp);
        mut_list.set_mutator(id + 7, shared._adsr_amp);
        for (int k : {8, 9, 10, 12}) { mut_list.set_mutator(id + k, shared._adsr_time); }
    }

    do_init_range();
    update_val();
}

void FullZdmParamBase::take_snapshot() noexcept
{
    const float    val   = _param_sptr->get_val();
    const uint32_t count = (_midi_ptr != nullptr) ? _midi_ptr->get_mod_count() : 0;
    // NaN never compares equal: such a value moves the epoch at every tick.
    if (val == _snap_val && count == _snap_count) { return; }
    _snap_val   = val;
    _snap_count = count;
    ++*_snap_epoch_ptr;
}

// Everything that makes this false later reaches notify() or wake(), or is a tick's own doing.
bool FullZdmParamBase::is_still() const noexcept
{
    return !_param_changed_flag.load(std::memory_order_acquire) &&
           !_dirty_flag.load(std::memory_order_acquire) && !_inertia.is_ramping() &&
           _lfo.is_still() && _adsr.is_still() &&
           _main_probe_ptr.load(std::memory_order_acquire) == nullptr &&
           _midi_probe_ptr.load(std::memory_order_acquire) == nullptr;
}

void FullZdmParamBase::tick_awake(long nbr_spl) noexcept
{
    if (_asleep_flag)
    {
        // Copies that took the still LFO of a sleeping master for settled look again.
        _asleep_flag = false;
        ++_wake_count;
        if (_snap_epoch_ptr != nullptr) { ++*_snap_epoch_ptr; }
    }
    if (_snap_epoch_ptr != nullptr) { take_snapshot(); }
    // The fast loops skip a tick that would step nothing and find no flag raised.
    if (FastLoops::is_on() && is_still())
    {
        // A wake raised since the look above keeps it awake for another one. A NaN value moves
        // the epoch at every tick, so it never sleeps.
        _asleep_flag = !zel::conc::take_flag(_wake_flag, std::memory_order_acq_rel) &&
                       _snap_val == _snap_val;
        // Copies found steady on this LFO look again, and settle.
        if (_asleep_flag && _snap_epoch_ptr != nullptr) { ++*_snap_epoch_ptr; }
        return;
    }
    _lfo.tick(int(nbr_spl));
    _adsr.tick(int(nbr_spl));

    // Taking the flag before reading the value keeps a later write for the next tick.
    if (zel::conc::take_flag(_param_changed_flag, std::memory_order_acq_rel))
    {
        const float val = _param_sptr->get_val();
        _inertia_target = val;
        _inertia.set_val(val);
    }
    const bool ramp_flag = _inertia.is_ramping();
    if (ramp_flag)
    {
        _inertia.tick(nbr_spl);
        _dirty_flag.store(true, std::memory_order_relaxed);
    }

    // The LFO and envelope flags are the synth core's to take (they tell it to update the voices'
    // copies); lowering them here would lose a change written after the core looked.
    if (zel::conc::take_flag(_dirty_flag, std::memory_order_acq_rel))
    {
        _midi_flag.reset();
        update_val();
    }

    if (mppi::ModProbeInterface* probe_ptr = _main_probe_ptr.load(std::memory_order_acquire))
    {
        probe_ptr->tick(int(nbr_spl), _mod_val_norm, 1.f);
    }
    if (mppi::ModProbeInterface* probe_ptr = _midi_probe_ptr.load(std::memory_order_acquire))
    {
        probe_ptr->tick(int(nbr_spl), _midi_mod, 1.f);
    }

    if (ramp_flag) { notify_listener(); }
}

float FullZdmParamBase::collect_mod() noexcept
{
    // The fast loops read the MIDI modulation again only after its change count moved.
    if (_midi_ptr == nullptr || !FastLoops::is_on())
    {
        _midi_mod       = _param_sptr->get_mod(-1);
        _midi_read_flag = false;
    }
    else
    {
        const uint32_t count = _midi_ptr->get_mod_count();
        if (!_midi_read_flag || count != _midi_read_count)
        {
            _midi_read_count = count;
            _midi_read_flag  = true;
            _midi_mod        = _param_sptr->get_mod(-1);
        }
    }
    return (_lfo.get_output() + _adsr.get_output()) + _midi_mod;
}

void FullZdmParamBase::store_mod_val(double val) noexcept
{
    _mod_val      = val;
    _mod_val_norm = _param_sptr->normalize_val(val);
}

void FullZdmParamBase::update_val() noexcept
{
    const float n = float(_inertia.get_val()) + collect_mod();
    // NaN lands on 0.
    const float n_clamped = (n > 1.f) ? 1.f : (n >= 0.f) ? n : 0.f;
    _mod_val_norm         = n_clamped;
    _mod_val              = _param_sptr->denormalize_val(n_clamped);
}

void FullZdmParamBase::notify(mppi::NotifierInterface& sender)
{
    if (_param_sptr && &sender == static_cast<mppi::NotifierInterface*>(_param_sptr.get()))
    {
        _param_changed_flag.store(true, std::memory_order_release);
    }
    _dirty_flag.store(true, std::memory_order_release);
    wake();
    notify_listener();
}

void FullZdmParamBase::update_time()
{
    _lfo.update_time();   // period from beats, then the LFO flag
    _adsr.update_time();  // times from beats (256 beats: endless sustain), then the ADSR flag
}

void FullZdmParamBase::set_phase(float phase)
{
    _lfo.set_phase(phase);
    wake();
}

float FullZdmParamBase::get_cur_phase() const { return _lfo.get_cur_phase(); }

void FullZdmParamBase::set_default_state(double val_nat)
{
    mppi::NormalizedParamInterface& param = *_param_sptr;
    param.set_val_nat(val_nat);  // set hook, then this object hears of it
    jump_inertia(param.get_val());
    _lfo.set_default_state();
    _adsr.set_default_state();
    update_time();
    clear_buffers();
}

void FullZdmParamBase::clear_buffers()
{
    // A reset lands on the parameter's value, a write not yet ticked included: the first block
    // after it must not glide there from what the parameter held before (its default at start-up,
    // the program before a restore).
    if (_param_sptr)
    {
        zel::conc::take_flag(_param_changed_flag, std::memory_order_acq_rel);
        jump_inertia(_param_sptr->get_val());
    }
    else { jump_inertia(_inertia_target); }
    _dirty_flag.store(true, std::memory_order_release);
    wake();
    notify_listener();
    _lfo.use_lfo().clear_buffers();
    _adsr.use_env().clear_buffers();
    _lfo_flag.set();
    _adsr_flag.set();
    _midi_flag.set();
    // Units that read the value right after their reset read the one it landed on.
    if (_param_sptr) { update_val(); }
}

void FullZdmParamBase::set_sample_freq(float sample_freq)
{
    _lfo.use_lfo().set_sample_freq(sample_freq);
    _lfo.use_fade().set_sample_freq(sample_freq);
    _adsr.use_env().set_sample_freq(sample_freq);
    _inertia.set_sample_freq(sample_freq);
    wake();
}

void FullZdmParamBase::set_main_probe(mppi::ModProbeInterface& probe) noexcept
{
    _main_probe_ptr.store(&probe, std::memory_order_release);
    wake();
}

void FullZdmParamBase::remove_main_probe() noexcept
{
    _main_probe_ptr.store(nullptr, std::memory_order_release);
    wake();
}

void FullZdmParamBase::set_midi_probe(mppi::ModProbeInterface& probe) noexcept
{
    _midi_probe_ptr.store(&probe, std::memory_order_release);
    wake();
}

void FullZdmParamBase::remove_midi_probe() noexcept
{
    _midi_probe_ptr.store(nullptr, std::memory_order_release);
    wake();
}

bool FullZdmParamBase::is_mod_active() const noexcept
{
    const float sum = std::fabs(_lfo.get_amount()) + std::fabs(_adsr.get_amount()) +
                      std::fabs(_param_sptr->get_mod(-1));
    return sum >= 0.001f;
}

void FullZdmParamBase::compute_min_max(double& min_val, double& max_val) const
{
    const double v0 = _param_sptr->denormalize_val(0.f);
    const double v1 = _param_sptr->denormalize_val(1.f);
    min_val         = std::fmin(v0, v1);
    max_val         = std::fmax(v0, v1);
}

void FullZdmParamBase::set_inertia_time(float t) noexcept
{
    _inertia_time = t;
    _inertia.set_inertia_time(t);
    wake();
}

void FullZdmParamBase::land() noexcept
{
    if (!_inertia.is_ramping()) { return; }
    _inertia.jump_to_target();
    update_val();
    notify_listener();
}

// A program put in place: the smoothed value jumps to the parameter's, a write not yet ticked
// included. Unlike a reset, the LFO and envelope keep running.
void FullZdmParamBase::land_on_param() noexcept
{
    if (!_param_sptr) { return; }
    zel::conc::take_flag(_param_changed_flag, std::memory_order_acq_rel);
    jump_inertia(_param_sptr->get_val());
    _dirty_flag.store(true, std::memory_order_release);
    wake();
    update_val();
    notify_listener();
}

void FullZdmParamBase::jump_inertia(float val) noexcept
{
    // A zero inertia time makes set_val jump; the configured time stays for later changes.
    _inertia_target = val;
    _inertia.set_inertia_time(0.f);
    _inertia.set_val(val);
    _inertia.set_inertia_time(_inertia_time);
}
