/*
 * Carries a validated text from the slot's text box to the slot's control listener, found through
 * the slot manager, and hands both to apply_typed_val with that listener's parameter. A missing
 * link ends the handling without effect.
 */
#include "mppi/gui/listen/MCParamTbListener.h"

#include "mppi/gui/panel/MCParamMgr.h"
#include "mppi/gui/panel/TypedValFnc.h"
#include "pengui/menu/TextBox.h"

namespace mppi
{

void MCParamTbListener::send_custom_event(long event, void* /*data_ptr*/)
{
    if (event != pengui::TextBox::Event_VALIDATED || !has_ci()) { return; }
    auto*       tb_ptr   = dynamic_cast<pengui::TextBox*>(&use_ci());
    MCParamMgr* slot_ptr = use_slot_mgr();
    if (tb_ptr == nullptr || slot_ptr == nullptr) { return; }
    MCListenerBase* ctrl_listener_ptr = slot_ptr->use_ctrl_listener_ptr();
    if (ctrl_listener_ptr == nullptr || ctrl_listener_ptr->use_param() == nullptr) { return; }
    apply_typed_val(*tb_ptr, *ctrl_listener_ptr, *ctrl_listener_ptr->use_param(), true);
}

}  // namespace mppi
