#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/fx/GuiPaneEffectBand.h"
#include "editor/panes/fx/GuiPaneEffectGlob.h"
#include "editor/panes/fx/GuiPaneMixPath.h"

#include "editor/panes/common/PaneCtrlBinder.h"

#include <array>
#include <vector>

// The editing page of the four-band effect: four band strips, the link section and the routing
// section. It passes the link, routing and unit changes to the sections that show them.
// This edition's editor builds no such pane. GUI thread only.
class GuiPaneEffect : public GuiPart, public PaneInterface
{
public:
    static constexpr int NBR_BANDS = GuiPaneEffectBand::NBR_BANDS;

    // The pane's strips, side by side in this order.
    enum Strip : int
    {
        Strip_BAND_0 = 0,
        Strip_GLOB   = NBR_BANDS,
        Strip_PATH,
        Strip_NBR_ELT
    };

    // The band strips only.
    void show() override;
    void hide() override;
    void restore() {}

    // Bands 0 to 3, then the global and routing sections; the first non-zero result stops it.
    int init(ZDMalvarinGui& gui);
    // The same order into the layout's spare group; needs init.
    int build(GuiPaneLayout& layout);
    // For the owner, before it destroys the pane while the editor lives on: no manager of the
    // pane stays selected, no meta-control or group of the editor keeps one of its controls.
    // Afterwards only destruction is left.
    void detach();
    // Detaches whatever the owner left bound.
    ~GuiPaneEffect() override;

    void change_time_unit(const mppi::TimeUnit& unit);
    void change_freq_unit(const mppi::FreqUnit& unit);
    void notify_delay_link(bool linked_flag);
    void notify_freq_link(bool linked_flag);
    void notify_band_path_changed();

    GuiPaneEffectBand& use_band(int k) noexcept { return _band_arr[size_t(k)]; }
    GuiPaneEffectGlob& use_glob() noexcept { return _glob; }
    GuiPaneMixPath&    use_path() noexcept { return _path; }
    // How far build moved the strip (band k is Strip_BAND_0 + k) from the places its position
    // constants give; (0, 0) before.
    const pengui::Coord2D& get_strip_shift(int strip) const noexcept
    {
        return _strip_shift_arr[size_t(strip)];
    }
    // The controls of each strip, shown or not, in strip order.
    std::vector<pane_ctrl::CtrlList> strips();

private:
    std::array<GuiPaneEffectBand, NBR_BANDS>   _band_arr;
    GuiPaneEffectGlob                          _glob;
    GuiPaneMixPath                             _path;
    std::array<pengui::Coord2D, Strip_NBR_ELT> _strip_shift_arr{};
};
