#pragma once

namespace mppi
{

// An object whose durations are stored in beats: after the shared time unit got a new tempo, the
// owner calls update_time() on every registered object, in registration order.
class TempoParamBase
{
public:
    virtual ~TempoParamBase() = default;

    virtual void update_time() = 0;
};

}  // namespace mppi
