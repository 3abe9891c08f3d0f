#pragma once

#include "engine/CpuOpt.h"
#include "zel/archi/CpuId.h"

namespace tvx::test
{

// Fills the engine's kernel table again for a chosen set: the plain kernels with the SSE flags
// cleared, else what the processor offers. The destructor gives the process its normal table.
class ForcedKernels
{
public:
    explicit ForcedKernels(bool plain_flag) { select(plain_flag); }
    ~ForcedKernels() { select(false); }
    ForcedKernels(const ForcedKernels&)            = delete;
    ForcedKernels& operator=(const ForcedKernels&) = delete;

private:
    class Selection : public CpuOpt
    {
    };
    static void select(bool plain_flag)
    {
        archi::CpuId::set_sse_disabled(plain_flag);
        Selection sel;
    }
};

}  // namespace tvx::test
