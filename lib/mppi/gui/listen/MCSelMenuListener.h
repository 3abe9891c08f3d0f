#pragma once

#include "pengui/menu/MenuListenerInterface.h"

namespace mppi
{

class MCGroupMgr;

// Listener of a parameter-menu entry: choosing it shows the parameter's MIDI-control group.
class MCSelMenuListener : public pengui::MenuListenerInterface
{
public:
    void        init(MCGroupMgr& group) noexcept { _group_ptr = &group; }
    MCGroupMgr* use_group_mgr() const noexcept { return _group_ptr; }

protected:
    int do_act() override;  // 0; nothing without a group

private:
    MCGroupMgr* _group_ptr = nullptr;  // not owned
};

}  // namespace mppi
