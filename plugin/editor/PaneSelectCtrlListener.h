#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

class PaneMgrInterface;

// Turns a control's value into a pane: with n panes, value v shows pane (n - 1) * v rounded
// half up. The control keeps its value. Editor thread only.
class PaneSelectCtrlListener : public pengui::DefaultEventListener
{
public:
    void set_pane_mgr(PaneMgrInterface& mgr) noexcept { _mgr_ptr = &mgr; }

    double change_num_val_user(double val, int flags) override;

    // The pane a value selects among nbr panes, or -1 for a value that is not a number.
    static int compute_pane(double val, int nbr);

private:
    PaneMgrInterface* _mgr_ptr = nullptr;  // not owned
};
