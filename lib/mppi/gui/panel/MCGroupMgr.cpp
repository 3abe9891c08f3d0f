/*
 * Keeps the group's own handles and the copies in its slot managers in step, binds the slots to
 * their parameters and swaps the whole group in and out of the group item. The setters write to
 * both places, so wiring has to go through the group, not through a slot. Indices, controls and
 * listeners must be set before associate_param(), which reads them as it binds. Afterwards
 * select() and deselect() work from the group's own arrays.
 */
#include "mppi/gui/panel/MCGroupMgr.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/hp/HPGuiMgrInterface.h"
#include "mppi/hp/HPMasterMgr.h"
#include "mppi/hp/HPMetaControl.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/win/CtrlGroupItem.h"

namespace mppi
{

MCGroupMgr::MCGroupMgr()
{
    // The slots keep this group's address, so the group must stay where it was built.
    for (MCParamMgr& slot : _slot_mgr_arr) { slot.set_parent_mgr(*this); }
}

void MCGroupMgr::set_master_mgr_ptr(HPMasterMgr& master_mgr)
{
    _master_mgr_ptr = &master_mgr;
    for (MCParamMgr& slot : _slot_mgr_arr) { slot.set_master_mgr_ptr(&master_mgr); }
}

void MCGroupMgr::set_main_index(int index)
{
    _main_index = index;
    for (MCParamMgr& slot : _slot_mgr_arr) { slot.set_main_index(index); }
}

void MCGroupMgr::set_index(ParamType type, int index)
{
    // A negative index marks the slot as unbound, and associate_param() then skips its binding.
    _index_arr[type] = index;
    _slot_mgr_arr[type].set_index(index);
}

void MCGroupMgr::set_cgi_ptr(pengui::CtrlGroupItem* ptr)
{
    _cgi_ptr = ptr;
    for (MCParamMgr& slot : _slot_mgr_arr) { slot.set_cgi_ptr(ptr); }
}

void MCGroupMgr::set_ctrl(ParamType type, basic::SharedPtr<pengui::ControlInterface> ctrl_sptr)
{
    _ctrl_arr[type] = ctrl_sptr;
    _slot_mgr_arr[type].set_ctrl(ctrl_sptr);
}

void MCGroupMgr::set_disp_ctrl(ParamType type, basic::SharedPtr<pengui::ControlInterface> ctrl_sptr)
{
    _disp_ctrl_arr[type] = ctrl_sptr;
    _slot_mgr_arr[type].set_disp_ctrl(ctrl_sptr);
}

void MCGroupMgr::set_ctrl_listener(ParamType type, basic::SharedPtr<MCListenerBase> listener_sptr)
{
    _ctrl_listener_arr[type] = listener_sptr;
    _slot_mgr_arr[type].set_ctrl_listener(listener_sptr);
}

void MCGroupMgr::set_disp_listener(ParamType type, basic::SharedPtr<MCListenerBase> listener_sptr)
{
    _disp_listener_arr[type] = listener_sptr;
    _slot_mgr_arr[type].set_disp_listener(listener_sptr);
}

void MCGroupMgr::associate_param()
{
    for (int type = 0; type < NBR_PARAM_TYPE; ++type)
    {
        MCListenerBase* listener_ptr = _ctrl_listener_arr[type].get();
        if (listener_ptr == nullptr) { continue; }
        MCParamMgr& slot = _slot_mgr_arr[type];
        // Done before the index test, so the listener of an unbound slot knows its manager too.
        listener_ptr->set_slot_mgr(&slot);
        pengui::ControlInterface* ctrl_ptr = _ctrl_arr[type].get();
        const int                 index    = _index_arr[type];
        if (index < 0 || ctrl_ptr == nullptr) { continue; }

        ctrl_ptr->push_back_listener(listener_ptr);
        if (_master_mgr_ptr->use_cmd_ptr() != nullptr)
        {
            listener_ptr->set_cmd(*_master_mgr_ptr->use_cmd_ptr());
        }
        HPMetaControlList* mcl_ptr = _master_mgr_ptr->use_mcl_ptr();
        if (mcl_ptr != nullptr) { listener_ptr->set_meta_list(*mcl_ptr); }
        listener_ptr->associate_param(index, _master_mgr_ptr->use_mgr_ptr()->use_param_ref(index));
        pengui::ControlInterface* disp_ctrl_ptr     = _disp_ctrl_arr[type].get();
        MCListenerBase*           disp_listener_ptr = _disp_listener_arr[type].get();
        if (disp_ctrl_ptr != nullptr && disp_listener_ptr != nullptr)
        {
            disp_listener_ptr->set_slot_mgr(&slot);
            disp_ctrl_ptr->push_back_listener_unique(disp_listener_ptr);
        }
        // The list may be shorter than the range of indices: with 10 entries, index 9 is connected
        // and index 10 goes without a meta-control.
        if (mcl_ptr != nullptr && index < mcl_ptr->size())
        {
            (*mcl_ptr)[index].connect(*ctrl_ptr, *listener_ptr);
        }
        // Comes last because it reads the parameter through the listener bound above and sends the
        // value once the slot is fully connected.
        slot.post_init();
    }

    if (_name_tb_sptr && _master_mgr_ptr->use_dsp_ptr() != nullptr)
    {
        char txt_0[128];
        // The name is that of the main parameter, not of a slot, so set_main_index() must have run
        // before.
        _master_mgr_ptr->use_dsp_ptr()->get_param_ref(_main_index).get_name(txt_0, sizeof(txt_0));
        _name_tb_sptr->set_text(txt_0);
    }
}

void MCGroupMgr::select()
{
    if (_cgi_ptr == nullptr || _master_mgr_ptr == nullptr) { return; }
    NumParamMgrInterface2* const prev_ptr = _master_mgr_ptr->use_current_mgr_ptr();
    // deselect() does not reset the current manager, so a group hidden by a direct deselect()
    // still ends here.
    if (prev_ptr == this) { return; }
    // The previous manager takes its controls out before this one inserts its own. It can be of
    // another class, hence the call through the interface.
    if (prev_ptr != nullptr) { prev_ptr->deselect(); }
    _master_mgr_ptr->set_current_mgr_ptr(this);

    auto insert = [this](pengui::ControlInterface* ctrl_ptr)
    {
        if (ctrl_ptr == nullptr) { return; }
        _cgi_ptr->push_back(*ctrl_ptr);
        ctrl_ptr->refresh_display();
    };
    for (int type = 0; type < NBR_PARAM_TYPE; ++type)
    {
        insert(_ctrl_arr[type].get());
        insert(_disp_ctrl_arr[type].get());
    }
    insert(_name_tb_sptr.get());
    // Once for the whole batch, after the last insertion, so that every new child is covered.
    _cgi_ptr->refresh_child_coord();
    _cgi_ptr->invalidate_all();
    // If the activation leads back to select(), the test for the current manager ends that call at
    // once.
    if (_ctrl_arr[SRC]) { _ctrl_arr[SRC]->activate(); }
}

void MCGroupMgr::deselect()
{
    if (_cgi_ptr == nullptr) { return; }
    auto remove = [this](pengui::ControlInterface* ctrl_ptr)
    {
        if (ctrl_ptr == nullptr) { return; }
        // Deactivated while still in the group item, then erased; empty slots are passed over.
        ctrl_ptr->deactivate();
        _cgi_ptr->erase(*ctrl_ptr);
    };
    for (int type = 0; type < NBR_PARAM_TYPE; ++type)
    {
        remove(_ctrl_arr[type].get());
        remove(_disp_ctrl_arr[type].get());
    }
    if (_name_tb_sptr) { _cgi_ptr->erase(*_name_tb_sptr); }
    _cgi_ptr->invalidate_all();
}

void MCGroupMgr::check_param_highlight()
{
    // A group without a parent ignores the request.
    if (_parent_ptr != nullptr) { _parent_ptr->check_param_highlight(); }
}

}  // namespace mppi
