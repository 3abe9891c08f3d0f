#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/menu/Menu.h"
#include "pengui/menu/PopupMenu.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pengui
{

class BackendInterface;
class MenuList;

// The pop-up menu of a platform window: builds the back end's menus from the request's tree,
// shows them at the pointer, maps the chosen line back to its item and runs the item's listener
// before begin returns. GUI thread only.
class MenuMachO : public Menu
{
public:
    using ChoiceMap = std::map<long, int>;  // (menu id << 16) | line -> item id

    static constexpr int  FIRST_MENU_ID = 1;
    static constexpr int  MAX_MENU_ID   = 255;
    static constexpr int  PLACEMENT_OFS = 5;
    static constexpr long MIN_CHOICE    = 0x10000;  // lower values name no menu
    static constexpr int  MENU_STR_SIZE = 256;      // length byte and up to 255 characters

    MenuMachO(WindowInterface& window, BackendInterface& backend);
    ~MenuMachO() override;

    // Builds a menu and its sub-menus from the list and inserts them into the back end's list;
    // null when the back end cannot make one of them.
    PopupMenu* create_menu(const MenuList& list);
    // Shows the root menu at pos; answers -1 without one, 0 without a choice, otherwise the
    // listener's answer.
    int run(Coord2D& pos);
    // out needs MENU_STR_SIZE bytes: the length byte, then the label cut to 255 bytes with the
    // bytes that menus read as commands replaced.
    static void convert_to_menu_str(unsigned char* out_ptr, std::string label);
    int         get_unique_menu_id();

    PopupMenu*       use_root_menu() const noexcept { return _root_uptr.get(); }
    int              get_nbr_sub_menus() const noexcept { return int(_sub_menu_arr.size()); }
    const ChoiceMap& get_choice_map() const noexcept { return _choice_map; }
    const Coord2D&   get_pos() const noexcept { return _pos; }

protected:
    int do_begin(const MenuRequest& request) override;
    int do_stop() override;

private:
    std::unique_ptr<PopupMenu> build_menu(const MenuList& list);
    void                       release_menus();

    BackendInterface&                       _backend;
    std::unique_ptr<PopupMenu>              _root_uptr;
    int                                     _menu_id_counter = FIRST_MENU_ID;
    Coord2D                                 _pos;
    ChoiceMap                               _choice_map;
    std::vector<std::unique_ptr<PopupMenu>> _sub_menu_arr;
};

}  // namespace pengui
