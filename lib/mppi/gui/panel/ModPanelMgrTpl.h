#pragma once

#include "basic/SharedPtr.h"
#include "mppi/gui/panel/MainParamMgrInterface.h"
#include "mppi/gui/panel/ModParamMgr.h"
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

// Panel of the N modulation sub-parameters of one main parameter (its envelope or its LFO): a
// ModParamMgr per slot, which holds copies of the slot's handles and group items and becomes the
// panel hub's current manager when its control is clicked. The panel itself never becomes
// current; its owner gives it a hub of its own so that selecting a sub-parameter leaves the main
// parameter selected. Slots with index -1 or without control are skipped. GUI thread only.
template <int N> class ModPanelMgrTpl : public MainParamMgrInterface
{
public:
    static constexpr int NBR_SLOTS = N;

    ModPanelMgrTpl();
    ModPanelMgrTpl(const ModPanelMgrTpl&)            = delete;
    ModPanelMgrTpl& operator=(const ModPanelMgrTpl&) = delete;

    void set_parent_mgr(MainParamMgrInterface* ptr) noexcept { _parent_ptr = ptr; }
    MainParamMgrInterface* use_parent_mgr() const noexcept { return _parent_ptr; }
    void activate_beat_unit_display(bool flag) noexcept { _beat_unit_display_flag = flag; }
    bool is_beat_unit_display_active() const noexcept { return _beat_unit_display_flag; }

    // These also reach every slot's manager, or the given slot's.
    void        set_master_mgr_ptr(MasterMgr2* ptr);
    MasterMgr2* use_master_mgr() const noexcept { return _master_mgr_ptr; }
    void        set_main_index(int index);
    int         get_main_index() const noexcept { return _main_index; }
    void        set_index(int slot, int index);
    int         get_index(int slot) const noexcept { return _index_arr[slot]; }
    void        set_ctrl(int slot, basic::SharedPtr<pengui::ControlInterface> ctrl_sptr);
    void        set_tb_name(int slot, basic::SharedPtr<pengui::TextBox> tb_sptr);
    void        set_tb_val(int slot, basic::SharedPtr<pengui::TextBox> tb_sptr);
    void        set_tb_unit(int slot, basic::SharedPtr<pengui::TextBox> tb_sptr);
    void        set_ctrl_listener(int slot, basic::SharedPtr<NumParamListenerBase> listener_sptr);
    void        set_tb_val_listener(int slot, basic::SharedPtr<NumParamListenerBase> listener_sptr);
    void        set_ctrl_cgi_ptr(int slot, pengui::CtrlGroupItem* ptr);
    void        set_tb_name_cgi_ptr(int slot, pengui::CtrlGroupItem* ptr);
    void        set_tb_unit_cgi_ptr(int slot, pengui::CtrlGroupItem* ptr);
    void        set_tb_val_cgi_ptr(int slot, pengui::CtrlGroupItem* ptr);

    ModParamMgr&       use_sub_mgr(int slot) noexcept { return _sub_mgr_arr[slot]; }
    const ModParamMgr& use_sub_mgr(int slot) const noexcept { return _sub_mgr_arr[slot]; }

    // Binds every slot's listeners; needs the master manager with its host services,
    // meta-controls and DSP part. A second call appends the control listeners again.
    void associate_param();
    // The main parameter's manager decides.
    void check_param_highlight() override;

protected:
    // Inserts every bound control, then activates the control of activated_slot, whose listener
    // selects that slot's manager.
    void select_slots(int activated_slot);
    void remove_ctrl(int slot);
    void remove_tbs(int slot);
    // Only listeners that follow the time unit are told.
    void change_time_unit_slot(const TimeUnit& unit, int slot);

private:
    MainParamMgrInterface*                     _parent_ptr             = nullptr;  // not owned
    bool                                       _beat_unit_display_flag = true;     // not read here
    MasterMgr2*                                _master_mgr_ptr         = nullptr;  // not owned
    int                                        _main_index             = -1;
    int                                        _index_arr[N];
    ModParamMgr                                _sub_mgr_arr[N];
    basic::SharedPtr<pengui::ControlInterface> _ctrl_arr[N];
    basic::SharedPtr<pengui::TextBox>          _tb_name_arr[N];
    basic::SharedPtr<pengui::TextBox>          _tb_unit_arr[N];
    basic::SharedPtr<pengui::TextBox>          _tb_val_arr[N];
    basic::SharedPtr<NumParamListenerBase>     _ctrl_listener_arr[N];
    basic::SharedPtr<NumParamListenerBase>     _tb_val_listener_arr[N];
    pengui::CtrlGroupItem*                     _ctrl_cgi_arr[N]{};     // not owned
    pengui::CtrlGroupItem*                     _tb_name_cgi_arr[N]{};  // not owned
    pengui::CtrlGroupItem*                     _tb_unit_cgi_arr[N]{};  // not owned
    pengui::CtrlGroupItem*                     _tb_val_cgi_arr[N]{};   // not owned
};

}  // namespace mppi
