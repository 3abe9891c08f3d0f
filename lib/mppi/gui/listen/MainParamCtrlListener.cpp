/*
 * Links a main parameter's control and its value text box in both directions through the panel
 * manager. A control change passes through the base class and is then printed; a validated text
 * goes through apply_typed_val to the control's listener. Neither listener stores the other, so
 * the peer is looked up at each event.
 */
#include "mppi/gui/listen/MainParamCtrlListener.h"

#include "mppi/gui/panel/MainParamMgrBase.h"
#include "mppi/gui/panel/PanelTextFnc.h"
#include "mppi/gui/panel/TypedValFnc.h"
#include "pengui/menu/TextBox.h"

namespace mppi
{

void MainParamCtrlListener::activate()
{
    if (use_num_param_mgr() != nullptr) { use_num_param_mgr()->select(); }
}

double MainParamCtrlListener::change_num_val(double val, int priority)
{
    // The base class's result is printed, not the requested value, so the text matches what the
    // caller gets back.
    const double filtered = pengui::DefaultEventListener::change_num_val(val, priority);
    update_text(filtered);
    return filtered;
}

void MainParamCtrlListener::update_text(double val)
{
    if (use_num_param_mgr() == nullptr) { return; }
    auto&                 mgr             = dynamic_cast<MainParamMgrBase&>(*use_num_param_mgr());
    NumParamListenerBase* tb_listener_ptr = mgr.use_tb_val_listener_ptr();
    if (tb_listener_ptr == nullptr || !tb_listener_ptr->has_ci() || use_param() == nullptr)
    {
        return;
    }
    auto* tb_ptr = dynamic_cast<pengui::TextBox*>(&tb_listener_ptr->use_ci());
    if (tb_ptr != nullptr) { print_norm_val(*use_param(), val, *tb_ptr); }
}

void MainParamTbListener::send_custom_event(long event, void* /*data_ptr*/)
{
    if (event != pengui::TextBox::Event_VALIDATED || use_num_param_mgr() == nullptr || !has_ci())
    {
        return;
    }
    auto&                 mgr               = dynamic_cast<MainParamMgrBase&>(*use_num_param_mgr());
    auto*                 tb_ptr            = dynamic_cast<pengui::TextBox*>(&use_ci());
    NumParamListenerBase* ctrl_listener_ptr = mgr.use_ctrl_listener_ptr();
    if (tb_ptr == nullptr || ctrl_listener_ptr == nullptr ||
        ctrl_listener_ptr->use_param() == nullptr)
    {
        return;
    }
    // The parameter comes from the control's listener, so the text box's own listener needs none.
    apply_typed_val(*tb_ptr, *ctrl_listener_ptr, *ctrl_listener_ptr->use_param(), true);
}

}  // namespace mppi
