#pragma once

#include "mppi/gui/listen/MainParamCtrlListener.h"

class GuiBandCtrlMgr;

// Dims the distortion type and density knobs while the distortion gain is (about) zero.
class DistoLvlListener : public mppi::MainParamCtrlListener
{
public:
    // The single-precision 0.005, widened.
    static constexpr double OFF_THRESHOLD = double(0.005f);

    void   init(GuiBandCtrlMgr& mgr) noexcept { _mgr_ptr = &mgr; }
    double change_num_val(double val, int priority) override;

private:
    GuiBandCtrlMgr* _mgr_ptr       = nullptr;  // not owned
    bool            _gain_off_flag = false;
};
