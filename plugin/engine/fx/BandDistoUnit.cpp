/*
 * Distorts one band in place in its bus buffer: two table curves, overdrive and puncher, are
 * blended by type and driven by level, then the result is high-passed and its loudness corrected.
 * tick() comes before the blocks it covers: it saves the previous settings, takes changed
 * parameter values and lets update() derive gains and fade steps. process_block() then picks a
 * path from the old and new settings: bypass, a ramp into or out of shaping, or the curves
 * themselves. RMS detectors before and after shaping feed the post gain, which density controls.
 * init() must run before either, since it sets the bus and path pointers they rely on.
 */
#include "engine/fx/BandDistoUnit.h"

#include "basic/SharedPtr.h"
#include "engine/fx/BandsPathStage.h"
#include "mppi/core/iface/PluginInternal.h"
#include "zd_lib/param/ParamVoiceDist.h"
#include "zel/conc/TakeFlag.h"

#include <cmath>

namespace
{

// A high-pass this low removes DC and leaves the audible range nearly untouched.
constexpr float POST_FILTER_FREQ = 10.f;  // Hz
constexpr float POST_FILTER_Q    = 0.75f;
constexpr float INERTIA_TIME     = 0.05f;  // s

// Curve of one table lookup times its gain, for the three kernels.
struct Overdrive
{
    static float curve(float x, float g) noexcept { return BandDistoUnit::boost(x * g); }
};
struct Puncher
{
    static float curve(float x, float g) noexcept { return BandDistoUnit::punch(x * g); }
};

template <class C> inline float term(float x, const BandDistoUnit::CurveState& s) noexcept
{
    return C::curve(x, s._in_gain) * s._out_gain;
}

// Old curve fading out, new one fading in; advances the fade gains by one sample.
template <class C> inline float term_fade(float x, BandDistoUnit::CurveState& s) noexcept
{
    const float y =
        C::curve(x, s._old_in_gain) * s._fade_out_gain + C::curve(x, s._in_gain) * s._fade_in_gain;
    // The gains step after use, so the first sample still has the old curve at full gain and the
    // new one at zero. The state is modified, so a given sample must go through here once per
    // curve.
    s._fade_out_gain -= s._fade_out_step;
    s._fade_in_gain += s._fade_in_step;
    return y;
}

}  // namespace

BandDistoUnit::BandDistoUnit()
{
    _in_detector.set_analysis_time(ANALYSIS_TIME);
    _out_detector.set_analysis_time(ANALYSIS_TIME);
    _post_filter._type  = dsp::Filter2p::Type_HIGH_PASS;
    _post_filter._f0    = POST_FILTER_FREQ;
    _post_filter._val_1 = POST_FILTER_Q;
    _post_filter._val_2 = 1.f;
    _post_filter.update_eq();
    // Shared by every unit, built once and never written again.
    BoostTable::init_coef();
    PunchTable::init_coef();
}

// Keeps plain pointers to the bus and the path, without owning them: both must outlive the unit.
// The raw parameter pointers serve for the init calls on the concrete types; the wrappers receive
// the shared pointers.
int BandDistoUnit::init(mppi::PluginInternal& plugin, AudioBus& bus, BandsPathStage& path,
                        mppi::ModChannel& mod_chn, int band)
{
    using ParamSptr = basic::SharedPtr<mppi::NormalizedParamInterface>;

    _band     = band;
    _bus_ptr  = &bus;
    _path_ptr = &path;

    auto*     type_ptr = new zd_lib::ParamVoiceDistType;
    ParamSptr type_sptr(type_ptr);
    auto*     level_ptr = new zd_lib::ParamVoiceDistLvl;
    ParamSptr level_sptr(level_ptr);
    auto*     density_ptr = new zd_lib::ParamVoiceDistDensity;
    ParamSptr density_sptr(density_ptr);
    type_ptr->init(0.0, 5, band);
    level_ptr->init(0.0, 5, band);
    density_ptr->init(0.0, 5, band);

    _type_param.init(type_sptr, plugin, 0, mod_chn);
    _level_param.init(level_sptr, plugin, 100, mod_chn);
    _density_param.init(density_sptr, plugin, 100, mod_chn);

    // The wrappers register themselves for tempo changes in their init.
    for (Param* p : {&_type_param, &_level_param, &_density_param})
    {
        p->set_notified(this);
        p->set_inertia_time(INERTIA_TIME);
    }
    _block_offset = 0;
    return 0;
}

void BandDistoUnit::set_sample_freq(float fs)
{
    _in_detector.set_sample_freq(fs);
    _out_detector.set_sample_freq(fs);
    _type_param.set_sample_freq(fs);
    _level_param.set_sample_freq(fs);
    _density_param.set_sample_freq(fs);
    _post_filter._sample_freq = fs;
    _post_filter.update_eq();
}

void BandDistoUnit::set_default_state()
{
    _type_param.set_default_state(0.0);
    _level_param.set_default_state(0.0);
    _density_param.set_default_state(0.0);
}

// Raises the flag itself, so the next tick() rereads the three values without waiting for a
// notification.
void BandDistoUnit::update_time()
{
    _type_param.update_time();
    _level_param.update_time();
    _density_param.update_time();
    _changed_flag.store(true, std::memory_order_relaxed);
}

void BandDistoUnit::notify(mppi::NotifierInterface&)
{
    // Relaxed order is enough because the flag carries no data: tick() reads the values from the
    // parameters.
    _changed_flag.store(true, std::memory_order_relaxed);
}

void BandDistoUnit::save_old() noexcept
{
    _old_type        = _type;
    _old_level       = _level;
    _od._old_in_gain = _od._in_gain;
    _pn._old_in_gain = _pn._in_gain;
}

void BandDistoUnit::tick(long nbr_spl) noexcept
{
    _block_offset = 0;
    // Must precede the reads below. In a tick without change, old and new values are then equal,
    // which process_block() and process_disto() take as steady.
    save_old();
    _level_param.tick(nbr_spl);
    _type_param.tick(nbr_spl);
    _density_param.tick(nbr_spl);
    if (zel::conc::take_flag(_changed_flag, std::memory_order_relaxed))
    {
        _type    = float(_type_param.get_mod_val());
        _level   = float(_level_param.get_mod_val());
        _density = float(_density_param.get_mod_val());
        update(nbr_spl);
    }
}

void BandDistoUnit::update(long nbr_spl) noexcept
{
    const float l = _level;
    // Output scale: 16 at level 0, about 0.56 at level 1.
    const float v = 0.060546875f / (l + 0.00390625f) + 0.5f;
    // v divides the input gain here and multiplies the output gain below, so their product is 64^l
    // times the overdrive share, whatever v is. At level 0 the input gain is 1/16; at level 1 it
    // is 64 / 0.56, about 114.
    _od._in_gain  = float(std::exp(l * 4.1588830833596715)) / v;             // 64^l / v
    _pn._in_gain  = float(std::exp(l * 2.772588722239781)) * 2.546479f / v;  // 16^l 8/pi / v

    // A change of density alone stops here: the curves stay as they are, and density acts only in
    // compute_post_gain().
    if (_type == _old_type && _level == _old_level) { return; }

    const float n = float(nbr_spl);
    for (CurveState* s : {&_od, &_pn})
    {
        // Has to be read before _out_gain is overwritten below, as it is the level the old curve
        // fades from.
        s->_fade_out_gain = s->_out_gain;
        s->_fade_in_gain  = 0.f;
    }
    _od._out_gain = (1.f - _type) * v;
    _pn._out_gain = _type * v;
    for (CurveState* s : {&_od, &_pn})
    {
        // Spreads the fade over the whole tick. With level 1, type going from 0 to 0.25 and 64
        // samples, the overdrive's old gain falls from 0.560 to 0 by 0.00875 a sample while its
        // new one rises to 0.420 by 0.00657.
        s->_fade_out_step = s->_fade_out_gain / n;
        s->_fade_in_step  = s->_out_gain / n;
    }
}

// Looks the band's output up at each call. A negative index means no buffer, and process_block()
// then does nothing. The offset lets several blocks follow one tick: after a block of 32 samples,
// the next starts at sample 32.
float* BandDistoUnit::use_out_buf() const noexcept
{
    const int bus_idx = _path_ptr->use_band_connection(_band)._out;
    return (bus_idx >= 0) ? (*_bus_ptr)[size_t(bus_idx)].data() + _block_offset : nullptr;
}

void BandDistoUnit::process_block(long nbr_spl) noexcept
{
    float* buf_ptr = use_out_buf();
    if (buf_ptr == nullptr || nbr_spl <= 0) { return; }

    _old_post_gain = _post_gain;
    const float in = _in_detector.analyse_block(buf_ptr, nbr_spl);
    float       out;
    if (_level <= LEVEL_THRESHOLD && _old_level <= LEVEL_THRESHOLD)
    {
        _post_filter.process_block(buf_ptr, nbr_spl);
        // Equal levels make the ratio 1, so the post gain is 1 at any density unless the limit or
        // the silence test applies.
        out = in;
        // Unshaped, the output is the input: its detector follows, so that shaping starts from
        // the level the band has now, not from silence or a level of long ago, which would
        // make the post gain leap.
        _out_detector._mem_x = _in_detector._mem_x;
        _out_detector._mem_y = _in_detector._mem_y;
    }
    else
    {
        // Shaping starts or ends: from or to the band's own waveform, which unshaped blocks pass.
        if (_old_level <= LEVEL_THRESHOLD) { process_disto_edge(buf_ptr, nbr_spl, true); }
        else if (_level <= LEVEL_THRESHOLD) { process_disto_edge(buf_ptr, nbr_spl, false); }
        else { process_disto(buf_ptr, nbr_spl); }
        _post_filter.process_block(buf_ptr, nbr_spl);
        out = _out_detector.analyse_block(buf_ptr, nbr_spl);
    }

    _post_gain = compute_post_gain(in, out, _density);
    process_post_gain(buf_ptr, nbr_spl);
    _block_offset += int(nbr_spl);
}

// Density 0 restores the input level and density 1 keeps the shaped one. With in 0.1, out 0.4 and
// density 0.5, the gain is 0.25^0.5 = 0.5 and the level becomes 0.2, provided the limit is not
// lower. The silence test comes first because out is a divisor.
float BandDistoUnit::compute_post_gain(float in, float out, float density) noexcept
{
    if (std::fabs(out) < SILENCE_RMS) { return 0.f; }
    const float g   = powf(in / out, 1.f - density);
    const float lim = OUT_LEVEL_LIMIT / out;
    return (lim < g) ? lim : g;
}

void BandDistoUnit::process_disto(float buf_ptr[], long nbr_spl) noexcept
{
    const bool steady = (_type == _old_type);
    // At type 0 the puncher's output gain is exactly 0, and at type 1 the overdrive's is, so one
    // lookup per sample suffices. While type moves, both curves are needed.
    if (steady && _type == 0.f) { process_disto_overdrive(buf_ptr, nbr_spl); }
    else if (steady && _type == 1.f) { process_disto_puncher(buf_ptr, nbr_spl); }
    else { process_disto_mix(buf_ptr, nbr_spl); }
}

void BandDistoUnit::process_disto_edge(float buf_ptr[], long nbr_spl, bool start_flag) noexcept
{
    // The shaped end: the new curves when shaping starts; the old ones, at the gains the fade
    // would start them with, when it ends.
    CurveState od = _od;
    CurveState pn = _pn;
    if (!start_flag)
    {
        od._in_gain  = od._old_in_gain;
        od._out_gain = od._fade_out_gain;
        pn._in_gain  = pn._old_in_gain;
        pn._out_gain = pn._fade_out_gain;
    }
    const float step = 1.f / float(nbr_spl);
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float x = buf_ptr[i];
        const float c = term<Overdrive>(x, od) + term<Puncher>(x, pn);
        // Over 4 samples the weight goes 0.25, 0.5, 0.75, 1 when starting and 0.75, 0.5, 0.25, 0
        // when ending, so the last sample is fully shaped or fully dry.
        const float w = start_flag ? float(i + 1) * step : 1.f - float(i + 1) * step;
        buf_ptr[i]    = x + (c - x) * w;
    }
}

void BandDistoUnit::process_disto_overdrive(float buf_ptr[], long nbr_spl) noexcept
{
    if (is_fading())
    {
        for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] = term_fade<Overdrive>(buf_ptr[i], _od); }
    }
    else
    {
        for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] = term<Overdrive>(buf_ptr[i], _od); }
    }
}

void BandDistoUnit::process_disto_puncher(float buf_ptr[], long nbr_spl) noexcept
{
    if (is_fading())
    {
        for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] = term_fade<Puncher>(buf_ptr[i], _pn); }
    }
    else
    {
        for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] = term<Puncher>(buf_ptr[i], _pn); }
    }
}

void BandDistoUnit::process_disto_mix(float buf_ptr[], long nbr_spl) noexcept
{
    if (is_fading())
    {
        for (long i = 0; i < nbr_spl; ++i)
        {
            // Both curves need the unshaped sample, so it is read once before the buffer is
            // overwritten.
            const float x = buf_ptr[i];
            buf_ptr[i]    = term_fade<Overdrive>(x, _od) + term_fade<Puncher>(x, _pn);
        }
    }
    else
    {
        for (long i = 0; i < nbr_spl; ++i)
        {
            const float x = buf_ptr[i];
            buf_ptr[i]    = term<Overdrive>(x, _od) + term<Puncher>(x, _pn);
        }
    }
}

void BandDistoUnit::process_post_gain(float buf_ptr[], long nbr_spl) noexcept
{
    const float g  = _post_gain;
    const float g0 = _old_post_gain;
    // Since process_block() passes at least one sample, 3 * q stays below nbr_spl. Under 4 samples
    // q is 0 and the four writes all hit sample 0.
    const long  q  = nbr_spl / 4;
    // A new gain of 0 skips the ramp and goes straight to the silence branch.
    if (g != g0 && g != 0.f)
    {
        const float step = (g - g0) / float(nbr_spl);
        // Starts exactly at the old gain and stops one step short of the new one, which the next
        // block starts from. From 0 to 1 over 4 samples: 0, 0.25, 0.5, 0.75.
        for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] *= g0 + float(i) * step; }
    }
    else if (g < 1e-8f)
    {
        // Silence becomes a tiny fixed pattern so that later filters never meet denormals.
        for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] = 0.f; }
        buf_ptr[0]     = 5e-10f;
        buf_ptr[q]     = -1e-10f;
        buf_ptr[2 * q] = -1e-10f;
        buf_ptr[3 * q] = 3e-10f;
    }
    else if (g != 1.f)
    {
        for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] *= g; }
        buf_ptr[0] += 5e-10f;
        buf_ptr[q] -= 1e-10f;
        buf_ptr[2 * q] -= 1e-10f;
        buf_ptr[3 * q] += 3e-10f;
    }
}

void BandDistoUnit::clear_buffers() noexcept
{
    _in_detector.clear_buffers();
    _out_detector.clear_buffers();
    _type_param.clear_buffers();
    _level_param.clear_buffers();
    _density_param.clear_buffers();
    _post_filter.clear_buffers();
    // The post gain of silence, which a reset leaves: the first notes fade in over their first
    // tick as every note after silence does, rather than start at full gain.
    _post_gain = 0.f;
    _changed_flag.store(false, std::memory_order_relaxed);
    // Makes old and current settings equal, so that a level or type change from before the reset
    // is not taken for a new one.
    save_old();
}
