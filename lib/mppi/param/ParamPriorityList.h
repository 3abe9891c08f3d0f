#pragma once

#include "mppi/param/ParamPriority.h"

#include <vector>

namespace mppi
{

// One write-arbitration entry per parameter, indexed by host index. Sized once while the instance
// initialises, before any writer runs; the index must lie below that size (not tested).
class ParamPriorityList
{
public:
    ParamPriorityList()          = default;
    virtual ~ParamPriorityList() = default;

    void set_nbr_param(int nbr_param);  // [main] new entries free; existing ones keep their state
    int  get_nbr_param() const noexcept { return int(_prio_arr.size()); }

    bool is_free(int index, double now, int priority) const noexcept
    {
        return _prio_arr[index].is_free(now, priority);
    }
    bool get(int index, double now, int priority) noexcept
    {
        return _prio_arr[index].get(now, priority);
    }
    void release(int index, int priority) noexcept { _prio_arr[index].release(priority); }
    void release_all() noexcept;
    void set_ttl(double ttl) noexcept;

    const ParamPriority& use_entry(int index) const noexcept { return _prio_arr[index]; }

private:
    std::vector<ParamPriority> _prio_arr;
};

}  // namespace mppi
