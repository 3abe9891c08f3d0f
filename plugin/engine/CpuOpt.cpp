/*
 * Selects the block routines by filling static function pointers that the whole process shares.
 * setup() reaches the single instance, whose constructor runs the selection: plain kernels first,
 * then the SSE set over them if the processor has SSE2. The ready flag is raised last and turns
 * later calls into no-ops.
 */
#include "engine/CpuOpt.h"

#include "dsp/mix/BasicMixingSseGccAlign.h"
#include "zel/archi/CpuId.h"

CpuOpt& CpuOpt::use_instance()
{
    // Thread-safe first construction: two loaders starting at once get one table.
    static CpuOpt instance;
    return instance;
}

void CpuOpt::setup() { use_instance().setup_internal(); }

CpuOpt::CpuOpt() noexcept { setup_internal(); }

void CpuOpt::setup_internal() noexcept
{
    // On the first setup() the constructor has already filled the table, so the explicit call that
    // follows returns here.
    if (_ready_flag.load(std::memory_order_acquire) == 1) { return; }
    setup_cpp();
    if (archi::CpuId::_instance.has_sse2()) { setup_sse(); }
    // The release store pairs with the acquire load in is_ready(): a thread that reads 1 also sees
    // the pointers written before it.
    _ready_flag.store(1, std::memory_order_release);
}

void CpuOpt::setup_cpp() noexcept { fill_table<dsp::BasicMixing>(); }

void CpuOpt::setup_sse() noexcept { fill_table<dsp::BasicMixingSseGccAlign>(); }

// One list for both kernel sets, so the two tables cannot drift apart.
template <class M> void CpuOpt::fill_table() noexcept
{
    // The pointer types come from dsp::BasicMixing, so a kernel set with an incompatible signature
    // does not compile.
    scale_1_v            = &M::scale_1_v;
    scale_1_vlr          = &M::scale_1_vlr;
    scale_1_vlrauto      = &M::scale_1_vlrauto;
    copy_1_1             = &M::copy_1_1;
    copy_1_1_v           = &M::copy_1_1_v;
    copy_1_1_vlr         = &M::copy_1_1_vlr;
    copy_1_1_vlrauto     = &M::copy_1_1_vlrauto;
    copy_1_2             = &M::copy_1_2;
    copy_2_1             = &M::copy_2_1;
    copy_2_2             = &M::copy_2_2;
    copy_mat_2_2_v       = &M::copy_mat_2_2_v;
    copy_mat_2_2_vlr     = &M::copy_mat_2_2_vlr;
    copy_mat_2_2_vlrauto = &M::copy_mat_2_2_vlrauto;
    mix_1_1              = &M::mix_1_1;
    mix_1_1_v            = &M::mix_1_1_v;
    mix_1_1_vlr          = &M::mix_1_1_vlr;
    mix_1_1_vlrauto      = &M::mix_1_1_vlrauto;
    mix_1_2              = &M::mix_1_2;
    mix_2_1_v            = &M::mix_2_1_v;
    mix_2_1_vlr          = &M::mix_2_1_vlr;
    mix_2_2              = &M::mix_2_2;
    mix_mat_2_2_v        = &M::mix_mat_2_2_v;
    mix_mat_2_2_vlr      = &M::mix_mat_2_2_vlr;
    mix_mat_2_2_vlrauto  = &M::mix_mat_2_2_vlrauto;
    mult_ip_1_1          = &M::mult_ip_1_1;
    mult_ip_1_2          = &M::mult_ip_1_2;
    clear                = &M::clear;
    fill                 = &M::fill;
    add_cst_1_1          = &M::add_cst_1_1;
}
