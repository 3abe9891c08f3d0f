#pragma once

#include "basic/bkgload/BkgLoadMsg.h"
#include "basic/LockFreeRingFifo.h"

namespace basic
{

// One client's connection to the background loader: exactly one client thread pushes requests
// and pops replies; the server thread does the opposite. 127 messages per direction.
class BkgLoadBidiPort
{
public:
    static constexpr long _ring_size = 128;

    virtual ~BkgLoadBidiPort() = default;

    LockFreeRingFifo<BkgLoadMsg>&       use_cli_to_svr() noexcept { return _cli_to_svr; }
    const LockFreeRingFifo<BkgLoadMsg>& use_cli_to_svr() const noexcept { return _cli_to_svr; }
    LockFreeRingFifo<BkgLoadMsg>&       use_svr_to_cli() noexcept { return _svr_to_cli; }
    const LockFreeRingFifo<BkgLoadMsg>& use_svr_to_cli() const noexcept { return _svr_to_cli; }

private:
    LockFreeRingFifo<BkgLoadMsg> _cli_to_svr{_ring_size};
    LockFreeRingFifo<BkgLoadMsg> _svr_to_cli{_ring_size};
};

}  // namespace basic
