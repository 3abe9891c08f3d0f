#pragma once

#include "pengui/win/MessageInterface.h"

namespace pengui
{

class MenuList;

// Pops the menu up at the mouse position plus pos.
class MenuRequest : public MessageUp
{
public:
    MenuRequest(MenuList& menu, const Coord2D& pos) noexcept : _menu_ptr(&menu), _pos(pos) {}

    MenuList&      use_menu_data() const noexcept { return *_menu_ptr; }
    const Coord2D& get_pos() const noexcept { return _pos; }
    void           set_pos(const Coord2D& pos) noexcept { _pos = pos; }

private:
    MenuList* _menu_ptr;  // not owned
    Coord2D   _pos;
};

class MenuStop : public MessageUp
{
};

}  // namespace pengui
