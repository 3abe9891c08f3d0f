#pragma once

#include "basic/FixedPoint.h"
#include "dsp/delay/Interpolator.h"
#include "dsp/osc/OscSamplePow2.h"
#include "dsp/osc/SampleData.h"

#include <array>
#include <cstdint>
#include <type_traits>

namespace dsp
{

// Plays one mip level of a sample at any pitch: 32.32 position and step, integer interpolation.
// The level is chosen from the pitch so that the step stays below 2 samples. Pitches are 16.16
// octaves relative to the sample at its own rate. Output on the scale of the table values.
// Audio thread only; reads nothing outside the level's guard zones as long as the owner keeps
// positions inside the sample before each block.
template <class SD, class INTERP, typename OUT> class OscSample
{
public:
    using SampleDataType = SD;
    using DataType       = typename SD::DataType;
    using OutType        = OUT;

    // The table pointer follows only at the next set_slave_pitch().
    void set_sample_data(const SD& data) noexcept
    {
        _data = data;
        update_level_end();
    }
    const SD& use_sample_data() const noexcept { return _data; }

    void            set_slave_pitch(int pitch) noexcept;
    int             get_slave_pitch() const noexcept { return _pitch; }
    int             get_level() const noexcept { return _level; }
    long            get_level_len() const noexcept { return _data.get_len(_level); }
    const DataType* use_table() const noexcept { return _table_ptr; }

    // In level-0 samples.
    void              set_slave_pos(basic::FixedPoint pos) noexcept { _pos = pos >> _level; }
    basic::FixedPoint get_slave_pos() const noexcept { return _pos << _level; }

    // In samples of the current level.
    void              set_pos(basic::FixedPoint pos) noexcept { _pos = pos; }
    basic::FixedPoint get_pos() const noexcept { return _pos; }
    basic::FixedPoint get_step() const noexcept { return _step; }
    // The fields themselves, for a caller that reads their low words straight into vectors.
    const basic::FixedPoint& use_pos() const noexcept { return _pos; }
    const basic::FixedPoint& use_step() const noexcept { return _step; }
    // The level-0 length in 32.32 frames of the current level, for a block's test of the read
    // position: a raw position below it is inside the sample as get_slave_pos() reads it.
    uint64_t get_level_end() const noexcept { return _level_end; }
    // The low words of 0, 1 .. 7 steps, then of 8 (wrap-around), kept with the step: the AVX2
    // loop's fractions from the position's low word without a multiplication per block.
    const uint32_t* use_step_lo() const noexcept { return _step_lo_arr.data(); }

    OUT get_val_at(basic::FixedPoint pos) const noexcept
    {
        return static_cast<OUT>(INTERP::interpolate(_table_ptr, pos));
    }
    OUT process_sample() noexcept
    {
        const OUT y = get_val_at(_pos);
        _pos += _step;
        return y;
    }
    void process_block(OUT dst_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] = process_sample(); }
    }
    // process_block() with the same results, through the interpolator's block kernel where it
    // has one for this table type.
    void process_block_fast(OUT dst_ptr[], long nbr_spl) noexcept
    {
        if constexpr (std::is_same_v<INTERP, Interpolator::CubicHermite> &&
                      std::is_same_v<DataType, int16_t> && std::is_same_v<OUT, int32_t>)
        {
            _pos = INTERP::interpolate_block(_table_ptr, _pos, _step, dst_ptr, nbr_spl);
        }
        else { process_block(dst_ptr, nbr_spl); }
    }
    // process_block_fast() straight through the AVX2 kernel, for an owner that has checked
    // has_avx2() and nbr_spl >= 8 once for several players.
    void process_block_avx2(OUT dst_ptr[], long nbr_spl) noexcept
    {
        static_assert(std::is_same_v<INTERP, Interpolator::CubicHermite> &&
                      std::is_same_v<DataType, int16_t> && std::is_same_v<OUT, int32_t>);
        _pos = INTERP::interpolate_block_avx2(_table_ptr, _pos, _step, dst_ptr, nbr_spl);
    }
    void process_block_mix(OUT dst_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] += process_sample(); }
    }
    // process_block_mix() with the same results through process_block_fast(), MIX_CHUNK samples
    // at a time.
    static constexpr long MIX_CHUNK = 64;
    void process_block_mix_fast(OUT dst_ptr[], long nbr_spl) noexcept
    {
        alignas(32) OUT tmp[MIX_CHUNK];
        while (nbr_spl > 0)
        {
            const long len = (nbr_spl < MIX_CHUNK) ? nbr_spl : MIX_CHUNK;
            process_block_fast(tmp, len);
            for (long i = 0; i < len; ++i) { dst_ptr[i] += tmp[i]; }
            dst_ptr += len;
            nbr_spl -= len;
        }
    }

private:
    // (len << 32) >> level is exact for every level below 32: no shift of the position per
    // block, which would also wrap a position too far out to the inside.
    void update_level_end() noexcept
    {
        _level_end = (uint64_t(uint32_t(_data.get_len(0))) << 32) >> _level;
    }
    void update_step_lo() noexcept
    {
        const uint32_t s = uint32_t(uint64_t(_step.get_raw()));
        for (uint32_t k = 0; k < uint32_t(_step_lo_arr.size()); ++k) { _step_lo_arr[k] = k * s; }
    }

    // What every block reads and writes comes first, on one cache line with its owner's
    // neighbouring fields; the level tables are read only when the pitch changes.
    const DataType*   _table_ptr = nullptr;
    basic::FixedPoint _pos{0, 0};
    basic::FixedPoint _step{1, 0};  // level samples per output sample
    uint64_t          _level_end    = 0;
    std::array<uint32_t, 9> _step_lo_arr{};  // the low word of _step is 0
    int               _level        = 0;
    int               _pitch        = 0;
    int               _level_offset = 0;  // subtracted from the pitch before choosing the level
    SD                _data;
};

template <class SD, class INTERP, typename OUT>
void OscSample<SD, INTERP, OUT>::set_slave_pitch(int pitch) noexcept
{
    _pitch        = pitch;
    const int d   = pitch - _level_offset;
    int       lvl = d >> 16;
    lvl           = (lvl < 0) ? 0 : (lvl >= SD::NBR_LEVELS) ? SD::NBR_LEVELS - 1 : lvl;
    _table_ptr    = _data.use_table(lvl);
    // 2^(pitch / 65536 - level)
    _step = osc_pow2_shifted(pitch, (pitch >> 16) - lvl + 1);
    update_step_lo();
    // The position keeps its level-0 meaning.
    if (lvl < _level) { _pos <<= _level - lvl; }
    else if (lvl > _level) { _pos >>= lvl - _level; }
    _level = lvl;
    update_level_end();
}

using OscSampleMip = OscSample<SampleDataMip, Interpolator::CubicHermite, int>;

}  // namespace dsp
