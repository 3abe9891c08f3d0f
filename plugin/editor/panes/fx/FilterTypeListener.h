#pragma once

#include "mppi/gui/listen/MainParamCtrlListener.h"

namespace zd_lib
{
class FilterTypeCtrl;
}
class GuiBandCtrlMgr;

// Binds the filter-type selector to the band's filter-type parameter and dims the resonance and
// fatness knobs for the types that have none. GUI thread only.
class FilterTypeListener : public mppi::MainParamCtrlListener
{
public:
    void init(zd_lib::FilterTypeCtrl& ctrl, GuiBandCtrlMgr& mgr) noexcept
    {
        _ctrl_ptr = &ctrl;
        _mgr_ptr  = &mgr;
    }

    double change_num_val(double val, int priority) override;
    double change_num_val_user(double val, int priority) override;
    double change_num_val_auto(double val, int priority) override;

    void update_pot(double val);
    void update_res_pot(int type);
    void update_fat_pot(int type);

private:
    zd_lib::FilterTypeCtrl* _ctrl_ptr         = nullptr;  // not owned
    GuiBandCtrlMgr*         _mgr_ptr          = nullptr;  // not owned
    bool                    _res_dimmed_flag  = false;
    bool                    _fat_dimmed_flag  = false;
};
