#pragma once

#include "basic/LockFreeRingFifo.h"
#include "mppi/core/morph/PMorpherBkgMsg.h"

namespace mppi
{

// The ring from the morpher (audio thread, the only writer) to its background part (the only
// reader). Holds at most CAPACITY - 1 pending messages; a message sent onto a full ring is lost.
class PMorpherBkgPort
{
public:
    static constexpr long CAPACITY = 128;

    basic::LockFreeRingFifo<PMorpherBkgMsg>& use_fifo() noexcept { return _fifo; }

private:
    basic::LockFreeRingFifo<PMorpherBkgMsg> _fifo{CAPACITY};
};

}  // namespace mppi
