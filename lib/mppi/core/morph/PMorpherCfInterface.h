#pragma once

namespace mppi
{

// Parameter-change frequency of the morpher, in parameter writes per second: trades the
// smoothness of a morph against its cost per block.
class PMorpherCfInterface
{
public:
    virtual ~PMorpherCfInterface() = default;

    void  set_param_change_freq(float freq) { do_set_param_change_freq(freq); }  // [any]
    float get_param_change_freq() const { return do_get_param_change_freq(); }   // [any]

protected:
    virtual void  do_set_param_change_freq(float freq) = 0;
    virtual float do_get_param_change_freq() const     = 0;
};

}  // namespace mppi
