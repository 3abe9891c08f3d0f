#pragma once

#include "editor/GuiPart.h"
#include "editor/presetpanel/PresetAllListener.h"
#include "editor/presetpanel/PresetMemListener.h"
#include "editor/presetpanel/PresetNameTbListener.h"
#include "editor/presetpanel/PresetNumberListener.h"
#include "editor/presetpanel/PresetScopeListener.h"
#include "editor/presetpanel/PresetSelectorListener.h"
#include "editor/presetpanel/PresetTimeDisplayListener.h"
#include "editor/presetpanel/PresetTimeFaderListener.h"
#include "editor/presetpanel/ZdmPresetPaneToolkit.h"

#include "basic/DynArray.h"
#include "presets/mgr/PresetEditorInterfaces.h"
#include "presets/mgr/PresetStLdFilter.h"

namespace pengui
{
class ControlInterface;
class FlipFlop;
class PushButton;
class TextBox;
}  // namespace pengui

// The preset panel's manager: owns every listener of the panel, the toolkit that links them to
// each other and to the shared preset objects, and the panel's exclusion filter (0: nothing
// excluded). The preset section owns the controls and hands them to connect_controls once,
// after init. Editor thread only.
class PanePresetMgr : public GuiPart, public PanePresetMgrInterface
{
public:
    explicit PanePresetMgr(int nbr_presets);
    PanePresetMgr(const PanePresetMgr&)            = delete;
    PanePresetMgr& operator=(const PanePresetMgr&) = delete;
    ~PanePresetMgr() override                      = default;

    // PanePresetMgrInterface. gui must be the product's editor on the product's DSP part
    // (std::bad_cast otherwise, and nothing is linked).
    void init(PresetMgrGuiInterface& gui, mppi::PresetStLdMgr& stld_mgr,
              mppi::PresetStLdData& stld_data) override;

    // preset_ctrl_arr holds one control per preset. Leaves the transition time at 0 s.
    void connect_controls(pengui::ControlInterface** preset_ctrl_arr, pengui::FlipFlop& mem_ff,
                          pengui::FlipFlop& scope_ff, pengui::ControlInterface& all_ctrl,
                          pengui::ControlInterface& time_ctrl, pengui::TextBox& time_tb,
                          pengui::TextBox& name_tb, pengui::PushButton& sel_pb);

    // 0 before init.
    int  get_nbr_presets() const;
    void set_nbr_decimal_digits_for_trans_time(int nbr);
    void set_digits_width_for_trans_time(int width, bool right_align_flag);

    ZdmPresetPaneToolkit&      use_toolkit() noexcept { return _toolkit; }
    PresetStLdFilter&          use_stld_filter() noexcept { return _filter; }
    PresetMemListener&         use_mem_listener() noexcept { return _mem_listener; }
    PresetScopeListener&       use_scope_listener() noexcept { return _scope_listener; }
    PresetAllListener&         use_all_listener() noexcept { return _all_listener; }
    PresetSelectorListener&    use_sel_listener() noexcept { return _sel_listener; }
    PresetNameTbListener&      use_name_listener() noexcept { return _name_listener; }
    PresetTimeDisplayListener& use_time_display_listener() noexcept
    {
        return _time_display_listener;
    }
    PresetTimeFaderListener& use_time_fader_listener() noexcept { return _time_fader_listener; }
    basic::DynArray<PresetNumberListener>& use_number_listeners() noexcept
    {
        return _number_listener_arr;
    }

private:
    PresetMemListener                     _mem_listener;
    PresetScopeListener                   _scope_listener;
    PresetAllListener                     _all_listener;
    PresetSelectorListener                _sel_listener{_mem_listener};
    basic::DynArray<PresetNumberListener> _number_listener_arr;
    PresetNameTbListener                  _name_listener;
    PresetTimeDisplayListener             _time_display_listener;
    PresetTimeFaderListener               _time_fader_listener;
    ZdmPresetPaneToolkit                  _toolkit;
    PresetStLdFilter                      _filter;
};
