/*
 * Looks inserted menus up by id; an id not in the list answers null.
 */
#include "pengui/menu/MenuPresenterInterface.h"

namespace pengui
{

PopupMenu* MenuPresenterInterface::get_menu_handle(int id) const noexcept
{
    const auto it = _menu_map.find(id);
    return (it == _menu_map.end()) ? nullptr : it->second;
}

}  // namespace pengui
