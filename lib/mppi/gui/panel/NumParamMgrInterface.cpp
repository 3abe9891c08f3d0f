/*
 * Manages the panel of a main parameter: its name, value and unit boxes and the controls and boxes
 * of up to three LFO sub-parameters. The setters make this object the listeners' manager, and
 * associate_param() then binds the listeners to host, meta-controls and DSP parameters. select()
 * and deselect() swap the panel's contents with those of the manager that was current before,
 * using the master manager's current pointer to know whose turn it is. Changes of the time unit
 * and of the LFO amplitude afterwards update the unit texts and the main control's highlight.
 */
#include "mppi/gui/panel/NumParamMgrInterface.h"

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/MasterMgr.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/panel/PanelTextFnc.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "mppi/units/TimeUnit.h"
#include "pengui/win/CtrlGroupItem.h"

#include <cmath>

namespace mppi
{

namespace
{

constexpr double MOD_THRESHOLD = 1e-9;  // smallest LFO amplitude that counts as modulation

// Setting a control or text box before its listener attaches nothing.
void attach(pengui::ControlInterface* ctrl_ptr, pengui::EventListenerInterface* listener_ptr)
{
    if (ctrl_ptr != nullptr && listener_ptr != nullptr)
    {
        // The unique call is needed because the same pair can arrive twice, once from a setter and
        // once from bind_lfo_sub().
        ctrl_ptr->push_back_listener_unique(listener_ptr);
    }
}

}  // namespace

// Null is accepted: select(), change_time_unit() and the highlight check then skip the main
// parameter.
void NumParamMgrInterface::set_num_val_listener(NumValListenerInterface* listener_ptr)
{
    _num_val_listener_ptr = listener_ptr;
    if (listener_ptr != nullptr) { listener_ptr->set_num_param_mgr(*this); }
}

// Attaches at once if the listener is already set. Otherwise bind_lfo_sub() makes up for it later,
// provided the index is not negative. The other LFO control and text box setters work the same
// way.
void NumParamMgrInterface::set_lfo_type_ctrl_sptr(
    basic::SharedPtr<pengui::ControlInterface> ctrl_sptr)
{
    _lfo_type_ctrl_sptr = ctrl_sptr;
    attach(_lfo_type_ctrl_sptr.get(), _lfo_type_ctrl_listener_sptr.get());
}

void NumParamMgrInterface::set_lfo_amp_ctrl_sptr(basic::SharedPtr<pengui::PotInterface> ctrl_sptr)
{
    _lfo_amp_ctrl_sptr = ctrl_sptr;
    attach(_lfo_amp_ctrl_sptr.get(), _lfo_amp_ctrl_listener_sptr.get());
}

void NumParamMgrInterface::set_lfo_per_ctrl_sptr(basic::SharedPtr<pengui::PotInterface> ctrl_sptr)
{
    _lfo_per_ctrl_sptr = ctrl_sptr;
    attach(_lfo_per_ctrl_sptr.get(), _lfo_per_ctrl_listener_sptr.get());
}

void NumParamMgrInterface::set_lfo_type_tb_sptr(basic::SharedPtr<pengui::TextBox> tb_sptr)
{
    _lfo_type_tb_sptr = tb_sptr;
    attach(_lfo_type_tb_sptr.get(), _lfo_type_tb_listener_sptr.get());
}

void NumParamMgrInterface::set_lfo_amp_tb_sptr(basic::SharedPtr<pengui::TextBox> tb_sptr)
{
    _lfo_amp_tb_sptr = tb_sptr;
    attach(_lfo_amp_tb_sptr.get(), _lfo_amp_tb_listener_sptr.get());
}

void NumParamMgrInterface::set_lfo_per_tb_sptr(basic::SharedPtr<pengui::TextBox> tb_sptr)
{
    _lfo_per_tb_sptr = tb_sptr;
    attach(_lfo_per_tb_sptr.get(), _lfo_per_tb_listener_sptr.get());
}

// Only tells the listener its manager and does not attach it to a control that is already set;
// that is left to associate_param(). This holds for the other LFO listener setters too.
void NumParamMgrInterface::set_lfo_type_ctrl_listener_sptr(
    basic::SharedPtr<LfoTypeCtrlListener> listener_sptr)
{
    _lfo_type_ctrl_listener_sptr = listener_sptr;
    if (listener_sptr) { listener_sptr->set_num_param_mgr(*this); }
}

void NumParamMgrInterface::set_lfo_amp_ctrl_listener_sptr(
    basic::SharedPtr<LfoAmpCtrlListener> listener_sptr)
{
    _lfo_amp_ctrl_listener_sptr = listener_sptr;
    if (listener_sptr) { listener_sptr->set_num_param_mgr(*this); }
}

void NumParamMgrInterface::set_lfo_per_ctrl_listener_sptr(
    basic::SharedPtr<LfoPerCtrlListener> listener_sptr)
{
    _lfo_per_ctrl_listener_sptr = listener_sptr;
    if (listener_sptr) { listener_sptr->set_num_param_mgr(*this); }
}

void NumParamMgrInterface::set_lfo_type_tb_listener_sptr(
    basic::SharedPtr<LfoTypeTbListener> listener_sptr)
{
    _lfo_type_tb_listener_sptr = listener_sptr;
    if (listener_sptr) { listener_sptr->set_num_param_mgr(*this); }
}

void NumParamMgrInterface::set_lfo_per_tb_listener_sptr(
    basic::SharedPtr<LfoPerTbListener> listener_sptr)
{
    _lfo_per_tb_listener_sptr = listener_sptr;
    if (listener_sptr) { listener_sptr->set_num_param_mgr(*this); }
}

void NumParamMgrInterface::set_lfo_amp_tb_listener_sptr(
    basic::SharedPtr<LfoAmpTbListener> listener_sptr)
{
    _lfo_amp_tb_listener_sptr = listener_sptr;
    if (listener_sptr) { listener_sptr->set_num_param_mgr(*this); }
}

// The value box gets this listener only in associate_param(), so both must be set before that
// call.
void NumParamMgrInterface::set_num_val_tb_listener_sptr(
    basic::SharedPtr<NumValTbListener> listener_sptr)
{
    _num_val_tb_listener_sptr = listener_sptr;
    if (listener_sptr) { listener_sptr->set_num_param_mgr(*this); }
}

// Maps a slot to its control so that select() and deselect() can walk the controls and _cgi_arr
// with one index. A handle that is not set comes back as null, and both loops skip it.
pengui::ControlInterface* NumParamMgrInterface::use_slot_ctrl(Slot slot) const noexcept
{
    switch (slot)
    {
    case Slot_TYPE_CTRL: return _lfo_type_ctrl_sptr.get();
    case Slot_AMP_CTRL: return _lfo_amp_ctrl_sptr.get();
    case Slot_PER_CTRL: return _lfo_per_ctrl_sptr.get();
    case Slot_TYPE_TB: return _lfo_type_tb_sptr.get();
    case Slot_AMP_TB: return _lfo_amp_tb_sptr.get();
    case Slot_PER_TB: return _lfo_per_tb_sptr.get();
    case Slot_VAL_TB: return _num_val_tb_sptr.get();
    case Slot_UNIT_TB: return _num_unit_tb_sptr.get();
    case Slot_NAME_TB: return _num_name_tb_sptr.get();
    default: return nullptr;
    }
}

// Binds one LFO sub-parameter. A missing listener or a negative index means the parameter has no
// such part, and its text box gets no listener either. Past that test the master manager must be
// set, while a missing control or text box is tolerated.
void NumParamMgrInterface::bind_lfo_sub(int index, NumParamListener* listener_ptr,
                                        pengui::ControlInterface* ctrl_ptr, pengui::TextBox* tb_ptr,
                                        NumParamListener* tb_listener_ptr)
{
    if (listener_ptr == nullptr || index < 0) { return; }
    attach(ctrl_ptr, listener_ptr);
    MetaControlList* mcl_ptr = _master_mgr_ptr->use_mcl_ptr();
    if (_master_mgr_ptr->use_host_gui_ptr() != nullptr)
    {
        listener_ptr->set_host(*_master_mgr_ptr->use_host_gui_ptr());
    }
    if (mcl_ptr != nullptr) { listener_ptr->set_meta_list(*mcl_ptr); }
    // The index goes to the DSP part without an upper check here, so it must name an existing
    // parameter.
    listener_ptr->associate_param(index, _master_mgr_ptr->use_dsp()->get_param_ref(index));
    attach(tb_ptr, tb_listener_ptr);
    // The meta-control list may be shorter than the parameter index requires; such a parameter
    // stays bound to the DSP part but has no meta-control. With a list of size 20, index 19 is
    // connected and index 20 is not.
    if (mcl_ptr != nullptr && ctrl_ptr != nullptr && index < mcl_ptr->size())
    {
        (*mcl_ptr)[index].connect(*ctrl_ptr, *listener_ptr);
    }
}

void NumParamMgrInterface::associate_param()
{
    bind_lfo_sub(_lfo_type_ctrl_index, _lfo_type_ctrl_listener_sptr.get(),
                 _lfo_type_ctrl_sptr.get(), _lfo_type_tb_sptr.get(),
                 _lfo_type_tb_listener_sptr.get());
    bind_lfo_sub(_lfo_amp_ctrl_index, _lfo_amp_ctrl_listener_sptr.get(), _lfo_amp_ctrl_sptr.get(),
                 _lfo_amp_tb_sptr.get(), _lfo_amp_tb_listener_sptr.get());
    bind_lfo_sub(_lfo_per_ctrl_index, _lfo_per_ctrl_listener_sptr.get(), _lfo_per_ctrl_sptr.get(),
                 _lfo_per_tb_sptr.get(), _lfo_per_tb_listener_sptr.get());
    // Runs when the LFO parts are already bound, so the step can rely on their listeners having a
    // parameter if their index is valid.
    do_associate_param();
    if (_num_val_tb_sptr && _num_val_tb_listener_sptr)
    {
        // Uses the plain call, not the unique one, so each run of this method appends the listener
        // again.
        _num_val_tb_sptr->push_back_listener(_num_val_tb_listener_sptr.get());
    }
}

void NumParamMgrInterface::select()
{
    // Read before anything changes, because deselect() clears the master manager's pointer and the
    // tests below still need the old value.
    NumParamMgrInterface* const prev_ptr = _master_mgr_ptr->use_current_mgr_ptr();

    const NormalizedParamInterface* param_ptr =
        (_num_val_listener_ptr != nullptr) ? _num_val_listener_ptr->use_param() : nullptr;
    if (param_ptr != nullptr)
    {
        print_param_texts(*param_ptr, _num_name_tb_sptr.get(), _num_unit_tb_sptr.get(),
                          _num_val_tb_sptr.get());
    }

    // Must come before set_current_mgr_ptr(): deselect() returns at once for a manager that is no
    // longer current, so the old controls would stay in their groups. It also sets the pointer to
    // null, which would wipe out a value stored earlier.
    if (prev_ptr != nullptr && prev_ptr != this) { prev_ptr->deselect(); }
    do_select();
    _master_mgr_ptr->set_current_mgr_ptr(this);
    // When the manager was already current, its controls were inserted by the earlier call. Texts
    // and do_select() have been run again by now, and inserting a second time is avoided.
    if (prev_ptr == this) { return; }

    for (int slot = 0; slot < Slot_NBR_ELT; ++slot)
    {
        pengui::CtrlGroupItem*    cgi_ptr  = _cgi_arr[slot];
        pengui::ControlInterface* ctrl_ptr = use_slot_ctrl(Slot(slot));
        if (cgi_ptr == nullptr || ctrl_ptr == nullptr) { continue; }
        cgi_ptr->push_back(*ctrl_ptr);
        // Coordinates are refreshed after the insertion and before the redraw, so that the control
        // is drawn at its place in the group.
        cgi_ptr->refresh_child_coord();
        ctrl_ptr->refresh_display();
    }
}

void NumParamMgrInterface::deselect()
{
    // Only the current manager may clear the panel. A late or repeated call returns here and
    // cannot reset the pointer of another manager.
    if (_master_mgr_ptr == nullptr || _master_mgr_ptr->use_current_mgr_ptr() != this) { return; }
    for (int slot = 0; slot < Slot_NBR_ELT; ++slot)
    {
        pengui::CtrlGroupItem*    cgi_ptr  = _cgi_arr[slot];
        pengui::ControlInterface* ctrl_ptr = use_slot_ctrl(Slot(slot));
        if (cgi_ptr == nullptr || ctrl_ptr == nullptr) { continue; }
        cgi_ptr->erase(*ctrl_ptr);
        cgi_ptr->invalidate_all();
    }
    // The main parameter's control is not one of the slots: it stays visible and only loses its
    // active state. has_ci() is tested first because a listener may have no control yet.
    if (_num_val_listener_ptr != nullptr && _num_val_listener_ptr->has_ci())
    {
        pengui::ControlInterface& ctrl = _num_val_listener_ptr->use_ci();
        ctrl.deactivate();
        ctrl.refresh_display();
    }
    _master_mgr_ptr->set_current_mgr_ptr(nullptr);
}

void NumParamMgrInterface::change_time_unit(const TimeUnit& unit)
{
    if (has_lfo() && _lfo_per_ctrl_listener_sptr)
    {
        // The unit is hidden only for beats with the beat display switched off; any other unit is
        // shown whatever the flag says. The result is set before the unit changes, so the listener
        // already has it when change_time_unit() runs.
        const bool show_flag =
            unit.get_unit() != TimeUnit::UnitType_BEATS || _lfo_beat_unit_display_flag;
        _lfo_per_ctrl_listener_sptr->activate_unit_display(show_flag);
        _lfo_per_ctrl_listener_sptr->change_time_unit(unit);
        if (_lfo_per_ctrl_sptr) { _lfo_per_ctrl_sptr->refresh_display(); }
    }
    const NormalizedParamInterface* param_ptr =
        (_num_val_listener_ptr != nullptr) ? _num_val_listener_ptr->use_param() : nullptr;
    // Only the unit text of the main parameter is reprinted here, not its value.
    if (param_ptr != nullptr) { print_param_unit(*param_ptr, _num_unit_tb_sptr.get()); }
    do_change_time_unit(unit);
}

// Highlights the main control while the LFO amplitude is away from zero. The sign does not matter:
// -0.5 gives 0.5 and counts as modulation, while 0 or 1e-10 stays below the threshold. Without an
// amplitude listener or its parameter the answer is no modulation.
void NumParamMgrInterface::do_check_param_highlight()
{
    if (_num_val_listener_ptr == nullptr) { return; }
    const NormalizedParamInterface* amp_ptr =
        _lfo_amp_ctrl_listener_sptr ? _lfo_amp_ctrl_listener_sptr->use_param() : nullptr;
    const bool mod_flag = amp_ptr != nullptr && std::fabs(amp_ptr->get_val_nat()) >= MOD_THRESHOLD;
    // The last state is remembered so that the control is touched only when modulation starts or
    // stops, not at each change of the amplitude.
    if (mod_flag == _highlight_flag) { return; }
    _highlight_flag = mod_flag;
    if (_num_val_listener_ptr->has_ci()) { _num_val_listener_ptr->use_ci().highlight(0, mod_flag); }
}

}  // namespace mppi
