#pragma once

#include "editor/GuiPart.h"
#include "editor/panes/main/ParamMidiCmdSourceInterface.h"
#include "editor/panes/midi/MPCPresetCtrlListener.h"
#include "editor/panes/midi/MPCPresetTbListener.h"
#include "editor/panes/midi/MPCSelListener.h"
#include "editor/panes/midi/MPCSelModeListener.h"

#include "basic/SharedPtr.h"
#include "mppi/gui/panel/MCGroupMgr.h"
#include "mppi/hp/HPMasterMgr.h"
#include "mppi/mpc/MPCSelMode.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/TextBox.h"

#include <map>
#include <vector>

namespace mppi
{
class ParamMidiCmdMain;
class ParamMidiCmdMod;
}  // namespace mppi

// The MIDI-mapping pane: one MIDI-control group (source, sensitivity, curve) per parameter that
// takes MIDI modulation, of which the selected one shows in the editor's edit group, the preset
// button and name of the MIDI-control presets, the parameter selector and the switch that lets
// the modulation controls select their parameter's group. The editor constructs and destroys it
// with its other parts; init and build are for an editor that shows the pane. Teardown releases
// members in reverse order and touches no editor, manager or control: it works from any state.
// GUI thread only.
class GuiMidi : public GuiPart
{
public:
    using GroupMap = std::map<int, basic::SharedPtr<mppi::MCGroupMgr>>;

    static constexpr int PRESET_CTRL_X   = 319;
    static constexpr int PRESET_CTRL_Y   = 37;
    static constexpr int PRESET_TB_X     = 343;
    static constexpr int PRESET_TB_Y     = 40;
    static constexpr int PRESET_TB_W     = 130;
    static constexpr int PRESET_TB_H     = 13;
    static constexpr int SEL_USED_CTRL_X = 293;
    static constexpr int SEL_USED_CTRL_Y = 4;
    static constexpr int SEL_MODE_CTRL_X = 318;
    static constexpr int SEL_MODE_CTRL_Y = 9;
    static constexpr int NAME_TB_X       = 54;
    static constexpr int NAME_TB_Y       = 5;
    static constexpr int NAME_TB_W       = 242;
    static constexpr int NAME_TB_H       = 15;
    static constexpr int SRC_CTRL_X      = 49;
    static constexpr int SRC_CTRL_Y      = 38;
    static constexpr int SRC_TB_X        = 54;
    static constexpr int SRC_TB_Y        = 27;
    static constexpr int SRC_TB_W        = 106;
    static constexpr int SRC_TB_H        = 15;
    static constexpr int CURVE_CTRL_X    = 188;
    static constexpr int CURVE_CTRL_Y    = 47;
    static constexpr int CURVE_DISP_X    = 195;
    static constexpr int CURVE_DISP_Y    = 23;
    static constexpr int SENS_CTRL_X     = 298;
    static constexpr int SENS_CTRL_Y     = 26;
    static constexpr int SENS_TB_X       = 257;
    static constexpr int SENS_TB_Y       = 41;
    static constexpr int SENS_TB_W       = 32;
    static constexpr int SENS_TB_H       = 15;

    // The curve spin moves one of the 26 curves per quick step.
    static constexpr double CURVE_STEP = 0.04;
    // Packed red 16, green 24, blue 8.
    static constexpr long TB_COLOR = 1054728;

    GuiMidi();
    GuiMidi(const GuiMidi&)            = delete;
    GuiMidi& operator=(const GuiMidi&) = delete;
    ~GuiMidi() override                = default;

    // Binds the pane to the editor's hidden parameters, DSP part and MIDI-control manager and
    // makes the groups; 0. Throws std::bad_cast when the editor's DSP part is not the product's.
    int  init(ZDMalvarinGui& gui);
    void init_mcl(int index, mppi::MCGroupMgr& group);
    void init_tb(pengui::TextBox& tb, int w, int h, bool editable_flag);
    // Places the pane's own controls in the edit group and selects the first group; 0.
    int  build();
    void restore() {}

    // A command selecting the group of the parameter; empty when it has none.
    basic::SharedPtr<mppi::ParamMidiCmdMain> create_cmd_for_main_param(int index);
    basic::SharedPtr<mppi::ParamMidiCmdMod>  create_cmd_for_mod_param(int index);
    // The same commands for the editor's panel set-ups, which take them as plain panels.
    ParamMidiCmdSourceInterface& use_cmd_source() noexcept { return _cmd_source; }

    pengui::PushButton&    use_preset_ctrl() noexcept { return _preset_ctrl; }
    MPCPresetCtrlListener& use_preset_listener() noexcept { return _preset_listener; }
    pengui::TextBox&       use_preset_tb() noexcept { return _preset_tb; }
    MPCPresetTbListener&   use_preset_tb_listener() noexcept { return _preset_tb_listener; }
    pengui::PushButton&    use_sel_used_ctrl() noexcept { return _sel_used_ctrl; }
    MPCSelListener&        use_sel_listener() noexcept { return _sel_listener; }
    mppi::HPMasterMgr&     use_master_mgr() noexcept { return _master_mgr; }
    GroupMap&              use_group_map() noexcept { return _group_map; }
    mppi::MPCSelMode&      use_sel_mode() noexcept { return _sel_mode; }
    pengui::FlipFlop&      use_sel_mode_ctrl() noexcept { return _sel_mode_ctrl; }
    MPCSelModeListener&    use_sel_mode_listener() noexcept { return _sel_mode_listener; }

private:
    class CmdSource : public ParamMidiCmdSourceInterface
    {
    public:
        explicit CmdSource(GuiMidi& midi) noexcept : _midi(midi) {}
        basic::SharedPtr<mppi::NumParamMgrInterface2> create_cmd_for_main_param(int index) override;
        basic::SharedPtr<mppi::NumParamMgrInterface2> create_cmd_for_mod_param(int index) override;

    private:
        GuiMidi& _midi;
    };

    ZDMalvarinGui& use_gui_checked(const char* op_0) const;
    // Null when the parameter has no group.
    mppi::MCGroupMgr* find_group(int index) const;

    pengui::PushButton    _preset_ctrl;
    MPCPresetCtrlListener _preset_listener;
    pengui::TextBox       _preset_tb;
    MPCPresetTbListener   _preset_tb_listener;
    std::vector<double>   _unused_val_arr;  // kept for the layout of the members; never used
    pengui::PushButton    _sel_used_ctrl;
    MPCSelListener        _sel_listener;
    mppi::HPMasterMgr     _master_mgr;
    GroupMap              _group_map;
    mppi::MPCSelMode      _sel_mode;
    pengui::FlipFlop      _sel_mode_ctrl;
    MPCSelModeListener    _sel_mode_listener;
    CmdSource             _cmd_source{*this};
};
