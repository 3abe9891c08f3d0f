#pragma once

#include "mppi/ModProbeInterface.h"
#include "mppi/ModProbeTargetInterface.h"

namespace mppi
{

// Base of the per-parameter LFO and ADSR modulators: tick() runs the modulator for one
// sub-block and feeds the optional display probe. The owning parameter reads the output.
class ModWrapperBase : public ModProbeTargetInterface
{
public:
    void set_probe(ModProbeInterface& probe) override { _probe_ptr = &probe; }
    void remove_probe() override { _probe_ptr = nullptr; }

    void tick(int nbr_spl)  // [audio]
    {
        float val    = 0.f;
        float amount = 0.f;
        do_tick(nbr_spl, val, amount);
        if (_probe_ptr != nullptr) { _probe_ptr->tick(nbr_spl, val, amount); }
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
    ModProbeInterface* _probe_ptr = nullptr;
};

}  // namespace mppi
