#pragma once

#include "basic/SharedPtr.h"
#include "mppi/gui/panel/MainParamMgrInterface.h"
#include "mppi/gui/listen/NumParamListenerBase.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/menu/TextBox.h"

namespace pengui
{
class CtrlGroupItem;
}

namespace mppi
{

class MasterMgr2;

// Manager of one modulation sub-parameter (an LFO or envelope amount, time or level) shown in a
// panel: its control, its text boxes, which show the sub-parameter's own part of its name, and
// an optional second manager selected and deselected with it. The highlight of the main control
// is its parent's to decide. Its setters do not make it the listeners' manager: the panel that
// wires the listeners does. GUI thread only.
class ModParamMgr : public MainParamMgrInterface
{
public:
    ModParamMgr()                              = default;
    ModParamMgr(const ModParamMgr&)            = delete;
    ModParamMgr& operator=(const ModParamMgr&) = delete;

    void        set_master_mgr_ptr(MasterMgr2* ptr) noexcept { _master_mgr_ptr = ptr; }
    MasterMgr2* use_master_mgr() const noexcept { return _master_mgr_ptr; }
    void        set_main_index(int index) noexcept { _main_index = index; }
    int         get_main_index() const noexcept { return _main_index; }
    void        set_index(int index) noexcept { _index = index; }
    int         get_index() const noexcept { return _index; }
    void        set_parent_mgr(MainParamMgrInterface* ptr) noexcept { _parent_ptr = ptr; }
    MainParamMgrInterface* use_parent_mgr() const noexcept { return _parent_ptr; }

    void set_ctrl(basic::SharedPtr<pengui::ControlInterface> ctrl_sptr) { _ctrl_sptr = ctrl_sptr; }
    void set_tb_name(basic::SharedPtr<pengui::TextBox> tb_sptr) { _tb_name_sptr = tb_sptr; }
    void set_tb_val(basic::SharedPtr<pengui::TextBox> tb_sptr) { _tb_val_sptr = tb_sptr; }
    void set_tb_unit(basic::SharedPtr<pengui::TextBox> tb_sptr) { _tb_unit_sptr = tb_sptr; }
    void set_ctrl_listener(basic::SharedPtr<NumParamListenerBase> listener_sptr)
    {
        _ctrl_listener_sptr = listener_sptr;
    }
    void set_tb_val_listener(basic::SharedPtr<NumParamListenerBase> listener_sptr)
    {
        _tb_val_listener_sptr = listener_sptr;
    }
    void set_optional_mgr(basic::SharedPtr<NumParamMgrInterface2> mgr_sptr)
    {
        _opt_mgr_sptr = mgr_sptr;
    }
    NumParamMgrInterface2* get_optional_mgr() const noexcept { return _opt_mgr_sptr.get(); }

    pengui::ControlInterface* use_ctrl() const noexcept { return _ctrl_sptr.get(); }
    pengui::TextBox*          use_tb_name_ptr() const noexcept { return _tb_name_sptr.get(); }
    pengui::TextBox*          use_tb_val_ptr() const noexcept { return _tb_val_sptr.get(); }
    pengui::TextBox*          use_tb_unit_ptr() const noexcept { return _tb_unit_sptr.get(); }
    NumParamListenerBase*     use_ctrl_listener_ptr() const noexcept
    {
        return _ctrl_listener_sptr.get();
    }
    NumParamListenerBase* use_tb_val_listener_ptr() const noexcept
    {
        return _tb_val_listener_sptr.get();
    }

    void set_ctrl_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { _ctrl_cgi_ptr = ptr; }
    void set_tb_name_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { _tb_name_cgi_ptr = ptr; }
    void set_tb_unit_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { _tb_unit_cgi_ptr = ptr; }
    void set_tb_val_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { _tb_val_cgi_ptr = ptr; }
    pengui::CtrlGroupItem* use_ctrl_cgi_ptr() const noexcept { return _ctrl_cgi_ptr; }
    pengui::CtrlGroupItem* use_tb_name_cgi_ptr() const noexcept { return _tb_name_cgi_ptr; }
    pengui::CtrlGroupItem* use_tb_unit_cgi_ptr() const noexcept { return _tb_unit_cgi_ptr; }
    pengui::CtrlGroupItem* use_tb_val_cgi_ptr() const noexcept { return _tb_val_cgi_ptr; }

    // Needs the master manager; the texts need the control listener bound to the sub-parameter.
    void select() override;
    void deselect() override;
    void check_param_highlight() override;

    // The part of sub_name after main_name's length that names the sub-parameter: what follows
    // "LFO " or, failing that, "ADSR " (any case), else the whole remainder. A sub name shorter
    // than the main name is shown whole.
    static const char* find_sub_name(const char* sub_name_0, const char* main_name_0) noexcept;

private:
    void print_name();

    MasterMgr2*                                _master_mgr_ptr = nullptr;  // not owned
    int                                        _main_index     = -1;
    int                                        _index          = -1;
    MainParamMgrInterface*                     _parent_ptr     = nullptr;  // not owned
    basic::SharedPtr<pengui::ControlInterface> _ctrl_sptr;
    basic::SharedPtr<pengui::TextBox>          _tb_name_sptr;
    basic::SharedPtr<pengui::TextBox>          _tb_unit_sptr;
    basic::SharedPtr<pengui::TextBox>          _tb_val_sptr;
    basic::SharedPtr<NumParamListenerBase>     _ctrl_listener_sptr;
    basic::SharedPtr<NumParamListenerBase>     _tb_val_listener_sptr;
    pengui::CtrlGroupItem*                     _ctrl_cgi_ptr    = nullptr;  // not owned
    pengui::CtrlGroupItem*                     _tb_name_cgi_ptr = nullptr;
    pengui::CtrlGroupItem*                     _tb_unit_cgi_ptr = nullptr;
    pengui::CtrlGroupItem*                     _tb_val_cgi_ptr  = nullptr;
    basic::SharedPtr<NumParamMgrInterface2>    _opt_mgr_sptr;
};

// Listener of a sub-parameter's control: a click selects its manager; a value change reprints the
// value text box and lets the main control's manager re-evaluate its highlight. Its manager must
// be a ModParamMgr (std::bad_cast otherwise).
class ModParamCtrlListener : public NumParamListenerBase
{
public:
    void   activate() override;
    void   deactivate() override {}
    double change_num_val(double val, int priority) override;
};

// Listener of a sub-parameter's value text box: a validated text moves the control as a user
// edit; a text that does not read as a value stays in the box and changes nothing.
class ModParamTbListener : public NumParamListenerBase
{
public:
    void send_custom_event(long event, void* data_ptr) override;
};

}  // namespace mppi
