/*
 * Advances a phase or a random generator in tick(), leaving get_val() to compute the output from
 * that state. Periodic shapes use the phase alone, the random shape draws when the phase wraps,
 * and the two noise shapes ignore the phase and draw at a fixed sample interval.
 */
#include "dsp/lfo/Lfo.h"

#include "dsp/lfo/LfoApprox.h"
#include "dsp/lfo/LfoNoiseFilter.h"

#include <numbers>

namespace dsp
{

const char* const Lfo::WF_TYPE_NAME[NBR_WF] = {"Sine",        "Triangle",  "Square",   "Ramp Up",
                                               "Cos Up",      "Ramp Down", "Cos Down", "Random",
                                               "Brown Noise", "Red Noise"};
const char* const (&Lfo::WF_TYPE_NAME_0)[NBR_WF] = Lfo::WF_TYPE_NAME;

double Lfo::SinFnc::operator()(double x) const noexcept
{
    return std::sin(2.0 * std::numbers::pi * x);
}

Lfo::Lfo()
{
    SinTable::init_coef();
    update_param();
}

void Lfo::update_param() noexcept
{
    // At 44100 Hz and a period of 0.5 s this is 16 / 22050, about 0.000726 per sample. Both
    // factors must be above 0.
    _step = 16.0 / (static_cast<double>(_sample_freq) * _period);
    // The filter is designed for the noise forms only, so switching _wf to one of them requires a
    // new update_param().
    if (_wf == Wf_BROWN_NOISE || _wf == Wf_RED_NOISE)
    {
        const LfoNoiseFilter flt =
            LfoNoiseFilter::compute(_sample_freq, static_cast<float>(_period));
        _flt_coef   = flt.coef;
        _noise_gain = flt.scale * 1073741824.f;  // values here are already in [-1, 1)
    }
}

// _rand_state is left alone, so the random sequence continues instead of restarting.
void Lfo::clear_buffers() noexcept
{
    _phase     = 0.0;
    _rand_val  = 0.f;
    _noise_cnt = 0;
    _flt_1     = 0.f;
    _flt_2     = 0.f;
    update_param();
}

void Lfo::tick(long nbr_spl) noexcept
{
    switch (_wf)
    {
    case Wf_RANDOM:
        // One draw per pass through 16, however many periods the tick spans.
        _phase += static_cast<double>(nbr_spl) * _step;
        if (_phase >= 16.0)
        {
            _phase = std::fmod(_phase, 16.0);
            draw();
        }
        break;
    case Wf_BROWN_NOISE:
    case Wf_RED_NOISE:
        _noise_cnt += static_cast<int>(nbr_spl);
        // The remainder carries over to the next tick: 200 samples pending plus a tick of 400 make
        // two draws and leave 88.
        while (_noise_cnt >= 256)
        {
            _noise_cnt -= 256;
            draw();
        }
        break;
    default:
        _phase += static_cast<double>(nbr_spl) * _step;
        if (_phase >= 16.0) { _phase = std::fmod(_phase, 16.0); }
        break;
    }
}

void Lfo::draw() noexcept
{
    _rand_state   = lfo_rand_next(_rand_state);
    // Maps 0 to 2^31 - 1 onto [-1, 1). From the initial state 1 the first draw is 1103527590,
    // which gives about 0.0277.
    const float v = static_cast<float>((static_cast<double>(_rand_state) - 1073741824.0) *
                                       (1.0 / 1073741824.0));
    _rand_val     = v;
    _flt_1 += (v * _noise_gain - _flt_1) * _flt_coef;
    // Uses the _flt_1 just updated, so the second low-pass follows the first within the same draw.
    _flt_2 += (_flt_1 - _flt_2) * _flt_coef;
}

}  // namespace dsp
