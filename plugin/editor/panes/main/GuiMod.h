#pragma once

#include "editor/panes/main/GuiLfo.h"
#include "editor/panes/main/GuiModAdsr.h"

class ZDMalvarinGui;

// The modulation part of the editor: the looks of the LFO and ADSR panels, reached by the
// per-parameter set-up of the editing panes. The editor's data aggregate constructs it; an
// edition without editing panes never initialises it, and then it touches no editor.
class GuiMod
{
public:
    GuiMod()                         = default;
    GuiMod(const GuiMod&)            = delete;
    GuiMod& operator=(const GuiMod&) = delete;
    virtual ~GuiMod()                = default;

    // Gives both panels the editor; 0.
    int  init(ZDMalvarinGui& gui);
    int  build() { return 0; }
    void restore() {}

    GuiLfo&           use_gui_lfo() noexcept { return _lfo; }
    const GuiLfo&     use_gui_lfo() const noexcept { return _lfo; }
    GuiModAdsr&       use_gui_adsr() noexcept { return _adsr; }
    const GuiModAdsr& use_gui_adsr() const noexcept { return _adsr; }

private:
    GuiLfo     _lfo;
    GuiModAdsr _adsr;
};
