#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/menu/PopupMenu.h"

#include <map>
#include <memory>

namespace pengui
{

// What a back end offers for pop-up menus: it makes menus, keeps the list of inserted ones by id
// (sub-menus are found there), measures them and shows one at a screen position until the user
// chooses a line or dismisses it. GUI thread only.
class MenuPresenterInterface
{
public:
    MenuPresenterInterface()                                         = default;
    MenuPresenterInterface(const MenuPresenterInterface&)            = delete;
    MenuPresenterInterface& operator=(const MenuPresenterInterface&) = delete;
    virtual ~MenuPresenterInterface()                                = default;

    // Null when the platform cannot make one.
    std::unique_ptr<PopupMenu> new_menu(int id) { return do_new_menu(id); }

    // An inserted menu can be found by its id until it is deleted; a later insert with the same
    // id replaces the entry.
    void       insert_menu(PopupMenu& menu) { _menu_map[menu.get_id()] = &menu; }
    void       delete_menu(int id) { _menu_map.erase(id); }
    PopupMenu* get_menu_handle(int id) const noexcept;
    int        get_nbr_inserted_menus() const noexcept { return int(_menu_map.size()); }

    // Height in pixels of the menu as shown.
    virtual int get_menu_height(const PopupMenu& menu) const = 0;
    // Shows the menu with its top-left corner at pos (screen coordinates) and answers
    // PopupMenu::make_choice of the chosen line, or PopupMenu::NO_CHOICE. Lines that cannot be
    // chosen are never answered.
    virtual long pop_up_menu_select(const PopupMenu& root, const Coord2D& pos) = 0;

protected:
    virtual std::unique_ptr<PopupMenu> do_new_menu(int id) = 0;

private:
    std::map<int, PopupMenu*> _menu_map;  // not owned
};

}  // namespace pengui
