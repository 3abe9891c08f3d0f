#pragma once

namespace dsp
{

// Which block-mixing set the engine installs once at start: the SSE set when the processor has
// SSE2, unless the scalar set is forced (tests, benchmarks, comparisons).
class MixingCpu
{
public:
    MixingCpu() = delete;

    static bool has_sse2() noexcept;             // [any] what the processor reports, read once
    static bool use_sse() noexcept;              // [any] has_sse2() and the scalar set not forced
    static void force_scalar(bool on) noexcept;  // [main] before the kernel table is filled
};

}  // namespace dsp
