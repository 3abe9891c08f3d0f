#pragma once

#include "editor/panes/main/ZdmMainParamMgr.h"

#include "mppi/gui/panel/CtrlBundle.h"
#include "mppi/gui/listen/MainParamCtrlListener.h"
#include "pengui/ctrl/pot/Fader.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/ctrl/button/Switch.h"

// A main-parameter control of the editing panes with its listener and panel manager.
template <class C>
using MainCtrlBundle = mppi::CtrlBundle<C, ZdmMainParamMgr, mppi::MainParamCtrlListener>;
using FaderBundle    = MainCtrlBundle<pengui::Fader>;
using KnobBundle     = MainCtrlBundle<pengui::Knob>;
using SwitchBundle   = MainCtrlBundle<pengui::Switch>;
using FlipFlopBundle = MainCtrlBundle<pengui::FlipFlop>;
