#pragma once

#include "dsp/osc/SampleData.h"

#include <vector>

namespace dsp
{

// Owner of the buffers of one loaded sample. init() lays out the levels; the mip mapper fills
// them. Short samples share one allocation, longer ones get a buffer per level, with extra
// margins allocated beyond the guard zones. Background thread only; the audio thread reads the
// data() view once the load is complete.
template <class SD> class SplLoadMonoData
{
public:
    using DataType = typename SD::DataType;

    SplLoadMonoData(long margin_before, long margin_after) noexcept
        : _margin_before(margin_before), _margin_after(margin_after)
    {
    }
    virtual ~SplLoadMonoData() = default;

    // Throws std::bad_alloc; the previous layout then stays intact.
    void init(long len);

    long      get_len() const noexcept { return _len; }
    const SD& data() const noexcept { return _data; }
    SD&       data() noexcept { return _data; }
    bool      is_single_block() const noexcept { return _single_block_flag; }

private:
    long                  _margin_before = 0;
    long                  _margin_after  = 0;
    long                  _len           = 0;
    SD                    _data;
    std::vector<DataType> _level_buf_arr[SD::NBR_LEVELS];
    std::vector<DataType> _block_buf;
    bool                  _single_block_flag = false;
};

extern template class SplLoadMonoData<SampleDataMip>;

}  // namespace dsp
