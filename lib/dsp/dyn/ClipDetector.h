#pragma once

#include <atomic>
#include <cmath>

namespace dsp
{

// Latches when a sample goes beyond full scale while detection is on. The audio thread feeds it;
// the GUI thread switches detection and takes the latch on each refresh with read_and_clear, one
// atomic exchange, so that no clip landing between a read and a clear is lost.
class ClipDetector
{
public:
    virtual ~ClipDetector() = default;

    void process_sample(float x) noexcept  // [audio]
    {
        if (_active_flag.load(std::memory_order_relaxed) && std::fabs(x) > 1.f)
        {
            _clipping_flag.store(true, std::memory_order_relaxed);
        }
    }
    void process_block(const float src_ptr[], long nbr_spl) noexcept;  // [audio]

    bool is_clipping() const noexcept { return _clipping_flag.load(std::memory_order_relaxed); }
    void clear_state() noexcept
    {
        _clipping_flag.store(false, std::memory_order_relaxed);
    }  // [gui]
    // [gui] The latch as it was, cleared in the same step.
    bool read_and_clear() noexcept
    {
        return _clipping_flag.exchange(false, std::memory_order_relaxed);
    }
    void activate_detection(bool on) noexcept;  // [gui] off also clears the latch
    bool is_detection_active() const noexcept
    {
        return _active_flag.load(std::memory_order_relaxed);
    }

private:
    std::atomic<bool> _active_flag{false};
    std::atomic<bool> _clipping_flag{false};
};

}  // namespace dsp
