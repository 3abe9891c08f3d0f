#pragma once

#include "mppi/mppi_rtas/RtasMacProcess.h"

#include <atomic>

namespace mppi
{

// The process the effect types create for each instance: the process with the host's render
// entry. The library's process bases are shared with RtasMacProcess, so an instance has one
// control list and one chunk list.
class RtasMacProcessAS : public RtasMacProcess, public CEffectProcessRTAS
{
public:
    RtasMacProcessAS()                                   = default;
    ~RtasMacProcessAS() noexcept override                = default;
    RtasMacProcessAS(const RtasMacProcessAS&)            = delete;
    RtasMacProcessAS& operator=(const RtasMacProcessAS&) = delete;

    // The host changed control index: the master bypass, or a parameter's control at write
    // priority 100. [any, not during a render]
    void UpdateControlValueInAlgorithm(int32_t index) override;

    // One host block: a published bank to the DSP part, the host MIDI since the last block into
    // its queue, then the DSP part renders the block, or the inputs go to the outputs while
    // bypassed. Takes no lock and allocates nothing. [audio]
    void RenderAudio(float** in_arr, float** out_arr, int32_t nbr_spl) override;

    bool is_bypassed() const noexcept { return _bypass_flag.load(std::memory_order_relaxed); }

protected:
    std::atomic<bool> _bypass_flag{false};  // the master bypass; read once per block
};

}  // namespace mppi
