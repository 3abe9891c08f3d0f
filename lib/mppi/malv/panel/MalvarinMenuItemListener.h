#pragma once

#include "pengui/menu/MenuListenerInterface.h"

namespace mppi
{

// The action of one item of a Malvarin settings menu: hands the item's value to the menu's
// owner. O: the owner, with menu_set_val(V). Editor thread only.
template <class O, class V> class MalvarinMenuItemListener : public pengui::MenuListenerInterface
{
public:
    void init(O& owner, V val) noexcept
    {
        _owner_ptr = &owner;
        _val       = val;
    }
    O* use_owner() const noexcept { return _owner_ptr; }
    V  get_val() const noexcept { return _val; }

protected:
    int do_act() override
    {
        if (_owner_ptr != nullptr) { _owner_ptr->menu_set_val(_val); }
        return 0;
    }

private:
    O* _owner_ptr = nullptr;  // not owned
    V  _val       = V(0);
};

}  // namespace mppi
