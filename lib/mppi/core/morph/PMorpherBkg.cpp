/*
 * Keeps a small state machine driven by the morpher's start and end messages and, outside the idle
 * state, tells the host which parameters differ from a stored copy of their values. do_process
 * drains the ring, updates the state, then runs refresh_host whether or not a message came.
 * refresh_internal overwrites the copy without telling the host, while refresh_host updates it
 * value by value as it reports. set_dsp must come before init, which sizes the copy from the DSP
 * object.
 */
#include "mppi/core/morph/PMorpherBkg.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/iface/WritePriority.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <algorithm>

namespace mppi
{

void PMorpherBkg::init()
{
    _reported.set_nbr_param(0);  // all values 0, also after an earlier init
    _reported.set_nbr_param((_dsp_ptr != nullptr) ? _dsp_ptr->get_nbr_param() : 0);
    // The first pass takes the snapshot the first morph is compared with.
    _resync_flag = true;
}

// Without a DSP pointer a later pass reads no parameter and reports nothing.
void PMorpherBkg::restore()
{
    _state       = State_IDLE;
    _dsp_ptr     = nullptr;
    _resync_flag = false;
}

void PMorpherBkg::send_message(PMorpherBkgMsg msg) noexcept { _port.use_fifo().push(msg); }

bool PMorpherBkg::read_queue(PMorpherBkgMsg& msg) noexcept
{
    basic::LockFreeRingFifo<PMorpherBkgMsg>& fifo       = _port.use_fifo();
    bool                                     found_flag = false;
    // At most two runs: up to the end of the buffer, then from its start.
    for (long len = fifo.get_read_block_len(); len > 0; len = fifo.get_read_block_len())
    {
        // Only the newest message counts: in a run of 3 it is the one at index 2, and a second run
        // replaces the first's result. A start and an end drained together therefore count as an
        // end.
        msg        = fifo.use_read_block()[len - 1];
        found_flag = true;
        fifo.skip_read(len);
    }
    return found_flag;
}

void PMorpherBkg::do_process()
{
    PMorpherBkgMsg msg = PMorpherBkgMsg_STARTED;
    if (read_queue(msg))
    {
        if (msg == PMorpherBkgMsg_STARTED) { _state = State_RUNNING; }
        else
        {
            _state       = State_ENDED;
            _resync_flag = true;
        }
    }
    refresh_host();
}

void PMorpherBkg::refresh_internal()
{
    if (_dsp_ptr == nullptr) { return; }
    const int nbr = std::min(_reported.get_nbr_param(), _dsp_ptr->get_nbr_param());
    for (int i = 0; i < nbr; ++i) { _reported[i] = _dsp_ptr->get_param_ref(i).get_val(); }
}

void PMorpherBkg::refresh_host()
{
    const int state = _state;
    if (_resync_flag)
    {
        _resync_flag = false;
        refresh_internal();
    }
    if (state != State_IDLE && _dsp_ptr != nullptr)
    {
        HostDspInterface* host_ptr = _dsp_ptr->get_host();
        const int         nbr      = std::min(_reported.get_nbr_param(), _dsp_ptr->get_nbr_param());
        for (int i = 0; i < nbr && host_ptr != nullptr; ++i)
        {
            // Read once, so that the value sent and the value stored are the same even if the
            // audio thread writes in between.
            const float val = _dsp_ptr->get_param_ref(i).get_val();
            if (!(val == _reported[i]))  // NaN counts as a change
            {
                host_ptr->set_param_host_only(i, val, prio::MORPH_HOST_REPORT);
                _reported[i] = val;
            }
        }
    }
    if (_state == State_ENDED) { _state = State_IDLE; }
}

}  // namespace mppi
