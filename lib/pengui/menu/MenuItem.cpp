/*
 * Gives each constructed item an id from one shared counter, which lets a menu choice be traced
 * back to its item, and ties items to their listeners.
 */
#include "pengui/menu/MenuItem.h"

#include "pengui/menu/MenuListenerInterface.h"

namespace pengui
{

MenuItem::MenuIdGenerator& MenuItem::MenuIdGenerator::get_instance()
{
    // Built at the first call, so items that are static objects can take ids whatever the order of
    // initialisation.
    static MenuIdGenerator instance;
    return instance;
}

MenuItem::MenuItem() : _id(MenuIdGenerator::get_instance().get_id()) {}

MenuItem::MenuItem(const char* label_0, bool disabled, bool checkable, bool checked)
    : _id(MenuIdGenerator::get_instance().get_id()), _disabled_flag(disabled),
      _checkable_flag(checkable), _checked_flag(checked)
{
    set_label(label_0);
}

// The copy shares the listener, but the listener still points to the item it was last set on.
MenuItem::MenuItem(const MenuItem& other)
    : MenuNodeInterface(other), _id(MenuIdGenerator::get_instance().get_id()),
      _listener_ptr(other._listener_ptr), _disabled_flag(other._disabled_flag),
      _checkable_flag(other._checkable_flag), _checked_flag(other._checked_flag)
{
}

MenuItem& MenuItem::operator=(const MenuItem& other)
{
    MenuNodeInterface::operator=(other);
    _listener_ptr   = other._listener_ptr;
    _disabled_flag  = other._disabled_flag;
    _checkable_flag = other._checkable_flag;
    _checked_flag   = other._checked_flag;
    return *this;
}

void MenuItem::set_listener(MenuListenerInterface& listener) noexcept
{
    _listener_ptr = &listener;
    // A listener set on several items knows only the last of them.
    listener.set_item(*this);
}

}  // namespace pengui
