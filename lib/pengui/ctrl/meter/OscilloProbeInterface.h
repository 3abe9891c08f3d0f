#pragma once

namespace pengui
{

// Signal side of an oscilloscope: the pair of values gathered since the last reset.
class OscilloProbeInterface
{
public:
    OscilloProbeInterface()                                        = default;
    OscilloProbeInterface(const OscilloProbeInterface&)            = delete;
    OscilloProbeInterface& operator=(const OscilloProbeInterface&) = delete;
    virtual ~OscilloProbeInterface()                               = default;

    void reset() { do_reset(); }
    // The first value becomes the upper edge of the trace, the second the lower edge.
    void get_min_max(float& upper, float& lower) { do_get_min_max(upper, lower); }

protected:
    virtual void do_reset()                                 = 0;
    virtual void do_get_min_max(float& upper, float& lower) = 0;
};

}  // namespace pengui
