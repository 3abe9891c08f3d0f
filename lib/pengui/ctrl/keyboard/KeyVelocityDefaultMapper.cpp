/*
 * Maps the height of a click in a key linearly to a velocity, unless a custom mapper is set, whose
 * answer passes through unclamped.
 */
#include "pengui/ctrl/keyboard/KeyVelocityDefaultMapper.h"

#include "pengui/ctrl/keyboard/KeyVelocityCustomMapper.h"

#include <algorithm>
#include <cstdint>

namespace pengui
{

void KeyVelocityDefaultMapper::set_custom_mapper(KeyVelocityCustomMapper& mapper)
{
    _custom_ptr = &mapper;
    mapper.set_def(*this);
}

float KeyVelocityDefaultMapper::map_velocity(const Coord2D& p) const
{
    if (_custom_ptr != nullptr) { return _custom_ptr->map_velocity(p); }
    if (_box.y2 == _box.y1) { return 1.f; }
    // Differences taken wide: the default bounds sit at INT_MIN.
    const float dy = float(int64_t(p.y) - _box.y1);
    const float h  = float(int64_t(_box.y2) - _box.y1);
    // With a box from y 10 to 50, a click at 20 gives 2 * 10 / 40 = 0.5.
    const float v  = 2.f * dy / h;
    if (v < 0) { return 0.f; }
    return std::min(2.f, v);
}

}  // namespace pengui
