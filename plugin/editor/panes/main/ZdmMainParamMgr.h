#pragma once

#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/gui/AdsrParamMgr.h"
#include "mppi/gui/LfoParamMgr.h"
#include "mppi/gui/MainParamMgrBase.h"

// Panel manager of one modulatable main parameter: the framework's main-parameter panel plus the
// parameter's own LFO and envelope panels, each on a private copy of the editor's master so that
// selecting a sub-parameter leaves the main parameter selected. This is the part the modulation
// clipboard relies on; the oscilloscope link, the copy and paste buttons, the optional panel and
// the modulation highlight come with the panes that use it. GUI thread only.
class ZdmMainParamMgr : public virtual mppi::MainParamMgrBase
{
public:
    ZdmMainParamMgr();

    mppi::LfoParamMgr&  use_lfo_mgr() noexcept { return _lfo_mgr; }
    mppi::AdsrParamMgr& use_adsr_mgr() noexcept { return _adsr_mgr; }

protected:
    void do_set_master_mgr_ptr(mppi::MasterMgr2* ptr) override;
    void do_set_index(int index) override;
    void do_associate_param() override;
    bool do_has_mod() const override;
    void do_change_time_unit(const mppi::TimeUnit& unit) override;
    void do_activate_beat_unit_display(bool flag) override;
    void do_check_param_highlight(pengui::HighlightInfo& info) override;
    void do_select_pre() override {}
    void do_select() override;
    void do_deselect() override;

private:
    mppi::LfoParamMgr  _lfo_mgr;
    mppi::AdsrParamMgr _adsr_mgr;
    mppi::MasterMgr2   _lfo_master;
    mppi::MasterMgr2   _adsr_master;
};
