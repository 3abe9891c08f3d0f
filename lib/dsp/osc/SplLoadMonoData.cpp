/*
 * Lays out the mip levels of one sample, either in one shared buffer or in a buffer per level.
 * init() works out the level lengths, chooses the layout, allocates what has changed size, then
 * moves the new buffers in and publishes the level pointers through _data.
 */
#include "dsp/osc/SplLoadMonoData.h"

#include <utility>

namespace dsp
{

template <class SD> void SplLoadMonoData<SD>::init(long len)
{
    constexpr long guards = SD::GUARD_BEFORE + SD::GUARD_AFTER;

    long len_arr[SD::NBR_LEVELS];
    len_arr[0] = len;
    long total = len + guards;
    for (int k = 1; k < SD::NBR_LEVELS; ++k)
    {
        // Halves rounding up, so an odd last sample keeps its place: 5 gives 3, then 2, then 1,
        // and 1 stays 1.
        len_arr[k] = (len_arr[k - 1] + 1) >> 1;
        total += len_arr[k] + guards;
    }

    // One block while the guards and margins would cost more than the sample itself.
    const bool single_flag = (_margin_before + _margin_after) * 16 + 2048 >= total;

    // Everything is allocated before anything is replaced, so a failure leaves the old layout.
    std::vector<DataType> new_block;
    std::vector<DataType> new_level_arr[SD::NBR_LEVELS];
    const auto alloc = [](std::vector<DataType>& dst, const std::vector<DataType>& cur, long count)
    {
        // A buffer of the right size is kept with its old contents; dst then stays empty, which
        // tells the move step below to replace nothing.
        if (static_cast<long>(cur.size()) != count) { dst = std::vector<DataType>(count); }
    };
    if (single_flag) { alloc(new_block, _block_buf, _margin_before + total + _margin_after); }
    else
    {
        for (int k = 0; k < SD::NBR_LEVELS; ++k)
        {
            alloc(new_level_arr[k], _level_buf_arr[k],
                  _margin_before + len_arr[k] + guards + _margin_after);
        }
    }

    SD data;
    if (single_flag)
    {
        if (!new_block.empty()) { _block_buf = std::move(new_block); }
        // Skips the margin and level 0's front guard, so indices down to -GUARD_BEFORE stay inside
        // the block.
        DataType* ptr = _block_buf.data() + _margin_before + SD::GUARD_BEFORE;
        for (int k = 0; k < SD::NBR_LEVELS; ++k)
        {
            data.set_level(k, ptr, len_arr[k]);
            ptr += len_arr[k] + guards;
        }
    }
    else
    {
        for (int k = 0; k < SD::NBR_LEVELS; ++k)
        {
            if (!new_level_arr[k].empty()) { _level_buf_arr[k] = std::move(new_level_arr[k]); }
            data.set_level(k, _level_buf_arr[k].data() + _margin_before + SD::GUARD_BEFORE,
                           len_arr[k]);
        }
    }

    _len               = len;
    _data              = data;
    _single_block_flag = single_flag;
}

template class SplLoadMonoData<SampleDataMip>;

}  // namespace dsp
