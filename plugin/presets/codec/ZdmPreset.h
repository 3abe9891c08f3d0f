#pragma once

#include "mppi/core/prog/PresetDesc.h"
#include "presets/codec/ZdmPresetSampleSet.h"

// A whole program decoded: the parameter values, the product data of the chunk block and the
// samples of the two oscillators. Built once at full capacity and reused as a working buffer.
class ZdmPreset : public mppi::PresetDesc
{
public:
    static constexpr int NBR_SPL_SET = 2;

    ZdmPreset();
    ZdmPreset(const ZdmPreset& other)            = default;
    ZdmPreset& operator=(const ZdmPreset& other) = default;
    ~ZdmPreset() override                        = default;

    // index 0 or 1, not checked
    ZdmPresetSampleSet&       get_spl_set(int index) noexcept { return _spl_set_arr[index]; }
    const ZdmPresetSampleSet& get_spl_set(int index) const noexcept { return _spl_set_arr[index]; }
    void                      set_spl_set(int index, const ZdmPresetSampleSet& spl_set) noexcept
    {
        _spl_set_arr[index] = spl_set;
    }

private:
    ZdmPresetSampleSet _spl_set_arr[NBR_SPL_SET];
};
