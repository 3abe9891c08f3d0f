#pragma once

#include "dsp/dyn/AdsrLin.h"
#include "dsp/dyn/ParamInertia.h"
#include "dsp/lfo/LfoModule.h"
#include "engine/FastLoops.h"
#include "engine/voice/param/FullZdmParamBase.h"
#include "engine/voice/param/ParModifier.h"
#include "mppi/core/iface/NotifierInterface.h"
#include "mppi/mod/LfoParamBase.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/units/TempoParamBase.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdint>
#include <type_traits>

namespace dsp
{
class AdsrRC;
}

namespace mppi
{
class MidiModParam;
class TimeUnit;
}  // namespace mppi

class FullZdmParamBase;

// LFO steps that a copy group owes its steady copies following the master's LFO, counted once
// for all of them instead of in each copy (see ParamPhantomGroup). A member owes _count steps
// of _spl samples, one more when its place in the group's steady list is at most _pos (it was
// stepped in the running block), less those it has taken already.
struct LfoLagShare
{
    uint32_t _count = 0;
    int      _pos   = -1;
    long     _spl   = 0;
};

// Per-voice copy of a full parameter, its master: reads the master's value and its LFO and
// envelope settings, but runs its own LFO, envelope and smoother and reads its own voice's MIDI
// modulation, so each note gets its own modulated value. The value is recomputed only when
// something moved; each recomputation notifies the listener, which the owner sets before the
// first tick. Audio thread only, except binding.
class ParamPhantomBase : public mppi::TempoParamBase,
                         public mppi::LfoParamBase,
                         public mppi::NotifierInterface
{
public:
    static constexpr float    ACTIVE_THRESHOLD = 0.001f;
    static constexpr float    RESYNC_OFF       = 0.99f;  // from here on the master's LFO is shared
    static constexpr uint32_t LFO_LAG_MAX      = 256;    // deferred LFO steps taken at the latest

    ParamPhantomBase()                                   = default;
    ParamPhantomBase(const ParamPhantomBase&)            = delete;
    ParamPhantomBase& operator=(const ParamPhantomBase&) = delete;
    ~ParamPhantomBase() override                         = default;

    void         set_master_param(FullZdmParamBase& master, mppi::TimeUnit& unit);  // [main]
    virtual void set_master_param_post() = 0;

    void note_on(int voice, float velo);
    void note_off() noexcept;
    // Steps the copy by a block. The fast loops settle the common case here, inline: no
    // envelope, no LFO, no ramp and an unchanged base, where only the modulation is read.
    void tick(long nbr_spl)
    {
        if (!tick_quiet()) { tick_full(nbr_spl); }
    }
    // tick() for a copy whose master's parameter (param_ptr) the caller just read: value val and
    // MIDI change count count. The fast loops step a copy whose LFO alone can move (no envelope,
    // no ramp, base and count as last seen) here: the LFO, then the value when the LFO moved.
    void tick(long nbr_spl, const mppi::NormalizedParamInterface* param_ptr, float val,
              uint32_t count)
    {
        if (_adsr_active_flag || !(_lfo_depth > 0.f) || _dirty_flag || _inertia.is_ramping() ||
            _mod_src_ptr != param_ptr || !_mod_count_flag || count != _mod_count ||
            clamp_base(val) != _inertia.get_target() || !FastLoops::is_on())
        {
            tick(nbr_spl);
            return;
        }
        if (_lfo_running_flag) { step_lfo(nbr_spl); }
        const float lfo = lfo_term();
        if (!(lfo == _last_lfo)) { take_terms(lfo, 0.f); }
    }
    void kill_ramps();
    void clear_buffers();

    void         update_lfo() noexcept;   // the master's LFO settings changed
    virtual void update_adsr() noexcept;  // the master's envelope settings changed
    // The master's LFO or envelope notified: the fast loops read the settings again only when
    // their stamp moved since this copy last read them (a running master notifies every block).
    void lfo_notified() noexcept;
    void adsr_notified() noexcept;
    // The same with the master's settings stamp (and pending LFO phase) read by the caller, once
    // for the copies of all voices.
    void lfo_notified(uint32_t stamp, bool phase_pending_flag) noexcept
    {
        if (_lfo_stamp_flag && stamp == _lfo_stamp && FastLoops::is_on() &&
            !(_follow_flag && phase_pending_flag))
        {
            return;
        }
        update_lfo();
    }
    virtual void adsr_notified(uint32_t stamp) noexcept;
    void         update_time() override;  // tempo changed

    void  set_phase(float phase) override;
    float get_cur_phase() const override;

    void set_sample_freq(float fs) noexcept;
    void set_inertia_time(float t) noexcept
    {
        unsettle();
        _inertia.set_inertia_time(t);
    }

    // True when a tick would change nothing as long as the master's parameter keeps the value
    // val and the MIDI change count mod_count, and the master's wake count stays: nothing to
    // step, no value to recompute, and the modulation read at that count. param_ptr is the
    // master's parameter.
    bool is_settled(const mppi::NormalizedParamInterface* param_ptr, float val,
                    uint32_t mod_count) const noexcept
    {
        return !_adsr_active_flag && !_lfo_running_flag && !lfo_term_moves() &&
               is_steady(param_ptr, val, mod_count);
    }
    // True when, on the same terms, a tick would read no new input: nothing to ramp or
    // recompute for a change, the modulation read at that count. Only the envelope and the LFO
    // may still move the value: tick_steady() is the tick then. A copy whose own envelope or
    // LFO runs stays unsettled until something but its tick touches it.
    bool is_steady(const mppi::NormalizedParamInterface* param_ptr, float val,
                   uint32_t mod_count) const noexcept
    {
        return !_dirty_flag && !_inertia.is_ramping() && _mod_src_ptr == param_ptr &&
               _mod_param_ptr != nullptr && _mod_count_flag && _mod_count == mod_count &&
               clamp_base(val) == _inertia.get_target();
    }
    // The fast loops' tick() of a copy found steady after its last tick, while nothing but its
    // ticks touched it and its master's value and count stayed: the envelope and the LFO step,
    // and the value is computed again when either term moved.
    // LAGGED: a member of its group's LFO share (defers_lfo()), whose step the group counts.
    template <bool LAGGED = false> __attribute__((always_inline)) void tick_steady(long nbr_spl)
    {
        tick_steady_by<LAGGED>(nbr_spl, [this](float l, float e) { take_terms(l, e); });
    }
    // tick_steady() and tick_follow_lagged() with take(lfo, env) for take_terms(): a kind's own,
    // without the dispatch, where the caller knows the kind. ENV_LFO: the caller knows that the
    // envelope is active and the depth positive (has_env_and_lfo_terms()).
    template <bool LAGGED, bool ENV_LFO = false, class Take>
    __attribute__((always_inline)) void tick_steady_by(long nbr_spl, Take&& take)
    {
        if (ENV_LFO || _adsr_active_flag) { _env.skip_block_by_section(nbr_spl); }
        if (!LAGGED && _lfo_running_flag) { step_lfo_fast(nbr_spl); }
        bool  moved_flag = false;
        float env        = 0.f;
        if (ENV_LFO || _adsr_active_flag)
        {
            env        = env_term();
            moved_flag = !(env == _last_env);
        }
        float lfo = 0.f;
        if (ENV_LFO || _lfo_depth > 0.f)
        {
            // A member of the share follows the master's LFO.
            lfo = LAGGED ? _master_ptr->use_lfo().get_raw_val() : lfo_term();
            moved_flag |= !(lfo == _last_lfo);
        }
        if (moved_flag) { take(lfo, env); }
    }
    // Both terms of the value move it: the envelope is active and the depth positive. Only a
    // touch from outside changes that.
    bool has_env_and_lfo_terms() const noexcept { return _adsr_active_flag && _lfo_depth > 0.f; }
    // True when tick_steady() comes down to tick_follow(): no envelope, and a running LFO of
    // positive depth that follows the master's. Only a touch from outside changes that.
    bool follows_alone() const noexcept
    {
        return !_adsr_active_flag && _lfo_running_flag && _follow_flag && _lfo_depth > 0.f;
    }
    // True when tick_steady() comes down to tick_follow_lagged(): no envelope, the own LFO
    // stopped and the master's followed at a positive depth.
    bool reads_master_lfo_alone() const noexcept
    {
        return !_adsr_active_flag && !_lfo_running_flag && _follow_flag && _lfo_depth > 0.f;
    }
    // tick_steady() of a copy that follows_alone(): the deferred LFO step, then the value when
    // the master's LFO moved.
    void tick_follow(long nbr_spl)
    {
        defer_lfo_step(nbr_spl);
        tick_follow_lagged();
    }
    // tick_follow() of a member of its group's LFO share: the group counts the step.
    void tick_follow_lagged()
    {
        tick_follow_lagged_by([this](float l, float e) { take_terms(l, e); });
    }
    template <class Take> __attribute__((always_inline)) void tick_follow_lagged_by(Take&& take)
    {
        const float lfo = _master_ptr->use_lfo().get_raw_val();
        if (!(lfo == _last_lfo)) { take(lfo, 0.f); }
    }
    // tick_steady<LAGGED>() and tick_follow_lagged() with told() after a new value instead of
    // the listener's notice: for a group that raises the copy's bits itself.
    template <bool LAGGED, class Told>
    __attribute__((always_inline)) void tick_steady_told(long nbr_spl, Told&& told)
    {
        tick_steady_by<LAGGED>(nbr_spl,
                               [this, &told](float l, float e)
                               {
                                   set_terms(l, e);
                                   told();
                               });
    }
    template <class Told> __attribute__((always_inline)) void tick_follow_lagged_told(Told&& told)
    {
        tick_follow_lagged_by(
            [this, &told](float l, float e)
            {
                set_terms(l, e);
                told();
            });
    }
    void tell_listener() { notify_listener(); }
    // A kind's number when its ParamPhantomMod names one (KIND), else 0.
    uint8_t get_kind() const noexcept { return _kind; }
    // True when a steady tick only defers the own LFO's step: it runs and the master's LFO is
    // followed. Only a touch from outside changes that.
    bool defers_lfo() const noexcept { return _lfo_running_flag && _follow_flag; }
    // The group's LFO share: while a member, the copy's deferred steps are counted there, and
    // anything that uses the own LFO takes them first. pos: the copy's place in the group's
    // steady list; the copy owes none of the share's steps counted so far.
    void join_lfo_share(const LfoLagShare& share, int pos) noexcept
    {
        _lag_share_ptr = &share;
        _lag_pos       = pos;
        _lag_taken     = share._count;
    }
    // The share's steps owed to this copy into its own deferral, the membership kept.
    void take_lfo_share() const noexcept
    {
        const LfoLagShare& share = *_lag_share_ptr;
        const uint32_t     owed  = share._count + ((_lag_pos <= share._pos) ? 1 : 0) - _lag_taken;
        if (owed == 0) { return; }
        _lag_taken += owed;
        if (share._spl != _lfo_lag_spl)
        {
            if (_lfo_lag_count != 0) { pay_lfo_lag(); }
            _lfo_lag_spl = share._spl;
        }
        _lfo_lag_count += owed;
        if (_lfo_lag_count >= LFO_LAG_MAX) { pay_lfo_lag(); }
    }
    // The share's steps taken, the count started again: the group sets its count to 0 after.
    void restart_lfo_share() noexcept
    {
        if (_lag_share_ptr == nullptr) { return; }
        take_lfo_share();
        _lag_taken = 0;
    }
    void leave_lfo_share() noexcept
    {
        if (_lag_share_ptr == nullptr) { return; }
        take_lfo_share();
        _lag_share_ptr = nullptr;
    }
    // An LFO term that a tick may change: the master's LFO when followed, unless the master
    // sleeps (whoever relies on that watches its wake count); the copy's own one stands still
    // below the running threshold.
    bool lfo_term_moves() const noexcept
    {
        return _lfo_depth > 0.f &&
               (_lfo_running_flag || (_follow_flag && !_master_ptr->is_asleep()));
    }
    // A flag this copy lowers whenever something but its tick changes its state. [main] binding
    void set_settle_watch(bool* flag_ptr) noexcept { _settle_watch_ptr = flag_ptr; }
    // A word of the owner's over all its groups, which this copy clears at the same times (see
    // Voice::process_head()). [main] binding
    void set_owner_watch(uint8_t* word_ptr) noexcept { _owner_watch_ptr = word_ptr; }
    // A count this copy moves whenever it forgets the stamps of its last readings of the
    // settings (it reads them at the next notice then): while the count and the master's stamp
    // stay, a notice would change nothing in the copies that read or found that stamp. [main]
    void set_reread_count(uint32_t* count_ptr) noexcept { _reread_count_ptr = count_ptr; }
    // The envelope notices reach this kind whatever their stamp.
    bool takes_every_adsr_notice() const noexcept { return _every_adsr_notice_flag; }

    double get_val() const noexcept { return _val; }

    FullZdmParamBase*     get_master() const noexcept { return _master_ptr; }
    const dsp::AdsrLin&   use_env() const noexcept { return _env; }
    const dsp::LfoModule& use_lfo() const noexcept
    {
        catch_up_lfo();
        return _lfo;
    }
    const dsp::ParamInertia& use_inertia() const noexcept { return _inertia; }
    float                    get_lfo_sign() const noexcept { return _lfo_sign; }
    float                    get_lfo_depth() const noexcept { return _lfo_depth; }
    float                    get_adsr_amount() const noexcept { return _adsr_amount; }
    float                    get_midi_mod() const noexcept { return _midi_mod; }
    float                    get_velo() const noexcept { return _velo; }
    float                    get_velo_sens() const noexcept { return _velo_sens; }
    int                      get_voice() const noexcept { return _voice; }
    bool                     is_following_master_lfo() const noexcept { return _follow_flag; }
    bool                     is_lfo_running() const noexcept { return _lfo_running_flag; }
    bool                     is_adsr_active() const noexcept { return _adsr_active_flag; }
    float                    get_start_phase() const noexcept { return _start_phase; }

protected:
    virtual double compute_val(float base, float lfo, float env) = 0;

    // The master's sub-parameter value for this voice.
    double read_sub(const mppi::NormalizedParamInterface* param_ptr) const noexcept;
    void   unsettle() noexcept
    {
        if (_settle_watch_ptr != nullptr) { *_settle_watch_ptr = false; }
        if (_owner_watch_ptr != nullptr) { *_owner_watch_ptr = 0; }
    }
    void forget_stamps() noexcept
    {
        _lfo_stamp_flag  = false;
        _adsr_stamp_flag = false;
        count_reread();
    }
    void count_reread() noexcept
    {
        if (_reread_count_ptr != nullptr) { ++*_reread_count_ptr; }
    }
    double beats_to_time(double beats) const noexcept;

    // Steps the copy's own LFO. While the master's LFO is followed its value goes unused, so
    // the fast loops defer the steps (same length, at most LFO_LAG_MAX) and take them in a row
    // before anything reads or sets the LFO: the same steps in the same order, its lines
    // loaded once for many blocks.
    void step_lfo(long nbr_spl) noexcept
    {
        if (FastLoops::is_on()) { step_lfo_fast(nbr_spl); }
        else
        {
            catch_up_lfo();
            _lfo.tick(nbr_spl);
        }
    }
    void step_lfo_fast(long nbr_spl) noexcept
    {
        if (_follow_flag)
        {
            defer_lfo_step(nbr_spl);
            return;
        }
        // Not a member of a share: only the steady steps of a follower are counted there.
        catch_up_own_lfo();
        _lfo.tick(nbr_spl);
    }
    void defer_lfo_step(long nbr_spl) noexcept
    {
        if (nbr_spl != _lfo_lag_spl)
        {
            if (_lfo_lag_count != 0) { pay_lfo_lag(); }
            _lfo_lag_spl = nbr_spl;
        }
        if (++_lfo_lag_count >= LFO_LAG_MAX) { pay_lfo_lag(); }
    }
    // The envelope and LFO terms of the value (with the active flag and a positive depth).
    float env_term() const noexcept { return float(_env.get_val() * _env_scale); }
    // The velocity's factor of the envelope term, kept for the ticks.
    void set_velo(float velo, float velo_sens) noexcept
    {
        _velo      = velo;
        _velo_sens = velo_sens;
        _env_scale = (_velo - 1) * _velo_sens + 1;
    }
    float lfo_term() const noexcept
    {
        return _follow_flag ? _master_ptr->use_lfo().get_raw_val() : _lfo.get_val() * _lfo_sign;
    }
    // The value from these terms, told to the listener.
    void take_terms(float lfo, float env)
    {
        set_terms(lfo, env);
        notify_listener();
    }
    // The same, the listener not told: for a group that raises the copy's bits itself.
    virtual void set_terms(float lfo, float env)
    {
        set_terms_by(lfo, env, [this](float b, float l, float e) { return compute_val(b, l, e); });
    }
    // set_terms() through compute(base, lfo, env): a kind's compute_val() without the dispatch.
    template <class Compute> void set_terms_by(float lfo, float env, Compute&& compute)
    {
        _dirty_flag = false;
        set_steady_terms_by(lfo, env, compute);
    }
    // set_terms_by() in a steady step, which finds the copy not dirty.
    template <class Compute> void set_steady_terms_by(float lfo, float env, Compute&& compute)
    {
        _last_env = env;
        _last_lfo = lfo;
        _val      = compute(float(_inertia.get_val()), lfo, env);
    }
    // set_terms_by(lfo, 0, compute) for a steady copy without an active envelope, in a steady
    // step: it is not dirty, and its last envelope term is 0 already (only update_adsr()
    // changes whether the envelope is active, and it leaves the copy dirty until a
    // set_terms_by() takes a term of 0).
    template <class Compute> void set_lfo_term_by(float lfo, Compute&& compute)
    {
        _last_lfo = lfo;
        _val      = compute(float(_inertia.get_val()), lfo, 0.f);
    }
    // Takes the deferred LFO steps: before every use of _lfo but step_lfo().
    void catch_up_lfo() const noexcept
    {
        if (_lag_share_ptr != nullptr) { take_lfo_share(); }
        catch_up_own_lfo();
    }
    void catch_up_own_lfo() const noexcept
    {
        if (_lfo_lag_count != 0) { pay_lfo_lag(); }
    }

    // Hot first: what a tick reads for a copy whose LFO alone moves, and what tells a settled
    // copy, lies in the first lines after the bases; the settings read at a notice or note-on
    // follow, the envelope and the LFO last.
    FullZdmParamBase* _master_ptr = nullptr;
    // The master's parameter as last seen, the same as MIDI-modulated parameter (or null), and
    // its change count at the last reading of the modulation (when the flag is set).
    const mppi::NormalizedParamInterface* _mod_src_ptr   = nullptr;
    const mppi::MidiModParam*             _mod_param_ptr = nullptr;
    double                                _val           = 0.0;
    float                                 _lfo_sign      = 1.f;
    float                                 _lfo_depth     = 0.f;
    float                                 _adsr_amount   = 0.f;
    float                                 _midi_mod      = 0.f;
    float             _last_env         = 0.f;  // envelope and LFO terms of the last value
    float             _last_lfo         = 0.f;
    uint32_t          _mod_count        = 0;
    bool              _mod_count_flag   = false;
    bool              _dirty_flag       = true;
    bool              _follow_flag      = true;
    bool              _lfo_running_flag = false;
    bool              _adsr_active_flag = false;
    uint8_t           _kind             = 0;  // see get_kind()
    int               _voice            = -1;
    dsp::ParamInertia _inertia;
    // LFO steps of _lfo_lag_spl samples owed to _lfo (see step_lfo()).
    mutable uint32_t _lfo_lag_count = 0;
    mutable long     _lfo_lag_spl   = 0;
    // The group's share while a member (see join_lfo_share()), else null.
    const LfoLagShare* _lag_share_ptr = nullptr;
    int                _lag_pos       = 0;
    mutable uint32_t   _lag_taken     = 0;
    float            _velo          = 1.f;
    float            _velo_sens     = 0.f;
    float            _env_scale     = 1.f;  // (_velo - 1) * _velo_sens + 1
    // The master's LFO and envelope settings stamps at this copy's last reading of them.
    uint32_t               _lfo_stamp              = 0;
    uint32_t               _adsr_stamp             = 0;
    bool                   _lfo_stamp_flag         = false;
    bool                   _adsr_stamp_flag        = false;
    bool                   _every_adsr_notice_flag = false;
    float                  _start_phase            = 0.f;
    bool*                  _settle_watch_ptr       = nullptr;
    uint8_t*               _owner_watch_ptr        = nullptr;
    uint32_t*              _reread_count_ptr       = nullptr;
    mppi::TimeUnit*        _unit_ptr               = nullptr;
    dsp::AdsrLin           _env;
    mutable dsp::LfoModule _lfo;  // mutable for the deferred steps only

private:
    void pay_lfo_lag() const noexcept;
    void finish_step();  // envelope and LFO contributions, then the value when dirty
    void tick_full(long nbr_spl);
    // tick() where nothing but the modulation can move; false when that does not hold.
    bool tick_quiet()
    {
        if (_adsr_active_flag || _lfo_running_flag || _lfo_depth > 0.f || _dirty_flag ||
            _inertia.is_ramping() || !FastLoops::is_on())
        {
            return false;
        }
        const mppi::NormalizedParamInterface& param = *_master_ptr->use_param();
        if (clamp_base(param.get_val()) != _inertia.get_target()) { return false; }
        if (!mod_may_have_moved(param)) { return true; }
        const float x = param.get_mod(_voice);
        if (x != _midi_mod)
        {
            _midi_mod   = x;
            _dirty_flag = true;
            finish_step();
        }
        return true;
    }
    // False when the master is a MIDI-modulated parameter whose change count is still the one
    // seen before the last reading of the modulation in this voice; remembers the count.
    bool mod_may_have_moved(const mppi::NormalizedParamInterface& param)
    {
        if (&param != _mod_src_ptr)
        {
            _mod_src_ptr    = &param;
            _mod_param_ptr  = dynamic_cast<const mppi::MidiModParam*>(&param);
            _mod_count_flag = false;
        }
        if (_mod_param_ptr == nullptr) { return true; }
        const uint32_t count = _mod_param_ptr->get_mod_count();
        if (_mod_count_flag && count == _mod_count) { return false; }
        _mod_count      = count;
        _mod_count_flag = true;
        return true;
    }
    // NaN lands on the top.
    static float clamp_base(float v) noexcept
    {
        return (v >= 0.f) ? std::min(v, 1.f) : (v < 0.f) ? 0.f : 1.f;
    }
};

// A kind that combines like its master's modifier, within the master's natural range.
template <class Modifier> class ParamPhantomMod : public ParamPhantomBase
{
public:
    // The kinds whose values the groups compute without the dispatch (those that LFOs move
    // most in the voices), numbered from 1.
    static constexpr uint8_t KIND = std::is_same_v<Modifier, ParModAdditive<1, 1>>    ? 1
                                    : std::is_same_v<Modifier, ParModMulExp<100, 12>> ? 2
                                                                                      : 0;

    ParamPhantomMod() { _kind = KIND; }

    void   set_master_param_post() override;
    double get_min_val() const noexcept { return _modifier._min_val; }
    double get_max_val() const noexcept { return _modifier._max_val; }

    // While a copy of an additive kind stays steady, so does its base: the group keeps the
    // base's natural value when it lists the copy, for tick_follow_lagged_kept(), and the
    // envelope's part of the modulation, whose term is 0 there (the product's sign kept).
    void keep_steady_base() noexcept
        requires requires(const Modifier& md) { md.modulate_mapped(0.0, 0.f); }
    {
        _kept_base     = _modifier._param_ptr->denormalize_val(float(_inertia.get_val()));
        _kept_env_part = 0.f * _adsr_amount;
    }
    // tick_follow_lagged_direct() on the base kept since the copy was listed steady.
    template <class Told> __attribute__((always_inline)) void tick_follow_lagged_kept(Told&& told)
    {
        tick_follow_lagged_by(
            [this, &told](float l, float)
            {
                set_lfo_term_by(l,
                                [this](float, float lfo, float) {
                                    return _modifier.modulate_mapped(_kept_base,
                                                                     mod_sum_of(lfo, _kept_env_part));
                                });
                told();
            });
    }
    // tick_follow_lagged() and tick_steady<true>() of a copy of this kind, in line; then
    // told(), which tells the listener or stands for it. For a listed steady copy (not dirty).
    template <class Told> __attribute__((always_inline)) void tick_follow_lagged_direct(Told&& told)
    {
        tick_follow_lagged_by(
            [this, &told](float l, float e)
            {
                ParamPhantomMod::set_terms(l, e);
                told();
            });
    }
    template <bool ENV_LFO = false, class Told>
    __attribute__((always_inline)) void tick_steady_lagged_direct(long nbr_spl, Told&& told)
    {
        tick_steady_by<true, ENV_LFO>(nbr_spl,
                             [this, &told](float l, float e)
                             {
                                 set_steady_terms_by(l, e, [this](float b, float lfo, float env)
                                                     { return ParamPhantomMod::compute_val(b, lfo, env); });
                                 told();
                             });
    }
protected:
    // Final: the direct steps above stand for the dispatch.
    __attribute__((always_inline)) void set_terms(float lfo, float env) final
    {
        set_terms_by(lfo, env, [this](float b, float l, float e)
                     { return ParamPhantomMod::compute_val(b, l, e); });
    }
    double compute_val(float base, float lfo, float env) override
    {
        const float m = mod_sum(lfo, env);
        // A product kept by the master serves the copies of all voices.
        if constexpr (requires { _modifier.modulate(base, m, _master_ptr->use_voice_base_map()); })
        {
            return _modifier.modulate(base, m, _master_ptr->use_voice_base_map());
        }
        else { return _modifier.modulate(base, m); }
    }

private:
    float mod_sum(float lfo, float env) const noexcept { return mod_sum_of(lfo, env * _adsr_amount); }
    // The same with the envelope's part env_part (its term times the amount).
    float mod_sum_of(float lfo, float env_part) const noexcept
    {
        return (lfo * _lfo_depth + env_part) + _midi_mod;
    }

    Modifier _modifier;
    double   _kept_base     = 0.0;  // see keep_steady_base()
    float    _kept_env_part = 0.f;
};

// Adds the modulation in natural units, A/B per unit (semitones for the coarse transpositions).
template <int A, int B> class ParamPhantomAdditive : public ParamPhantomMod<ParModAdditive<A, B>>
{
};

// Multiplies by 2^(m A/B) with the engine's fast exponential.
template <int A, int B> class ParamPhantomMulExp : public ParamPhantomMod<ParModMulExp<A, B>>
{
};

// The voice volume: its envelope is the voice's amplitude envelope, which it sets up; its own
// stays off. Value base 2^(4m), 0..4.
class ParamPhantomVca : public ParamPhantomBase
{
public:
    static constexpr float  MIN_TIME        = 0.0001f;  // s
    static constexpr double ENDLESS_BEATS   = 256;
    static constexpr float  ENDLESS_SUSTAIN = 1999.f;  // s
    static constexpr double MAX_VAL         = 4;

    ParamPhantomVca() { _every_adsr_notice_flag = true; }

    void set_master_param_post() override {}
    void update_adsr() noexcept override;
    // The voice's envelope takes each setting anew (a held sustain follows a level set again
    // through its decay), so every notice reaches it.
    void adsr_notified(uint32_t /*stamp*/) noexcept override { update_adsr(); }
    void set_env(dsp::AdsrRC& env) noexcept
    {
        _env_rc_ptr      = &env;
        _adsr_stamp_flag = false;
        count_reread();
    }
    double get_amount() const noexcept { return _velo_amount; }
    // The voice's velocity squared, at note-on: the VCA's velocity factor follows it.
    void set_velo_sq(float velo_sq) noexcept
    {
        _velo_sq = velo_sq;
        update_velo_factor();
    }
    // amount (velocity^2 - 1) + 1, kept for the voice's VCA: its reaction only multiplies.
    double get_velo_factor() const noexcept { return _velo_factor; }
    // tick_follow_lagged() without the listener's notice, in line: true when the value moved.
    // For the owner that takes this copy's told step itself (see ParamPhantomGroup::bind()).
    __attribute__((always_inline)) bool tick_follow_lagged_moved()
    {
        bool moved_flag = false;
        tick_follow_lagged_by(
            [this, &moved_flag](float l, float)
            {
                set_lfo_term_by(l, [this](float b, float lfo, float) { return compute(b, lfo); });
                moved_flag = true;
            });
        return moved_flag;
    }

protected:
    // The value without the second dispatch: a master LFO moves it every block.
    __attribute__((always_inline)) void set_terms(float lfo, float env) final
    {
        set_terms_by(lfo, env, [this](float b, float l, float) { return compute(b, l); });
    }
    double compute_val(float base, float lfo, float /*env*/) override { return compute(base, lfo); }

private:
    double compute(float base, float lfo) const noexcept
    {
        const float  m = lfo * _lfo_depth + _midi_mod;
        const double v =
            _master_ptr->use_voice_base_map().map_exp2(_master_ptr->use_param(), base, 4 * m);
        if (!(v >= 0)) { return 0; }
        return (v < MAX_VAL) ? v : MAX_VAL;
    }

    void update_velo_factor() noexcept { _velo_factor = _velo_amount * (double(_velo_sq) - 1) + 1; }

    double       _velo_amount = 0;
    float        _velo_sq     = 1.f;
    double       _velo_factor = 1;
    dsp::AdsrRC* _env_rc_ptr  = nullptr;
};

// The oscillator's sync speed: each modulation source adds up to 2 on a curve that is finer
// near 0, (256^x - 1) / 255 of its depth. The master's parameter must take MIDI modulation.
class ParamPhantomSyncSpd : public ParamPhantomBase
{
public:
    static constexpr double MAX_VAL = 4;

    void set_master_param_post() override {}

    static double shape(double x) noexcept;  // (256^x - 1) / 255

protected:
    // std::bad_cast when the master's parameter takes no MIDI modulation.
    double compute_val(float base, float lfo, float env) override;
};

extern template class ParamPhantomMod<ParModAdditive<1, 1>>;
extern template class ParamPhantomMod<ParModAdditive<50, 1>>;
extern template class ParamPhantomMod<ParModMulExp<2, 1>>;
extern template class ParamPhantomMod<ParModMulExp<100, 12>>;

// The copies of one voice or oscillator, ticked together. The fast loops skip a copy's tick while
// it cannot change anything: the copy was settled after its last tick, and since then neither
// its master's parameter value, MIDI change count nor wake count moved, and nothing but the
// tick touched any copy of the group (the copies lower the watch flag; all are ticked again
// then). A master's
// value and count are read before the copy reads them, so a change made meanwhile is seen at
// the next tick.
// When all masters share a snapshot epoch, the group reads their snapshots instead, and while
// the epoch stays it looks at the unsettled copies only; of those, a copy found steady (its
// envelope or an LFO moves it) takes tick_steady(). The masters must then tick before the group in
// every block.
template <int N> class ParamPhantomGroup
{
    static_assert(N <= 32);
    static constexpr uint32_t ALL = (N == 32) ? ~uint32_t(0) : (uint32_t(1) << N) - 1;

public:
    // tick_in_line() returns this bit when the owner takes the told step of its own copy.
    static constexpr uint32_t OWNER_STEP_BIT = (N < 32) ? uint32_t(1) << (N % 32) : 0;

    // told_word: the bit word of the owner's listeners, which tick_in_line()'s caller consumes;
    // null when there is none. owner_index: a copy reading its master's LFO alone whose told
    // step the owner takes itself (tick_follow_lagged()'s, when OWNER_STEP_BIT comes back), or
    // -1. [main] masters and listeners set
    void bind(const std::array<ParamPhantomBase*, N>& phantom_arr,
              const std::atomic<uint32_t>* told_word = nullptr, int owner_index = -1)
    {
        assert(owner_index < 0 || (told_word != nullptr && OWNER_STEP_BIT != 0));
        end_lfo_share();
        _told_word   = told_word;
        _told        = Told_NOT;
        _owner_index = owner_index;
        _owner_bits  = 0;
        _nbr_follow = 0;
        _nbr_lagged = 0;
        _nbr_steady = 0;
        _epoch_ptr  = (N > 0) ? phantom_arr[0]->get_master()->get_snap_epoch() : nullptr;
        for (int i = 0; i < N; ++i)
        {
            Slot&             slot   = _slot_arr[i];
            FullZdmParamBase& master = *phantom_arr[i]->get_master();
            slot._phantom_ptr        = phantom_arr[i];
            slot._master_ptr         = &master;
            slot._param_ptr          = master.use_param();
            slot._midi_ptr           = dynamic_cast<const mppi::MidiModParam*>(slot._param_ptr);
            if (master.get_snap_epoch() != _epoch_ptr) { _epoch_ptr = nullptr; }
            phantom_arr[i]->set_settle_watch(&_watch_flag);
        }
        _settled_mask = 0;
        _steady_mask  = 0;
        _follow_mask  = 0;
        // Without a shared epoch _epoch stays 0 and the quiet test reads one that never equals.
        _epoch           = 0;
        _quiet_epoch_ptr = (_epoch_ptr != nullptr) ? _epoch_ptr : &NO_EPOCH;
    }

    void tick(long nbr_spl) noexcept
    {
        // Inline: every copy settled, nothing touched and no master moved.
        if (_settled_mask == ALL && is_quiet()) { return; }
        tick_some(nbr_spl);
    }
    // tick() with the steps of the steady copies in line too, for an owner whose copies mostly
    // move every block. Returns the bits of the bound word that the copies' notices would have
    // raised but that it left to the caller, who takes them with the word's own before it reads
    // any copy: where every steady copy tells that word, their notices are those bits.
    __attribute__((always_inline)) uint32_t tick_in_line(long nbr_spl) noexcept
    {
        // The quiet test once: with every copy settled the steady list is empty.
        if ((_settled_mask | _steady_mask) != ALL || !is_quiet())
        {
            tick_copies(nbr_spl);
            return 0;
        }
        // The kinds' own steps without their tests where the list has only those.
        if (_told == Told_DIRECT) { return tick_steady_list_told<true>(nbr_spl); }
        if (_told != Told_NOT) { return tick_steady_list_told<false>(nbr_spl); }
        if (_settled_mask != ALL) { tick_steady_list(nbr_spl); }
        return 0;
    }

    // True when tick() and tick_in_line() would return at once: every copy settled, nothing
    // touched and no master moved. An owner that keeps the answer from block to block (its
    // copies' owner watch cleared by any touch) compares the epoch then: the value at
    // get_quiet_epoch_ptr() against get_quiet_epoch() as it was.
    bool            is_idle() const noexcept { return _settled_mask == ALL && is_quiet(); }
    const uint32_t* get_quiet_epoch_ptr() const noexcept { return _quiet_epoch_ptr; }
    uint32_t        get_quiet_epoch() const noexcept { return _epoch; }

private:
    bool is_quiet() const noexcept
    {
        return _watch_flag && *_quiet_epoch_ptr == _epoch && FastLoops::is_on();
    }
    [[gnu::noinline]] void tick_some(long nbr_spl) noexcept { tick_steady_copies(nbr_spl); }
    __attribute__((always_inline)) void tick_steady_copies(long nbr_spl) noexcept
    {
        // The owner's copy is not on the list: tick_in_line() alone leaves its step.
        if ((_settled_mask | _steady_mask) != ALL || !is_quiet() || _owner_bits != 0)
        {
            tick_copies(nbr_spl);
            return;
        }
        tick_steady_list(nbr_spl);
    }
    // tick_copies() would only step the steady copies: without the look at the others, through
    // their list, a kind at a time. The LFO share's steps are counted once for its members.
    // (Without members the restart only sets the length.)
    __attribute__((always_inline)) void tick_steady_list(long nbr_spl) noexcept
    {
        if (nbr_spl != _lag._spl || _lag._count >= ParamPhantomBase::LFO_LAG_MAX)
        {
            restart_lfo_share(nbr_spl);
        }
        int k = 0;
        for (; k < _nbr_follow; ++k)
        {
            ParamPhantomBase& ph = *_steady_arr[k];
            if (!_watch_flag) { tick_left(ph, nbr_spl); }
            else
            {
                _lag._pos = k;
                if (ph.get_kind() == FollowKind::KIND)
                {
                    static_cast<FollowKind&>(ph).tick_follow_lagged_direct(
                        [&ph] { ph.tell_listener(); });
                }
                else { ph.tick_follow_lagged(); }
            }
        }
        for (; k < _nbr_lagged; ++k)
        {
            ParamPhantomBase& ph = *_steady_arr[k];
            if (!_watch_flag) { tick_left(ph, nbr_spl); }
            else
            {
                _lag._pos = k;
                if (ph.get_kind() == EnvKind::KIND)
                {
                    static_cast<EnvKind&>(ph).tick_steady_lagged_direct(
                        nbr_spl, [&ph] { ph.tell_listener(); });
                }
                else { ph.tick_steady<true>(nbr_spl); }
            }
        }
        for (; k < _nbr_steady; ++k) { _steady_arr[k]->tick_steady(nbr_spl); }
        ++_lag._count;
        _lag._pos = -1;
        // A copy touched during the ticks (through a listener) has lowered the flag.
        if (!_watch_flag)
        {
            _settled_mask = 0;
            _steady_mask  = 0;
        }
    }

    // tick_steady_list() where every steady copy tells the bound word: the copies' bits that
    // their new values would raise, returned instead. No listener runs, so nothing touches a
    // copy or reads its LFO during the steps: no watch test, no place in the share. Nothing
    // but a touch or a master's move (which end the list) changes a listed copy's base.
    // DIRECT: the followers are all of FollowKind, those with their envelope of EnvKind, whose
    // envelope and LFO terms both move them.
    template <bool DIRECT>
    __attribute__((always_inline)) uint32_t tick_steady_list_told(long nbr_spl) noexcept
    {
        if (nbr_spl != _lag._spl || _lag._count >= ParamPhantomBase::LFO_LAG_MAX)
        {
            restart_lfo_share(nbr_spl);
        }
        uint32_t told = _owner_bits;
        int      k    = 0;
        for (; k < _nbr_follow; ++k)
        {
            ParamPhantomBase& ph   = *_steady_arr[k];
            auto              tell = [&told, &ph] { told |= ph.get_notified_bits(); };
            if (DIRECT || ph.get_kind() == FollowKind::KIND)
            {
                static_cast<FollowKind&>(ph).tick_follow_lagged_kept(tell);
            }
            else { ph.tick_follow_lagged_told(tell); }
        }
        for (; k < _nbr_lagged; ++k)
        {
            ParamPhantomBase& ph   = *_steady_arr[k];
            auto              tell = [&told, &ph] { told |= ph.get_notified_bits(); };
            if (DIRECT || ph.get_kind() == EnvKind::KIND)
            {
                static_cast<EnvKind&>(ph).template tick_steady_lagged_direct<DIRECT>(nbr_spl, tell);
            }
            else { ph.tick_steady_told<true>(nbr_spl, tell); }
        }
        for (; k < _nbr_steady; ++k)
        {
            ParamPhantomBase& ph = *_steady_arr[k];
            ph.tick_steady_told<false>(nbr_spl, [&told, &ph] { told |= ph.get_notified_bits(); });
        }
        ++_lag._count;
        return told;
    }

    // A member of the LFO share touched meanwhile (the flag is down) may no longer follow: it
    // leaves and takes its own step.
    static void tick_left(ParamPhantomBase& ph, long nbr_spl) noexcept
    {
        ph.leave_lfo_share();
        ph.tick_steady(nbr_spl);
    }

    void tick_steady(int i, long nbr_spl) noexcept
    {
        // A copy touched meanwhile (the flag is down) may no longer follow alone.
        ParamPhantomBase& ph = *_slot_arr[i]._phantom_ptr;
        if ((_follow_mask & (uint32_t(1) << i)) != 0 && _watch_flag) { ph.tick_follow(nbr_spl); }
        else { ph.tick_steady(nbr_spl); }
    }

    [[gnu::noinline]] void tick_copies(long nbr_spl) noexcept
    {
        end_lfo_share();
        if (!FastLoops::is_on())
        {
            _settled_mask = 0;
            _steady_mask  = 0;
            for (const Slot& slot : _slot_arr) { slot._phantom_ptr->tick(nbr_spl); }
            return;
        }
        uint32_t mask   = _watch_flag ? _settled_mask : 0;
        uint32_t steady = _watch_flag ? _steady_mask : 0;
        _watch_flag     = true;
        uint32_t todo   = ALL;
        uint32_t short_mask = 0;  // the steady copies, when no master moved
        if (_epoch_ptr != nullptr)
        {
            // No master moved since the last tick: each settled copy still has its master's
            // value and count, and each steady copy's inputs stay.
            const uint32_t epoch = *_epoch_ptr;
            if (epoch == _epoch)
            {
                todo &= ~mask;
                short_mask = steady;
            }
            _epoch = epoch;
        }
        for (; todo != 0; todo &= todo - 1)
        {
            const int         i    = std::countr_zero(todo);
            const uint32_t    bit  = uint32_t(1) << i;
            Slot&             slot = _slot_arr[i];
            ParamPhantomBase& ph   = *slot._phantom_ptr;
            if ((short_mask & bit) != 0)
            {
                tick_steady(i, nbr_spl);
                continue;
            }
            // Without a change count the modulation is read at every tick.
            if (slot._midi_ptr == nullptr)
            {
                ph.tick(nbr_spl);
                continue;
            }
            const bool  snap_flag = (_epoch_ptr != nullptr);
            const float val =
                snap_flag ? slot._master_ptr->get_snap_val() : slot._param_ptr->get_val();
            const uint32_t count =
                snap_flag ? slot._master_ptr->get_snap_count() : slot._midi_ptr->get_mod_count();
            const uint32_t wakes = slot._master_ptr->get_wake_count();
            if ((mask & bit) != 0 && val == slot._val && count == slot._count &&
                wakes == slot._wakes)
            {
                continue;
            }
            slot._val   = val;
            slot._count = count;
            slot._wakes = wakes;
            ph.tick(nbr_spl, slot._param_ptr, val, count);
            mask &= ~bit;
            steady &= ~bit;
            // An unsettled copy found steady is moved by its envelope or an LFO alone (its own,
            // or the master's followed below the running threshold of its own), as
            // tick_steady() steps them.
            if (ph.is_settled(slot._param_ptr, val, count)) { mask |= bit; }
            else if (snap_flag && ph.is_steady(slot._param_ptr, val, count)) { steady |= bit; }
        }
        // A copy touched during the ticks (through a listener) has lowered the flag.
        _settled_mask = _watch_flag ? mask : 0;
        _steady_mask  = _watch_flag ? steady : 0;
        _follow_mask  = 0;
        // Told when every steady copy tells the bound word.
        bool told_flag = _told_word != nullptr && _steady_mask != 0;
        for (uint32_t f = _steady_mask; f != 0; f &= f - 1)
        {
            told_flag &=
                _slot_arr[std::countr_zero(f)]._phantom_ptr->get_notified_word() == _told_word;
        }
        // Those that follow alone first (with those that read the master's LFO alone, outside
        // the share, but for the owner's copy when told), then those with their envelope, then
        // the others.
        _nbr_steady      = 0;
        _owner_bits      = 0;
        uint32_t readers = 0;
        for (uint32_t f = _steady_mask; f != 0; f &= f - 1)
        {
            const int         i  = std::countr_zero(f);
            ParamPhantomBase& ph = *_slot_arr[i]._phantom_ptr;
            if (ph.follows_alone())
            {
                _follow_mask |= uint32_t(1) << i;
                join_steady(ph, i);
            }
            else if (ph.reads_master_lfo_alone())
            {
                readers |= uint32_t(1) << i;
                if (i == _owner_index && told_flag) { _owner_bits = OWNER_STEP_BIT; }
                else
                {
                    _steady_arr[_nbr_steady] = &ph;
                    ++_nbr_steady;
                }
            }
        }
        _nbr_follow = _nbr_steady;
        for (uint32_t f = _steady_mask & ~(_follow_mask | readers); f != 0; f &= f - 1)
        {
            const int         i  = std::countr_zero(f);
            ParamPhantomBase& ph = *_slot_arr[i]._phantom_ptr;
            if (ph.defers_lfo()) { join_steady(ph, i); }
        }
        _nbr_lagged = _nbr_steady;
        for (uint32_t f = _steady_mask & ~(_lag_mask | readers); f != 0; f &= f - 1)
        {
            _steady_arr[_nbr_steady] = _slot_arr[std::countr_zero(f)]._phantom_ptr;
            ++_nbr_steady;
        }
        // The told steps of the followers of this kind add to their kept bases.
        bool direct_flag = true;
        for (int k = 0; k < _nbr_follow && told_flag; ++k)
        {
            ParamPhantomBase& ph = *_steady_arr[k];
            if (ph.get_kind() == FollowKind::KIND)
            {
                static_cast<FollowKind&>(ph).keep_steady_base();
            }
            else { direct_flag = false; }
        }
        for (int k = _nbr_follow; k < _nbr_lagged; ++k)
        {
            const ParamPhantomBase& ph = *_steady_arr[k];
            direct_flag &= (ph.get_kind() == EnvKind::KIND && ph.has_env_and_lfo_terms());
        }
        _told = !told_flag ? Told_NOT : direct_flag ? Told_DIRECT : Told_LISTED;
    }

    // Copy i into the steady list, as a member of the LFO share.
    void join_steady(ParamPhantomBase& ph, int i) noexcept
    {
        ph.join_lfo_share(_lag, _nbr_steady);
        _lag_mask |= uint32_t(1) << i;
        _steady_arr[_nbr_steady] = &ph;
        ++_nbr_steady;
    }

    // The members' steps owed by the share into their own deferrals; the count starts again
    // for blocks of nbr_spl samples.
    void restart_lfo_share(long nbr_spl) noexcept
    {
        for (uint32_t m = _lag_mask; m != 0; m &= m - 1)
        {
            _slot_arr[std::countr_zero(m)]._phantom_ptr->restart_lfo_share();
        }
        _lag._count = 0;
        _lag._spl   = nbr_spl;
    }
    // The members leave the share, their steps taken: before anything but the steady path
    // ticks them.
    void end_lfo_share() noexcept
    {
        for (uint32_t m = _lag_mask; m != 0; m &= m - 1)
        {
            _slot_arr[std::countr_zero(m)]._phantom_ptr->leave_lfo_share();
        }
        _lag_mask   = 0;
        _lag._count = 0;
        _lag._pos   = -1;
    }

    // The kinds stepped without the dispatch of their values: the sub's brightness and the
    // spread following an LFO, the cutoff with its envelope.
    using FollowKind = ParamPhantomMod<ParModAdditive<1, 1>>;
    using EnvKind    = ParamPhantomMod<ParModMulExp<100, 12>>;

    // What the tick reads for one copy, together: a copy's tick touches one line or two here.
    struct Slot
    {
        ParamPhantomBase*                     _phantom_ptr = nullptr;
        const FullZdmParamBase*               _master_ptr  = nullptr;
        const mppi::NormalizedParamInterface* _param_ptr   = nullptr;
        const mppi::MidiModParam*             _midi_ptr    = nullptr;
        float                                 _val         = 0.f;  // as last seen
        uint32_t                              _count       = 0;
        uint32_t                              _wakes       = 0;
    };

    static constexpr uint32_t NO_EPOCH = 1;

    const uint32_t* _epoch_ptr       = nullptr;
    const uint32_t* _quiet_epoch_ptr = &NO_EPOCH;  // _epoch_ptr, or NO_EPOCH without one
    uint32_t        _epoch           = 0;
    uint32_t        _settled_mask    = 0;
    uint32_t        _steady_mask     = 0;  // unsettled copies that is_steady() after a tick
    uint32_t        _follow_mask     = 0;  // the steady ones that follows_alone()
    bool            _watch_flag      = true;
    // The bound word of the owner's listeners (see bind()), and whether every steady copy tells
    // it: the steady steps then return the bits (tick_steady_list_told()).
    // Told_DIRECT: besides, the list holds only the kinds stepped without the dispatch there.
    enum Told : uint8_t
    {
        Told_NOT = 0,
        Told_LISTED,
        Told_DIRECT
    };
    const std::atomic<uint32_t>* _told_word = nullptr;
    Told                         _told      = Told_NOT;
    // The owner's copy (see bind()), and OWNER_STEP_BIT while it is steady, told and off the
    // list, else 0.
    int      _owner_index = -1;
    uint32_t _owner_bits  = 0;
    // The steady copies: [0, _nbr_follow) follow alone or read the master's LFO alone
    // (tick_follow_lagged()), up to _nbr_lagged with their envelope (tick_steady<true>()), the
    // followers of both members of the LFO share; the others take their own steps. Each kind in
    // index order.
    int                              _nbr_follow = 0;
    int                              _nbr_lagged = 0;
    int                              _nbr_steady = 0;
    std::array<ParamPhantomBase*, N> _steady_arr{};
    uint32_t                         _lag_mask = 0;  // the members of the LFO share
    LfoLagShare                      _lag;
    std::array<Slot, N>              _slot_arr{};
};
