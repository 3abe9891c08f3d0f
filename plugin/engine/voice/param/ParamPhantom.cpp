/*
 * Computes a voice's own value of a master parameter from the smoothed base, the LFO, the envelope
 * and the voice's MIDI modulation. Notices from the master reload settings through update_lfo()
 * and update_adsr(), and ticks advance the state and end in finish_step(), which recomputes the
 * value when something is dirty. Binding with set_master_param() must come before the rest, as the
 * master and time unit pointers are used without a null test. Changes from outside a tick call
 * unsettle(), so that a group stops skipping the copy.
 */
#include "engine/voice/param/ParamPhantom.h"

#include "dsp/dyn/AdsrRC.h"
#include "engine/FastLoops.h"
#include "engine/voice/param/FullZdmParamBase.h"
#include "mppi/mod/LfoWfShape.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/units/TimeUnit.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

void ParamPhantomBase::set_master_param(FullZdmParamBase& master, mppi::TimeUnit& unit)
{
    unsettle();
    _master_ptr = &master;
    _unit_ptr   = &unit;
    // The parameter's kind found here, not by the first tick on the audio thread.
    _mod_src_ptr    = master.use_param();
    // Null when the parameter takes no MIDI modulation; with no change count to compare, the
    // modulation is then read at each full tick.
    _mod_param_ptr  = dynamic_cast<const mppi::MidiModParam*>(_mod_src_ptr);
    _mod_count_flag = false;
    forget_stamps();
    // Comes last, since the derived class reads the master pointer set above.
    set_master_param_post();
}

// A sub-parameter the master lacks reads as 0.
double ParamPhantomBase::read_sub(const mppi::NormalizedParamInterface* param_ptr) const noexcept
{
    return (param_ptr != nullptr) ? param_ptr->get_mod_val(_voice) : 0.0;
}

double ParamPhantomBase::beats_to_time(double beats) const noexcept
{
    return _unit_ptr->convert_beats_to_time(beats);
}

void ParamPhantomBase::lfo_notified() noexcept
{
    const mppi::LfoModWrapper& m_lfo = _master_ptr->use_lfo();
    lfo_notified(m_lfo.get_settings_stamp(), m_lfo.is_phase_pending());
}

void ParamPhantomBase::adsr_notified() noexcept
{
    adsr_notified(_master_ptr->use_adsr().get_settings_stamp());
}

// Skips the reading when the stamp is unchanged and the fast loops are on. forget_stamps() forces
// the next notice through.
void ParamPhantomBase::adsr_notified(uint32_t stamp) noexcept
{
    // The stamp is taken before the reading: a change made meanwhile is read again next time.
    if (_adsr_stamp_flag && stamp == _adsr_stamp && FastLoops::is_on()) { return; }
    _adsr_stamp      = stamp;
    _adsr_stamp_flag = true;
    update_adsr();
}

// Const because getters call it too. Clearing the count keeps the steps from being taken twice.
void ParamPhantomBase::pay_lfo_lag() const noexcept
{
    _lfo.tick_repeat(_lfo_lag_spl, long(_lfo_lag_count));
    _lfo_lag_count = 0;
}

void ParamPhantomBase::update_lfo() noexcept
{
    unsettle();
    // The owed steps belong to the old period and shape, so they are taken before either changes.
    catch_up_lfo();
    mppi::LfoModWrapper& m_lfo = _master_ptr->use_lfo();
    // The stamp is taken before the reading: a change made meanwhile is read again next time.
    _lfo_stamp      = m_lfo.get_settings_stamp();
    _lfo_stamp_flag = true;

    _lfo.set_period(float(beats_to_time(read_sub(m_lfo.use_period()))));

    // A depth turned on restarts the LFO.
    const float d = float(read_sub(m_lfo.use_depth()));
    // Compares the signed depth, so going from -0.5 to 0.5 also restarts the phase, while 0.3 to
    // 0.6 does not.
    if (_lfo_depth <= ACTIVE_THRESHOLD && d > ACTIVE_THRESHOLD) { _lfo.set_phase(0.0); }
    _lfo_depth        = d;
    _lfo_running_flag = std::fabs(d) > ACTIVE_THRESHOLD;

    const int wf =
        mppi::ParamLfoWf::WF_TYPE[mppi::ParamLfoWf::get_wf_index(read_sub(m_lfo.use_wf()))];
    const mppi::LfoWfShape shape = mppi::lfo_wf_shape(wf);
    // The shape may stand for an inverted waveform; lfo_term() applies this sign to the copy's own
    // LFO.
    _lfo_sign                    = shape.sign;
    if (shape.shape != _lfo.get_type()) { _lfo.set_type(shape.shape); }

    if (m_lfo.use_snh() != nullptr)
    {
        const float snh = float(read_sub(m_lfo.use_snh()));
        if (snh != _lfo._snh)
        {
            // The field is written directly, so update_snh() has to follow for the LFO to act on
            // it.
            _lfo._snh = snh;
            _lfo.update_snh();
        }
    }
    if (m_lfo.use_smooth() != nullptr)
    {
        const float smooth = float(read_sub(m_lfo.use_smooth()));
        if (smooth != _lfo._smooth)
        {
            _lfo._smooth = smooth;
            _lfo.update_smooth();
        }
    }

    // A master without this setting counts as followed. A value of 0.25 gives the copy its own
    // LFO, which starts each note at phase 0.25.
    const float r = (m_lfo.use_resync() != nullptr) ? float(read_sub(m_lfo.use_resync())) : 1.f;
    _follow_flag  = (r >= RESYNC_OFF);
    if (!_follow_flag) { _start_phase = r; }

    if (_follow_flag && m_lfo.is_phase_pending()) { _lfo.set_phase(m_lfo.get_pending_phase()); }

    _dirty_flag = true;
}

void ParamPhantomBase::update_adsr() noexcept
{
    unsettle();
    mppi::AdsrModWrapper& m_adsr = _master_ptr->use_adsr();
    _env.set_attack_time(float(beats_to_time(read_sub(m_adsr.use_attack()))));
    _env.set_decay_time(float(beats_to_time(read_sub(m_adsr.use_decay()))));
    _env.set_sustain_time(float(beats_to_time(read_sub(m_adsr.use_sus_time()))));
    _env.set_sustain_level(float(read_sub(m_adsr.use_sus_lvl())));
    _env.set_release_time(float(beats_to_time(read_sub(m_adsr.use_release()))));

    _adsr_amount               = float(read_sub(m_adsr.use_amount()));
    const bool was_active_flag = _adsr_active_flag;
    _adsr_active_flag          = std::fabs(_adsr_amount) > ACTIVE_THRESHOLD;
    // Cleared when the amount falls to the threshold, so an envelope switched on later does not
    // resume an old state.
    if (was_active_flag && !_adsr_active_flag) { _env.clear_buffers(); }
    // Keeps the note's velocity and changes the sensitivity: velocity 0.5 with sensitivity 0.4
    // scales the envelope by 0.8.
    set_velo(_velo, float(read_sub(m_adsr.use_velo())));
    _dirty_flag = true;
}

void ParamPhantomBase::update_time()
{
    unsettle();
    // A virtual call, so the volume copy refreshes the voice's envelope instead of its own.
    update_adsr();
    _dirty_flag = true;
}

void ParamPhantomBase::set_phase(float phase)
{
    unsettle();
    // Taken before the phase is set, or the owed steps would move the new phase on.
    catch_up_lfo();
    _lfo.set_phase(phase);
    _dirty_flag = true;
}

float ParamPhantomBase::get_cur_phase() const
{
    catch_up_lfo();
    return float(_lfo.use_osc().get_phase());
}

void ParamPhantomBase::set_sample_freq(float fs) noexcept
{
    unsettle();
    _env.set_sample_freq(fs);
    // Deferred steps were due at the old sample rate and must run before it changes.
    catch_up_lfo();
    _lfo.set_sample_freq(fs);
    _inertia.set_sample_freq(fs);
}

// Sub-parameters are read per voice, so the stamps are dropped along with the modulation count.
// The closing finish_step() makes the value current before the first tick.
void ParamPhantomBase::note_on(int voice, float velo)
{
    unsettle();
    _voice          = voice;
    _mod_count_flag = false;  // another voice's slot
    forget_stamps();
    if (!_follow_flag) { set_phase(_start_phase); }
    if (_adsr_active_flag)
    {
        _env.note_on();
        set_velo(velo, _velo_sens);
    }
    _dirty_flag = true;
    finish_step();
}

void ParamPhantomBase::note_off() noexcept
{
    unsettle();
    _env.note_off();
}

// Moves the base, envelope and LFO on by the block and then reads the modulation, so finish_step()
// combines inputs from the same point in time.
void ParamPhantomBase::tick_full(long nbr_spl)
{
    const mppi::NormalizedParamInterface& param = *_master_ptr->use_param();

    // Compared after clamping: a base going from 1.1 to 1.2 stays at 1 and starts no ramp.
    const float b = clamp_base(param.get_val());
    if (b != _inertia.get_target())
    {
        _inertia.set_val(b);
        _dirty_flag = true;  // with no inertia time the value jumps without a ramp
    }
    if (_inertia.is_ramping())
    {
        _inertia.tick(nbr_spl);
        _dirty_flag = true;
    }

    const bool fast_flag = FastLoops::is_on();
    if (_adsr_active_flag)
    {
        if (fast_flag) { _env.skip_block_by_section(nbr_spl); }
        else { _env.skip_block(nbr_spl); }
    }
    if (_lfo_running_flag) { step_lfo(nbr_spl); }

    // The fast loops read the modulation again only after its change count moved.
    if (!fast_flag || mod_may_have_moved(param))
    {
        const float x = param.get_mod(_voice);
        if (x != _midi_mod)
        {
            _midi_mod   = x;
            _dirty_flag = true;
        }
    }

    // Without envelope or LFO terms and with nothing new, finish_step() would keep the value.
    if (fast_flag && !_dirty_flag && !_adsr_active_flag && !(_lfo_depth > 0.f)) { return; }
    finish_step();
}

void ParamPhantomBase::kill_ramps()
{
    unsettle();
    _env.kill_ramps();
    _inertia.jump_to_target();
    _dirty_flag = true;
    finish_step();
}

void ParamPhantomBase::clear_buffers()
{
    unsettle();
    forget_stamps();
    // Steps still owed would otherwise run later on the cleared LFO.
    catch_up_lfo();
    _lfo.clear_buffers();
    _env.clear_buffers();
    // Also recomputes the value, so listeners hear of the cleared state.
    kill_ramps();
}

void ParamPhantomBase::finish_step()
{
    // The fast form recomputes only when an input moved: a held envelope or a still LFO gives
    // the value it gave last time, and its listeners need not hear it again.
    const bool fast_flag = FastLoops::is_on();
    float      env       = 0.f;
    if (_adsr_active_flag)
    {
        env = env_term();
        // Written as a negated equality so that a NaN term counts as changed.
        _dirty_flag |= !fast_flag || !(env == _last_env);
    }
    float lfo = 0.f;
    // A negative depth contributes no LFO term to the value.
    if (_lfo_depth > 0.f)
    {
        lfo = lfo_term();
        _dirty_flag |= !fast_flag || !(lfo == _last_lfo);
    }
    if (_dirty_flag) { take_terms(lfo, env); }
}

// Hands the modifier its master, parameter and natural range. It runs at binding, so a range
// changed later needs a new binding.
template <class Modifier> void ParamPhantomMod<Modifier>::set_master_param_post()
{
    _modifier._owner_ptr = _master_ptr;
    _modifier._param_ptr = _master_ptr->use_param();
    _master_ptr->compute_min_max(_modifier._min_val, _modifier._max_val);
}

template class ParamPhantomMod<ParModAdditive<1, 1>>;
template class ParamPhantomMod<ParModAdditive<50, 1>>;
template class ParamPhantomMod<ParModMulExp<2, 1>>;
template class ParamPhantomMod<ParModMulExp<100, 12>>;

void ParamPhantomVca::update_adsr() noexcept
{
    unsettle();
    mppi::AdsrModWrapper& m_adsr = _master_ptr->use_adsr();
    // Until set_env() supplies the voice's envelope, only the velocity amount is taken.
    if (_env_rc_ptr != nullptr)
    {
        dsp::AdsrRC& env  = *_env_rc_ptr;
        // Converts beats to seconds with a floor of 0.1 ms, so no stage gets a zero length.
        auto         secs = [this](const mppi::NormalizedParamInterface* p)
        { return std::max(float(beats_to_time(read_sub(p))), MIN_TIME); };
        env.set_attack_time(secs(m_adsr.use_attack()));
        env.set_decay_time(secs(m_adsr.use_decay()));
        const double sus_beats = read_sub(m_adsr.use_sus_time());
        // From 256 beats on, the sustain becomes a fixed 1999 s whatever the tempo; 255 beats are
        // still converted.
        env.set_sustain_time((sus_beats >= ENDLESS_BEATS) ? ENDLESS_SUSTAIN
                                                          : secs(m_adsr.use_sus_time()));
        env.set_sustain_level(float(read_sub(m_adsr.use_sus_lvl())));
        env.set_release_time(secs(m_adsr.use_release()));
    }
    _velo_amount = read_sub(m_adsr.use_velo());
    // An amount of 0.5 with a squared velocity of 0.25 gives 0.5 * (0.25 - 1) + 1 = 0.625.
    update_velo_factor();
    _dirty_flag = true;
}

// Runs from 0 at 0 to 1 at 1, with 0.5 giving 15 / 255, about 0.059.
double ParamPhantomSyncSpd::shape(double x) noexcept { return (std::pow(256.0, x) - 1) / 255; }

double ParamPhantomSyncSpd::compute_val(float base, float lfo, float env)
{
    const mppi::NormalizedParamInterface& param = *_master_ptr->use_param();
    const auto&                           midi  = dynamic_cast<const mppi::MidiModParam&>(param);

    double w = midi.get_mod_unscaled(_voice);
    double s = midi.get_sensibility();
    // The sign moves to the source because the curve is not symmetric: shape(-1) is about -0.004,
    // not -1.
    if (s < 0)
    {
        w = -w;
        s = -s;
    }
    double e   = env;
    double amt = _adsr_amount;
    if (amt < 0)
    {
        e   = -e;
        amt = -amt;
    }
    const double term_midi = w * shape(s);
    // Needs no sign swap, as the LFO term arrives as 0 unless the depth is positive.
    const double term_lfo  = double(lfo) * shape(_lfo_depth);
    const double term_env  = e * shape(amt);
    // A full source at depth 1 adds 2, and an LFO at 1 with depth 0.5 adds about 0.118. The sum is
    // then limited to -4..4.
    const double v         = param.denormalize_val(base) + 2 * (term_midi + (term_lfo + term_env));
    if (v < -MAX_VAL) { return -MAX_VAL; }
    return std::min(v, MAX_VAL);
}
