#pragma once

#include "editor/GuiPart.h"

#include "basic/DynArray.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/pot/Knob.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/TextBox.h"

#include <string>

class PanePresetMgr;

// The preset panel's controls: twelve preset buttons laid out as one keyboard octave, the all
// button, the memory switch, the name box and the selector button, connected to the panel
// manager that the editor's preset manager owns. The scope switch, the time knob and the time
// box are connected but never placed: the scope stays whole and the transition time 0 s.
// Editor thread only.
class GuiPresets : public GuiPart
{
public:
    static constexpr int  STEP            = 16;
    static constexpr int  ALL_X           = 54;
    static constexpr int  ALL_Y           = 52;
    static constexpr int  MEM_X           = 63;
    static constexpr int  MEM_Y           = 37;
    static constexpr int  NAME_X          = 11;
    static constexpr int  NAME_Y          = 20;
    static constexpr int  SEL_X           = 10;
    static constexpr int  SEL_Y           = 30;
    static constexpr int  NAME_W          = 112;
    static constexpr int  NAME_H          = 10;
    static constexpr char NAME_LEGEND_0[] = "Preset Name :";

    GuiPresets()                             = default;
    GuiPresets(const GuiPresets&)            = delete;
    GuiPresets& operator=(const GuiPresets&) = delete;
    ~GuiPresets() override                   = default;

    // After the preset manager's init; std::bad_cast when the editor's preset manager has no
    // panel manager of the product.
    int  init(ZDMalvarinGui& gui);
    int  build();
    void restore() {}

    // The DSP part's program name in the name box: at once (the editor opens), or once it
    // changed since it was last shown (the host restored a state or chose a program). The
    // editor's timer follows it.
    void show_program_name();
    void follow_program_name();

    // Button i with variant i + 1 of its pictures at (x0 + slot * step, y).
    void build_pst_pb(int i, int x0, int step, int y, int slot);
    void init_tb_preset_name(pengui::TextBox& tb);

    PanePresetMgr*      use_pane_mgr() const noexcept { return _pane_mgr_ptr; }
    pengui::PushButton& use_button(int i) noexcept { return _button_arr[i]; }
    int                 get_nbr_buttons() const noexcept { return int(_button_arr.size()); }
    pengui::FlipFlop&   use_mem_ff() noexcept { return _mem_ff; }
    pengui::FlipFlop&   use_scope_ff() noexcept { return _scope_ff; }
    pengui::Knob&       use_time_knob() noexcept { return _time_knob; }
    pengui::TextBox&    use_time_tb() noexcept { return _time_tb; }
    pengui::TextBox&    use_name_tb() noexcept { return _name_tb; }
    pengui::PushButton& use_sel_pb() noexcept { return _sel_pb; }

private:
    PanePresetMgr*                      _pane_mgr_ptr = nullptr;  // not owned
    basic::DynArray<pengui::PushButton> _button_arr;              // presets, then the all button
    pengui::FlipFlop                    _mem_ff;
    pengui::FlipFlop                    _scope_ff;
    pengui::Knob                        _time_knob;
    pengui::TextBox                     _time_tb;
    pengui::TextBox                     _name_tb;
    pengui::PushButton                  _sel_pb;
    std::string                         _shown_program_name;
};
