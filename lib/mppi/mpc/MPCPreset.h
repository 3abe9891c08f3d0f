#pragma once

#include "mppi/mpc/MPCPresetConf.h"

#include <cstdint>
#include <vector>

namespace mppi
{

class MPCMgrInterface;

// A set of MPC assignments: a configured preset (records in configuration order) or a snapshot
// of the live assignments (ascending parameter order). Room for one record per parameter.
class MPCPreset
{
public:
    explicit MPCPreset(int nbr_param);
    explicit MPCPreset(const MPCMgrInterface& mgr);
    MPCPreset(const MPCPreset& other)      = default;
    MPCPreset& operator=(const MPCPreset&) = delete;
    virtual ~MPCPreset()                   = default;

    // Records beyond the room are dropped.
    void init(MPCPresetConf::ConfData conf);
    void init(const MPCMgrInterface& mgr);
    void apply(MPCMgrInterface& mgr) const;
    bool operator==(const MPCPreset& other) const;
    void restore() noexcept { _nbr_used = 0; }

    int                             get_nbr_used() const noexcept { return _nbr_used; }
    const MPCPresetConf::ParamData& use_record(int index) const { return _rec_arr[index]; }

private:
    std::vector<MPCPresetConf::ParamData> _rec_arr;
    int32_t                               _nbr_param = 0;
    int32_t                               _nbr_used  = 0;
};

}  // namespace mppi
