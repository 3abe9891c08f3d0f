#pragma once

#include "dsp/mix/BasicMixing.h"

#include <atomic>

// The engine's block routines, chosen once per process for the processor: the plain kernels or
// their SSE twins (16-byte-aligned buffers), never a mix of both. Both sets give the same
// results up to float rounding, so nothing else in the engine tests the processor.
// setup() runs on the loading thread before any audio; afterwards every thread only reads.
class CpuOpt
{
public:
    static CpuOpt& use_instance();

    // [any] Creates the instance, whose construction fills the table; later calls change nothing.
    static void setup();
    // Fills the table unless it is already filled.
    void setup_internal() noexcept;
    bool is_ready() const noexcept { return _ready_flag.load(std::memory_order_acquire) == 1; }

    static void setup_cpp() noexcept;
    static void setup_sse() noexcept;
    static void setup_altivec() noexcept {}  // not on this processor family
    static void setup_3dnow() noexcept {}    // not on this processor family

    // Until the table is filled they hold the plain kernels, so an early call still works.
    static inline decltype(&dsp::BasicMixing::scale_1_v)   scale_1_v = &dsp::BasicMixing::scale_1_v;
    static inline decltype(&dsp::BasicMixing::scale_1_vlr) scale_1_vlr =
        &dsp::BasicMixing::scale_1_vlr;
    static inline decltype(&dsp::BasicMixing::scale_1_vlrauto) scale_1_vlrauto =
        &dsp::BasicMixing::scale_1_vlrauto;
    static inline decltype(&dsp::BasicMixing::copy_1_1)   copy_1_1 = &dsp::BasicMixing::copy_1_1;
    static inline decltype(&dsp::BasicMixing::copy_1_1_v) copy_1_1_v =
        &dsp::BasicMixing::copy_1_1_v;
    static inline decltype(&dsp::BasicMixing::copy_1_1_vlr) copy_1_1_vlr =
        &dsp::BasicMixing::copy_1_1_vlr;
    static inline decltype(&dsp::BasicMixing::copy_1_1_vlrauto) copy_1_1_vlrauto =
        &dsp::BasicMixing::copy_1_1_vlrauto;
    static inline decltype(&dsp::BasicMixing::copy_1_2) copy_1_2 = &dsp::BasicMixing::copy_1_2;
    static inline decltype(&dsp::BasicMixing::copy_2_1) copy_2_1 = &dsp::BasicMixing::copy_2_1;
    static inline decltype(&dsp::BasicMixing::copy_2_2) copy_2_2 = &dsp::BasicMixing::copy_2_2;
    static inline decltype(&dsp::BasicMixing::copy_mat_2_2_v) copy_mat_2_2_v =
        &dsp::BasicMixing::copy_mat_2_2_v;
    static inline decltype(&dsp::BasicMixing::copy_mat_2_2_vlr) copy_mat_2_2_vlr =
        &dsp::BasicMixing::copy_mat_2_2_vlr;
    static inline decltype(&dsp::BasicMixing::copy_mat_2_2_vlrauto) copy_mat_2_2_vlrauto =
        &dsp::BasicMixing::copy_mat_2_2_vlrauto;
    static inline decltype(&dsp::BasicMixing::mix_1_1)     mix_1_1   = &dsp::BasicMixing::mix_1_1;
    static inline decltype(&dsp::BasicMixing::mix_1_1_v)   mix_1_1_v = &dsp::BasicMixing::mix_1_1_v;
    static inline decltype(&dsp::BasicMixing::mix_1_1_vlr) mix_1_1_vlr =
        &dsp::BasicMixing::mix_1_1_vlr;
    static inline decltype(&dsp::BasicMixing::mix_1_1_vlrauto) mix_1_1_vlrauto =
        &dsp::BasicMixing::mix_1_1_vlrauto;
    static inline decltype(&dsp::BasicMixing::mix_1_2)     mix_1_2   = &dsp::BasicMixing::mix_1_2;
    static inline decltype(&dsp::BasicMixing::mix_2_1_v)   mix_2_1_v = &dsp::BasicMixing::mix_2_1_v;
    static inline decltype(&dsp::BasicMixing::mix_2_1_vlr) mix_2_1_vlr =
        &dsp::BasicMixing::mix_2_1_vlr;
    static inline decltype(&dsp::BasicMixing::mix_2_2)       mix_2_2 = &dsp::BasicMixing::mix_2_2;
    static inline decltype(&dsp::BasicMixing::mix_mat_2_2_v) mix_mat_2_2_v =
        &dsp::BasicMixing::mix_mat_2_2_v;
    static inline decltype(&dsp::BasicMixing::mix_mat_2_2_vlr) mix_mat_2_2_vlr =
        &dsp::BasicMixing::mix_mat_2_2_vlr;
    static inline decltype(&dsp::BasicMixing::mix_mat_2_2_vlrauto) mix_mat_2_2_vlrauto =
        &dsp::BasicMixing::mix_mat_2_2_vlrauto;
    static inline decltype(&dsp::BasicMixing::mult_ip_1_1) mult_ip_1_1 =
        &dsp::BasicMixing::mult_ip_1_1;
    static inline decltype(&dsp::BasicMixing::mult_ip_1_2) mult_ip_1_2 =
        &dsp::BasicMixing::mult_ip_1_2;
    static inline decltype(&dsp::BasicMixing::clear)       clear = &dsp::BasicMixing::clear;
    static inline decltype(&dsp::BasicMixing::fill)        fill  = &dsp::BasicMixing::fill;
    static inline decltype(&dsp::BasicMixing::add_cst_1_1) add_cst_1_1 =
        &dsp::BasicMixing::add_cst_1_1;

protected:
    // Performs the selection; tests derive to run it again after changing the processor flags.
    CpuOpt() noexcept;
    ~CpuOpt() = default;

private:
    CpuOpt(const CpuOpt&)            = delete;
    CpuOpt& operator=(const CpuOpt&) = delete;

    template <class M> static void fill_table() noexcept;

    std::atomic<int> _ready_flag{0};  // 1 once the table is filled
};
