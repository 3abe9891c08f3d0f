#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{

class HPGuiCmdInterface;
class HPMetaControlList;
class NormalizedParamInterface;

// The listener that binds a control to one hidden parameter: the user's changes become writes
// through the editor's hidden-parameter command object. Hidden writes carry no priority, so the
// control's flag is dropped. GUI thread only.
class HPListenerBase : public virtual pengui::DefaultEventListener
{
public:
    double change_num_val_user(double val, int priority) override;

    virtual HPGuiCmdInterface* get_cmd() const { return _cmd_ptr; }
    virtual void               set_cmd(HPGuiCmdInterface& cmd) { _cmd_ptr = &cmd; }
    virtual void               associate_param(int index, NormalizedParamInterface& param);
    virtual const NormalizedParamInterface* use_param() const { return _param_ptr; }
    virtual NormalizedParamInterface*       use_param() { return _param_ptr; }
    // Shows the parameter's value on the control, as an automatic change with flag 1.
    virtual void update_display();

    void               set_meta_list(HPMetaControlList& mcl) noexcept { _mcl_ptr = &mcl; }
    HPMetaControlList* use_meta_list() const noexcept { return _mcl_ptr; }
    int                get_param_index() const noexcept { return _param_index; }

private:
    HPMetaControlList*        _mcl_ptr     = nullptr;
    HPGuiCmdInterface*        _cmd_ptr     = nullptr;
    int                       _param_index = -1;
    NormalizedParamInterface* _param_ptr   = nullptr;
};

}  // namespace mppi
