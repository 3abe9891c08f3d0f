/*
 * Lets a control choose the visible pane by passing its rounded value to a pane manager.
 */
#include "editor/PaneSelectCtrlListener.h"

#include "editor/PaneMgrInterface.h"

#include <algorithm>
#include <cmath>

int PaneSelectCtrlListener::compute_pane(double val, int nbr)
{
    if (std::isnan(val) || nbr < 1) { return -1; }
    // With 3 panes, 0.3 gives floor(2 * 0.3 + 0.5) = 1. The clamp precedes the cast because an
    // out-of-range double has no defined int value.
    const double pos = std::floor(double(nbr - 1) * val + 0.5);
    return int(std::clamp(pos, 0.0, double(nbr - 1)));
}

double PaneSelectCtrlListener::change_num_val_user(double val, int)
{
    // Without a manager there is nothing to show.
    if (_mgr_ptr == nullptr) { return val; }
    const int index = compute_pane(val, _mgr_ptr->get_nbr_pane());
    if (index >= 0) { _mgr_ptr->show_pane(index); }
    return val;
}
