/*
 * Counts presets and records by walking to the end mark, so a table without its null or negative
 * last entry would be read past its end.
 */
#include "mppi/mpc/MPCPresetConf.h"

namespace mppi
{

int MPCPresetConf::get_nbr_presets() const noexcept
{
    int nbr = 0;
    if (_conf_arr != nullptr)
    {
        while (_conf_arr[nbr].data_ptr != nullptr) { ++nbr; }
    }
    return nbr;
}

int MPCPresetConf::get_nbr_records(const ConfData& preset) noexcept
{
    int nbr = 0;
    if (preset.data_ptr != nullptr)
    {
        while (preset.data_ptr[nbr].param >= 0) { ++nbr; }
    }
    return nbr;
}

}  // namespace mppi
