#pragma once

#include "editor/ZDMalvarinGui.h"
#include "editor/panes/common/PaneCtrlBinder.h"
#include "editor/panes/main/ZdmMainParamMgr.h"

#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "pengui/win/CtrlGroupItem.h"

#include <utility>

// One parameter control of an editing pane with its listener and its panel manager, held by
// value together with the parameter's index, for controls whose listener needs constructor
// arguments or a type of its own. The steps are those of pane_ctrl. Nothing is undone on
// destruction: the owner calls detach first while the editor lives on. GUI thread only.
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
        pane_ctrl::bind(gui, _ctrl, _listener, _mgr, index, mod_flag);
    }

    // Needs bind.
    void connect(ZDMalvarinGui& gui) { pane_ctrl::connect(gui, _ctrl, _listener, _index); }
    // Needs bind and the control styled.
    void place(ZDMalvarinGui& gui, int x, int y)
    {
        pane_ctrl::place(gui, _ctrl, _listener, _index, x, y);
    }
    void place(ZDMalvarinGui& gui, int x, int y, pengui::CtrlGroupItem& cgi)
    {
        pane_ctrl::place(gui, _ctrl, _listener, _index, x, y, cgi);
    }

    // See pane_ctrl::detach.
    void detach(ZDMalvarinGui* gui_ptr) { pane_ctrl::detach(gui_ptr, _ctrl, _mgr, _index); }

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
