#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/mix/MixMatrixRow.h"

// Mixer part of the ring modulation: its row of the mix matrix. GUI thread only.
class GuiPaneMixRm : public GuiPart, public PaneInterface
{
public:
    static constexpr int NBR_MIX   = 4;
    static constexpr int MIX_INDEX = 574;  // ring modulation to band 0

    static constexpr int FADER_ROW_1_X              = 21;
    static constexpr int FADER_ROW_2_X              = 28;
    static constexpr int FADER_ROW_3_X              = 35;
    static constexpr int FADER_ROW_4_X              = 42;
    static constexpr int FADER_LINE_1_Y             = 188;
    static constexpr int _mix_coord_arr[NBR_MIX][2] = {
        {FADER_ROW_1_X, FADER_LINE_1_Y},
        {FADER_ROW_2_X, FADER_LINE_1_Y},
        {FADER_ROW_3_X, FADER_LINE_1_Y},
        {FADER_ROW_4_X, FADER_LINE_1_Y},
    };

    int init(ZDMalvarinGui& gui)
    {
        set_gui(gui);
        _mix.init(gui, MIX_INDEX);
        return 0;
    }
    int build(GuiPaneLayout& layout)
    {
        _mix.build(*use_gui(), _mix_coord_arr, layout.use_cgi(GuiPaneLayout::CgiType_SPARE));
        return 0;
    }
    void show() override {}
    void hide() override {}
    void restore() {}
    void change_time_unit(const mppi::TimeUnit& unit) { _mix.change_time_unit(unit); }
    // For the owner, before the pane goes while the editor lives on.
    void detach() { _mix.detach(use_gui()); }
    // Detaches whatever the owner left bound.
    ~GuiPaneMixRm() override { detach(); }

    FaderBundle&       use_mix(int b) noexcept { return _mix.use_fader(b); }
    GuiPaneMixMiscMgr& use_mix_misc_mgr(int b) noexcept { return _mix.use_misc_mgr(b); }

private:
    MixMatrixRow<NBR_MIX> _mix;
};
