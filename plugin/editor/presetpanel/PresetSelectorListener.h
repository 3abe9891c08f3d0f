#pragma once

#include "editor/presetpanel/PresetSelPaneListenerBase.h"

#include "basic/DynArray.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/MenuListenerInterface.h"

class PresetMemListener;
class PresetSelectorListener;

// One line of the selector's menu: makes its preset current, then loads or stores it.
class PresetSelectorMenuListener : public pengui::MenuListenerInterface
{
public:
    void init(int n, PresetSelectorListener& sel) noexcept
    {
        _number  = n;
        _sel_ptr = &sel;
    }

protected:
    int do_act() override;

private:
    PresetSelectorListener* _sel_ptr = nullptr;  // not owned
    int                     _number  = -1;
};

// The panel's selector button: pops up a menu of the editor bank's presets, titled after the
// memory switch, with the current preset checked. The lines are rebuilt at each opening and live
// until the next one, since the shown menu refers to them. Editor thread only.
class PresetSelectorListener : public PresetSelPaneListenerBase
{
public:
    static constexpr char TITLE_LOAD_0[]  = "Load preset";
    static constexpr char TITLE_STORE_0[] = "Store preset";

    struct ItemBundle
    {
        pengui::MenuItem           _item;
        PresetSelectorMenuListener _listener;
    };

    // The memory switch is reached through the toolkit; in the panel both are this one.
    explicit PresetSelectorListener(PresetMemListener& mem) noexcept : _mem(mem) {}

    void send_custom_event(long event, void* data_ptr) override;
    // The window's answer to the menu request.
    int  open_menu_and_let_user_choose_preset();
    void build_menu();
    // Preset n becomes current, then is stored or loaded as the memory switch says.
    void load_or_store(int n);

    void               set_preset_name_display(pengui::TextBox& tb) noexcept { _name_tb_ptr = &tb; }
    PresetMemListener& use_mem_listener() noexcept { return _mem; }
    pengui::MenuList&  use_menu() noexcept { return _menu; }
    const pengui::MenuList& use_menu() const noexcept { return _menu; }

private:
    PresetMemListener&          _mem;
    pengui::MenuList            _menu;
    pengui::MenuDelimiter       _title;
    basic::DynArray<ItemBundle> _item_arr;
    pengui::TextBox*            _name_tb_ptr = nullptr;  // not owned
};
