#pragma once

#include "basic/DynArray.h"
#include "mppi/hp/HPListenerBase.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/MenuListenerInterface.h"

namespace mppi
{
class MPCPresetConf;
}
namespace pengui
{
class TextBox;
}
class MPCPresetCtrlListener;

// One line of the preset menu: choosing it selects its preset (-1: "Custom").
class MPCPresetMenuListener : public pengui::MenuListenerInterface
{
public:
    void init(MPCPresetCtrlListener& owner, int preset) noexcept
    {
        _owner_ptr = &owner;
        _preset    = preset;
    }
    MPCPresetCtrlListener* use_owner() const noexcept { return _owner_ptr; }
    int                    get_preset() const noexcept { return _preset; }

protected:
    int do_act() override;  // 0

private:
    MPCPresetCtrlListener* _owner_ptr = nullptr;  // not owned
    int                    _preset    = 0;
};

// The preset button of the MIDI-mapping pane, bound to the hidden preset number: its menu lists
// "Custom" and the configured presets; a choice writes the preset number through the command
// sink. Every change of the preset number checks its entry and shows its name in the display.
// The menu is built once the parameter is bound (build_menu). GUI thread only.
class MPCPresetCtrlListener : public mppi::HPListenerBase
{
public:
    explicit MPCPresetCtrlListener(const mppi::MPCPresetConf& conf);
    MPCPresetCtrlListener(const MPCPresetCtrlListener&)            = delete;
    MPCPresetCtrlListener& operator=(const MPCPresetCtrlListener&) = delete;

    void   set_display(pengui::TextBox& tb) noexcept { _display_ptr = &tb; }
    void   build_menu();
    void   open_menu();
    void   send_custom_event(long event, void* data_ptr) override;  // 0: opens the menu
    void   select_preset(int preset);
    double change_num_val(double val, int priority) override;
    // Entry k checked exactly when k = preset + 1.
    void refresh_menu(int preset);
    void update_text(double val);

    int                     get_nbr_presets() const noexcept { return _nbr_presets; }
    int                     get_nbr_entries() const noexcept { return int(_entry_arr.size()); }
    pengui::MenuList&       use_menu() noexcept { return _menu; }
    const pengui::MenuItem& use_entry(int k) const noexcept { return _entry_arr[k]._item; }

    struct ItemBundle
    {
        pengui::MenuItem      _item;
        MPCPresetMenuListener _listener;
    };

private:
    // The parameter's text for a natural value, "" without a parameter.
    void print(char* txt_0, long max_len, double val_nat) const;
    void show(double val_nat);

    pengui::TextBox*            _display_ptr = nullptr;  // not owned
    pengui::MenuList            _menu;
    pengui::MenuDelimiter       _title;
    basic::DynArray<ItemBundle> _entry_arr;  // "Custom", then preset k at k + 1
    int                         _nbr_presets = 0;
};
