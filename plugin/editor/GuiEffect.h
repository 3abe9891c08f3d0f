#pragma once

#include "editor/GuiPane.h"
#include "editor/GuiPart.h"

// The container of the pane manager (and, when it arrives, the on-screen keyboard panel): it
// initialises, builds and restores them in order. Editor thread only.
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
    // The unit and link hooks of the editing panes live on the pane manager (use_pane()).

private:
    GuiPane _pane;
};
