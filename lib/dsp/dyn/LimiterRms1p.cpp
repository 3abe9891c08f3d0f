/*
 * Scales each sample by the target level over the running RMS while the mean square is above the
 * threshold, and copies it unchanged otherwise. The detector is stepped in both cases, so its
 * state follows the input and not the limited output.
 */
#include "dsp/dyn/LimiterRms1p.h"

#include <cmath>

namespace dsp
{

void LimiterRms1p::process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float  x  = src_ptr[i];
        const double ms = _detector.process_sample_ms(x);
        // With level 1 and a mean square of 4 the gain is 1/2. The gain starts from 1 at the
        // threshold only when _level squared equals _threshold.
        dst_ptr[i]      = (ms > _threshold) ? static_cast<float>((x * _level) / std::sqrt(ms)) : x;
    }
}

void LimiterRms1p::process_block_stereo(float dst_l_ptr[], float dst_r_ptr[],
                                        const float src_l_ptr[], const float src_r_ptr[],
                                        long nbr_spl) noexcept
{
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float l = src_l_ptr[i];
        const float r = src_r_ptr[i];
        // max(l^2, r^2) is the square of the larger magnitude
        const double ms = _detector.process_sample_ms(std::fmax(std::fabs(l), std::fabs(r)));
        if (ms > _threshold)
        {
            const float g = _level / static_cast<float>(std::sqrt(ms));
            dst_l_ptr[i]  = l * g;
            dst_r_ptr[i]  = r * g;
        }
        else
        {
            dst_l_ptr[i] = l;
            dst_r_ptr[i] = r;
        }
    }
}

}  // namespace dsp
