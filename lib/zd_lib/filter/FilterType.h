#pragma once

#include <cstdint>

namespace zd_lib
{

// Band filter type number 0..29. Programs store it through the type parameter, so the numbering
// never changes.
using FilterType = int32_t;

inline constexpr int NBR_FILTER_TYPES = 30;

enum FilterShape : int32_t
{
    FilterShape_LP = 0,
    FilterShape_HP,
    FilterShape_PEAK,
    FilterShape_BP,
    FilterShape_NOTCH,

    FilterShape_NBR_ELT
};

}  // namespace zd_lib
