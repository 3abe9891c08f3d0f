/*
 * Wires the preset panel together in two steps. init() checks the editor and its DSP part, then
 * hands the toolkit the shared preset data, store/load manager, filter and LED manager.
 * connect_controls() attaches the listeners to the controls and registers the same listeners with
 * the toolkit, through which they find one another. The second step needs the first, because the
 * number of presets is read from the data that init() linked.
 */
#include "editor/presetpanel/PanePresetMgr.h"

#include "editor/ZDMalvarinGui.h"
#include "engine/ZDMalvarinDsp.h"

#include "mppi/core/prog/PresetStLdData.h"
#include "pengui/ctrl/button/FlipFlop.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/TextBox.h"

#include <stdexcept>
#include <typeinfo>

namespace
{

constexpr int AUTO_FLAGS = 255;

}  // namespace

// The count given here goes to the toolkit only; get_nbr_presets() reads the one in the preset
// data.
PanePresetMgr::PanePresetMgr(int nbr_presets) : _toolkit(nbr_presets) {}

void PanePresetMgr::init(PresetMgrGuiInterface& gui, mppi::PresetStLdMgr& stld_mgr,
                         mppi::PresetStLdData& stld_data)
{
    // Both casts and the null test come before the first link, so a wrong editor or DSP part
    // throws with the manager still untouched.
    ZDMalvarinGui&      editor  = dynamic_cast<ZDMalvarinGui&>(gui);
    mppi::DspInterface* dsp_ptr = editor.get_dsp();
    if (dsp_ptr == nullptr) { throw std::bad_cast(); }
    ZDMalvarinDsp& dsp = dynamic_cast<ZDMalvarinDsp&>(*dsp_ptr);

    // From here on a non-null use_gui() marks the manager as initialised, which connect_controls()
    // and get_nbr_presets() test.
    set_gui(editor);
    _toolkit.set_stld_data(stld_data);
    _toolkit.set_stld_filter(_filter);
    _toolkit.set_stld_mgr(stld_mgr);
    _toolkit.set_led_mgr(dsp.use_led_mgr());
    _all_listener.set_nbr_preset(stld_data.get_nbr_presets());
}

void PanePresetMgr::connect_controls(pengui::ControlInterface** preset_ctrl_arr,
                                     pengui::FlipFlop& mem_ff, pengui::FlipFlop& scope_ff,
                                     pengui::ControlInterface& all_ctrl,
                                     pengui::ControlInterface& time_ctrl, pengui::TextBox& time_tb,
                                     pengui::TextBox& name_tb, pengui::PushButton& sel_pb)
{
    if (use_gui() == nullptr)
    {
        throw std::logic_error("PanePresetMgr::connect_controls() : Not initialised.");
    }
    const int nbr = get_nbr_presets();
    // Addresses of the elements are handed out below, so the array gets its full size first.
    _number_listener_arr.resize((unsigned long)nbr);
    for (int i = 0; i < nbr; ++i)
    {
        PresetNumberListener& listener = _number_listener_arr[i];
        listener.set_number(i);
        preset_ctrl_arr[i]->set_listener(&listener);
        listener.set_preset_name_display(name_tb);
    }
    mem_ff.set_listener(&_mem_listener);
    scope_ff.set_listener(&_scope_listener);
    all_ctrl.set_listener(&_all_listener);
    time_tb.set_listener(&_time_display_listener);
    time_ctrl.set_listener(&_time_fader_listener);
    name_tb.set_listener(&_name_listener);
    sel_pb.set_listener(&_sel_listener);
    _sel_listener.set_preset_name_display(name_tb);

    _toolkit.set_time_display_listener(_time_display_listener);
    _toolkit.set_time_fader_listener(_time_fader_listener);
    _toolkit.set_scope_listener(_scope_listener);
    _toolkit.set_mem_listener(_mem_listener);
    _toolkit.set_all_listener(_all_listener);
    for (int i = 0; i < nbr; ++i) { _toolkit.set_number_listener(i, _number_listener_arr[i]); }
    _toolkit.set_sel_listener(_sel_listener);
    _toolkit.set_name_tb_listener(_name_listener);

    // The box first prints the time held in the preset data, then the fader goes to the position
    // normalize_time() gives for 0 s. Both wait until the listeners are linked.
    _time_display_listener.print_time(double(_toolkit.use_stld_data().get_transition_time()));
    time_ctrl.set_val_auto(PresetTimeFaderListener::normalize_time(0.0), AUTO_FLAGS);
}

int PanePresetMgr::get_nbr_presets() const
{
    const mppi::PresetListenerToolkitBase& toolkit = _toolkit;
    // The editor is tested first, since the toolkit has no preset data before init().
    return (use_gui() == nullptr) ? 0 : toolkit.use_stld_data().get_nbr_presets();
}

void PanePresetMgr::set_nbr_decimal_digits_for_trans_time(int nbr)
{
    _time_display_listener.set_nbr_decimal_digits(nbr);
}

void PanePresetMgr::set_digits_width_for_trans_time(int width, bool right_align_flag)
{
    _time_display_listener.set_digits_width(width);
    _time_display_listener.set_right_align_flag(right_align_flag);
}
