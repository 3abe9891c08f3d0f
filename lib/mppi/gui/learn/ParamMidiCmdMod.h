#pragma once

#include "mppi/gui/panel/NumParamMgrInterface2.h"

namespace mppi
{

class MCGroupMgr;
class MPCSelMode;

// Stands for a modulation parameter in the MIDI-mapping pane: selecting it shows the
// MIDI-control group only while the pane's selection mode is 1. Deselecting does nothing.
class ParamMidiCmdMod : public NumParamMgrInterface2
{
public:
    void init(MCGroupMgr& group, MPCSelMode& sel_mode) noexcept
    {
        _group_ptr    = &group;
        _sel_mode_ptr = &sel_mode;
    }
    MCGroupMgr* use_group_mgr() const noexcept { return _group_ptr; }
    MPCSelMode* use_sel_mode() const noexcept { return _sel_mode_ptr; }

    void select() override;
    void deselect() override {}

private:
    MCGroupMgr* _group_ptr    = nullptr;  // not owned
    MPCSelMode* _sel_mode_ptr = nullptr;  // not owned
};

}  // namespace mppi
