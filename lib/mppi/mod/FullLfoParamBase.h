#pragma once

namespace mppi
{

// An LFO object told about tempo changes as a whole. Kept for the registry's interface; no class
// of this product derives from it.
class FullLfoParamBase
{
public:
    virtual ~FullLfoParamBase() = default;

    virtual void update_tempo() = 0;
};

}  // namespace mppi
