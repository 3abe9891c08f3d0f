/*
 * Drives one interchangeable oscillator, built in place inside the module, and passes its value
 * through an optional hold and then an optional smoother. The module keeps its own copy of rate,
 * period and variations, so that a newly built shape can be given the same settings. Time moves in
 * tick(), which cuts the block at a hold boundary and leaves the work to run_segment(); get_val()
 * just picks the output of the last active stage. The hold and smoothing constants depend on
 * period and rate, so each setter of those refreshes both.
 */
#include "dsp/lfo/LfoModule.h"

#include "basic/fnc.h"
#include "dsp/lfo/LfoApprox.h"
#include "zel/zdbg/LogCall.h"

#include <new>

namespace dsp
{

namespace
{

// The cast is unchecked: src_ptr must point to an object whose real type is T.
template <typename T>
LfoOscInterface* make_osc(std::byte* storage, const LfoOscInterface* src_ptr) noexcept
{
    if (src_ptr == nullptr) { return ::new (storage) T(); }
    return ::new (storage) T(static_cast<const T&>(*src_ptr));
}

// s one-pole steps of the pole c at once: c^s by squaring, so cost grows with log2 s.
float pow_int(float c, long s) noexcept
{
    // For s = 5, binary 101, res takes c, skips c^2 and then takes c^4. With s = 0 the result is
    // 1, meaning no decay; s must not be negative.
    float res = 1.f;
    float pwr = c;
    for (unsigned long bits = static_cast<unsigned long>(s); bits != 0; bits >>= 1)
    {
        if ((bits & 1) != 0) { res *= pwr; }
        pwr *= pwr;
    }
    return res;
}

}  // namespace

LfoModule::LfoModule() noexcept
{
    construct_osc(0, nullptr);
    _type = 0;
    _osc_ptr->set_sample_freq(_sample_freq);
    _osc_ptr->set_period(_period);
    _osc_ptr->set_variation(0, _var_arr[0]);
    _osc_ptr->set_variation(1, _var_arr[1]);
    _held_val = _osc_ptr->get_val();
}

LfoModule::LfoModule(const LfoModule& other) noexcept
    : _snh(other._snh), _smooth(other._smooth), _sample_freq(other._sample_freq),
      _period(other._period), _var_arr{other._var_arr[0], other._var_arr[1]}, _type(other._type),
      _hold_phase(other._hold_phase), _hold_step(other._hold_step), _held_val(other._held_val),
      _smoothed_val(other._smoothed_val), _smooth_coef(other._smooth_coef),
      _hold_flag(other._hold_flag), _smooth_flag(other._smooth_flag),
      _nbr_refused_types(other._nbr_refused_types)
{
    // The shape is rebuilt in this object's own storage, since a copied _osc_ptr would point into
    // the other module.
    construct_osc(_type, other._osc_ptr);
}

LfoModule& LfoModule::operator=(const LfoModule& other) noexcept
{
    // Assignment destroys the target and copy-constructs over it, so without this test a
    // self-assignment would copy from a destroyed object.
    if (this != &other)
    {
        this->~LfoModule();
        ::new (this) LfoModule(other);
    }
    return *this;
}

LfoModule::~LfoModule() { destroy_osc(); }

// Expects empty storage, as it does not destroy a previous shape. A new shape needs a case here, a
// higher NBR_TYPES and an entry in the storage size and alignment lists.
void LfoModule::construct_osc(int type, const LfoOscInterface* src_ptr) noexcept
{
    switch (type)
    {
    case 0: _osc_ptr = make_osc<LfoOscSin>(_storage, src_ptr); break;
    case 1: _osc_ptr = make_osc<LfoOscTriangle>(_storage, src_ptr); break;
    case 2: _osc_ptr = make_osc<LfoOscSquare>(_storage, src_ptr); break;
    case 3: _osc_ptr = make_osc<LfoOscSaw>(_storage, src_ptr); break;
    case 4: _osc_ptr = make_osc<LfoOscHalfCos>(_storage, src_ptr); break;
    case 5: _osc_ptr = make_osc<LfoOscNoiseWhite>(_storage, src_ptr); break;
    case 6: _osc_ptr = make_osc<LfoOscNoiseBrown>(_storage, src_ptr); break;
    case 7: _osc_ptr = make_osc<LfoOscNoiseRed>(_storage, src_ptr); break;
    case 8: _osc_ptr = make_osc<LfoOscNPhase>(_storage, src_ptr); break;
    case 9: _osc_ptr = make_osc<LfoOscChaosin>(_storage, src_ptr); break;
    default: _osc_ptr = nullptr; break;
    }
}

void LfoModule::destroy_osc() noexcept
{
    // Only the destructor runs, because the storage belongs to the module. The null pointer and
    // the type -1 make a second call harmless.
    if (_type >= 0 && _osc_ptr != nullptr) { _osc_ptr->~LfoOscInterface(); }
    _osc_ptr = nullptr;
    _type    = -1;
}

void LfoModule::set_type(int type) noexcept
{
    // Selecting the current shape again leaves its running state untouched.
    if (type == _type) { return; }
    if (type < 0 || type >= NBR_TYPES)
    {
        // Without this check the module would be left with no shape at all.
        ++_nbr_refused_types;
        zel::zdbg::log_write_cache(zel::zdbg::Debugger::Level_ERROR,
                                   "dsp::LfoModule::set_type() : Shape %1% out of range, kept %2%.",
                                   type, _type);
        return;
    }

    // Read before the old shape is destroyed, so that the new one can carry on from the same
    // phase.
    const double phase = _osc_ptr->get_phase();
    destroy_osc();
    construct_osc(type, nullptr);
    _type = type;
    _osc_ptr->set_sample_freq(_sample_freq);
    _osc_ptr->set_period(_period);
    update_smooth();
    update_snh();
    _osc_ptr->set_variation(0, _var_arr[0]);
    _osc_ptr->set_variation(1, _var_arr[1]);
    _osc_ptr->set_phase(phase);
    // The hold restarts from the shape's phase and latches the new shape's value at once. An
    // active smoother keeps its value and glides towards it.
    _hold_phase = phase;
    _held_val   = _osc_ptr->get_val();
}

void LfoModule::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    _osc_ptr->set_sample_freq(fs);
    update_snh();
    update_smooth();
}

void LfoModule::set_period(float period) noexcept
{
    // Hold length and smoothing time are counted in periods, so both constants follow the period.
    _period = period;
    _osc_ptr->set_period(period);
    update_smooth();
    update_snh();
}

void LfoModule::set_variation(int index, float val) noexcept
{
    if (index < 0 || index > 1) { return; }
    // Stored as well as forwarded, because set_type() hands the stored values to the next shape.
    _var_arr[index] = val;
    _osc_ptr->set_variation(index, val);
}

void LfoModule::set_phase(double phase) noexcept
{
    _osc_ptr->set_phase(phase);
    _hold_phase = phase;
    _held_val   = _osc_ptr->get_val();
}

float LfoModule::get_val() const noexcept
{
    // Smoothing is tested first because it is the last stage, and its target already takes the
    // hold into account.
    if (_smooth_flag) { return _smoothed_val; }
    if (_hold_flag) { return _held_val; }
    return _osc_ptr->get_val();
}

void LfoModule::clear_buffers() noexcept
{
    _osc_ptr->clear_buffers();
    _osc_ptr->set_phase(0.0);
}

void LfoModule::update_snh() noexcept
{
    // Written as "at most" so that a NaN switches the stage on, as it always did.
    if (static_cast<double>(_snh) <= 1e-6)
    {
        _hold_step = 0.0;
        _hold_flag = false;
        return;
    }
    // Latches only when the hold goes from off to on, so the output starts from the present value
    // and a later settings change does not disturb a hold in progress.
    if (!_hold_flag) { _held_val = _osc_ptr->get_val(); }
    _hold_flag = true;
    // With a period of 1 s, _snh at 0.25 and 44100 Hz, the step is 1 / 11025, so a hold lasts
    // 11025 samples. Period and rate must be above 0 here.
    _hold_step = 1.0 / static_cast<double>(_period * _snh * _sample_freq);
}

void LfoModule::update_smooth() noexcept
{
    // The negated test also sends a NaN to the off branch.
    if (!(_smooth > 0.f))
    {
        _smooth_coef = 0.f;
        _smooth_flag = false;
        return;
    }
    // Start from the current output, without a jump.
    if (!_smooth_flag) { _smoothed_val = _hold_flag ? _held_val : _osc_ptr->get_val(); }
    // After period x _smooth seconds about 2^-5.75 (under 2 %) of a step is left.
    const float y = -5.75f / (_period * _smooth * _sample_freq + 0.1f);
    // A period of 1 s with _smooth at 0.1 and 44100 Hz gives a pole of about 0.9991. For positive
    // periods and rates, the 0.1 in the divisor keeps y from falling below -57.5, well within the
    // range fast_pow2() can handle.
    _smooth_coef  = fast_pow2(y);
    _smooth_flag  = true;
}

void LfoModule::apply_osc_settings() noexcept
{
    _osc_ptr->set_period(_period);
    // Follows the period change because switching the smoother on may read the shape's current
    // value.
    update_smooth();
    update_snh();
    _osc_ptr->set_variation(0, _var_arr[0]);
    _osc_ptr->set_variation(1, _var_arr[1]);
}

// The block is cut at the last hold boundary inside it, so that the smoothing heads for the
// value held before the boundary first and for the newly latched one after it.
void LfoModule::tick(long nbr_spl) noexcept
{
    if (_hold_flag)
    {
        // With a step of 0.25, a phase of 0.5 and 7 samples, x is 2.25 and k is 2. The cut m is
        // then 1.5 / 0.25 = 6, so segments of 6 and 1 samples run. The earlier boundary, after 2
        // samples, gets no latch of its own.
        const double x = static_cast<double>(nbr_spl) * _hold_step + _hold_phase;
        const int    k = basic::floor_int(x);
        if (k >= 1)
        {
            // Rounding may put the boundary one sample past the block: never tick beyond it.
            const long m =
                std::clamp<long>(basic::ceil_int((k - _hold_phase) / _hold_step), 0, nbr_spl);
            run_segment(m);
            if (nbr_spl - m > 0) { run_segment(nbr_spl - m); }
            return;
        }
    }
    run_segment(nbr_spl);
}

void LfoModule::tick_repeat(long nbr_spl, long count) noexcept
{
    // With a stage active, each tick's latch and smoothing depend on the shape's value at that
    // moment, so the ticks cannot be merged.
    if (!_hold_flag && !_smooth_flag)
    {
        _osc_ptr->tick_repeat(nbr_spl, count);
        return;
    }
    for (; count > 0; --count) { tick(nbr_spl); }
}

void LfoModule::run_segment(long nbr_spl) noexcept
{
    _osc_ptr->tick(nbr_spl);
    if (_smooth_flag)
    {
        // The target stays fixed over the segment; without a hold it is the shape's value at the
        // segment's end.
        const float target = _hold_flag ? _held_val : _osc_ptr->get_val();
        // Applies all the one-pole steps together: a pole of 0.5 over 3 samples leaves 0.125 of
        // the distance, so the value moves 87.5 % of the way.
        const float c      = pow_int(_smooth_coef, nbr_spl);
        _smoothed_val += (1.f - c) * (target - _smoothed_val);
    }
    // Latching comes after the smoothing, so this segment still heads for the old held value and
    // the next one for the new.
    if (_hold_flag)
    {
        _hold_phase += static_cast<double>(nbr_spl) * _hold_step;
        if (_hold_phase >= 1.0)
        {
            // Drops the whole holds but keeps the fraction, so boundaries do not drift when a
            // segment overshoots one.
            _hold_phase -= basic::floor_int(_hold_phase);
            _held_val = _osc_ptr->get_val();
        }
    }
}

}  // namespace dsp
