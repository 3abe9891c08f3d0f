/*
 * Drives a row of mix faders from one first parameter index. init stores that index, and binding,
 * placing and detaching derive a cell's parameter from it through index(). init therefore comes
 * before build, and the stored index must not change until detach, or the wrong parameters would
 * be released.
 */
#pragma once

#include "editor/GuiPaneLayout.h"
#include "editor/ZDMalvarinGui.h"
#include "editor/ZdmGuiCtrlSetup.h"
#include "editor/panes/common/PaneCtrlBinder.h"
#include "editor/panes/common/PaneCtrlBundles.h"
#include "editor/panes/mix/GuiPaneMixPlMgr.h"

// N faders of the mix matrix, one per cell of a row (parameters 14 apart), followed by their
// cell managers, which nothing attaches here. GUI thread only.
template <int N> class MixMatrixRow
{
public:
    static constexpr int STRIDE = 14;

    void init(ZDMalvarinGui& gui, int first_index)
    {
        _first_index = first_index;
        for (int k = 0; k < N; ++k) { pane_ctrl::bind(gui, _fader_arr[k], index(k), true); }
    }
    // Taking the table as a reference to exactly N pairs makes the compiler refuse one of another
    // length.
    void build(ZDMalvarinGui& gui, const int (&coord_arr)[N][2], pengui::CtrlGroupItem& cgi)
    {
        for (int k = 0; k < N; ++k)
        {
            gui.use_ctrl_setup().setup_fd_32(_fader_arr[k]._ctrl);
            pane_ctrl::place(gui, _fader_arr[k], index(k), coord_arr[k][0], coord_arr[k][1], cgi);
        }
    }
    void change_time_unit(const mppi::TimeUnit& unit)
    {
        for (FaderBundle& b : _fader_arr) { b._mgr.change_time_unit(unit); }
    }
    void detach(ZDMalvarinGui* gui_ptr)
    {
        for (int k = 0; k < N; ++k) { pane_ctrl::detach(gui_ptr, _fader_arr[k], index(k)); }
    }

    // With a first index of 518, cells 0 to 3 give 518, 532, 546 and 560.
    int                index(int k) const noexcept { return _first_index + STRIDE * k; }
    FaderBundle&       use_fader(int k) noexcept { return _fader_arr[k]; }
    GuiPaneMixMiscMgr& use_misc_mgr(int k) noexcept { return _misc_mgr_arr[k]; }

private:
    FaderBundle       _fader_arr[N];
    GuiPaneMixMiscMgr _misc_mgr_arr[N];
    int               _first_index = -1;
};
