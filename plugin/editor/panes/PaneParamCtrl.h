#pragma once

#include "editor/ZDMalvarinGui.h"
#include "editor/panes/main/ZdmMainParamMgr.h"

#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/MainParamCtrlListener.h"
#include "pengui/win/CtrlGroupItem.h"

#include <utility>

// One parameter control of an editing pane with its listener and its panel manager, held by
// value. bind gives the control its listener and binds listener and manager to the parameter;
// a modulatable parameter also gets its LFO and envelope panels. connect makes the control the
// one the parameter's meta-control moves. Nothing is undone on destruction: the owner calls
// detach first while the editor lives on. GUI thread only.
template <typename C, typename L = mppi::MainParamCtrlListener> class PaneParamCtrl
{
public:
    template <typename... A>
    explicit PaneParamCtrl(A&&... listener_arg) : _listener(std::forward<A>(listener_arg)...)
    {
    }

    void bind(ZDMalvarinGui& gui, int index, bool mod_flag)
    {
        _index = index;
        _ctrl.set_listener(&_listener);
        if (mod_flag) { gui.set_main_mgr_mod(_mgr, _listener, index); }
        else { gui.set_main_mgr(_mgr, _listener, index); }
    }

    // Needs bind.
    void connect(ZDMalvarinGui& gui) { gui.use_mcl()[size_t(_index)].connect(_ctrl, _listener); }

    // Deselects the manager if it is the current one, gives the meta-controls of the parameter
    // and its panels back to the editor and takes the control out of the group, if any.
    void detach(ZDMalvarinGui& gui, pengui::CtrlGroupItem* group_ptr)
    {
        _mgr.detach();
        if (_index >= 0) { gui.release_meta_control(_index, _ctrl); }
        if (group_ptr != nullptr) { group_ptr->erase(_ctrl); }
    }

    ZdmMainParamMgr& use_mgr() noexcept { return _mgr; }
    L&               use_listener() noexcept { return _listener; }
    C&               use_ctrl() noexcept { return _ctrl; }
    int              get_index() const noexcept { return _index; }  // -1 until bound

private:
    ZdmMainParamMgr _mgr;
    L               _listener;
    C               _ctrl;
    int             _index = -1;
};
