#pragma once

#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/morph/PMorpherBkgMsg.h"
#include "mppi/core/morph/PMorpherBkgPort.h"
#include "mppi/core/prog/ProgramSlot.h"

namespace mppi
{

// Background part of the morpher: while a morph runs, each pass reports to the host the values
// that changed since the previous pass. The morpher announces start and end of each morph through
// the port; the host never hears of the values the morpher writes otherwise.
class PMorpherBkg : public BkgInterface
{
public:
    enum State
    {
        State_RUNNING = 0,
        State_ENDED   = 1,
        State_IDLE    = 2
    };

    void init();     // [main] after set_dsp, once the DSP part's parameters are registered
    void restore();  // [main]

    void send_message(PMorpherBkgMsg msg) noexcept;  // [audio] dropped when the ring is full

    // [bkg] Drains the ring; true and the newest message when there was one.
    bool read_queue(PMorpherBkgMsg& msg) noexcept;
    void refresh_internal();  // [bkg] snapshot of every current value
    void refresh_host();      // [bkg]

    int                get_state() const noexcept { return _state; }
    const ProgramSlot& use_reported() const noexcept { return _reported; }

protected:
    void          do_process() override;  // [bkg]
    DspInterface* do_get_dsp() const override { return _dsp_ptr; }
    void          do_set_dsp(DspInterface& dsp) override { _dsp_ptr = &dsp; }

private:
    PMorpherBkgPort _port;
    int             _state   = State_IDLE;
    DspInterface*   _dsp_ptr = nullptr;
    ProgramSlot     _reported;  // per parameter, the value the host last heard of
    bool            _resync_flag = false;
};

}  // namespace mppi
