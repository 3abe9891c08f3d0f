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
class TimeUnit;

// Manager of a main parameter's panel: its control and the name, value and unit text boxes, which
// move into the panel area's groups while the manager is the area's current one. A product
// manager derives from it (as a virtual base) and implements the hooks, for instance to show the
// parameter's LFO and envelope panels with it. Through the control listener the manager reaches
// the control and the parameter; the listener is not owned. GUI thread only.
class MainParamMgrBase : public MainParamMgrInterface
{
public:
    MainParamMgrBase()                                   = default;
    MainParamMgrBase(const MainParamMgrBase&)            = delete;
    MainParamMgrBase& operator=(const MainParamMgrBase&) = delete;

    void        set_master_mgr_ptr(MasterMgr2* ptr);
    MasterMgr2* use_master_mgr() const noexcept { return _master_mgr_ptr; }
    void        set_index(int index);
    int         get_index() const noexcept { return _index; }

    void set_tb_name(basic::SharedPtr<pengui::TextBox> tb_sptr) { _tb_name_sptr = tb_sptr; }
    void set_tb_val(basic::SharedPtr<pengui::TextBox> tb_sptr) { _tb_val_sptr = tb_sptr; }
    void set_tb_unit(basic::SharedPtr<pengui::TextBox> tb_sptr) { _tb_unit_sptr = tb_sptr; }
    pengui::TextBox* use_tb_name_ptr() const noexcept { return _tb_name_sptr.get(); }
    pengui::TextBox* use_tb_val_ptr() const noexcept { return _tb_val_sptr.get(); }
    pengui::TextBox* use_tb_unit_ptr() const noexcept { return _tb_unit_sptr.get(); }

    // Both also make this manager the listener's.
    void                  set_ctrl_listener(NumParamListenerBase* listener_ptr);
    void                  set_tb_val_listener(basic::SharedPtr<NumParamListenerBase> listener_sptr);
    NumParamListenerBase* use_ctrl_listener_ptr() const noexcept { return _ctrl_listener_ptr; }
    NumParamListenerBase* use_tb_val_listener_ptr() const noexcept
    {
        return _tb_val_listener_sptr.get();
    }

    void set_ctrl_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { _ctrl_cgi_ptr = ptr; }
    void set_tb_name_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { _tb_name_cgi_ptr = ptr; }
    void set_tb_unit_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { _tb_unit_cgi_ptr = ptr; }
    void set_tb_val_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { _tb_val_cgi_ptr = ptr; }
    pengui::CtrlGroupItem* use_ctrl_cgi_ptr() const noexcept { return _ctrl_cgi_ptr; }

    const pengui::HighlightInfo& get_highlight_info() const noexcept { return _highlight; }

    // The control listener is attached to its control by the code that builds the panel.
    void associate_param();
    bool has_mod() const { return do_has_mod(); }
    void activate_beat_unit_display(bool flag) { do_activate_beat_unit_display(flag); }
    void change_time_unit(const TimeUnit& unit);

    // These need the master manager and the control listener, bound to its parameter.
    void select() override;
    void deselect() override;
    void check_param_highlight() override;

protected:
    virtual void do_set_master_mgr_ptr(MasterMgr2* ptr)                = 0;
    virtual void do_set_index(int index)                               = 0;
    virtual void do_associate_param()                                  = 0;
    virtual bool do_has_mod() const                                    = 0;
    virtual void do_change_time_unit(const TimeUnit& unit)             = 0;
    virtual void do_activate_beat_unit_display(bool flag)              = 0;
    virtual void do_check_param_highlight(pengui::HighlightInfo& info) = 0;
    virtual void do_select_pre()                                       = 0;
    virtual void do_select()                                           = 0;
    virtual void do_deselect()                                         = 0;

private:
    MasterMgr2*                            _master_mgr_ptr = nullptr;  // not owned
    int                                    _index          = -1;
    pengui::HighlightInfo                  _highlight;  // flags last applied to the control
    basic::SharedPtr<pengui::TextBox>      _tb_name_sptr;
    basic::SharedPtr<pengui::TextBox>      _tb_unit_sptr;
    basic::SharedPtr<pengui::TextBox>      _tb_val_sptr;
    NumParamListenerBase*                  _ctrl_listener_ptr = nullptr;  // not owned
    basic::SharedPtr<NumParamListenerBase> _tb_val_listener_sptr;
    pengui::CtrlGroupItem*                 _ctrl_cgi_ptr    = nullptr;  // stored only
    pengui::CtrlGroupItem*                 _tb_name_cgi_ptr = nullptr;
    pengui::CtrlGroupItem*                 _tb_unit_cgi_ptr = nullptr;
    pengui::CtrlGroupItem*                 _tb_val_cgi_ptr  = nullptr;
};

}  // namespace mppi
