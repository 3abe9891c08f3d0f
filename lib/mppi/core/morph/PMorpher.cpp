#include "mppi/core/morph/PMorpher.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/iface/WritePriority.h"
#include "mppi/core/morph/PMorpherBkg.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mppi
{

namespace
{

// Longest morph in samples; leaves room for elapsed to run past it by a block without overflow.
constexpr int MAX_LENGTH = INT_MAX / 2;

}  // namespace

void PMorpher::init(DspInterface& dsp, PMorpherBkg& bkg)
{
    _dsp_ptr   = &dsp;
    _bkg_ptr   = &bkg;
    _nbr_param = std::max(dsp.get_nbr_param(), 0);
    _start.reserve_nbr_param(_nbr_param);
    _target.reserve_nbr_param(_nbr_param);
    _discrete_arr.clear();
    _continuous_arr.clear();
    _tie_arr.clear();
    _level_arr.clear();
    _rise_flag_arr.assign(size_t(_nbr_param), 0);
    for (int i = 0; i < _nbr_param; ++i)
    {
        const NormalizedParamInterface& param = dsp.get_param_ref(i);
        if (!param.is_morphable()) { continue; }
        if (param.get_range_type() == NormalizedParamInterface::RangeType_STEPPED)
        {
            _discrete_arr.push_back(i);
        }
        else { _continuous_arr.push_back(i); }
    }
    _cursor        = 0;
    _elapsed       = 1;
    _length        = 0;
    _span          = 0;
    _cont_length   = 0;
    _stop_fraction = 1.f;
    _final_count   = 0;
    _final_flag    = false;
}

void PMorpher::tie_to_discrete(int discrete_index, int cont_index)
{
    if (discrete_index < 0 || discrete_index >= _nbr_param || cont_index < 0 ||
        cont_index >= _nbr_param)
    {
        return;
    }
    _tie_arr.push_back({discrete_index, cont_index});
}

void PMorpher::mark_level(int cont_index, bool louder_high)
{
    if (cont_index < 0 || cont_index >= _nbr_param) { return; }
    _level_arr.push_back({cont_index, louder_high});
}

void PMorpher::mark_shape(int cont_index, bool longer_only)
{
    if (cont_index < 0 || cont_index >= _nbr_param) { return; }
    _shape_arr.push_back({cont_index, longer_only});
}

void PMorpher::restore()
{
    std::vector<int>().swap(_discrete_arr);
    std::vector<int>().swap(_continuous_arr);
    std::vector<Tie>().swap(_tie_arr);
    std::vector<Level>().swap(_level_arr);
    std::vector<Shape>().swap(_shape_arr);
    std::vector<char>().swap(_rise_flag_arr);
    _dsp_ptr = nullptr;
}

bool PMorpher::is_morphing() const { return _elapsed <= _length || _final_flag; }

void PMorpher::cancel(const float* val_arr, int nbr) noexcept
{
    const bool running_flag = is_morphing();
    _morphed_flag           = false;
    _final_flag             = false;
    _elapsed                = _length + 1;
    if (running_flag) { send(PMorpherBkgMsg_ENDED); }
    if (!_written_flag || val_arr == nullptr) { return; }
    _written_flag       = false;
    nbr                 = std::min(nbr, _nbr_param);
    const auto put_back = [this, val_arr, nbr](const std::vector<int>& index_arr)
    {
        for (const int index : index_arr)
        {
            if (index >= nbr || _dsp_ptr == nullptr) { continue; }
            const float val = val_arr[index];
            const float cur = _dsp_ptr->get_param_ref(index).get_val();
            if (!(cur == val)) { write_param(index, val); }
        }
    };
    put_back(_discrete_arr);
    put_back(_continuous_arr);
}

void PMorpher::copy_preset_params(ProgramSlot& dst, const ProgramSlot& src) const noexcept
{
    // A program of another size is cut to the registry, so the copy stays in reserved storage.
    const int nbr = std::clamp(src.get_nbr_param(), 0, _nbr_param);
    dst.set_nbr_param(nbr);
    for (int i = 0; i < nbr; ++i) { dst[i] = src[i]; }
}

int PMorpher::compute_count(int nbr_spl) const noexcept
{
    const float count =
        std::ceil((_freq.load(std::memory_order_relaxed) / _sample_freq) * float(nbr_spl));
    if (count < 1.f) { return 0; }
    // No sample rate yet (an infinite quotient) or an absurd frequency: one tick never needs
    // more writes than there are parameters.
    if (!(count <= float(_nbr_param))) { return _nbr_param; }
    return int(count);
}

void PMorpher::do_start(const ProgramSlot& prog, float sec)
{
    _elapsed               = 0;
    _written_flag          = true;
    _morphed_flag          = true;
    _end_morphed_flag      = true;
    const float length_spl = std::ceil(sec * _sample_freq);
    if (!(length_spl > 0.f)) { _length = 0; }  // NaN and negative times included
    else if (length_spl >= float(MAX_LENGTH)) { _length = MAX_LENGTH; }
    else { _length = int(length_spl); }
    if (_dsp_ptr != nullptr) { _dsp_ptr->get_program_parameters(_start); }
    copy_preset_params(_target, prog);
    if (_hook_ptr != nullptr) { _hook_ptr->adjust_morph_target(_target, prog); }
    _switch_flag  = false;
    const int nbr = std::min(_start.get_nbr_param(), _target.get_nbr_param());
    for (const int index : _discrete_arr)
    {
        if (index < nbr && !(_start[index] == _target[index])) { _switch_flag = true; }
    }
    // Each continuous parameter is written once a pass: a morph over sooner gives it no glide.
    _land_shape_flag = _switch_flag || compute_count(_length) < int(_continuous_arr.size());
    // Only a morph that switches the chain's structure holds its louder levels back: the filters
    // and combs it puts in start from silence.
    _cont_length   = _length;
    bool rise_flag = false;
    for (const Level& l : _level_arr)
    {
        const bool rise = _switch_flag && l._index < nbr &&
                          (l._louder_high ? _target[l._index] > _start[l._index]
                                          : _target[l._index] < _start[l._index]);
        _rise_flag_arr[size_t(l._index)] = char(rise);
    }
    // A level tied to a stepped setting that changes lands with it at the first tick.
    for (const Tie& t : _tie_arr)
    {
        if (t._discrete < nbr && t._cont < nbr && !(_start[t._discrete] == _target[t._discrete]))
        {
            _rise_flag_arr[size_t(t._cont)] = 0;
        }
    }
    for (const Level& l : _level_arr) { rise_flag |= (_rise_flag_arr[size_t(l._index)] != 0); }
    if (rise_flag)
    {
        const float rise_spl = std::ceil(MIN_RISE_TIME * _sample_freq);
        if (rise_spl > float(_length) && rise_spl < float(MAX_LENGTH)) { _length = int(rise_spl); }
    }
    _span          = _length;
    _stop_fraction = 1.f;
    _cursor        = 0;
    _final_count   = 0;
    _final_flag    = false;
    send(PMorpherBkgMsg_STARTED);
}

void PMorpher::do_start_back(const ProgramSlot& prog, float sec, bool morphed_flag)
{
    do_start(prog, sec);
    _end_morphed_flag = morphed_flag;
}

void PMorpher::do_stop()
{
    // Stopped on the way, the sound is neither end's.
    _end_morphed_flag = true;
    // Past the first tick, with levels rising over a longer time than the morph's own: the other
    // settings stay where they have got to, the levels glide on to the same point.
    if (_elapsed > 0 && _elapsed <= _length && _span > _cont_length)
    {
        float reached = 1.f;
        if (_cont_length > 0) { reached = std::min(float(_elapsed) / float(_cont_length), 1.f); }
        reached       = std::min(reached, _stop_fraction);
        const int end = int(std::ceil(reached * float(_span)));
        if (end > _elapsed)
        {
            _stop_fraction = reached;
            _length        = end;
            return;
        }
    }
    _final_flag = false;
    _elapsed    = _length + 1;
    send(PMorpherBkgMsg_ENDED);
}

void PMorpher::do_tick(int nbr_spl)
{
    const int count = compute_count(nbr_spl);
    if (_elapsed <= _length)
    {
        if (_elapsed == 0) { apply_non_cont_params(); }
        // The tick that reaches the end runs the final packet in place of an interpolated one.
        if (nbr_spl + _elapsed >= _length) { _final_flag = true; }
        else { packet_morph(count, float(_elapsed) / float(_span), _cursor); }
        _elapsed += nbr_spl;
    }
    perform_final_stage_if_needed(count);
}

void PMorpher::perform_final_stage_if_needed(int count) noexcept
{
    if (!_final_flag) { return; }
    packet_morph(count, 1.f, _cursor);
    _final_count += count;
    if (_final_count >= _target.get_nbr_param())
    {
        _final_flag   = false;
        _morphed_flag = _end_morphed_flag;
        send(PMorpherBkgMsg_ENDED);
    }
}

void PMorpher::apply_non_cont_params() noexcept
{
    const int nbr = _target.get_nbr_param();
    for (int index : _discrete_arr)
    {
        if (index < nbr) { write_param(index, _target[index]); }
    }
    // Equal start and target values leave the tied parameter out of the packets that follow.
    const int nbr_start = _start.get_nbr_param();
    for (const Tie& t : _tie_arr)
    {
        if (t._discrete >= nbr || t._cont >= nbr || t._discrete >= nbr_start ||
            t._cont >= nbr_start || _start[t._discrete] == _target[t._discrete])
        {
            continue;
        }
        write_param(t._cont, _target[t._cont]);
        _start[t._cont] = _target[t._cont];
    }
    for (const Shape& sh : _shape_arr)
    {
        if (!_land_shape_flag || sh._index >= nbr || sh._index >= nbr_start) { continue; }
        const float a = _start[sh._index];
        const float b = _target[sh._index];
        if (sh._longer_only ? (b > a) : !(a == b))
        {
            write_param(sh._index, b);
            _start[sh._index] = b;
        }
    }
    // A level whose target is quieter lands there now, so no moment of the morph is louder on
    // it than the target; the packets that follow leave it alone.
    for (const Level& l : _level_arr)
    {
        if (l._index >= nbr || l._index >= nbr_start) { continue; }
        const float a = _start[l._index];
        const float b = _target[l._index];
        if (l._louder_high ? (b < a) : (b > a))
        {
            write_param(l._index, b);
            _start[l._index] = b;
        }
    }
}

void PMorpher::packet_morph(int count, float fraction, int& cursor) noexcept
{
    const int nbr_cont = int(_continuous_arr.size());
    if (count < 1 || nbr_cont == 0) { return; }
    // Values beyond a short program are neither read nor written.
    const int nbr = std::min(_start.get_nbr_param(), _target.get_nbr_param());
    if (cursor < 0 || cursor >= nbr_cont) { cursor = 0; }
    // The fraction is of the whole morph; settings other than the rising levels are done by the
    // end of the morph's own time.
    float cont_fraction = fraction;
    if (_span > _cont_length)
    {
        cont_fraction =
            (_cont_length > 0) ? std::min(fraction * float(_span) / float(_cont_length), 1.f) : 1.f;
    }
    cont_fraction             = std::min(cont_fraction, _stop_fraction);
    const float rise_fraction = std::min(fraction, _stop_fraction);
    for (int k = 0; k < count; ++k)
    {
        const int index = _continuous_arr[size_t(cursor)];
        if (index < nbr)
        {
            const float a = _start[index];
            const float b = _target[index];
            const float f = (_rise_flag_arr[size_t(index)] != 0) ? rise_fraction : cont_fraction;
            if (!(a == b)) { write_param(index, (b - a) * f + a); }  // NaN differs
        }
        ++cursor;
        if (cursor >= nbr_cont) { cursor = 0; }
    }
}

void PMorpher::do_set_param_change_freq(float freq)
{
    _freq.store(freq, std::memory_order_relaxed);
}

float PMorpher::do_get_param_change_freq() const { return _freq.load(std::memory_order_relaxed); }

void PMorpher::send(PMorpherBkgMsg msg) noexcept
{
    if (_bkg_ptr != nullptr) { _bkg_ptr->send_message(msg); }
}

void PMorpher::write_param(int index, float val) noexcept
{
    HostDspInterface* host_ptr = (_dsp_ptr != nullptr) ? _dsp_ptr->get_host() : nullptr;
    if (host_ptr != nullptr) { host_ptr->set_param_pi_only(index, val, prio::MORPH); }
}

}  // namespace mppi
