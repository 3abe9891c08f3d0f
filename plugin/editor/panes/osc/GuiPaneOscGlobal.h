#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/fx/CutoffCtrlListener.h"
#include "editor/panes/common/PaneCtrlBundles.h"
#include "editor/panes/mix/VuMeterMixListener.h"
#include "presets/samples/SplProcGuiInterface.h"

#include "pengui/ctrl/meter/VuMeterRail.h"

class GuiPaneLayout;

namespace mppi
{
class FreqUnit;
}

// The global strip of the oscillator pane: voice amplifier level, voice filter cutoff, resonance
// and type, and the level meters of the four mix inputs. GUI thread only.
class GuiPaneOscGlobal : public GuiPart, public PaneInterface
{
public:
    static constexpr int VCA_INDEX      = 390;
    static constexpr int FLT_FREQ_INDEX = 234;
    static constexpr int FLT_Q_INDEX    = 248;
    static constexpr int FLT_TYPE_INDEX = 233;
    static constexpr int NBR_VU         = 4;

    static constexpr int OSC_VCA_GAIN_CTRL_X = 35;
    static constexpr int OSC_VCA_GAIN_CTRL_Y = 39;
    static constexpr int OSC_FLT_FREQ_CTRL_X = 35;
    static constexpr int OSC_FLT_FREQ_CTRL_Y = 114;
    static constexpr int OSC_FLT_Q_CTRL_X    = 35;
    static constexpr int OSC_FLT_Q_CTRL_Y    = 174;
    static constexpr int OSC_FLT_TYPE_CTRL_X = 13;
    static constexpr int OSC_FLT_TYPE_CTRL_Y = 217;
    static constexpr int VU_SYNTH_BUS_CTRL_Y = 217;
    static constexpr int VuXArray[NBR_VU]    = {102, 148, 57, 12};

    using CutoffBundle = mppi::CtrlBundle<pengui::Knob, ZdmMainParamMgr, CutoffCtrlListener>;
    struct Vu
    {
        pengui::VuMeterRail _rail;
        VuMeterMixListener  _listener;
    };

    int init(ZDMalvarinGui& gui);
    // Without the product's DSP part the meters stay still.
    int  build(GuiPaneLayout& layout);
    void show() override {}
    void hide() override {}
    void restore() {}
    // For the owner, before the strip goes while the editor lives on.
    void detach();
    // Detaches whatever the owner left bound.
    ~GuiPaneOscGlobal() override;

    // Nothing in the strip depends on it.
    void set_ui_level_expert(bool flag) noexcept { _expert_flag = flag; }
    void refresh_expert_controls() {}
    void set_global_spl_status(SplProcGuiInterface::GlobStatus) {}
    // Not the filter type: it prints no time.
    void change_time_unit(const mppi::TimeUnit& unit);
    void change_freq_unit(const mppi::FreqUnit& unit);

    bool          is_ui_level_expert() const noexcept { return _expert_flag; }
    KnobBundle&   use_vca() noexcept { return _vca; }
    CutoffBundle& use_flt_freq() noexcept { return _flt_freq; }
    KnobBundle&   use_flt_q() noexcept { return _flt_q; }
    SwitchBundle& use_flt_type() noexcept { return _flt_type; }
    Vu&           use_vu(int i) noexcept { return _vu_arr[i]; }

private:
    bool         _expert_flag = false;
    KnobBundle   _vca;
    CutoffBundle _flt_freq;
    KnobBundle   _flt_q;
    SwitchBundle _flt_type;
    Vu           _vu_arr[NBR_VU];
};
