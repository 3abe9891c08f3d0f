/*
 * Holds MPC assignments as records of parameter, source, curve and sensitivity, of which only the
 * first _nbr_used count. One init copies them from a configured list, the other reads them from a
 * live manager; apply writes them to a manager, and operator== tells whether two sets agree. The
 * constructor fixes the room, so refilling a set needs no new memory.
 */
#include "mppi/mpc/MPCPreset.h"

#include "mppi/mpc/MPCMgrInterface.h"

#include <algorithm>
#include <cmath>

namespace mppi
{

namespace
{

constexpr double SENS_TOLERANCE = 1e-6;

}  // namespace

// A negative count becomes zero room, as the cast to size_t would otherwise turn it into a huge
// size.
MPCPreset::MPCPreset(int nbr_param)
    : _rec_arr(std::size_t(std::max(nbr_param, 0))), _nbr_param(std::max(nbr_param, 0))
{
}

MPCPreset::MPCPreset(const MPCMgrInterface& mgr) : MPCPreset(mgr.get_nbr_params()) { init(mgr); }

void MPCPreset::init(MPCPresetConf::ConfData conf)
{
    int nbr = 0;
    if (conf.data_ptr != nullptr)
    {
        // The room test comes first, so an overlong list is cut without reading its next entry.
        while (nbr < _nbr_param && conf.data_ptr[nbr].param >= 0)
        {
            _rec_arr[nbr] = conf.data_ptr[nbr];
            ++nbr;
        }
    }
    _nbr_used = nbr;
}

void MPCPreset::init(const MPCMgrInterface& mgr)
{
    const int nbr_param = std::min(mgr.get_nbr_params(), _nbr_param);
    const int nbr_conn  = std::min(mgr.get_nbr_connected_params(), _nbr_param);
    _nbr_used           = 0;
    if (nbr_param < 1 || nbr_conn < 1) { return; }
    int start = 0;
    // With parameters 2 and 5 connected, the searches start at 0 and 3, and the count of 2 ends
    // the loop.
    while (_nbr_used < nbr_conn && start < nbr_param)
    {
        const int p = mgr.get_next_connected_param(start);
        if (p < 0 || p >= nbr_param) { break; }
        _rec_arr[_nbr_used] = {p, mgr.get_param_src(p), mgr.get_param_curve(p),
                               mgr.get_param_sens(p)};
        ++_nbr_used;
        start = p + 1;
    }
}

void MPCPreset::apply(MPCMgrInterface& mgr) const
{
    // Clears the parameters that the preset does not mention; their old connections would
    // otherwise stay mixed in.
    mgr.disconnect_all_params();
    // Connect last, so a parameter never runs with the previous curve and sensitivity.
    for (int k = 0; k < _nbr_used; ++k)
    {
        const MPCPresetConf::ParamData& rec = _rec_arr[k];
        mgr.set_param_curve(rec.param, rec.curve);
        mgr.set_param_sens(rec.param, rec.lvl);
        mgr.set_param_src(rec.param, rec.src);
    }
}

bool MPCPreset::operator==(const MPCPreset& other) const
{
    if (_nbr_param != other._nbr_param || _nbr_used != other._nbr_used) { return false; }
    for (int k = 0; k < _nbr_used; ++k)
    {
        const MPCPresetConf::ParamData& a = _rec_arr[k];
        const MPCPresetConf::ParamData& b = other._rec_arr[k];
        // Written as a negated <= so that a NaN sensitivity counts as different.
        if (a.param != b.param || a.src != b.src || a.curve != b.curve ||
            !(std::fabs(a.lvl - b.lvl) <= SENS_TOLERANCE))
        {
            return false;
        }
    }
    return true;
}

}  // namespace mppi
