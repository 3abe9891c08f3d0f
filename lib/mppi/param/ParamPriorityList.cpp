/*
 * Sizes the entries and applies release and time to live to each; set_ttl reaches existing entries
 * only, so those added later start with the default.
 */
#include "mppi/param/ParamPriorityList.h"

namespace mppi
{

void ParamPriorityList::set_nbr_param(int nbr_param)
{
    _prio_arr.resize(nbr_param < 0 ? 0 : std::size_t(nbr_param));
}

void ParamPriorityList::release_all() noexcept
{
    for (auto& prio : _prio_arr) { prio.release(); }
}

void ParamPriorityList::set_ttl(double ttl) noexcept
{
    for (auto& prio : _prio_arr) { prio.set_ttl(ttl); }
}

}  // namespace mppi
