#pragma once

#include "mppi/mod/ModProbeInterface.h"
#include "mppi/mod/ModProbeTargetInterface.h"

#include <atomic>

namespace mppi
{

// Base of the per-parameter LFO and ADSR modulators: tick() runs the modulator for one
// sub-block and feeds the optional display probe. The owning parameter reads the output.
// The editor attaches and detaches the probe on its own thread while the audio thread ticks; the
// probe's owner keeps it alive until the audio thread can no longer be inside its tick.
class ModWrapperBase : public ModProbeTargetInterface
{
public:
    void set_probe(ModProbeInterface& probe) override
    {
        _probe_ptr.store(&probe, std::memory_order_release);
    }
    void remove_probe() override { _probe_ptr.store(nullptr, std::memory_order_release); }

    void tick(int nbr_spl)  // [audio]
    {
        float val    = 0.f;
        float amount = 0.f;
        do_tick(nbr_spl, val, amount);
        if (ModProbeInterface* probe_ptr = _probe_ptr.load(std::memory_order_acquire))
        {
            probe_ptr->tick(nbr_spl, val, amount);
        }
    }

    float get_output() const noexcept { return _output; }  // raw value * amount
    float get_raw_val() const noexcept { return _raw_val; }
    float get_amount() const noexcept { return _amount; }

protected:
    // Writes the raw value and the amount of the sub-block.
    virtual void do_tick(int nbr_spl, float& val, float& amount) = 0;

    float _output  = 0.f;
    float _raw_val = 0.f;
    float _amount  = 0.f;

private:
    std::atomic<ModProbeInterface*> _probe_ptr{nullptr};
};

}  // namespace mppi
