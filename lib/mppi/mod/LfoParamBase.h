#pragma once

namespace mppi
{

// An object that owns an LFO, so that algorithms can set and read its phase (0 to 1).
class LfoParamBase
{
public:
    virtual ~LfoParamBase() = default;

    virtual void  set_phase(float phase) = 0;
    virtual float get_cur_phase() const  = 0;
};

}  // namespace mppi
