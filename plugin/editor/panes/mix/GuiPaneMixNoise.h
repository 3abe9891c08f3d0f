#pragma once

#include "editor/GuiPart.h"
#include "editor/PaneMgrInterface.h"
#include "editor/panes/common/PaneCtrlBundles.h"
#include "editor/panes/osc/GuiPaneOscPlMgr.h"

class GuiPaneLayout;

// Mixer part of the noise generator: gain, colour, balance and stereo switch. It has no
// time-unit operation: the oscillator pane does not tell its managers. GUI thread only.
class GuiPaneMixNoise : public GuiPart, public PaneInterface
{
public:
    static constexpr int GAIN_INDEX   = 319;
    static constexpr int COLOR_INDEX  = 333;
    static constexpr int BAL_INDEX    = 347;
    static constexpr int STEREO_INDEX = 361;

    static constexpr int GAIN_X   = 46;
    static constexpr int GAIN_Y   = 176;
    static constexpr int COLOR_X  = 23;
    static constexpr int COLOR_Y  = 225;
    static constexpr int BAL_X    = 144;
    static constexpr int BAL_Y    = 71;
    static constexpr int STEREO_X = 58;
    static constexpr int STEREO_Y = 138;

    int  init(ZDMalvarinGui& gui);
    int  build(GuiPaneLayout& layout);
    void show() override {}
    void hide() override {}
    void restore() {}
    // For the owner, before the pane goes while the editor lives on.
    void detach();

    KnobBundle&             use_gain() noexcept { return _gain; }
    KnobBundle&             use_color() noexcept { return _color; }
    FaderBundle&            use_bal() noexcept { return _bal; }
    FlipFlopBundle&         use_stereo() noexcept { return _stereo; }
    GuiPaneOscNoiseBalMgr&  use_noise_bal_mgr() noexcept { return _noise_bal_mgr; }
    GuiPaneOscNoiseGainMgr& use_noise_gain_mgr() noexcept { return _noise_gain_mgr; }

private:
    KnobBundle             _gain;
    KnobBundle             _color;
    FaderBundle            _bal;
    FlipFlopBundle         _stereo;
    GuiPaneOscNoiseBalMgr  _noise_bal_mgr;
    GuiPaneOscNoiseGainMgr _noise_gain_mgr;
};
