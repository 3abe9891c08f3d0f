/*
 * Keeps the panel's value text box in step with the main control. A change goes through the
 * default listener first, and the value that comes back is both printed and returned, so text and
 * caller agree.
 */
#include "mppi/gui/listen/NumValListenerInterface.h"

#include "mppi/gui/panel/NumParamMgrInterface.h"
#include "mppi/gui/panel/PanelTextFnc.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/menu/TextBox.h"

namespace mppi
{

void NumValListenerInterface::activate()
{
    if (use_num_param_mgr() != nullptr) { use_num_param_mgr()->select(); }
}

double NumValListenerInterface::change_num_val(double val, int priority)
{
    const double filtered = pengui::DefaultEventListener::change_num_val(val, priority);
    update_text(filtered);
    return filtered;
}

void NumValListenerInterface::update_text(double val)
{
    NumParamMgrInterface* mgr_ptr = use_num_param_mgr();
    if (mgr_ptr == nullptr || use_param() == nullptr) { return; }
    NumValTbListener* tb_listener_ptr = mgr_ptr->use_num_val_tb_listener_ptr();
    if (tb_listener_ptr == nullptr || !tb_listener_ptr->has_ci()) { return; }
    // The listener holds its control by the general interface; one that is not a text box is left
    // alone.
    auto* tb_ptr = dynamic_cast<pengui::TextBox*>(&tb_listener_ptr->use_ci());
    if (tb_ptr == nullptr) { return; }
    print_norm_val(*use_param(), val, *tb_ptr);
}

}  // namespace mppi
