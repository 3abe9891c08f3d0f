#pragma once

#include <vector>

class ZDMalvarinGui;
class ZdmMainParamMgr;

namespace mppi
{
class ListenerBase;
class MainParamCtrlListener;
class TimeUnit;
}  // namespace mppi
namespace pengui
{
class ControlInterface;
class CtrlGroupItem;
}  // namespace pengui

// The steps every editing pane takes for each of its parameter controls: bind (init), place
// (build) and, before the pane goes while the editor lives on, detach. Panes hold the control,
// its listener and its manager as a bundle (PaneCtrlBundles.h) or a PaneParamCtrl
// (PaneParamCtrl.h); both come here. GUI thread only.
namespace pane_ctrl
{

// The listener becomes the control's listener, then manager and listener are bound to the
// parameter: with its LFO and envelope panels when mod_flag, plain otherwise.
void bind(ZDMalvarinGui& gui, pengui::ControlInterface& ctrl, mppi::MainParamCtrlListener& listener,
          ZdmMainParamMgr& mgr, int index, bool mod_flag);
// Makes the control the one the parameter's meta-control moves, with its listener.
void connect(ZDMalvarinGui& gui, pengui::ControlInterface& ctrl, mppi::ListenerBase& listener,
             int index);
// Places the styled control and connects the parameter's meta-control to it and its listener.
void place(ZDMalvarinGui& gui, pengui::ControlInterface& ctrl, mppi::ListenerBase& listener,
           int index, int x, int y);
// The same, then appends the control to the group.
void place(ZDMalvarinGui& gui, pengui::ControlInterface& ctrl, mppi::ListenerBase& listener,
           int index, int x, int y, pengui::CtrlGroupItem& cgi);
// Takes the control out of its group and redraws the group; nothing when it has none.
void leave_group(pengui::ControlInterface& ctrl);
// Takes the control out of its group, gives the parameter's meta-control back to the editor and
// detaches the manager (deselected when current), so nothing of the editor keeps pointing at
// them. Harmless on a control never bound or placed.
void detach(ZDMalvarinGui* gui_ptr, pengui::ControlInterface& ctrl, ZdmMainParamMgr& mgr,
            int index);
// For a meter whose styling made it a client of the editor's fast timer: takes it out of its
// group and off the timer, which would otherwise tick it after the pane is gone.
void detach_meter(ZDMalvarinGui* gui_ptr, pengui::ControlInterface& meter);

// Normalised positions of -36 to +36 semitones of the coarse transposition parameter behind
// the meta-control of index: 73 notches, rising.
void build_semitone_notches(ZDMalvarinGui& gui, int index, std::vector<double>& notch_list);

template <class B> void bind(ZDMalvarinGui& gui, B& bundle, int index, bool mod_flag)
{
    bind(gui, bundle._ctrl, bundle._listener, bundle._mgr, index, mod_flag);
}
template <class B> void connect(ZDMalvarinGui& gui, B& bundle, int index)
{
    connect(gui, bundle._ctrl, bundle._listener, index);
}
template <class B>
void place(ZDMalvarinGui& gui, B& bundle, int index, int x, int y, pengui::CtrlGroupItem& cgi)
{
    place(gui, bundle._ctrl, bundle._listener, index, x, y, cgi);
}
template <class B> void place(ZDMalvarinGui& gui, B& bundle, int index, int x, int y)
{
    place(gui, bundle._ctrl, bundle._listener, index, x, y);
}
template <class B> void detach(ZDMalvarinGui* gui_ptr, B& bundle, int index)
{
    detach(gui_ptr, bundle._ctrl, bundle._mgr, index);
}

}  // namespace pane_ctrl
