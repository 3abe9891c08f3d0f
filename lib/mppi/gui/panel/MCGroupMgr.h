#pragma once

#include "basic/SharedPtr.h"
#include "mppi/gui/listen/MCListenerBase.h"
#include "mppi/gui/panel/MCParamMgr.h"
#include "mppi/gui/panel/MainParamMgrInterface.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/menu/TextBox.h"

namespace pengui
{
class CtrlGroupItem;
}

namespace mppi
{

class HPMasterMgr;

// Panel of the MIDI modulation of one main parameter: source, sensitivity and curve, each with a
// control and a display control and their listeners, and the main parameter's name, all in one
// group item. Selecting a group shows it in place of the group shown before; the master manager
// keeps naming it current after its deselect, so code that hides a group without selecting
// another clears the current manager itself. GUI thread only.
class MCGroupMgr : public MainParamMgrInterface
{
public:
    enum ParamType
    {
        SRC   = 0,
        SENS  = 1,
        CURVE = 2,

        NBR_PARAM_TYPE
    };

    MCGroupMgr();
    MCGroupMgr(const MCGroupMgr&)            = delete;
    MCGroupMgr& operator=(const MCGroupMgr&) = delete;

    void         set_master_mgr_ptr(HPMasterMgr& master_mgr);
    HPMasterMgr* use_master_mgr() const noexcept { return _master_mgr_ptr; }
    void         set_parent_mgr(MainParamMgrInterface* mgr_ptr) noexcept { _parent_ptr = mgr_ptr; }
    MainParamMgrInterface* use_parent_mgr() const noexcept { return _parent_ptr; }
    void                   set_main_index(int index);
    int                    get_main_index() const noexcept { return _main_index; }
    void                   set_index(ParamType type, int index);
    int                    get_index(ParamType type) const noexcept { return _index_arr[type]; }
    void                   set_cgi_ptr(pengui::CtrlGroupItem* ptr);
    pengui::CtrlGroupItem* use_cgi_ptr() const noexcept { return _cgi_ptr; }

    void set_ctrl(ParamType type, basic::SharedPtr<pengui::ControlInterface> ctrl_sptr);
    void set_disp_ctrl(ParamType type, basic::SharedPtr<pengui::ControlInterface> ctrl_sptr);
    void set_ctrl_listener(ParamType type, basic::SharedPtr<MCListenerBase> listener_sptr);
    void set_disp_listener(ParamType type, basic::SharedPtr<MCListenerBase> listener_sptr);
    void set_main_param_name_tb(basic::SharedPtr<pengui::TextBox> tb_sptr)
    {
        _name_tb_sptr = tb_sptr;
    }

    pengui::ControlInterface* use_ctrl(ParamType type) const noexcept
    {
        return _ctrl_arr[type].get();
    }
    pengui::ControlInterface* use_disp_ctrl(ParamType type) const noexcept
    {
        return _disp_ctrl_arr[type].get();
    }
    MCListenerBase* use_ctrl_listener_ptr(ParamType type) const noexcept
    {
        return _ctrl_listener_arr[type].get();
    }
    MCListenerBase* use_disp_listener_ptr(ParamType type) const noexcept
    {
        return _disp_listener_arr[type].get();
    }
    pengui::TextBox*  use_main_param_name_tb() const noexcept { return _name_tb_sptr.get(); }
    const MCParamMgr& use_slot_mgr(ParamType type) const noexcept { return _slot_mgr_arr[type]; }
    MCParamMgr&       use_slot_mgr(ParamType type) noexcept { return _slot_mgr_arr[type]; }

    bool has_mod() const noexcept { return _index_arr[SRC] >= 0; }

    // Binds the slots once the hidden-parameter side exists; needs the master manager with its
    // command sink, meta-controls, hidden-parameter manager and DSP part.
    void associate_param();
    void select() override;
    void deselect() override;
    void check_param_highlight() override;

private:
    HPMasterMgr*                               _master_mgr_ptr = nullptr;  // not owned
    MainParamMgrInterface*                     _parent_ptr     = nullptr;  // not owned
    int                                        _main_index     = -1;
    int                                        _index_arr[NBR_PARAM_TYPE]{-1, -1, -1};
    MCParamMgr                                 _slot_mgr_arr[NBR_PARAM_TYPE];
    basic::SharedPtr<pengui::ControlInterface> _ctrl_arr[NBR_PARAM_TYPE];
    basic::SharedPtr<pengui::ControlInterface> _disp_ctrl_arr[NBR_PARAM_TYPE];
    basic::SharedPtr<MCListenerBase>           _ctrl_listener_arr[NBR_PARAM_TYPE];
    basic::SharedPtr<MCListenerBase>           _disp_listener_arr[NBR_PARAM_TYPE];
    basic::SharedPtr<pengui::TextBox>          _name_tb_sptr;
    pengui::CtrlGroupItem*                     _cgi_ptr = nullptr;  // not owned
};

}  // namespace mppi
