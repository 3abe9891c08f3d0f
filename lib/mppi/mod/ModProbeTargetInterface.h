/*
 * Attaches a display probe by reference, leaving ownership with the caller, and detaches it.
 */
#pragma once

namespace mppi
{

class ModProbeInterface;

class ModProbeTargetInterface
{
public:
    virtual ~ModProbeTargetInterface() = default;

    virtual void set_probe(ModProbeInterface& probe) = 0;
    virtual void remove_probe()                      = 0;
};

}  // namespace mppi
