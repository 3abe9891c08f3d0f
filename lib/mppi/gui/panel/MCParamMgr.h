#pragma once

#include "basic/SharedPtr.h"
#include "mppi/gui/listen/MCListenerBase.h"
#include "mppi/gui/panel/MainParamMgrInterface.h"
#include "pengui/ctrl/ControlInterface.h"

namespace pengui
{
class CtrlGroupItem;
}

namespace mppi
{

class HPMasterMgr;
class MCGroupMgr;

// One slot (source, sensitivity or curve) of a MIDI-control group: copies of the slot's handles,
// and the manager through which the slot's listeners reach the slot's control listener and the
// group. Created, wired and destroyed only by its group. GUI thread only.
class MCParamMgr : public MainParamMgrInterface
{
public:
    MCParamMgr()                             = default;
    MCParamMgr(const MCParamMgr&)            = delete;
    MCParamMgr& operator=(const MCParamMgr&) = delete;

    void                   set_master_mgr_ptr(HPMasterMgr* ptr) noexcept { _master_mgr_ptr = ptr; }
    HPMasterMgr*           use_master_mgr() const noexcept { return _master_mgr_ptr; }
    void                   set_main_index(int index) noexcept { _main_index = index; }
    int                    get_main_index() const noexcept { return _main_index; }
    void                   set_index(int index) noexcept { _index = index; }
    int                    get_index() const noexcept { return _index; }
    void                   set_parent_mgr(MCGroupMgr& group) noexcept { _parent_ptr = &group; }
    MCGroupMgr*            use_parent_mgr() const noexcept { return _parent_ptr; }
    void                   set_cgi_ptr(pengui::CtrlGroupItem* ptr) noexcept { _cgi_ptr = ptr; }
    pengui::CtrlGroupItem* use_cgi_ptr() const noexcept { return _cgi_ptr; }

    void set_ctrl(basic::SharedPtr<pengui::ControlInterface> ctrl_sptr) { _ctrl_sptr = ctrl_sptr; }
    void set_disp_ctrl(basic::SharedPtr<pengui::ControlInterface> ctrl_sptr)
    {
        _disp_ctrl_sptr = ctrl_sptr;
    }
    void set_ctrl_listener(basic::SharedPtr<MCListenerBase> listener_sptr)
    {
        _ctrl_listener_sptr = listener_sptr;
    }
    void set_disp_listener(basic::SharedPtr<MCListenerBase> listener_sptr)
    {
        _disp_listener_sptr = listener_sptr;
    }
    pengui::ControlInterface* use_ctrl() const noexcept { return _ctrl_sptr.get(); }
    pengui::ControlInterface* use_disp_ctrl() const noexcept { return _disp_ctrl_sptr.get(); }
    MCListenerBase* use_ctrl_listener_ptr() const noexcept { return _ctrl_listener_sptr.get(); }
    MCListenerBase* use_disp_listener_ptr() const noexcept { return _disp_listener_sptr.get(); }

    // Sends the slot parameter's stored value through the command sink, so a freshly bound slot
    // shows it. Needs the master manager's command sink and the bound control listener.
    void post_init();

    void select() override {}
    void deselect() override {}
    void check_param_highlight() override;

private:
    int                                        _main_index     = -1;
    int                                        _index          = -1;
    HPMasterMgr*                               _master_mgr_ptr = nullptr;  // not owned
    MCGroupMgr*                                _parent_ptr     = nullptr;  // not owned
    basic::SharedPtr<pengui::ControlInterface> _ctrl_sptr;
    basic::SharedPtr<pengui::ControlInterface> _disp_ctrl_sptr;
    basic::SharedPtr<MCListenerBase>           _ctrl_listener_sptr;
    basic::SharedPtr<MCListenerBase>           _disp_listener_sptr;
    pengui::CtrlGroupItem*                     _cgi_ptr = nullptr;  // not owned
};

}  // namespace mppi
