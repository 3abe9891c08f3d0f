#pragma once

#include "basic/SharedPtr.h"
#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/gui/panel/AdsrParamMgr.h"
#include "mppi/gui/panel/LfoParamMgr.h"
#include "mppi/gui/panel/MainParamMgrBase.h"

class FullZdmParamBase;
class OscilloMgrInterface;
class ZDMalvarinGui;

namespace pengui
{
class ControlInterface;
class CtrlGroupItem;
}  // namespace pengui

// Panel manager of one modulatable main parameter: the framework's main-parameter panel plus the
// parameter's own LFO and envelope panels, each on a private copy of the editor's master so that
// selecting a sub-parameter leaves the main parameter selected. While selected it also shows the
// parameter on the scopes, the modulation copy and paste buttons and an optional extra panel.
// None of the links is owned. The destructor detaches nothing: an owner deselects a selected
// manager before destroying it while the editor's groups and master live on. GUI thread only.
class ZdmMainParamMgr : public virtual mppi::MainParamMgrBase
{
public:
    // An LFO amount from this much up, or an envelope amount above it either way, highlights.
    static constexpr float MOD_THRESHOLD = 0.001f;

    ZdmMainParamMgr();

    mppi::LfoParamMgr&  use_lfo_mgr() noexcept { return _lfo_mgr; }
    mppi::AdsrParamMgr& use_adsr_mgr() noexcept { return _adsr_mgr; }

    void set_zdm_gui(ZDMalvarinGui& gui) noexcept { _zdm_gui_ptr = &gui; }
    void set_oscillo_mgr(OscilloMgrInterface* ptr) noexcept { _oscillo_mgr_ptr = ptr; }
    void set_zdm_param_ptr(FullZdmParamBase* ptr) noexcept { _zdm_param_ptr = ptr; }
    void set_copy_ctrl(pengui::ControlInterface* ptr) noexcept { _copy_ctrl_ptr = ptr; }
    void set_paste_ctrl(pengui::ControlInterface* ptr) noexcept { _paste_ctrl_ptr = ptr; }
    void set_copy_paste_ctrl_cgi(pengui::CtrlGroupItem* ptr) noexcept
    {
        _copy_paste_ctrl_cgi_ptr = ptr;
    }
    FullZdmParamBase*    use_zdm_param_ptr() const noexcept { return _zdm_param_ptr; }
    OscilloMgrInterface* use_oscillo_mgr() const noexcept { return _oscillo_mgr_ptr; }
    ZDMalvarinGui*       use_zdm_gui_ptr() const noexcept { return _zdm_gui_ptr; }

    // Handing in the object already held changes nothing.
    void set_optional_mgr(basic::SharedPtr<mppi::NumParamMgrInterface2>& mgr_sptr);
    mppi::NumParamMgrInterface2* use_optional_mgr() const noexcept
    {
        return _optional_mgr_sptr.get();
    }

    // For the owner, before it destroys the manager while the editor lives on: deselects it when
    // it is the master's current one, unhooks it from its control listener and gives the
    // meta-controls of its panels back to the editor.
    void detach();

protected:
    void do_set_master_mgr_ptr(mppi::MasterMgr2* ptr) override;
    void do_set_index(int index) override;
    void do_associate_param() override;
    bool do_has_mod() const override;
    void do_change_time_unit(const mppi::TimeUnit& unit) override;
    void do_activate_beat_unit_display(bool flag) override;
    void do_check_param_highlight(pengui::HighlightInfo& info) override;
    void do_select_pre() override;
    void do_select() override;
    void do_deselect() override;

private:
    FullZdmParamBase*                             _zdm_param_ptr   = nullptr;
    ZDMalvarinGui*                                _zdm_gui_ptr     = nullptr;  // stored only
    OscilloMgrInterface*                          _oscillo_mgr_ptr = nullptr;
    pengui::ControlInterface*                     _copy_ctrl_ptr   = nullptr;
    pengui::ControlInterface*                     _paste_ctrl_ptr  = nullptr;
    pengui::CtrlGroupItem*                        _copy_paste_ctrl_cgi_ptr = nullptr;
    mppi::LfoParamMgr                             _lfo_mgr;
    mppi::AdsrParamMgr                            _adsr_mgr;
    mppi::MasterMgr2                              _lfo_master_mgr;
    mppi::MasterMgr2                              _adsr_master_mgr;
    basic::SharedPtr<mppi::NumParamMgrInterface2> _optional_mgr_sptr;
};
