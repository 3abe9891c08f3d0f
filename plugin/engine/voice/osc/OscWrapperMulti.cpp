#include "engine/voice/osc/OscWrapperMulti.h"

#include "presets/samples/SampleLoadObj.h"

#include "engine/FastLoops.h"
#include "engine/voice/param/FullZdmParamBase.h"
#include "mppi/core/iface/PluginInternal.h"
#include "mppi/mod/MidiModParam.h"

#include "basic/fnc.h"
#include "dsp/delay/InterpolatorAvx2.h"
#include "dsp/mix/Avx2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace
{

int semitones_to_pitch(double semitones) noexcept
{
    return basic::round_int(semitones * 65536 / 12);
}

}  // namespace

const double OscWrapperMulti::NOTE_0_FREQ = 440 * std::exp(-69 * OscWrapperMulti::LN2_DIV_12);

namespace
{

constexpr std::array<OscWrapperMulti::Flag, OscWrapperMulti::PhantomIndex_NBR_ELT> flag_of = {
    OscWrapperMulti::Flag_PITCH_TRANSP, OscWrapperMulti::Flag_PITCH_TRANSP,
    OscWrapperMulti::Flag_PBK_TRANSP,   OscWrapperMulti::Flag_PBK_TRANSP,
    OscWrapperMulti::Flag_SYNC_POS,     OscWrapperMulti::Flag_SYNC_SPEED,
    OscWrapperMulti::Flag_LINK_PITCH,   OscWrapperMulti::Flag_LINK_SPEED};

}  // namespace

OscWrapperMulti::OscWrapperMulti() noexcept
    : _phantom_arr{&_ph_master_coarse, &_ph_master_fine, &_ph_slave_coarse, &_ph_slave_fine,
                   &_ph_sync_pos,      &_ph_sync_speed,  &_ph_link_pitch,   &_ph_link_speed}
{
    for (int f = 0; f < Flag_NBR_ELT; ++f) { _flag_bit_arr[f].bind(_flag_word, flag_bit(Flag(f))); }
    _compressor.set_sample_freq(_sample_freq);
}

int OscWrapperMulti::init(mppi::PluginInternal& pi, FullZdmParamBase** params)
{
    // Found here rather than on the audio thread, where the sync speed would throw.
    (void)dynamic_cast<mppi::MidiModParam&>(*params[PhantomIndex_SYNC_SPEED]->use_param());

    for (int i = 0; i < PhantomIndex_NBR_ELT; ++i)
    {
        _phantom_arr[i]->set_notified(&_flag_bit_arr[flag_of[i]]);
    }
    for (int i = 0; i < PhantomIndex_NBR_ELT; ++i)
    {
        _phantom_arr[i]->set_master_param(*params[i], pi.get_time_unit());
    }
    for (ParamPhantomBase* ph : _phantom_arr) { pi.register_tempo(*ph); }
    _phantom_group.bind(_phantom_arr);
    _bound_flag = true;
    return 0;
}

void OscWrapperMulti::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    _compressor.set_sample_freq(fs);
    for (ParamPhantomBase* ph : _phantom_arr) { ph->set_sample_freq(fs); }
    update_ref_pitch();
    update_pitch_transp();
    update_pbk_transp();
    // The speed holds the ratio of the rates: passing on the old one would keep it wrong until
    // the next change of the sync speed.
    update_sync_spd();
}

void OscWrapperMulti::set_sample_data(const SampleLoadObj& spl) noexcept
{
    _sample_ptr  = &spl;
    _sample_flag = true;
    update_pair_bits();
    const dsp::SampleDataMip&  data          = spl.use_sample_data();
    OscWrapperInterface* const wrapper_arr[] = {&_wrapper_step, &_wrapper_fade, &_wrapper_norm};
    for (OscWrapperInterface* w : wrapper_arr) { w->set_sample_data(data); }
    set_len(static_cast<int>(data.get_len(0)));
    for (OscWrapperInterface* w : wrapper_arr) { w->do_set_slave_pos(basic::FixedPoint()); }
    for (OscWrapperInterface* w : wrapper_arr) { w->set_sync_pos(basic::FixedPoint()); }
    // The running restart position restarts with the wrappers' (it is handed back to them after
    // each block), and the start and speed follow the new length and rate.
    _sync_pos = basic::FixedPoint();
    update_sync_pos_start();
    update_ref_pitch();
    update_pitch_transp();
    update_pbk_transp();
    update_sync_spd();
}

void OscWrapperMulti::remove_sample_data() noexcept
{
    _sample_ptr  = nullptr;
    _sample_flag = false;
    set_len(-1);
    update_pair_bits();
}

void OscWrapperMulti::set_playback_mode(int mode) noexcept
{
    _pbk_mode = mode;
    if (mode != PBK_MODE_NORMAL)
    {
        _cur_wrapper_ptr     = _sync_wrapper_ptr;
        _slave_transp_factor = 1.f;
    }
    else
    {
        _cur_wrapper_ptr     = &_wrapper_norm;
        _slave_transp_factor = 0.f;
    }
    update_pair_bits();
    // The link factor depends on the mode.
    raise_flag(Flag_LINK_PITCH);
    update_pitch_transp();
    update_pbk_transp();
    _cur_wrapper_ptr->set_sync_speed(_sync_speed);
}

void OscWrapperMulti::set_sync_style(int style) noexcept
{
    _sync_style = style;
    if (style == SYNC_STYLE_FADE) { _sync_wrapper_ptr = &_wrapper_fade; }
    else if (style == SYNC_STYLE_STEP) { _sync_wrapper_ptr = &_wrapper_step; }
    if (_pbk_mode == PBK_MODE_SYNC) { _cur_wrapper_ptr = _sync_wrapper_ptr; }
    update_pair_bits();
    update_cur_osc();
}

void OscWrapperMulti::update_cur_osc() noexcept
{
    update_pitch_transp();
    update_pbk_transp();
    _cur_wrapper_ptr->set_sync_speed(_sync_speed);
}

void OscWrapperMulti::set_keyboard_pitch(float semitones) noexcept
{
    _kbd_pitch = semitones;
    update_pitch_transp();
}

void OscWrapperMulti::set_autogain(double amount) noexcept
{
    _compressor.set_autogain(static_cast<float>(amount));
    update_pair_bits();
}

void OscWrapperMulti::set_steptable(const OscWrapperSync::StepTable& table) noexcept
{
    _wrapper_step.set_steptable(table);
}

void OscWrapperMulti::note_on(int note, float velo) noexcept
{
    if (!_bound_flag) { return; }
    for (ParamPhantomBase* ph : _phantom_arr) { ph->note_on(note, velo); }
}

void OscWrapperMulti::note_off() noexcept
{
    for (ParamPhantomBase* ph : _phantom_arr) { ph->note_off(); }
}

void OscWrapperMulti::kill_ramps() noexcept { _req_bits |= Req_KILL_RAMPS | Req_SYNC_RESET; }

void OscWrapperMulti::reset_sync_pos() noexcept { _req_bits |= Req_SYNC_RESET; }

void OscWrapperMulti::clear_buffers() noexcept
{
    _wrapper_step.clear_buffers();
    _wrapper_fade.clear_buffers();
    _wrapper_norm.clear_buffers();
    if (!_bound_flag) { return; }
    for (ParamPhantomBase* ph : _phantom_arr) { ph->clear_buffers(); }
}

void OscWrapperMulti::update_pitch_transp() noexcept
{
    _pitch        = static_cast<float>(get_phantom_val(PhantomIndex_MASTER_COARSE) +
                                get_phantom_val(PhantomIndex_MASTER_FINE) + _kbd_pitch);
    _master_pitch = semitones_to_pitch(_pitch);
    if (_sample_ptr != nullptr)
    {
        _cur_wrapper_ptr->do_set_master_pitch(std::min(_max_master_pitch, _master_pitch));
    }
    if (_link_pitch_active_flag) { update_pbk_transp(); }
    if (_link_speed_active_flag) { update_sync_spd(); }
}

void OscWrapperMulti::update_pbk_transp() noexcept
{
    const double slave =
        get_phantom_val(PhantomIndex_SLAVE_COARSE) + get_phantom_val(PhantomIndex_SLAVE_FINE);
    _pbk_pitch =
        semitones_to_pitch(slave * _slave_transp_factor + (double(_pitch) - 60) * _link_factor);
    if (_sample_ptr != nullptr)
    {
        // Signed on purpose: no lower bound, levels below 0 read level 0 more slowly.
        _cur_wrapper_ptr->do_set_slave_pitch(std::min(_pbk_pitch + _ref_pitch, MAX_SLAVE_PITCH));
    }
}

void OscWrapperMulti::update_ref_pitch() noexcept
{
    if (_sample_ptr == nullptr) { return; }
    const double spl_freq = _sample_ptr->get_sample_freq();
    _ref_pitch            = basic::round_int(65536 * std::log2(spl_freq / _sample_freq));
    const int base        = basic::round_int(65536 * std::log2((_sample_freq / 2.0) / NOTE_0_FREQ));
    _wrapper_step.set_base_pitch(base);
    _wrapper_fade.set_base_pitch(base);
    _max_master_pitch = base - 1;
}

void OscWrapperMulti::update_sync_spd() noexcept
{
    if (_sample_ptr != nullptr)
    {
        const double ratio = double(_sample_ptr->get_sample_freq()) / double(_sample_freq);
        const double speed =
            ratio * get_phantom_val(PhantomIndex_SYNC_SPEED) *
            std::exp((double(_pitch) - 60) * get_phantom_val(PhantomIndex_LINK_SPEED) * LN2_DIV_12);
        _sync_speed = basic::FixedPoint(speed);
    }
    _cur_wrapper_ptr->set_sync_speed(_sync_speed);
}

void OscWrapperMulti::update_p2pr() noexcept
{
    _link_factor            = (_pbk_mode == PBK_MODE_SYNC)
                                  ? static_cast<float>(get_phantom_val(PhantomIndex_LINK_PITCH))
                                  : 1.f;
    _link_pitch_active_flag = std::fabs(_link_factor) >= 1e-9;
    update_pbk_transp();
}

void OscWrapperMulti::update_p2spsl() noexcept
{
    _link_speed_active_flag = std::fabs(get_phantom_val(PhantomIndex_LINK_SPEED)) >= 1e-9;
    update_sync_spd();
}

void OscWrapperMulti::update_sync_pos_start() noexcept
{
    if (_sample_ptr != nullptr)
    {
        _sync_start = basic::FixedPoint(double(_len) * get_phantom_val(PhantomIndex_SYNC_POS));
    }
}

// Non-negative remainder: the sample always plays as a loop over its whole length. A position
// already inside, the usual case, is handled inline.
int OscWrapperMulti::wrap_int_part_outside(int32_t pos, int32_t len) noexcept
{
    if (len <= 0) { return 0; }
    if (pos >= len) { return pos % len; }
    const int32_t r = pos % len;
    return (r < 0) ? r + len : r;
}

basic::FixedPoint OscWrapperMulti::wrap_pos_outside(basic::FixedPoint pos) const noexcept
{
    pos.set_int_val(wrap_int_part(pos.get_int_val(), _len));
    return pos;
}

// A position already inside the sample is left as it is: setting it back would give the same.
void OscWrapperMulti::check_and_fix_slave_pos() noexcept
{
    basic::FixedPoint pos;
    _cur_wrapper_ptr->do_get_slave_pos(pos);
    if (wrap_slave_pos(pos)) { _cur_wrapper_ptr->do_set_slave_pos(pos); }
}

void OscWrapperMulti::tick(long nbr_spl) noexcept { tick_inline(nbr_spl); }

void OscWrapperMulti::tick_requests() noexcept
{
    if (_bound_flag)
    {
        // An idle voice starts from the parameters' targets, not from the last note's glides.
        if ((_req_bits & Req_KILL_RAMPS) != 0)
        {
            for (PhantomIndex i :
                 {PhantomIndex_MASTER_COARSE, PhantomIndex_MASTER_FINE, PhantomIndex_SLAVE_COARSE,
                  PhantomIndex_SLAVE_FINE, PhantomIndex_LINK_PITCH, PhantomIndex_LINK_SPEED})
            {
                _phantom_arr[i]->kill_ramps();
            }
        }
        if ((_req_bits & Req_SYNC_RESET) != 0)
        {
            _phantom_arr[PhantomIndex_SYNC_POS]->kill_ramps();
            _phantom_arr[PhantomIndex_SYNC_SPEED]->kill_ramps();
        }
    }

    // In flag order, each one lowered before its update; straight tests rather than a loop
    // over a switch. One load when none is up.
    if (_flag_word.load(std::memory_order_acquire) != 0)
    {
        const auto take = [this](Flag f)
        {
            if ((_flag_word.load(std::memory_order_acquire) & flag_bit(f)) == 0) { return false; }
            _flag_word.fetch_and(~flag_bit(f), std::memory_order_relaxed);
            return true;
        };
        if (take(Flag_PITCH_TRANSP)) { update_pitch_transp(); }
        if (take(Flag_PBK_TRANSP)) { update_pbk_transp(); }
        if (take(Flag_SYNC_POS)) { update_sync_pos_start(); }
        if (take(Flag_SYNC_SPEED)) { update_sync_spd(); }
        if (take(Flag_LINK_PITCH)) { update_p2pr(); }
        if (take(Flag_LINK_SPEED)) { update_p2spsl(); }
    }
    static_assert(Flag_NBR_ELT == 6, "every flag taken above");
    if ((_req_bits & Req_KILL_RAMPS) != 0)
    {
        _req_bits &= uint8_t(~Req_KILL_RAMPS);
        _compressor.clear_buffers();
    }
    if ((_req_bits & Req_SYNC_RESET) != 0)
    {
        _req_bits &= uint8_t(~Req_SYNC_RESET);
        _sync_pos = _sync_start;
        _cur_wrapper_ptr->set_sync_pos(_sync_start);
        _cur_wrapper_ptr->do_set_slave_pos(_sync_start);
        _cur_wrapper_ptr->trig(_sync_start);
        _cur_wrapper_ptr->clear_buffers();
    }
}

void OscWrapperMulti::render_sync(int* int_ptr, long nbr_spl) noexcept
{
    check_and_fix_slave_pos();
    _cur_wrapper_ptr->process_block(int_ptr, nbr_spl);
}

__attribute__((always_inline)) inline bool OscWrapperMulti::render_raw(float* dst_ptr,
                                                                       long   nbr_spl) noexcept
{
    if (!_sample_flag)
    {
        std::fill_n(dst_ptr, nbr_spl, 0.f);
        return false;
    }
    if (nbr_spl <= 0) { return true; }

    // The players write integers into the float buffer; the compressor converts in place.
    int* const int_ptr   = reinterpret_cast<int*>(dst_ptr);
    const bool norm_flag = (_cur_wrapper_ptr == &_wrapper_norm);
    if (norm_flag) { render_norm<false>(int_ptr, nbr_spl); }
    else { render_sync(int_ptr, nbr_spl); }
    end_block(dst_ptr, nbr_spl, norm_flag);
    return true;
}

__attribute__((always_inline)) inline bool OscWrapperMulti::process_block_raw(float* dst_ptr,
                                                                              long nbr_spl) noexcept
{
    tick_inline(nbr_spl);
    return render_raw(dst_ptr, nbr_spl);
}

bool OscWrapperMulti::process_block(float* dst_ptr, long nbr_spl) noexcept
{
    if (!process_block_raw(dst_ptr, nbr_spl)) { return false; }
    _compressor.process_block(dst_ptr, reinterpret_cast<const int*>(dst_ptr), nbr_spl);
    return true;
}

void OscWrapperMulti::process_block_pair(OscWrapperMulti& a, float* dst_a_ptr, bool& a_flag,
                                         OscWrapperMulti& b, float* dst_b_ptr, bool& b_flag,
                                         long nbr_spl) noexcept
{
    const PairFlags f = process_block_pair_raw(a, dst_a_ptr, b, dst_b_ptr, nbr_spl);
    a_flag            = f._a;
    b_flag            = f._b;
    compress_pair(a, dst_a_ptr, a_flag, b, dst_b_ptr, b_flag, nbr_spl);
}

// Out of line: the usual pair above then keeps nothing for it on the stack.
__attribute__((noinline)) OscWrapperMulti::PairFlags
OscWrapperMulti::render_pair(OscWrapperMulti& a, float* dst_a_ptr, OscWrapperMulti& b,
                             float* dst_b_ptr, long nbr_spl) noexcept
{
    if (a.plays_norm() && b.plays_norm() && nbr_spl >= 8 && FastLoops::is_on() &&
        dsp::has_avx2())
    {
        a.render_norm_general(dst_a_ptr, nbr_spl);
        b.render_norm_general(dst_b_ptr, nbr_spl);
        return {true, true, OscCompressor::PairSteps::can_step(a._compressor, b._compressor)};
    }
    const bool a_flag = a.render_raw(dst_a_ptr, nbr_spl);
    const bool b_flag = b.render_raw(dst_b_ptr, nbr_spl);
    return {a_flag, b_flag,
            a_flag && b_flag && OscCompressor::PairSteps::can_step(a._compressor, b._compressor)};
}

namespace
{

// The groups of eight of a block from pl's read position, inside the sample, and the first
// integer plus one, as end_block() leaves it.
__attribute__((target("avx2"), always_inline)) inline void
render_groups_avx2(dsp::OscSampleMip& pl, float* dst_ptr, long nbr_spl) noexcept
{
    int32_t* out_ptr = reinterpret_cast<int32_t*>(dst_ptr);
    uint64_t p       = uint64_t(pl.get_pos().get_raw());
    // Taken apart from the test's copy: the loop then keeps its own registers.
    __asm__("" : "+r"(p));
    // The position's low word broadcast from the field (no move through the integer
    // registers), the step's part of the fractions kept by the player.
    const uint32_t* const          step_lo = pl.use_step_lo();
    const dsp::hermite_avx2::Fracs fr{
        _mm256_add_epi32(_mm256_broadcastd_epi32(_mm_loadu_si32(&pl.use_pos())),
                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(step_lo))),
        _mm256_broadcastd_epi32(_mm_loadu_si32(step_lo + 8))};
    p = dsp::hermite_avx2::run_groups_from(pl.use_table(), p, uint64_t(pl.get_step().get_raw()),
                                           fr, out_ptr, nbr_spl >> 3);
    pl.set_pos(basic::FixedPoint::from_raw(int64_t(p)));
    int first;
    std::memcpy(&first, dst_ptr, sizeof(first));
    ++first;
    std::memcpy(dst_ptr, &first, sizeof(first));
}

}  // namespace

__attribute__((target("avx2"))) void OscWrapperMulti::render_norm_avx2(float* dst_ptr,
                                                                        long   nbr_spl) noexcept
{
    dsp::OscSampleMip& pl = _wrapper_norm.use_osc();
    // is_whole_groups(nbr_spl): the caller's test. The read position against the end in its
    // level's frames (the player's length is _len while a sample is set): a position
    // is_inside_sample() would take in level-0 frames is inside, and one too far out to shift
    // takes the general way, which finds it as the plain loops do.
    if (uint64_t(pl.get_pos().get_raw()) >= pl.get_level_end())
    {
        render_norm_general(dst_ptr, nbr_spl);
        return;
    }
    // end_block()'s restart position first: the loop then leaves fewer values to keep, and
    // the rare wrap (which touches nothing the loop reads) goes before it, in its own leaf.
    const uint64_t sync =
        uint64_t(_sync_pos.get_raw()) + uint64_t(_sync_speed.get_raw()) * uint64_t(nbr_spl);
    _sync_pos = basic::FixedPoint::from_raw(int64_t(sync));
    if (!is_inside_sample(_sync_pos))
    {
        render_norm_avx2_wrapping(dst_ptr, nbr_spl);
        return;
    }
    render_groups_avx2(pl, dst_ptr, nbr_spl);
}

__attribute__((target("avx2"), noinline)) void
OscWrapperMulti::render_norm_avx2_wrapping(float* dst_ptr, long nbr_spl) noexcept
{
    wrap_slave_pos(_sync_pos);
    render_groups_avx2(_wrapper_norm.use_osc(), dst_ptr, nbr_spl);
}

__attribute__((noinline)) void OscWrapperMulti::render_norm_general(float* dst_ptr,
                                                                    long   nbr_spl) noexcept
{
    render_norm<true>(reinterpret_cast<int*>(dst_ptr), nbr_spl);
    end_block(dst_ptr, nbr_spl, true);
}

void OscWrapperMulti::compress_pair(OscWrapperMulti& a, float* dst_a_ptr, bool a_flag,
                                    OscWrapperMulti& b, float* dst_b_ptr, bool b_flag,
                                    long nbr_spl) noexcept
{
    if (a_flag && b_flag)
    {
        OscCompressor::process_block_pair(a._compressor, dst_a_ptr, b._compressor, dst_b_ptr,
                                          nbr_spl);
        return;
    }
    for (auto [osc_ptr, flag, dst_ptr] :
         {std::tuple{&a, a_flag, dst_a_ptr}, std::tuple{&b, b_flag, dst_b_ptr}})
    {
        if (flag)
        {
            osc_ptr->_compressor.process_block(dst_ptr, reinterpret_cast<const int*>(dst_ptr),
                                               nbr_spl);
        }
    }
}
