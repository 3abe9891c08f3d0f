#pragma once

namespace mppi
{

// Display probe fed once per sub-block with a wrapper's raw value and amount.
class ModProbeInterface
{
public:
    virtual ~ModProbeInterface() = default;

    virtual void tick(int nbr_spl, float val, float amount) = 0;  // [audio]
};

}  // namespace mppi
