#pragma once

namespace mppi
{

// Told by the MPC layers after they applied a change of an assignment.
class MPCPresetMgrInterface
{
public:
    virtual ~MPCPresetMgrInterface() = default;

    virtual void notify_preset_modification() = 0;
};

}  // namespace mppi
