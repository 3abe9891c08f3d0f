#pragma once

#include "editor/GuiPane.h"
#include "editor/GuiPart.h"
#include "editor/sections/GuiKeyboard.h"

// The container of the pane manager and the on-screen keyboard panel: it initialises, builds and
// restores them in order. Editor thread only.
class GuiEffect : public GuiPart
{
public:
    // Throws std::bad_cast when the editor's DSP part is not the product's.
    int  init(ZDMalvarinGui& gui);
    int  build();
    void restore();
    void set_ui_level_expert(bool flag) { _pane.set_ui_level_expert(flag); }

    PaneMgrInterface& use_pane_mgr() noexcept { return _pane; }
    GuiPane&          use_pane() noexcept { return _pane; }
    GuiKeyboard&      use_kbd() noexcept { return _kbd; }
    // The keyboard panel's manager, which the editor lends the DSP part while open.
    mppi::MidiGuiKeyboardMgr& use_kbd_mgr() noexcept { return _kbd.use_kbd_mgr(); }
    // The unit and link hooks of the editing panes live on the pane manager (use_pane()).

private:
    GuiPane     _pane;
    GuiKeyboard _kbd;
};
