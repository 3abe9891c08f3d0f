/*
 * Runs a panel of N modulation slots by passing each setting on to the slot's ModParamMgr while
 * keeping its own copy. The setters come first, then associate_param() ties the listeners of
 * usable slots to their parameters, and select_slots() shows the controls. With a
 * ModParamCtrlListener, a click then goes from the control to the slot's manager, which shows its
 * text boxes, while highlight checks climb from that manager through the panel to the parent. The
 * remove methods keep the handles, so the panel can be shown again.
 */
#include "mppi/gui/panel/ModPanelMgrTpl.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/panel/PanelTextFnc.h"
#include "mppi/units/TimeUnitUpdatableInterface.h"
#include "pengui/win/CtrlGroupItem.h"

namespace mppi
{

template <int N> ModPanelMgrTpl<N>::ModPanelMgrTpl()
{
    for (int slot = 0; slot < N; ++slot)
    {
        // The index array has no initializer in the class, unlike the group item arrays, so it
        // must be filled before associate_param() tests it.
        _index_arr[slot] = -1;
        _sub_mgr_arr[slot].set_parent_mgr(this);
    }
}

// associate_param() dereferences this pointer for each slot with a listener, a control and an
// index, so it must be set before that call.
template <int N> void ModPanelMgrTpl<N>::set_master_mgr_ptr(MasterMgr2* ptr)
{
    _master_mgr_ptr = ptr;
    for (ModParamMgr& sub : _sub_mgr_arr) { sub.set_master_mgr_ptr(ptr); }
}

template <int N> void ModPanelMgrTpl<N>::set_main_index(int index)
{
    _main_index = index;
    for (ModParamMgr& sub : _sub_mgr_arr) { sub.set_main_index(index); }
}

template <int N> void ModPanelMgrTpl<N>::set_index(int slot, int index)
{
    _index_arr[slot] = index;
    _sub_mgr_arr[slot].set_index(index);
}

// The panel uses its handle to insert and remove the control, the slot's manager uses its own to
// deactivate it, so both must change together. The slot is not checked and must lie in 0 to N - 1.
template <int N>
void ModPanelMgrTpl<N>::set_ctrl(int slot, basic::SharedPtr<pengui::ControlInterface> ctrl_sptr)
{
    _ctrl_arr[slot] = ctrl_sptr;
    _sub_mgr_arr[slot].set_ctrl(ctrl_sptr);
}

template <int N>
void ModPanelMgrTpl<N>::set_tb_name(int slot, basic::SharedPtr<pengui::TextBox> tb_sptr)
{
    _tb_name_arr[slot] = tb_sptr;
    _sub_mgr_arr[slot].set_tb_name(tb_sptr);
}

template <int N>
void ModPanelMgrTpl<N>::set_tb_val(int slot, basic::SharedPtr<pengui::TextBox> tb_sptr)
{
    _tb_val_arr[slot] = tb_sptr;
    _sub_mgr_arr[slot].set_tb_val(tb_sptr);
}

template <int N>
void ModPanelMgrTpl<N>::set_tb_unit(int slot, basic::SharedPtr<pengui::TextBox> tb_sptr)
{
    _tb_unit_arr[slot] = tb_sptr;
    _sub_mgr_arr[slot].set_tb_unit(tb_sptr);
}

template <int N>
void ModPanelMgrTpl<N>::set_ctrl_listener(int                                    slot,
                                          basic::SharedPtr<NumParamListenerBase> listener_sptr)
{
    _ctrl_listener_arr[slot] = listener_sptr;
    _sub_mgr_arr[slot].set_ctrl_listener(listener_sptr);
}

template <int N>
void ModPanelMgrTpl<N>::set_tb_val_listener(int                                    slot,
                                            basic::SharedPtr<NumParamListenerBase> listener_sptr)
{
    _tb_val_listener_arr[slot] = listener_sptr;
    _sub_mgr_arr[slot].set_tb_val_listener(listener_sptr);
}

template <int N> void ModPanelMgrTpl<N>::set_ctrl_cgi_ptr(int slot, pengui::CtrlGroupItem* ptr)
{
    _ctrl_cgi_arr[slot] = ptr;
    _sub_mgr_arr[slot].set_ctrl_cgi_ptr(ptr);
}

template <int N> void ModPanelMgrTpl<N>::set_tb_name_cgi_ptr(int slot, pengui::CtrlGroupItem* ptr)
{
    _tb_name_cgi_arr[slot] = ptr;
    _sub_mgr_arr[slot].set_tb_name_cgi_ptr(ptr);
}

template <int N> void ModPanelMgrTpl<N>::set_tb_unit_cgi_ptr(int slot, pengui::CtrlGroupItem* ptr)
{
    _tb_unit_cgi_arr[slot] = ptr;
    _sub_mgr_arr[slot].set_tb_unit_cgi_ptr(ptr);
}

template <int N> void ModPanelMgrTpl<N>::set_tb_val_cgi_ptr(int slot, pengui::CtrlGroupItem* ptr)
{
    _tb_val_cgi_arr[slot] = ptr;
    _sub_mgr_arr[slot].set_tb_val_cgi_ptr(ptr);
}

template <int N> void ModPanelMgrTpl<N>::associate_param()
{
    for (int slot = 0; slot < N; ++slot)
    {
        NumParamListenerBase* listener_ptr = _ctrl_listener_arr[slot].get();
        if (listener_ptr == nullptr) { continue; }
        ModParamMgr& sub = _sub_mgr_arr[slot];
        // Done before the index test, so a listener knows its manager even when its slot is bound
        // to no parameter.
        listener_ptr->set_num_param_mgr(&sub);
        pengui::ControlInterface* ctrl_ptr = _ctrl_arr[slot].get();
        const int                 index    = _index_arr[slot];
        if (index < 0 || ctrl_ptr == nullptr) { continue; }

        ctrl_ptr->push_back_listener(listener_ptr);
        if (_master_mgr_ptr->use_host_gui_ptr() != nullptr)
        {
            listener_ptr->set_host(*_master_mgr_ptr->use_host_gui_ptr());
        }
        MetaControlList* mcl_ptr = _master_mgr_ptr->use_mcl_ptr();
        if (mcl_ptr != nullptr) { listener_ptr->set_meta_list(*mcl_ptr); }
        listener_ptr->associate_param(index, _master_mgr_ptr->use_dsp()->get_param_ref(index));
        NumParamListenerBase* tb_listener_ptr = _tb_val_listener_arr[slot].get();
        if (_tb_val_arr[slot] && tb_listener_ptr != nullptr)
        {
            tb_listener_ptr->set_num_param_mgr(&sub);
            _tb_val_arr[slot]->push_back_listener_unique(tb_listener_ptr);
        }
        // Connecting comes last, when the listener already holds its parameter. An index at or
        // past the list's size keeps only its DSP binding: with 8 meta-controls, index 8 is not
        // connected.
        if (mcl_ptr != nullptr && index < mcl_ptr->size())
        {
            (*mcl_ptr)[index].connect(*ctrl_ptr, *listener_ptr);
        }
    }
}

template <int N> void ModPanelMgrTpl<N>::check_param_highlight()
{
    if (_parent_ptr != nullptr) { _parent_ptr->check_param_highlight(); }
}

// Activation waits until the controls are inserted because it can run the slot manager's select(),
// which adds text boxes and changes the current manager. activated_slot must lie in 0 to N - 1.
template <int N> void ModPanelMgrTpl<N>::select_slots(int activated_slot)
{
    for (int slot = 0; slot < N; ++slot)
    {
        pengui::ControlInterface* ctrl_ptr = _ctrl_arr[slot].get();
        pengui::CtrlGroupItem*    cgi_ptr  = _ctrl_cgi_arr[slot];
        if (ctrl_ptr == nullptr || cgi_ptr == nullptr) { continue; }
        cgi_ptr->push_back(*ctrl_ptr);
        cgi_ptr->refresh_child_coord();
        ctrl_ptr->refresh_display();
    }
    if (_ctrl_arr[activated_slot]) { _ctrl_arr[activated_slot]->activate(); }
}

// The control is deactivated while still in its group, and the group is invalidated after the
// erase. The slot's text boxes stay; remove_tbs() takes them out.
template <int N> void ModPanelMgrTpl<N>::remove_ctrl(int slot)
{
    pengui::ControlInterface* ctrl_ptr = _ctrl_arr[slot].get();
    pengui::CtrlGroupItem*    cgi_ptr  = _ctrl_cgi_arr[slot];
    if (ctrl_ptr == nullptr || cgi_ptr == nullptr) { return; }
    ctrl_ptr->deactivate();
    cgi_ptr->erase(*ctrl_ptr);
    cgi_ptr->invalidate_all();
}

template <int N> void ModPanelMgrTpl<N>::remove_tbs(int slot)
{
    remove_tb(_tb_name_arr[slot].get(), _tb_name_cgi_arr[slot]);
    remove_tb(_tb_val_arr[slot].get(), _tb_val_cgi_arr[slot]);
    remove_tb(_tb_unit_arr[slot].get(), _tb_unit_cgi_arr[slot]);
}

template <int N> void ModPanelMgrTpl<N>::change_time_unit_slot(const TimeUnit& unit, int slot)
{
    // The cast gives null both for an empty handle and for a listener without the interface, so
    // one test covers both cases.
    auto* updatable_ptr = dynamic_cast<TimeUnitUpdatableInterface*>(_ctrl_listener_arr[slot].get());
    if (updatable_ptr != nullptr) { updatable_ptr->change_time_unit(unit); }
}

// The method bodies live in this source file, so other files can link only the sizes instantiated
// here. A panel of 10 slots would need its own line.
template class ModPanelMgrTpl<8>;
template class ModPanelMgrTpl<9>;

}  // namespace mppi
