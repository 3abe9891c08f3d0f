#include "mppi/mppi_rtas/RtasMacProcessAS.h"

#include <cstring>

namespace mppi
{

void RtasMacProcessAS::RenderAudio(float**, float** out_arr, int32_t nbr_spl)
{
    if (out_arr == nullptr || nbr_spl <= 0) { return; }
    const int32_t nbr_out = GetNumOutputs();
    for (int32_t c = 0; c < nbr_out; ++c)
    {
        if (out_arr[c] != nullptr) { std::memset(out_arr[c], 0, sizeof(float) * size_t(nbr_spl)); }
    }
}

}  // namespace mppi
