/*
 * Turns user changes of the sub-switches into choices of the selector. change_num_val_user lets
 * the base class handle the value first, then passes the result to choose, where each subclass
 * converts a switch position into a type or slope number. The selector then updates itself and
 * reports one combined value to its own listener.
 */
#include "zd_lib/gui/FilterTypeCtrlListeners.h"

#include "pengui/ctrl/EventListenerInterface.h"
#include "zd_lib/gui/FilterTypeCtrl.h"

#include <cmath>

namespace zd_lib
{

namespace
{

// Halves go up: 0.5 gives 1, and -0.5 gives 0.
int round_half_up(double x) noexcept { return int(std::floor(x + 0.5)); }

}  // namespace

void FilterSubCtrlListenerBase::activate()
{
    if (_ctrl_ptr == nullptr) { return; }
    // The selector may have no listener of its own, in which case the press goes no further.
    if (pengui::EventListenerInterface* l = _ctrl_ptr->get_listener()) { l->activate(); }
}

void FilterSubCtrlListenerBase::deactivate()
{
    if (_ctrl_ptr == nullptr) { return; }
    if (pengui::EventListenerInterface* l = _ctrl_ptr->get_listener()) { l->deactivate(); }
}

double FilterSubCtrlListenerBase::change_num_val_user(double val, int priority)
{
    // choose gets the value the base class returned, not the one passed in.
    val = pengui::DefaultEventListener::change_num_val_user(val, priority);
    if (_ctrl_ptr != nullptr) { choose(*_ctrl_ptr, val); }
    return val;
}

void FilterMainTypeListener::choose(FilterTypeCtrl& ctrl, double val)
{
    ctrl.set_main_type(round_half_up(7 * val));
}

void FilterBqSubTypeListener::choose(FilterTypeCtrl& ctrl, double val)
{
    ctrl.set_sub_type(val < 0.5 ? 1 : 0);
}

void FilterCbSubTypeListener::choose(FilterTypeCtrl& ctrl, double val)
{
    ctrl.set_sub_type(val < 0.5 ? 2 : 3);
}

void FilterSlope6122436Listener::choose(FilterTypeCtrl& ctrl, double val)
{
    ctrl.set_slope(round_half_up(3 * val));
}

void FilterSlope122436Listener::choose(FilterTypeCtrl& ctrl, double val)
{
    // Position 0.5 gives 1 + 1 = 2, the middle button.
    ctrl.set_slope(round_half_up(2 * val) + 1);
}

void FilterSlope1224Listener::choose(FilterTypeCtrl& ctrl, double val)
{
    ctrl.set_slope(round_half_up(val) + 1);
}

}  // namespace zd_lib
