#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/common/PaneParamCtrl.h"
#include "editor/panes/fx/LinkMgrs.h"

#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/pot/Knob.h"

class GuiPaneLayout;

namespace mppi
{
class TimeUnit;
}

// The effect pane's global section: the delay and cutoff links between the bands, the cutoff
// link's mode and ratio, and the two link LEDs. GUI thread only.
class GuiPaneEffectGlob : public GuiPart, public PaneInterface
{
public:
    static constexpr int DELAY_LNK_PARAM       = 632;
    static constexpr int CUTOFF_LNK_PARAM      = 633;
    static constexpr int CUTOFF_LNK_MODE_PARAM = 634;
    static constexpr int CUTOFF_LNK_VAL_PARAM  = 635;

    static constexpr int DELAY_LNK_CTRL_X       = 38;
    static constexpr int DELAY_LNK_CTRL_Y       = 13;
    static constexpr int DELAY_LNK_LED_X        = 12;
    static constexpr int DELAY_LNK_LED_Y        = 14;
    static constexpr int CUTOFF_LNK_CTRL_X      = 12;
    static constexpr int CUTOFF_LNK_CTRL_Y      = 55;
    static constexpr int CUTOFF_LNK_LED_X       = 12;
    static constexpr int CUTOFF_LNK_LED_Y       = 34;
    static constexpr int CUTOFF_LNK_MODE_CTRL_X = 12;
    static constexpr int CUTOFF_LNK_MODE_CTRL_Y = 74;
    static constexpr int CUTOFF_LNK_VAL_CTRL_X  = 72;
    static constexpr int CUTOFF_LNK_VAL_CTRL_Y  = 69;

    // PaneInterface
    void show() override {}
    void hide() override {}
    void restore() {}

    // Binds the four controls and gives the link managers the editor. Returns 0.
    int init(ZDMalvarinGui& gui);
    // Places the controls and LEDs in the layout's spare group and attaches the link managers.
    // Needs init. Returns 0.
    int build(GuiPaneLayout& layout);
    // For the owner, before it destroys the section while the editor lives on.
    void detach();
    // Detaches whatever the owner left bound.
    ~GuiPaneEffectGlob() override;

    void notify_delay_link(bool linked_flag);
    void notify_freq_link(bool linked_flag);
    // Only the ratio has modulation panels that show times.
    void change_time_unit(const mppi::TimeUnit& unit);

    PaneParamCtrl<pengui::FlipFlop>& use_delay_lnk() noexcept { return _delay_lnk; }
    DelayLinkMgr&                    use_delay_link_mgr() noexcept { return _delay_link_mgr; }
    pengui::FlipFlop&                use_delay_lnk_led() noexcept { return _delay_lnk_led; }
    PaneParamCtrl<pengui::FlipFlop>& use_cutoff_lnk() noexcept { return _cutoff_lnk; }
    FreqLinkMgr&                     use_freq_link_mgr() noexcept { return _freq_link_mgr; }
    pengui::FlipFlop&                use_cutoff_lnk_led() noexcept { return _cutoff_lnk_led; }
    PaneParamCtrl<pengui::FlipFlop>& use_cutoff_lnk_mode() noexcept { return _cutoff_lnk_mode; }
    PaneParamCtrl<pengui::Knob>&     use_cutoff_lnk_val() noexcept { return _cutoff_lnk_val; }

private:
    PaneParamCtrl<pengui::FlipFlop> _delay_lnk;
    DelayLinkMgr                    _delay_link_mgr;
    pengui::FlipFlop                _delay_lnk_led;  // bound to nothing
    PaneParamCtrl<pengui::FlipFlop> _cutoff_lnk;
    FreqLinkMgr                     _freq_link_mgr;
    pengui::FlipFlop                _cutoff_lnk_led;  // bound to nothing
    PaneParamCtrl<pengui::FlipFlop> _cutoff_lnk_mode;
    PaneParamCtrl<pengui::Knob>     _cutoff_lnk_val;
};
