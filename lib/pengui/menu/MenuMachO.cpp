/*
 * Turns a request's menu tree into back end menus, shows them and runs the chosen item's listener.
 * do_begin clears old menus, builds the new ones through create_menu, then calls run, which blocks
 * in the presenter until the user is done. While building, build_menu fills _choice_map, and run
 * uses it to get from the answered menu and line back to an item id. The presenter holds plain
 * pointers to menus owned here, so release_menus has to take them out of its list before they are
 * freed.
 */
#include "pengui/menu/MenuMachO.h"

#include "pengui/win/BackendInterface.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/MenuListenerInterface.h"
#include "pengui/menu/MenuPresenterInterface.h"
#include "pengui/menu/MenuRequest.h"

#include <algorithm>

namespace pengui
{

MenuMachO::MenuMachO(WindowInterface& window, BackendInterface& backend) : _backend(backend)
{
    set_window(window);
}

// The back end's list must not keep pointers to menus that go away with this object.
MenuMachO::~MenuMachO() { release_menus(); }

int MenuMachO::do_begin(const MenuRequest& request)
{
    release_menus();  // what an earlier request left without stop
    _menu_id_counter = FIRST_MENU_ID;
    // The request's position is an offset from the pointer, read once here.
    _pos             = request.get_pos() + _backend.get_mouse_pos();
    set_menu_data(request.use_menu_data());
    if (create_menu(request.use_menu_data()) == nullptr)
    {
        // The window calls no stop after a failed begin: nothing half built may stay.
        release_menus();
        return -1;
    }
    // The answer of run is dropped: begin answers 0 also when the user dismisses the menu or the
    // listener answers an error. The menus stay until stop.
    run(_pos);
    return 0;
}

int MenuMachO::do_stop()
{
    release_menus();
    return 0;
}

void MenuMachO::release_menus()
{
    MenuPresenterInterface& presenter = _backend.use_menu_presenter();
    // The id is read from the menu itself, so the entry must go before the reset.
    if (_root_uptr != nullptr) { presenter.delete_menu(_root_uptr->get_id()); }
    _root_uptr.reset();
    for (const auto& sub_uptr : _sub_menu_arr) { presenter.delete_menu(sub_uptr->get_id()); }
    _sub_menu_arr.clear();
    _choice_map.clear();
}

int MenuMachO::get_unique_menu_id()
{
    const MenuPresenterInterface& presenter = _backend.use_menu_presenter();
    // Ids that other menus hold in the presenter's list are skipped. The counter is still needed,
    // as a menu is inserted only after its sub-menus are built: with an empty list the root takes
    // 2 and its first sub-menu 3, though 2 is not yet listed.
    int                           id        = _menu_id_counter + 1;
    while (presenter.get_menu_handle(id) != nullptr) { ++id; }
    if (id <= MAX_MENU_ID) { _menu_id_counter = id; }
    else { ++_menu_id_counter; }
    return _menu_id_counter;
}

PopupMenu* MenuMachO::create_menu(const MenuList& list)
{
    _root_uptr = build_menu(list);
    return _root_uptr.get();
}

// Works depth first: a sub-menu is complete and inserted before its parent gets the line that
// opens it.
std::unique_ptr<PopupMenu> MenuMachO::build_menu(const MenuList& list)
{
    MenuPresenterInterface&    presenter = _backend.use_menu_presenter();
    std::unique_ptr<PopupMenu> menu_uptr = presenter.new_menu(get_unique_menu_id());
    if (menu_uptr == nullptr) { return nullptr; }
    PopupMenu& menu = *menu_uptr;

    int line = 0;
    for (int k = 0; k < list.get_size(); ++k)
    {
        const MenuNodeInterface* node_ptr = list.use_node(k);
        if (node_ptr == nullptr || !node_ptr->is_visible()) { continue; }
        ++line;
        if (const auto* sub_list_ptr = dynamic_cast<const MenuList*>(node_ptr))
        {
            std::unique_ptr<PopupMenu> sub_uptr = build_menu(*sub_list_ptr);
            // The menu being built is not inserted yet, so it can be freed here. Sub-menus already
            // finished are in _sub_menu_arr, where release_menus finds them.
            if (sub_uptr == nullptr) { return nullptr; }
            // Read before the move, which leaves sub_uptr null.
            const int sub_id = sub_uptr->get_id();
            _sub_menu_arr.push_back(std::move(sub_uptr));
            menu.append(PopupMenu::LineType::ITEM, node_ptr->get_label());
            menu.set_item_cmd(line, PopupMenu::CMD_HIERARCHICAL);
            // The mark of such a line holds the sub-menu's id, so it has no room for a check mark.
            menu.set_item_mark(line, sub_id);
        }
        else if (const auto* item_ptr = dynamic_cast<const MenuItem*>(node_ptr))
        {
            menu.append(PopupMenu::LineType::ITEM, item_ptr->get_label());
            _choice_map[PopupMenu::make_choice(menu.get_id(), line)] = item_ptr->get_id();
            if (item_ptr->is_disable()) { menu.disable_item(line); }
            if (item_ptr->is_checked()) { menu.set_item_mark(line, PopupMenu::MARK_CHECK); }
        }
        else if (node_ptr->get_label().empty()) { menu.append(PopupMenu::LineType::SEPARATOR, ""); }
        else
        {
            menu.append(PopupMenu::LineType::TITLE, node_ptr->get_label());
            menu.disable_item(line);
        }
    }
    // The presenter's pointer stays valid when menu_uptr is returned, since moving a unique_ptr
    // does not move the menu.
    presenter.insert_menu(menu);
    return menu_uptr;
}

int MenuMachO::run(Coord2D& pos)
{
    if (_root_uptr == nullptr) { return -1; }
    MenuPresenterInterface& presenter = _backend.use_menu_presenter();
    const int               h         = presenter.get_menu_height(*_root_uptr);
    const int               screen_h  = _backend.get_screen_size().y;
    int                     top       = pos.y - PLACEMENT_OFS;
    // Moves the menu up when it would pass the bottom edge. With y = 700, a height of 120 and a
    // screen of 768, top is 695, the end would be 815, and top becomes 648.
    if (top + h > screen_h) { top = screen_h - h; }
    const int  left   = pos.x - PLACEMENT_OFS;
    const long choice = presenter.pop_up_menu_select(*_root_uptr, Coord2D(left, top));
    if (choice < MIN_CHOICE) { return 0; }

    const auto it       = _choice_map.find(choice);
    // Item ids start at 1, so 0 matches no item and the search below answers null.
    const int  item_id  = (it == _choice_map.end()) ? 0 : it->second;
    MenuList*  data_ptr = use_menu_data();
    MenuItem*  item_ptr = (data_ptr != nullptr) ? find_item(*data_ptr, item_id) : nullptr;
    if (item_ptr == nullptr || item_ptr->use_listener() == nullptr) { return 0; }
    return item_ptr->use_listener()->act();
}

void MenuMachO::convert_to_menu_str(unsigned char* out_ptr, std::string label)
{
    // The length must fit in one byte: a label of 300 bytes is cut to 255. Each replacement below
    // is one byte for one byte, so the length written first stays right.
    const size_t len = std::min(label.size(), size_t(MENU_STR_SIZE - 1));
    out_ptr[0]       = static_cast<unsigned char>(len);
    for (size_t k = 0; k < len; ++k)
    {
        unsigned char c = static_cast<unsigned char>(label[k]);
        switch (c)
        {
        case 0x0A:
        case 0x0D: c = 0x20; break;
        case 0x21: c = 0x7C; break;
        case 0x28: c = 0x5B; break;
        case 0x29: c = 0x5D; break;
        case 0x2D: c = 0xD1; break;
        case 0x2F: c = 0xDA; break;
        case 0x3B: c = 0x3A; break;
        case 0x3C: c = 0xDC; break;
        case 0x5E: c = 0x06; break;
        default: break;
        }
        out_ptr[k + 1] = c;
    }
}

}  // namespace pengui
