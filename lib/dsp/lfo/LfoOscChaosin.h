#pragma once

#include "dsp/lfo/LfoOscPhased.h"

#include <cstdint>

namespace dsp
{

// A sine whose phase is pushed by random events: after a wait of two thirds of a period an
// event of 1/4 to 4 periods either moves the phase by a whole period along an S-curve or bumps
// it forwards or backwards and back. One event at a time.
class LfoOscChaosin final : public LfoOscPhased
{
public:
    LfoOscChaosin() noexcept;

    bool  is_event_active() const noexcept { return _active_flag; }
    float get_phase_offset() const noexcept { return _offset; }
    long  get_wait_len() const noexcept { return _wait_len; }

protected:
    void  update_timing() noexcept override;
    void  do_tick(long nbr_spl) noexcept override;
    float do_get_val() const noexcept override;
    void  do_clear_buffers() noexcept override;

private:
    enum EventKind : int
    {
        EventKind_BUMP   = 0,
        EventKind_SCURVE = 1
    };
    void          start_event() noexcept;
    void          end_event() noexcept;
    std::uint32_t draw() noexcept;

    int           _wait_len    = 256;  // samples; until the first set-up
    int           _wait_cnt    = 0;
    float         _x           = 0.f;  // event position, -1 to 1
    float         _x_step      = 0.f;  // per sample
    float         _offset      = 0.f;  // phase offset, in periods
    float         _bump_height = 1.f;
    std::uint32_t _seed        = 1;
    int           _kind        = EventKind_BUMP;
    int           _neg_flag    = 0;
    bool          _active_flag = false;
};

}  // namespace dsp
