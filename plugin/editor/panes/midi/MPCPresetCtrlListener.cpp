/*
 * Keeps a popup menu, a preset parameter and a name display in step. A chosen entry calls
 * select_preset, which sends the normalized number to the command sink and prints the name at
 * once. A value arriving through change_num_val moves the check mark and prints the name too.
 * build_menu has to run before the menu has anything to show, and each run clears the list before
 * linking the member entries again.
 */
#include "editor/panes/midi/MPCPresetCtrlListener.h"

#include "editor/panes/midi/MenuPopUp.h"

#include "basic/fnc.h"
#include "mppi/hp/HPGuiCmdInterface.h"
#include "mppi/mpc/MPCPresetConf.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/menu/TextBox.h"

namespace
{

constexpr char TITLE_0[] = "MIDI Preset";

}  // namespace

int MPCPresetMenuListener::do_act()
{
    if (_owner_ptr != nullptr) { _owner_ptr->select_preset(_preset); }
    return 0;
}

MPCPresetCtrlListener::MPCPresetCtrlListener(const mppi::MPCPresetConf& conf)
    : _nbr_presets(conf.get_nbr_presets())
{
    // One entry more than there are presets: 3 presets give 4 entries, "Custom" at 0 and presets 0
    // to 2 at 1 to 3.
    _entry_arr.resize(static_cast<unsigned long>(_nbr_presets + 1));
}

void MPCPresetCtrlListener::print(char* txt_0, long max_len, double val_nat) const
{
    // Terminated first, so that the caller gets an empty text when no parameter is bound.
    txt_0[0] = '\0';
    if (use_param() != nullptr) { use_param()->print_val(txt_0, max_len, val_nat); }
}

void MPCPresetCtrlListener::show(double val_nat)
{
    if (_display_ptr == nullptr) { return; }
    char txt_0[128];
    print(txt_0, sizeof(txt_0), val_nat);
    _display_ptr->set_text(txt_0);
}

void MPCPresetCtrlListener::build_menu()
{
    _menu.clear();
    _menu.set_label(TITLE_0);
    _title.set_label(TITLE_0);
    _menu.push_back(_title);
    for (int k = 0; k < get_nbr_entries(); ++k)
    {
        ItemBundle& entry  = _entry_arr[k];
        const int   preset = k - 1;
        if (k == 0) { entry._item.set_label("Custom"); }
        else
        {
            char txt_0[32];
            txt_0[0] = '\0';
            if (use_param() != nullptr)
            {
                // The round trip through the normalized range prints the natural value the
                // parameter itself gives for this preset.
                print(txt_0, sizeof(txt_0),
                      use_param()->denormalize_val(use_param()->normalize_val(preset)));
            }
            entry._item.set_label(txt_0);
        }
        entry._listener.init(*this, preset);
        entry._item.set_listener(entry._listener);
        _menu.push_back(entry._item);
    }
}

void MPCPresetCtrlListener::open_menu()
{
    if (!has_ci()) { return; }
    stop_menu(use_ci());
    request_menu(use_ci(), _menu);
}

void MPCPresetCtrlListener::send_custom_event(long event, void* /*data_ptr*/)
{
    if (event == 0) { open_menu(); }
}

void MPCPresetCtrlListener::select_preset(int preset)
{
    const mppi::NormalizedParamInterface* param_ptr = use_param();
    if (param_ptr == nullptr) { return; }
    const float norm = param_ptr->normalize_val(preset);
    // Without a command sink nothing is written, but the display still changes to the chosen name.
    if (get_cmd() != nullptr) { get_cmd()->set_param(get_param_index(), norm); }
    show(param_ptr->denormalize_val(norm));
}

double MPCPresetCtrlListener::change_num_val(double val, int priority)
{
    val = pengui::DefaultEventListener::change_num_val(val, priority);
    if (use_param() == nullptr) { return val; }
    refresh_menu(basic::round_int(use_param()->denormalize_val(float(val))));
    update_text(val);
    return val;
}

void MPCPresetCtrlListener::refresh_menu(int preset)
{
    // Preset 2 checks entry 3 and -1 checks "Custom"; a number beyond the last preset leaves all
    // entries unchecked.
    for (int k = 0; k < get_nbr_entries(); ++k) { _entry_arr[k]._item.set_check(k == preset + 1); }
}

void MPCPresetCtrlListener::update_text(double val)
{
    if (use_param() != nullptr) { show(use_param()->denormalize_val(float(val))); }
}
