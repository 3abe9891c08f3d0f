#pragma once

#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/setting/SettingMgr.h"

namespace mppi
{

// DSP-part mix-in owning the plug-in's settings manager and registering the host's settings
// clients with it.
class SettingDspMixin : public virtual DspInterface
{
public:
    // The first non-zero result, else 0.
    int  init_settings();
    void restore_settings() { _setting_mgr.restore(); }

    SettingMgr&       use_settings() override { return _setting_mgr; }
    const SettingMgr& use_settings() const override { return _setting_mgr; }

private:
    SettingMgr _setting_mgr;
};

}  // namespace mppi
