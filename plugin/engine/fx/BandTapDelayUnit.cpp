/*
 * Delays a band's input by a tempo-based time and writes the high-passed result to the band's
 * output bus. Each process_block call records its input first and then reads the memory, either as
 * a plain copy at a fixed delay or, while _trans_flag is set, through moving taps that lead from
 * _old_dly to _dly. update_params turns a changed delay into such a transition. tick has to come
 * before the sub-blocks of a buffer, because it rewinds _block_offset and calls the memory's
 * process_post.
 */
#include "engine/fx/BandTapDelayUnit.h"

#include "basic/SharedPtr.h"
#include "basic/fnc.h"
#include "engine/fx/BandsLinkStage.h"
#include "engine/fx/BandsPathStage.h"
#include "mppi/core/iface/PluginInternal.h"
#include "mppi/units/TimeUnit.h"
#include "zd_lib/param/ParamVoiceDlyTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{

constexpr float  METER_RELEASE_MS = 250.f;
constexpr double TWO_POW_32       = 4294967296.0;

// Fraction of x in 0.32 fixed point, saturated.
uint32_t frac_32(double x, double x_floor) noexcept
{
    const double f = (x - x_floor) * TWO_POW_32;
    // Written as a negated test so that NaN also gives 0. A position of 10.25 gives 0.25 x 2^32 =
    // 1073741824.
    if (!(f > 0)) { return 0; }
    return (f >= 4294967295.0) ? 4294967295u : uint32_t(f);
}

int sign_of(double x) noexcept { return (x > 0) - (x < 0); }

}  // namespace

double BandTapDelayUnit::TimeModModifier::modulate(float u, float m) const noexcept
{
    double beats = _param_ptr->denormalize_val(u) * (1.0 + double(m));
    // 3 beats with a modulation of 1 make 6 and are held at 4; a negative product or NaN becomes
    // 0.
    beats        = (beats > 4.0) ? 4.0 : (beats >= 0.0) ? beats : 0.0;
    return clamp(beats);
}

void BandTapDelayUnit::build_xfade_arr()
{
    static std::once_flag once;
    // The table is shared by all units, so units constructed at the same time on different threads
    // must not fill it twice.
    std::call_once(once,
                   []()
                   {
                       for (int i = 0; i < int(_xfade_arr.size()); ++i)
                       {
                           // Dividing by 255 makes the first entry exactly 0 and the last exactly
                           // 1. Entry 51 has t = 0.2 and holds 2.6 x 0.04 = 0.104.
                           const float t         = float(i) / 255.f;
                           _xfade_arr[size_t(i)] = (3.f - 2.f * t) * t * t;
                       }
                       _xfade_built_flag = true;
                   });
}

BandTapDelayUnit::BandTapDelayUnit()
{
    build_xfade_arr();
    // A low shelf with level 0 removes what lies below its corner, which is how the high-pass is
    // made. The fields must be set before make_low_shelf derives the filter from them.
    _out_filter._level = 0.f;
    _out_filter._f0    = HP_FREQ;
    _out_filter.make_low_shelf();
}

int BandTapDelayUnit::init(mppi::PluginInternal& plugin, AudioBus& bus, BandsLinkStage& link,
                           BandsPathStage& path, mppi::ModChannel& mod_chn, int band)
{
    _bus_ptr       = &bus;
    _link_ptr      = &link;
    _path_ptr      = &path;
    _band          = band;
    // Fetched before the parameter is created, as the parameter's own init needs the time unit.
    _time_unit_ptr = &plugin.get_time_unit();

    auto*                                            dly_ptr = new zd_lib::ParamVoiceDlyTime;
    basic::SharedPtr<mppi::NormalizedParamInterface> dly_sptr(dly_ptr);
    dly_ptr->init(0.0, 5, band, *_time_unit_ptr);
    // Registers itself for tempo changes too.
    _dly_param.init(dly_sptr, plugin, 100, mod_chn);
    _dly_param.set_notified(&_link_flag);

    _out_filter._level = 0.f;
    _out_filter._f0    = HP_FREQ;
    _out_filter.make_low_shelf();
    _mem.set_max_dly_time(MAX_TIME);
    return _mem.init();
}

void BandTapDelayUnit::set_sample_freq(float fs)
{
    _sample_freq = fs;
    _dly_param.set_sample_freq(fs);
    _mem.set_sample_freq(fs);
    _mem.update();
    _out_filter._sample_freq = fs;
    _out_filter.make_low_shelf();
}

void BandTapDelayUnit::set_default_state()
{
    _block_offset = 0;
    _dly_param.set_default_state(0.0);
    // Comes after the parameter's reset, because its forced update_params reads the default delay
    // back.
    clear_buffers();
}

void BandTapDelayUnit::update_time()
{
    _dly_param.update_time();
    update_params(true);
}

float BandTapDelayUnit::get_cur_delay_time() const noexcept
{
    if (_time_unit_ptr == nullptr) { return 0.f; }
    return float(_time_unit_ptr->convert_beats_to_time(_dly_param.get_mod_val()));
}

void BandTapDelayUnit::tick(long nbr_spl) noexcept
{
    _dly_param.tick(nbr_spl);
    // The flag is read but left set, since update_params still has to see it to take the new
    // delay.
    if (_link_flag() && _band == 0 && _link_ptr != nullptr && _link_ptr->get_delay_link_flag())
    {
        notify_listener();
    }
    _mem.process_post();
    _block_offset = 0;
}

void BandTapDelayUnit::save_params() noexcept
{
    _old_dly  = _dly;
    _old_step = _step;
}

void BandTapDelayUnit::compute_delay_val() noexcept
{
    double dly;
    if (_link_ptr != nullptr && _link_ptr->get_delay_link_flag())
    {
        dly = double(_sample_freq) * double(_link_ptr->get_link_delay_time(_band));
    }
    else { dly = double(_sample_freq) * double(get_cur_delay_time()); }
    // At a slow tempo 4 beats outlast the memory: hold the longest delay instead of wrapping.
    const double max_dly = _mem.get_max_usable_dly();
    // The last comparison also turns NaN into 0, so the read position is always computed from a
    // finite, non-negative delay.
    _dly                 = (dly > max_dly) ? max_dly : (dly >= 0) ? dly : 0.0;
}

void BandTapDelayUnit::compute_params_steps() noexcept { _step = (_dly - _old_dly) * TRANS_STEP; }

void BandTapDelayUnit::init_interpolation() noexcept
{
    if (_old_dly != _dly)
    {
        _trans_pos  = 0;
        _trans_flag = true;
    }
}

void BandTapDelayUnit::update_params(bool force_flag) noexcept
{
    if (!_link_flag() && !force_flag) { return; }
    // Cleared before the delay is read: a change arriving during the computation raises the flag
    // again and is taken next time instead of being lost.
    _link_flag.reset();
    save_params();
    compute_delay_val();
    compute_params_steps();
    init_interpolation();
}

// Takes the current delay at once, without a transition: old and new delay become equal and both
// steps 0, so the next read is a plain copy.
void BandTapDelayUnit::land() noexcept
{
    _link_flag.reset();
    compute_delay_val();
    _old_dly    = _dly;
    _step       = 0;
    _old_step   = 0;
    _trans_flag = false;
    _trans_pos  = 0;
}

float* BandTapDelayUnit::use_out_buf() const noexcept
{
    const int out = _path_ptr->use_band_connection(_band)._out;
    return (*_bus_ptr)[size_t(out)].data();
}

void BandTapDelayUnit::process_input(long offset, long nbr_spl) noexcept
{
    const BandConnection& cnx    = _path_ptr->use_band_connection(_band);
    AudioBus&             bus    = *_bus_ptr;
    const float*          in_ptr = bus[size_t(cnx._in)].data() + offset;
    if (cnx._link_in < 0) { _mem.process(in_ptr, nbr_spl); }
    else { _mem.process(in_ptr, bus[size_t(cnx._link_in)].data() + offset, nbr_spl); }
}

void BandTapDelayUnit::process_input_only(long nbr_spl) noexcept
{
    process_input(_block_offset, nbr_spl);
    _block_offset += int(nbr_spl);
}

void BandTapDelayUnit::process_block(long nbr_spl) noexcept
{
    if (nbr_spl <= 0) { return; }
    // Recording comes before reading because a delay shorter than the block reaches samples of
    // this same block; a delay of 0 reads the input just stored.
    process_input(_block_offset, nbr_spl);
    float* out_ptr = use_out_buf();
    long   pos     = _block_offset;
    long   rem     = nbr_spl;
    if (!_mem.has_buffer())
    {
        // No memory could be had: the band stays silent rather than reading nothing.
        std::memset(out_ptr + pos, 0, sizeof(float) * size_t(rem));
        rem = 0;
    }
    while (rem > 0)
    {
        // update_params may start a transition, hence the second test of the flag. With 600
        // samples and one new delay, 256 go through the moving taps and the remaining 344 are
        // copied.
        if (!_trans_flag) { update_params(false); }
        if (!_trans_flag)
        {
            process_block_ct(pos, rem);
            // The filter runs in place on each stretch in time order, so its state carries on from
            // one stretch to the next.
            _out_filter.process_block(out_ptr + pos, out_ptr + pos, rem);
            break;
        }
        const long len = std::min(rem, long(TRANS_LEN - _trans_pos));
        process_block_vt(pos, _trans_pos, len);
        _out_filter.process_block(out_ptr + pos, out_ptr + pos, len);
        _trans_pos += int(len);
        pos += len;
        rem -= len;
        if (_trans_pos >= TRANS_LEN) { _trans_flag = false; }
    }
    _block_offset += int(nbr_spl);
}

void BandTapDelayUnit::process_block_ct(long pos, long nbr_spl) noexcept
{
    float*        dst_ptr = use_out_buf() + pos;
    const float*  buf_ptr = _mem.use_buffer_data();
    const int32_t mask    = _mem.get_buf_mask();
    const int32_t d       = basic::round_int(_dly);
    // The write position is that of the block's start, so pos is added to it. The mask also wraps
    // negative results: with 65536 samples of memory, write position 100, pos 0 and delay 480,
    // -380 becomes 65156.
    int32_t       rd      = (_mem.get_write_pos() + int32_t(pos) - d) & mask;
    // Contiguous stretches up to the memory's end.
    long done = 0;
    while (done < nbr_spl)
    {
        const long seg = std::min(nbr_spl - done, long(mask + 1 - rd));
        std::memcpy(dst_ptr + done, buf_ptr + rd, sizeof(float) * size_t(seg));
        done += seg;
        rd = (rd + int32_t(seg)) & mask;
    }
}

// Rounding down keeps the fraction non-negative for backward speeds too: -1.25 is split into -2
// and 0.75, so read_tap can add the fraction and carry upwards in either direction.
BandTapDelayUnit::Tap BandTapDelayUnit::make_tap(double pos, double speed, int32_t mask) noexcept
{
    const double pos_floor = std::floor(pos);
    const double spd_floor = std::floor(speed);
    Tap          tap;
    tap._pos_i = uint32_t(basic::floor_int(pos)) & uint32_t(mask);
    tap._pos_f = frac_32(pos, pos_floor);
    tap._spd_i = basic::floor_int(speed);
    tap._spd_f = frac_32(speed, spd_floor);
    return tap;
}

namespace
{

inline float read_tap(const float buf_ptr[], uint32_t mask, BandTapDelayUnit::Tap& tap) noexcept
{
    const float a   = buf_ptr[tap._pos_i];
    const float b   = buf_ptr[(tap._pos_i + 1) & mask];
    const float f   = float(tap._pos_f) * (1.f / 4294967296.f);
    const float val = a + f * (b - a);
    // Adds the speed with the carry of the fraction.
    const uint32_t old_f = tap._pos_f;
    tap._pos_f += tap._spd_f;
    // The unsigned sum wraps at one whole sample, and a wrapped sum is smaller than before: 0.75 +
    // 0.5 leaves 0.25 and carries 1.
    const uint32_t carry = (tap._pos_f < old_f) ? 1u : 0u;
    tap._pos_i           = (tap._pos_i + uint32_t(tap._spd_i) + carry) & mask;
    return val;
}

}  // namespace

void BandTapDelayUnit::subprocess_block_vt_cv(float dst_ptr[], const float buf_ptr[], int32_t mask,
                                              long nbr_spl, Tap& tap) noexcept
{
    for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] = read_tap(buf_ptr, uint32_t(mask), tap); }
}

void BandTapDelayUnit::process_block_vt_xfade(float dst_ptr[], const float buf_ptr[], int32_t mask,
                                              long nbr_spl, Tap& tap, int trans_pos, FadeType fade,
                                              bool add_flag) noexcept
{
    for (long i = 0; i < nbr_spl; ++i)
    {
        // Past the table the fade has ended: its last entry is 1.
        const float t   = _xfade_arr[size_t(std::min(trans_pos + i, long(TRANS_LEN - 1)))];
        // The two weights for one position add up to 1: at entry 51 the new tap has 0.104 and the
        // old one 0.896.
        const float w   = (fade == FadeType_IN) ? t : 1.f - t;
        const float val = read_tap(buf_ptr, uint32_t(mask), tap) * w;
        dst_ptr[i]      = add_flag ? dst_ptr[i] + val : val;
    }
}

BandTapDelayUnit::TransPlan BandTapDelayUnit::plan_transition(long trans_pos) const noexcept
{
    const double k = double(trans_pos);
    const double a = 1 - _step;
    const double b = 1 - _old_step;
    TransPlan    plan{};
    // The bound allows steps from -1 to 3, that is 256 samples down to 768 up. Going from 1000 to
    // 1128 gives a step of 0.5 and half speed, and after 100 samples the delay is 1050.
    if (std::fabs(a) <= 2.0)
    {
        plan._xfade_flag = false;
        plan._dly        = _old_dly + k * _step;
        plan._speed      = a;
        return plan;
    }

    const double abs_a = std::fabs(a);
    const double abs_b = std::fabs(b);
    // Neither fading tap moves faster than one sample per sample, forward or backward. From 1000
    // to 3000 with _old_step 0, a is -6.8125 and b is 1: the old tap stays at 1000 while the new
    // one reads backwards, its delay going from 2488 to 3000.
    const double m     = std::min(1.0, (abs_b < abs_a) ? abs_b : abs_a);
    plan._xfade_flag   = true;
    plan._old_speed    = m * sign_of(b);
    plan._old_dly      = _old_dly + (1 - plan._old_speed) * k;

    double sn = m * sign_of(a);
    // Reaches the new delay at the transition's end; a new delay too short for that speed
    // starts at 0 and moves at the speed that gets there in time.
    if (_dly + (1 - sn) * -double(TRANS_LEN) < 0) { sn = _dly * -TRANS_STEP + 1; }
    plan._speed = sn;
    plan._dly   = _dly + (1 - sn) * (k - TRANS_LEN);
    return plan;
}

void BandTapDelayUnit::process_block_vt(long pos, long trans_pos, long nbr_spl) noexcept
{
    float*          dst_ptr = use_out_buf() + pos;
    const float*    buf_ptr = _mem.use_buffer_data();
    const int32_t   mask    = _mem.get_buf_mask();
    // Adding one buffer length keeps the position from going negative when a delay up to that
    // length is subtracted; make_tap masks the excess off.
    const double    base    = double(_mem.get_write_pos() + int32_t(pos) + _mem.get_buf_size());
    // The plan is worked out afresh from trans_pos, so a transition cut by a block end goes on
    // along the same line without stored taps.
    const TransPlan plan    = plan_transition(trans_pos);
    if (!plan._xfade_flag)
    {
        Tap tap = make_tap(base - plan._dly, plan._speed, mask);
        subprocess_block_vt_cv(dst_ptr, buf_ptr, mask, nbr_spl, tap);
        return;
    }
    // The old tap has to come first, as it overwrites the output and the new tap adds to it.
    Tap old_tap = make_tap(base - plan._old_dly, plan._old_speed, mask);
    process_block_vt_xfade(dst_ptr, buf_ptr, mask, nbr_spl, old_tap, int(trans_pos), FadeType_OUT,
                           false);
    Tap new_tap = make_tap(base - plan._dly, plan._speed, mask);
    process_block_vt_xfade(dst_ptr, buf_ptr, mask, nbr_spl, new_tap, int(trans_pos), FadeType_IN,
                           true);
}

void BandTapDelayUnit::clear_buffers() noexcept
{
    _mem.clear_buffers();
    _dly_param.clear_buffers();
    _out_filter.clear_buffers();
    _trans_flag = false;
    _trans_pos  = 0;
    // Runs after the transition state is cleared, because it may start a new transition when the
    // delay has changed.
    update_params(true);
}
