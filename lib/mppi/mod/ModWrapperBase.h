#pragma once

#include "mppi/mod/MidiModParam.h"
#include "mppi/mod/ModProbeInterface.h"
#include "mppi/mod/ModProbeTargetInterface.h"

#include <array>
#include <atomic>
#include <cstdint>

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

    bool has_probe() const noexcept
    {
        return _probe_ptr.load(std::memory_order_acquire) != nullptr;
    }
    float get_output() const noexcept { return _output; }  // raw value * amount
    float get_raw_val() const noexcept { return _raw_val; }
    float get_amount() const noexcept { return _amount; }

    // Changes whenever what a per-voice copy reads from the settings may have changed: the
    // sub-parameters' values and MIDI modulation, the tempo, a phase request. A copy that finds
    // the stamp of its last reading would read the same settings again. [any]
    uint32_t get_settings_stamp() const noexcept
    {
        uint32_t stamp = _settings_count.load(std::memory_order_acquire);
        for (int i = 0; i < _nbr_stamped; ++i) { stamp += _stamped_arr[i]->get_mod_count(); }
        return stamp;
    }

protected:
    void count_settings_change() noexcept
    {
        _settings_count.fetch_add(1, std::memory_order_release);
    }
    // The sub-parameters whose MIDI modulation the stamp follows. [main] at init; an init
    // again (after a restore freed the old sub-parameters) starts the list afresh.
    void clear_stamped() noexcept
    {
        _stamped_arr.fill(nullptr);
        _nbr_stamped = 0;
    }
    void add_stamped(const MidiModParam* param_ptr) noexcept
    {
        if (param_ptr != nullptr && _nbr_stamped < int(_stamped_arr.size()))
        {
            _stamped_arr[_nbr_stamped++] = param_ptr;
        }
    }

    // Writes the raw value and the amount of the sub-block.
    virtual void do_tick(int nbr_spl, float& val, float& amount) = 0;

    float _output  = 0.f;
    float _raw_val = 0.f;
    float _amount  = 0.f;

private:
    std::atomic<ModProbeInterface*> _probe_ptr{nullptr};
    std::atomic<uint32_t>           _settings_count{0};
    std::array<const MidiModParam*, 8> _stamped_arr{};
    int                                _nbr_stamped = 0;
};

}  // namespace mppi
