/*
 * Moves a main parameter's text boxes in and out of their groups as its panel becomes current or
 * gives way, and passes highlight changes to its control. The public methods do the common part
 * and call the do_ hooks at fixed points, where a derived manager adds its own work. The master
 * manager's current pointer is the shared state that tells select() whom to replace.
 */
#include "mppi/gui/panel/MainParamMgrBase.h"

#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/gui/panel/PanelTextFnc.h"
#include "mppi/param/NormalizedParamInterface.h"

namespace mppi
{

void MainParamMgrBase::set_master_mgr_ptr(MasterMgr2* ptr)
{
    // Stored before the hook runs, so the hook can already read it through use_master_mgr().
    _master_mgr_ptr = ptr;
    do_set_master_mgr_ptr(ptr);
}

void MainParamMgrBase::set_index(int index)
{
    _index = index;
    do_set_index(index);
}

void MainParamMgrBase::set_ctrl_listener(NumParamListenerBase* listener_ptr)
{
    _ctrl_listener_ptr = listener_ptr;
    if (listener_ptr != nullptr) { listener_ptr->set_num_param_mgr(this); }
}

void MainParamMgrBase::set_tb_val_listener(basic::SharedPtr<NumParamListenerBase> listener_sptr)
{
    _tb_val_listener_sptr = listener_sptr;
    if (listener_sptr) { listener_sptr->set_num_param_mgr(this); }
}

void MainParamMgrBase::associate_param()
{
    if (_tb_val_listener_sptr && _tb_val_sptr)
    {
        _tb_val_sptr->push_back_listener(_tb_val_listener_sptr.get());
    }
    do_associate_param();
}

void MainParamMgrBase::change_time_unit(const TimeUnit& unit)
{
    // The hook goes first, so the unit is printed after any change it makes to the parameter.
    do_change_time_unit(unit);
    if (_ctrl_listener_ptr != nullptr && _ctrl_listener_ptr->use_param() != nullptr)
    {
        print_param_unit(*_ctrl_listener_ptr->use_param(), _tb_unit_sptr.get());
    }
}

void MainParamMgrBase::select()
{
    // Read before set_current_mgr_ptr() overwrites it; the deselect and the early return below
    // both depend on it.
    NumParamMgrInterface2* const prev_ptr = _master_mgr_ptr->use_current_mgr_ptr();
    if (_ctrl_listener_ptr != nullptr && _ctrl_listener_ptr->use_param() != nullptr)
    {
        print_param_texts(*_ctrl_listener_ptr->use_param(), _tb_name_sptr.get(),
                          _tb_unit_sptr.get(), _tb_val_sptr.get());
    }
    if (prev_ptr != nullptr && prev_ptr != this) { prev_ptr->deselect(); }
    do_select_pre();
    _master_mgr_ptr->set_current_mgr_ptr(this);
    // Selecting the current manager again reprints its texts and runs do_select_pre(), but must
    // not insert the text boxes a second time.
    if (prev_ptr == this) { return; }
    do_select();
    insert_tb(_tb_name_sptr.get(), _tb_name_cgi_ptr);
    insert_tb(_tb_val_sptr.get(), _tb_val_cgi_ptr);
    insert_tb(_tb_unit_sptr.get(), _tb_unit_cgi_ptr);
}

// Leaves the master manager's current manager: the one selected next replaces it.
void MainParamMgrBase::deselect()
{
    if (_ctrl_listener_ptr != nullptr && _ctrl_listener_ptr->has_ci())
    {
        pengui::ControlInterface& ctrl = _ctrl_listener_ptr->use_ci();
        // The control itself stays in place; it is redrawn after losing its active state, and just
        // the text boxes leave.
        ctrl.deactivate();
        ctrl.refresh_display();
    }
    remove_tb(_tb_name_sptr.get(), _tb_name_cgi_ptr);
    remove_tb(_tb_val_sptr.get(), _tb_val_cgi_ptr);
    remove_tb(_tb_unit_sptr.get(), _tb_unit_cgi_ptr);
    do_deselect();
}

void MainParamMgrBase::check_param_highlight()
{
    pengui::HighlightInfo info;
    do_check_param_highlight(info);
    pengui::ControlInterface* ctrl_ptr =
        (_ctrl_listener_ptr != nullptr && _ctrl_listener_ptr->has_ci())
            ? &_ctrl_listener_ptr->use_ci()
            : nullptr;
    for (int i = 0; i < pengui::HighlightInfo::NBR_FLAGS; ++i)
    {
        // Only differences reach the control: if one flag turns on and the others keep their
        // state, highlight() is called once. Without a control the new flags are still recorded.
        if (info.flag_arr[i] == _highlight.flag_arr[i]) { continue; }
        if (ctrl_ptr != nullptr) { ctrl_ptr->highlight(i, info.flag_arr[i]); }
        _highlight.flag_arr[i] = info.flag_arr[i];
    }
}

}  // namespace mppi
