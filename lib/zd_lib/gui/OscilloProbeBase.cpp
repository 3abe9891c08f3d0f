#include "zd_lib/gui/OscilloProbeBase.h"

namespace zd_lib
{

void OscilloProbeBase::do_reset()
{
    const float last = _last.load(std::memory_order_relaxed);
    _min.store(last, std::memory_order_relaxed);
    _max.store(last, std::memory_order_relaxed);
}

void OscilloProbeBase::gather(float v) noexcept
{
    _last.store(v, std::memory_order_relaxed);
    // Only the audio thread widens the span; a reset in between is overwritten at worst.
    if (v < _min.load(std::memory_order_relaxed)) { _min.store(v, std::memory_order_relaxed); }
    if (v > _max.load(std::memory_order_relaxed)) { _max.store(v, std::memory_order_relaxed); }
}

}  // namespace zd_lib
