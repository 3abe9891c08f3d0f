#pragma once

#include "editor/GuiPart.h"
#include "editor/sections/TempoListeners.h"

#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/pot/Spin.h"
#include "pengui/menu/TextBox.h"

// The tempo panel: a spin and a text box on host parameter 0, the tempo. While the host supplies
// the tempo the spin is out of the window and the box is read-only; otherwise both edit it. The
// two unit toggles are kept for editions that place them; this one does not. Editor thread only:
// the host's tempo reaches it through the editor's set_tempo.
class GuiTempo : public GuiPart
{
public:
    static constexpr int  VAL_CTRL_X        = 403;
    static constexpr int  VAL_CTRL_Y        = 25;
    static constexpr int  VAL_DISP_X        = 322;
    static constexpr int  VAL_DISP_Y        = 22;
    static constexpr int  VAL_DISP_W        = 50;
    static constexpr int  VAL_DISP_H        = 10;
    static constexpr int  VAL_DISP_BB_LEFT  = 0;
    static constexpr int  VAL_DISP_BB_TOP   = 0;
    static constexpr int  VAL_DISP_BB_RIGHT = 50;
    static constexpr int  VAL_DISP_BB_BOT   = 10;
    static constexpr long VAL_COLOR         = 1054728;
    static constexpr int  TIME_UNIT_X       = 999;
    static constexpr int  TIME_UNIT_Y       = 999;
    static constexpr int  FREQ_UNIT_X       = 999;
    static constexpr int  FREQ_UNIT_Y       = 999;

    static constexpr int  CGI_TEMPO   = 0;  // the layout's control-group item of this panel
    static constexpr int  TEMPO_PARAM = 0;  // host parameter index of the tempo
    static constexpr char TB_TEXT[]   = "1234567";
    static constexpr char TB_LEGEND[] = "Tempo :";

    GuiTempo() = default;

    int  init(ZDMalvarinGui& gui);
    int  build();
    void restore() {}
    // Shows or hides the spin after the host's answer; nothing before the build.
    void check_tempo_ctrl();
    // The host supplies the tempo ("can_tempo" above 0); stored, nothing else.
    bool check_host_can_tempo();
    // While the host supplies the tempo, the audio thread takes it at its next block, after the
    // editor heard of it: the editor's timer calls this to show the tempo the DSP part runs at.
    void follow_host_tempo();

    bool is_host_can_tempo() const noexcept { return _host_can_tempo_flag; }
    bool is_spin_shown() const noexcept { return _spin_shown_flag; }

    pengui::Spin&         use_spin() noexcept { return _spin; }
    TempoCtrlListener&    use_ctrl_listener() noexcept { return _ctrl_listener; }
    pengui::TextBox&      use_tb() noexcept { return _tb; }
    TempoTextBoxListener& use_tb_listener() noexcept { return _tb_listener; }
    pengui::FlipFlop&     use_time_unit_ff() noexcept { return _time_unit_ff; }
    TempoUnitListener&    use_time_unit_listener() noexcept { return _time_unit_listener; }
    pengui::FlipFlop&     use_freq_unit_ff() noexcept { return _freq_unit_ff; }
    FreqUnitListener&     use_freq_unit_listener() noexcept { return _freq_unit_listener; }

private:
    pengui::Spin         _spin;
    TempoCtrlListener    _ctrl_listener;
    pengui::TextBox      _tb;
    TempoTextBoxListener _tb_listener;
    pengui::FlipFlop     _time_unit_ff;
    TempoUnitListener    _time_unit_listener;
    pengui::FlipFlop     _freq_unit_ff;
    FreqUnitListener     _freq_unit_listener;
    bool                 _host_can_tempo_flag = false;
    bool                 _spin_shown_flag     = false;
    bool                 _built_flag          = false;
    float                _followed_val        = -1.f;  // the tempo's value last shown by follow
};
