#pragma once

namespace mppi
{

class SetupMgr;

// How an editor lends its setup menu to the host adapter, which finds it by a dynamic type test
// on the editor. GUI thread only.
class GuiSetupInterface
{
public:
    virtual ~GuiSetupInterface() = default;

    virtual SetupMgr& use_setup_mgr() = 0;
};

}  // namespace mppi
