#pragma once

#include <array>

namespace dsp
{

// Layout of mip-mapped sample data: NBR_LEVELS levels of T, each with guard zones around it so
// that interpolators can read a few samples past either end without tests.
template <int NBR_LEVELS_, typename T, int GUARD_BEFORE_, int GUARD_AFTER_> struct SampleDataTplPar
{
    static constexpr int NBR_LEVELS   = NBR_LEVELS_;
    static constexpr int GUARD_BEFORE = GUARD_BEFORE_;  // valid samples before index 0
    static constexpr int GUARD_AFTER  = GUARD_AFTER_;   // valid samples from index len on
    using DataType                    = T;
};

// View of one loaded sample: a pointer to sample 0 and the length of every level. Owns
// nothing and is copied freely; the buffers belong to the loading object. Level k + 1 is level k
// low-passed and decimated by 2, so its length is (len(k) + 1) / 2 rounded up.
template <class PAR> class SampleData
{
public:
    using Par                         = PAR;
    using DataType                    = typename PAR::DataType;
    static constexpr int NBR_LEVELS   = PAR::NBR_LEVELS;
    static constexpr int GUARD_BEFORE = PAR::GUARD_BEFORE;
    static constexpr int GUARD_AFTER  = PAR::GUARD_AFTER;

    DataType* use_table(int level) const noexcept { return _table_arr[level]; }
    long      get_len(int level) const noexcept { return _len_arr[level]; }
    void      set_level(int level, DataType* table_ptr, long len) noexcept
    {
        _table_arr[level] = table_ptr;
        _len_arr[level]   = len;
    }

private:
    std::array<DataType*, NBR_LEVELS> _table_arr = {};  // sample 0 of each level
    std::array<long, NBR_LEVELS>      _len_arr   = {};
};

using SampleDataMip = SampleData<SampleDataTplPar<8, short, 529, 531>>;

}  // namespace dsp
