/*
 * Frames the voices of one sub-block: the start call clears stale sums and seeds the product, each
 * voice reported in between resets the clean length, and the end call completes the product. The
 * voice count picks the closing path. The clean length outlives the sub-block, so consecutive
 * silent ones skip the clearing.
 */
#include "engine/voice/VoiceMixer.h"

#include "engine/CpuOpt.h"

#include <algorithm>
#include <cmath>

void VoiceMixer::process_block_start(long nbr_spl) noexcept
{
    _block_len  = int((nbr_spl < 0)                     ? 0
                      : (nbr_spl > AudioBusBuf::size()) ? AudioBusBuf::size()
                                                        : nbr_spl);
    _nbr_voices = 0;
    if (_block_len > _clean_len)
    {
        // From a clean length of 0, 30 samples clear 32, and 32 is what gets remembered.
        const int start = _clean_len & ~3;
        const int len   = (_block_len - start + 3) & ~3;
        for (int b : {AudioBusIdx_SUM_L, AudioBusIdx_SUM_R, AudioBusIdx_SUB_SUM})
        {
            CpuOpt::clear(_bus[b].data() + start, len);
        }
        _clean_len = start + len;
    }
    // Seeding with -1 yields the negated product: subs 0.5 and 0.25 give -1.875, then +0.75 and +1
    // leave -0.125.
    CpuOpt::fill(_bus[AudioBusIdx_SUB_PROD].data(), _block_len, -1.f);
}

void VoiceMixer::process_block_end() noexcept
{
    const int n    = _block_len;
    const int half = n / 2;
    float*    prod = _bus[AudioBusIdx_SUB_PROD].data();
    if (_nbr_voices > 0)
    {
        CpuOpt::mix_1_1(prod, _bus[AudioBusIdx_SUB_SUM].data(), n);
        CpuOpt::add_cst_1_1(prod, n, 1.f);
        bound_sub_product(prod, n);
        for (int b = AudioBusIdx_SUM_L; b <= AudioBusIdx_SUB_PROD; ++b)
        {
            _bus[b][0] += OFFSET_START;
            _bus[b][half] += OFFSET_MID;
        }
    }
    else
    {
        CpuOpt::clear(prod, n);
        for (int b = AudioBusIdx_SUM_L; b <= AudioBusIdx_SUB_PROD; ++b)
        {
            // Assigned, not added: samples still counted as clean keep their old offsets, which
            // would otherwise pile up.
            _bus[b][0]    = OFFSET_START;
            _bus[b][half] = OFFSET_MID;
        }
    }
    _block_len = 0;
}

void VoiceMixer::bound_sub_product(float buf_ptr[], int nbr_spl) noexcept
{
    float peak = 0.f;
    for (int i = 0; i < nbr_spl; ++i) { peak = std::max(peak, std::fabs(buf_ptr[i])); }
    if (!(peak > SUB_PROD_KNEE)) { return; }
    constexpr float room = SUB_PROD_CEIL - SUB_PROD_KNEE;
    for (int i = 0; i < nbr_spl; ++i)
    {
        const float a = std::fabs(buf_ptr[i]);
        if (a > SUB_PROD_KNEE)
        {
            // Slope is 1 at the knee, so the curve joins smoothly; 96 becomes about 84.6.
            const float y = SUB_PROD_KNEE + room * std::tanh((a - SUB_PROD_KNEE) / room);
            buf_ptr[i]    = std::copysign(y, buf_ptr[i]);
        }
    }
}
