#pragma once

#include "basic/SharedPtr.h"
#include "mppi/gui/listen/LfoPerCtrlListener.h"
#include "mppi/gui/listen/NumParamListener.h"
#include "mppi/gui/listen/NumValListenerInterface.h"
#include "pengui/ctrl/pot/PotInterface.h"
#include "pengui/menu/TextBox.h"

namespace pengui
{
class CtrlGroupItem;
}

namespace mppi
{

class MasterMgr;
class TimeUnit;

// Panel manager of one numeric parameter: the name, value and unit text boxes and the three LFO
// controls (type, amplitude, period) with their text boxes and listeners. Selecting it moves its
// controls into the shared group slots of the window, so one set of slots shows the parameter
// touched last; the master manager names the one current manager. The manager shares its
// controls, boxes and listeners with whoever built them; group items and the value control
// listener are not owned. GUI thread only.
class NumParamMgrInterface
{
public:
    // The slots, in the order select and deselect visit them.
    enum Slot
    {
        Slot_TYPE_CTRL = 0,
        Slot_AMP_CTRL,
        Slot_PER_CTRL,
        Slot_TYPE_TB,
        Slot_AMP_TB,
        Slot_PER_TB,
        Slot_VAL_TB,
        Slot_UNIT_TB,
        Slot_NAME_TB,

        Slot_NBR_ELT
    };

    NumParamMgrInterface()                                       = default;
    NumParamMgrInterface(const NumParamMgrInterface&)            = delete;
    NumParamMgrInterface& operator=(const NumParamMgrInterface&) = delete;
    virtual ~NumParamMgrInterface()                              = default;

    void       set_master_mgr_ptr(MasterMgr* ptr) noexcept { _master_mgr_ptr = ptr; }
    MasterMgr* use_master_mgr() const noexcept { return _master_mgr_ptr; }

    void set_param_ctrl_index(int index) noexcept { _param_ctrl_index = index; }
    void set_lfo_per_ctrl_index(int index) noexcept { _lfo_per_ctrl_index = index; }
    void set_lfo_amp_ctrl_index(int index) noexcept { _lfo_amp_ctrl_index = index; }
    void set_lfo_type_ctrl_index(int index) noexcept { _lfo_type_ctrl_index = index; }
    int  get_param_ctrl_index() const noexcept { return _param_ctrl_index; }
    int  get_lfo_per_ctrl_index() const noexcept { return _lfo_per_ctrl_index; }
    int  get_lfo_amp_ctrl_index() const noexcept { return _lfo_amp_ctrl_index; }
    int  get_lfo_type_ctrl_index() const noexcept { return _lfo_type_ctrl_index; }

    // Also makes this manager the listener's.
    void                     set_num_val_listener(NumValListenerInterface* listener_ptr);
    NumValListenerInterface* use_num_val_ctrl_listener_ptr() const noexcept
    {
        return _num_val_listener_ptr;
    }

    void set_type_ctrl_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept
    {
        set_cgi(Slot_TYPE_CTRL, ptr);
    }
    void set_amp_ctrl_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { set_cgi(Slot_AMP_CTRL, ptr); }
    void set_per_ctrl_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { set_cgi(Slot_PER_CTRL, ptr); }
    void set_type_tb_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { set_cgi(Slot_TYPE_TB, ptr); }
    void set_amp_tb_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { set_cgi(Slot_AMP_TB, ptr); }
    void set_per_tb_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { set_cgi(Slot_PER_TB, ptr); }
    void set_num_val_tb_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { set_cgi(Slot_VAL_TB, ptr); }
    void set_num_unit_tb_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept
    {
        set_cgi(Slot_UNIT_TB, ptr);
    }
    void set_num_name_tb_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept
    {
        set_cgi(Slot_NAME_TB, ptr);
    }
    pengui::CtrlGroupItem* use_type_ctrl_cgi_ptr() const noexcept
    {
        return _cgi_arr[Slot_TYPE_CTRL];
    }
    pengui::CtrlGroupItem* use_amp_ctrl_cgi_ptr() const noexcept { return _cgi_arr[Slot_AMP_CTRL]; }
    pengui::CtrlGroupItem* use_per_ctrl_cgi_ptr() const noexcept { return _cgi_arr[Slot_PER_CTRL]; }
    pengui::CtrlGroupItem* use_type_tb_cgi_ptr() const noexcept { return _cgi_arr[Slot_TYPE_TB]; }
    pengui::CtrlGroupItem* use_amp_tb_cgi_ptr() const noexcept { return _cgi_arr[Slot_AMP_TB]; }
    pengui::CtrlGroupItem* use_per_tb_cgi_ptr() const noexcept { return _cgi_arr[Slot_PER_TB]; }
    pengui::CtrlGroupItem* use_num_val_tb_cgi_ptr() const noexcept { return _cgi_arr[Slot_VAL_TB]; }
    pengui::CtrlGroupItem* use_num_unit_tb_cgi_ptr() const noexcept
    {
        return _cgi_arr[Slot_UNIT_TB];
    }
    pengui::CtrlGroupItem* use_num_name_tb_cgi_ptr() const noexcept
    {
        return _cgi_arr[Slot_NAME_TB];
    }

    // Each control setter attaches the matching control listener, so listeners come first.
    void set_lfo_type_ctrl_sptr(basic::SharedPtr<pengui::ControlInterface> ctrl_sptr);
    void set_lfo_amp_ctrl_sptr(basic::SharedPtr<pengui::PotInterface> ctrl_sptr);
    void set_lfo_per_ctrl_sptr(basic::SharedPtr<pengui::PotInterface> ctrl_sptr);
    // The LFO box setters attach the matching text-box listener; the others only store.
    void set_lfo_type_tb_sptr(basic::SharedPtr<pengui::TextBox> tb_sptr);
    void set_lfo_amp_tb_sptr(basic::SharedPtr<pengui::TextBox> tb_sptr);
    void set_lfo_per_tb_sptr(basic::SharedPtr<pengui::TextBox> tb_sptr);
    void set_num_val_tb_sptr(basic::SharedPtr<pengui::TextBox> tb_sptr)
    {
        _num_val_tb_sptr = tb_sptr;
    }
    void set_num_unit_tb_sptr(basic::SharedPtr<pengui::TextBox> tb_sptr)
    {
        _num_unit_tb_sptr = tb_sptr;
    }
    void set_num_name_tb_sptr(basic::SharedPtr<pengui::TextBox> tb_sptr)
    {
        _num_name_tb_sptr = tb_sptr;
    }

    // Each makes this manager the listener's.
    void set_lfo_type_ctrl_listener_sptr(basic::SharedPtr<LfoTypeCtrlListener> listener_sptr);
    void set_lfo_amp_ctrl_listener_sptr(basic::SharedPtr<LfoAmpCtrlListener> listener_sptr);
    void set_lfo_per_ctrl_listener_sptr(basic::SharedPtr<LfoPerCtrlListener> listener_sptr);
    void set_lfo_type_tb_listener_sptr(basic::SharedPtr<LfoTypeTbListener> listener_sptr);
    void set_lfo_per_tb_listener_sptr(basic::SharedPtr<LfoPerTbListener> listener_sptr);
    void set_lfo_amp_tb_listener_sptr(basic::SharedPtr<LfoAmpTbListener> listener_sptr);
    void set_num_val_tb_listener_sptr(basic::SharedPtr<NumValTbListener> listener_sptr);

    pengui::ControlInterface* use_lfo_type_ctrl() const noexcept
    {
        return _lfo_type_ctrl_sptr.get();
    }
    pengui::PotInterface* use_lfo_amp_ctrl() const noexcept { return _lfo_amp_ctrl_sptr.get(); }
    pengui::PotInterface* use_lfo_per_ctrl() const noexcept { return _lfo_per_ctrl_sptr.get(); }
    pengui::TextBox*      use_lfo_type_tb() const noexcept { return _lfo_type_tb_sptr.get(); }
    pengui::TextBox*      use_lfo_amp_tb() const noexcept { return _lfo_amp_tb_sptr.get(); }
    pengui::TextBox*      use_lfo_per_tb() const noexcept { return _lfo_per_tb_sptr.get(); }
    pengui::TextBox*      use_num_val_tb() const noexcept { return _num_val_tb_sptr.get(); }
    pengui::TextBox*      use_num_unit_tb() const noexcept { return _num_unit_tb_sptr.get(); }
    pengui::TextBox*      use_num_name_tb() const noexcept { return _num_name_tb_sptr.get(); }
    LfoTypeCtrlListener*  use_lfo_type_ctrl_listener_ptr() const noexcept
    {
        return _lfo_type_ctrl_listener_sptr.get();
    }
    LfoAmpCtrlListener* use_lfo_amp_ctrl_listener_ptr() const noexcept
    {
        return _lfo_amp_ctrl_listener_sptr.get();
    }
    LfoPerCtrlListener* use_lfo_per_ctrl_listener_ptr() const noexcept
    {
        return _lfo_per_ctrl_listener_sptr.get();
    }
    LfoTypeTbListener* use_lfo_type_tb_listener_ptr() const noexcept
    {
        return _lfo_type_tb_listener_sptr.get();
    }
    LfoAmpTbListener* use_lfo_amp_tb_listener_ptr() const noexcept
    {
        return _lfo_amp_tb_listener_sptr.get();
    }
    LfoPerTbListener* use_lfo_per_tb_listener_ptr() const noexcept
    {
        return _lfo_per_tb_listener_sptr.get();
    }
    NumValTbListener* use_num_val_tb_listener_ptr() const noexcept
    {
        return _num_val_tb_listener_sptr.get();
    }

    bool has_lfo() const noexcept { return _lfo_per_ctrl_index >= 0 || _lfo_amp_ctrl_index >= 0; }
    // Off: the LFO period shows no unit while the unit is beats.
    void activate_lfo_beat_unit_display(bool flag) noexcept { _lfo_beat_unit_display_flag = flag; }
    bool is_lfo_beat_unit_display_active() const noexcept { return _lfo_beat_unit_display_flag; }
    bool get_highlight_state() const noexcept { return _highlight_flag; }

    // Binds the LFO sub-controls once the parameters exist. Needs the master manager with its
    // meta-control list, host services and DSP part.
    void associate_param();
    // Needs the master manager and the value control listener, bound to its parameter.
    void select();
    void deselect();
    void change_time_unit(const TimeUnit& unit);
    void check_param_highlight() { do_check_param_highlight(); }

protected:
    virtual void do_associate_param() {}
    virtual void do_select() {}
    virtual void do_change_time_unit(const TimeUnit&) {}
    // The value control is highlighted while the LFO amplitude is at least 1e-9 in magnitude.
    // Without an amplitude listener (or its parameter) the parameter counts as not modulated.
    virtual void do_check_param_highlight();

private:
    void set_cgi(Slot slot, pengui::CtrlGroupItem* ptr) noexcept { _cgi_arr[slot] = ptr; }
    pengui::ControlInterface* use_slot_ctrl(Slot slot) const noexcept;
    void bind_lfo_sub(int index, NumParamListener* listener_ptr, pengui::ControlInterface* ctrl_ptr,
                      pengui::TextBox* tb_ptr, NumParamListener* tb_listener_ptr);

    MasterMgr* _master_mgr_ptr             = nullptr;  // not owned
    int        _param_ctrl_index           = -1;       // stored only
    int        _lfo_per_ctrl_index         = -1;
    int        _lfo_amp_ctrl_index         = -1;
    int        _lfo_type_ctrl_index        = -1;
    bool       _lfo_beat_unit_display_flag = true;
    bool       _highlight_flag             = false;  // last state pushed to the value control

    basic::SharedPtr<LfoTypeCtrlListener> _lfo_type_ctrl_listener_sptr;
    basic::SharedPtr<LfoAmpCtrlListener>  _lfo_amp_ctrl_listener_sptr;
    basic::SharedPtr<LfoPerCtrlListener>  _lfo_per_ctrl_listener_sptr;
    basic::SharedPtr<LfoTypeTbListener>   _lfo_type_tb_listener_sptr;
    basic::SharedPtr<LfoPerTbListener>    _lfo_per_tb_listener_sptr;
    basic::SharedPtr<LfoAmpTbListener>    _lfo_amp_tb_listener_sptr;
    basic::SharedPtr<NumValTbListener>    _num_val_tb_listener_sptr;
    NumValListenerInterface*              _num_val_listener_ptr = nullptr;  // not owned

    pengui::CtrlGroupItem* _cgi_arr[Slot_NBR_ELT]{};  // not owned

    basic::SharedPtr<pengui::TextBox>          _lfo_type_tb_sptr;
    basic::SharedPtr<pengui::TextBox>          _lfo_amp_tb_sptr;
    basic::SharedPtr<pengui::TextBox>          _lfo_per_tb_sptr;
    basic::SharedPtr<pengui::TextBox>          _num_val_tb_sptr;
    basic::SharedPtr<pengui::TextBox>          _num_unit_tb_sptr;
    basic::SharedPtr<pengui::TextBox>          _num_name_tb_sptr;
    basic::SharedPtr<pengui::ControlInterface> _lfo_type_ctrl_sptr;
    basic::SharedPtr<pengui::PotInterface>     _lfo_amp_ctrl_sptr;
    basic::SharedPtr<pengui::PotInterface>     _lfo_per_ctrl_sptr;
};

}  // namespace mppi
