#pragma once

namespace pengui
{

class MenuItem;

// The action of a menu item, run when the item is chosen.
class MenuListenerInterface
{
public:
    MenuListenerInterface()                                        = default;
    MenuListenerInterface(const MenuListenerInterface&)            = default;
    MenuListenerInterface& operator=(const MenuListenerInterface&) = default;
    virtual ~MenuListenerInterface()                               = default;

    int       act() { return do_act(); }
    void      set_item(MenuItem& item) noexcept { _item_ptr = &item; }
    MenuItem* use_item() const noexcept { return _item_ptr; }

protected:
    virtual int do_act() = 0;

private:
    MenuItem* _item_ptr = nullptr;  // not owned
};

}  // namespace pengui
