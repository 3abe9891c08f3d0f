#pragma once

#include "editor/sections/GuiEdit.h"
#include "editor/GuiEffect.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/ZdmGuiLayout.h"
#include "editor/ZdmHPGuiMgr.h"
#include "editor/browser/BrowserPresetMgr.h"
#include "editor/presetpanel/PanePresetMgr.h"
#include "editor/browser/SplProcGui.h"
#include "editor/panes/main/GuiMod.h"
#include "editor/panes/midi/GuiMidi.h"
#include "editor/sections/CopyPasteModulation.h"
#include "editor/sections/GuiInfo.h"
#include "editor/sections/GuiMalvarin.h"
#include "editor/sections/GuiMaster.h"
#include "editor/sections/GuiOscilloMgr.h"
#include "editor/sections/GuiPresets.h"
#include "editor/sections/GuiTempo.h"
#include "presets/mgr/ZdmPresetMgr.h"

#include "basic/DynArray.h"
#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/MetaControl.h"
#include "mppi/gui/copy/CopyCtrlListener.h"
#include "mppi/gui/listen/ListenerBase.h"
#include "mppi/gui/copy/PasteCtrlListener.h"
#include "mppi/hp/HPCmd.h"
#include "mppi/hp/HPMasterMgr.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/win/TimerMultiClient.h"

// Every part of one editor, by value, constructed in this order and destroyed in the reverse
// one. The parts of the panels join at their places as they come: tempo panel, info strip and
// preset section before the effect container (the first two before the edit section); the
// modulation pane, scope manager, master strip, Malvarin section and MIDI-mapping pane after it;
// the modulation clipboard with its copy and paste listeners and the sample GUI between the spare
// listeners and the timers.
class ZDMalvarinGuiData
{
public:
    static constexpr int NBR_PRESETS = 12;

    ZDMalvarinGuiData()                                    = default;
    ZDMalvarinGuiData(const ZDMalvarinGuiData&)            = delete;
    ZDMalvarinGuiData& operator=(const ZDMalvarinGuiData&) = delete;
    virtual ~ZDMalvarinGuiData()                           = default;

    GuiTempo        _tempo;
    GuiInfo         _info;
    GuiEdit         _edit;
    GuiPresets      _presets;
    GuiEffect       _effect;
    GuiMod          _mod;  // constructed and destroyed only: this edition never inits it
    GuiOscilloMgr   _oscillo_mgr;
    GuiMaster       _master;
    GuiMalvarin     _malvarin;
    GuiMidi         _midi;  // constructed and destroyed only: this edition never inits it
    ZdmGuiLayout    _layout;
    ZdmGuiCtrlSetup _ctrl_setup;
    // Owns the preset panel's and the browser's managers.
    ZdmPresetMgr          _preset_mgr{NBR_PRESETS, std::make_unique<PanePresetMgr>(NBR_PRESETS),
                             std::make_unique<BrowserPresetMgr>()};
    mppi::MetaControlList _mcl;  // one per DSP parameter, sized by the build
    mppi::MasterMgr2      _master_mgr;
    mppi::HPGuiCmd        _hp_gui_cmd;
    ZdmHPGuiMgr           _hp_gui_mgr;
    mppi::HPMasterMgr     _hp_master_mgr;
    // Unplaced controls of the parameters no panel shows, made by the build.
    basic::DynArray<pengui::Knob>       _spare_knob_arr;
    basic::DynArray<mppi::ListenerBase> _spare_listener_arr;

    // The modulation clipboard and its button listeners, left unwired in this edition.
    CopyPasteModulation     _copy_paste;
    mppi::CopyCtrlListener  _copy_listener;
    mppi::PasteCtrlListener _paste_listener;

    SplProcGui                          _spl_proc_gui;
    pengui::TimerMultiClient            _timer_slow;  // 0.5 s while open
    pengui::TimerMultiClient            _timer_fast;  // 1/30 s while open
};
