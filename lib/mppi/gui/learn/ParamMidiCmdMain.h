#pragma once

#include "mppi/gui/panel/NumParamMgrInterface2.h"

namespace mppi
{

class MCGroupMgr;

// Stands for a main parameter in the MIDI-mapping pane: selecting it shows the parameter's
// MIDI-control group. Deselecting does nothing; the group goes when another is selected.
class ParamMidiCmdMain : public NumParamMgrInterface2
{
public:
    void        init(MCGroupMgr& group) noexcept { _group_ptr = &group; }
    MCGroupMgr* use_group_mgr() const noexcept { return _group_ptr; }

    void select() override;
    void deselect() override {}

private:
    MCGroupMgr* _group_ptr = nullptr;  // not owned
};

}  // namespace mppi
