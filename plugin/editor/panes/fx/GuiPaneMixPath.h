#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/common/PaneParamCtrl.h"
#include "editor/panes/fx/LinkMgrs.h"

#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/button/Switch.h"

#include <array>

class GuiPaneLayout;

// The effect pane's routing section: the three serial flags of the bands and a picture of the
// routing they give, shown by a disabled switch. GUI thread only.
class GuiPaneMixPath : public GuiPart, public PaneInterface
{
public:
    static constexpr int FIRST_PARAM  = 649;  // "Band 12-34", then "Band 1-2", "Band 3-4"
    static constexpr int NBR_FLAGS    = 3;
    static constexpr int NBR_ROUTINGS = 8;
    static constexpr int FLAG_DISPLAY = 100;

    static constexpr int SER_GLOBAL_CTRL_X = 48;
    static constexpr int SER_GLOBAL_CTRL_Y = 112;
    static constexpr int SER_12_CTRL_X     = 20;
    static constexpr int SER_12_CTRL_Y     = 112;
    static constexpr int SER_34_CTRL_X     = 77;
    static constexpr int SER_34_CTRL_Y     = 112;
    static constexpr int PATH_CTRL_X       = 3;
    static constexpr int PATH_CTRL_Y       = 136;

    // PaneInterface
    void show() override {}
    void hide() override {}
    void restore() {}

    // Binds the three flags and gives the path managers the editor. Returns 0.
    int init(ZDMalvarinGui& gui);
    // Keeps the layout, places the flags and the disabled routing picture in its spare group and
    // attaches the path managers. Needs init. Returns 0.
    int build(GuiPaneLayout& layout);
    // For the owner, before it destroys the section while the editor lives on.
    void detach();
    // Detaches whatever the owner left bound.
    ~GuiPaneMixPath() override;

    // Routing code of the flags' natural values: 2 when "Band 12-34" is off, plus 4 when
    // "Band 1-2" is off, plus 1 when "Band 3-4" is off.
    static int compute_routing(double ser_global, double ser_12, double ser_34) noexcept;
    // Shows the routing of the current flags when it changed; the first call always shows it.
    // Nothing happens before init or without a DSP part.
    void notify_band_path_changed();

    PaneParamCtrl<pengui::FlipFlop>& use_ser(int k) noexcept { return _ser_arr[size_t(k)]; }
    pengui::Switch&                  use_path() noexcept { return _path; }
    BandPathMgr& use_path_mgr(int k) noexcept { return _path_mgr_arr[size_t(k)]; }
    int          get_shown_routing() const noexcept { return _shown_routing; }

private:
    GuiPaneLayout*                                         _layout_ptr = nullptr;  // not owned
    std::array<PaneParamCtrl<pengui::FlipFlop>, NBR_FLAGS> _ser_arr;
    pengui::Switch                                         _path;  // disabled, bound to nothing
    std::array<BandPathMgr, NBR_FLAGS>                     _path_mgr_arr;
    int                                                    _shown_routing = -1;
};
