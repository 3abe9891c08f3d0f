#pragma once

#include "pengui/menu/MenuNodeInterface.h"

namespace pengui
{

class MenuListenerInterface;

// A menu line that can be chosen. Every item made, copies included, takes a new id; assignment
// keeps the target's own id. The listener is not owned.
class MenuItem : public MenuNodeInterface
{
public:
    // Process-wide; ids start at 1. Items are made on the GUI thread only, so it is not locked.
    class MenuIdGenerator
    {
    public:
        static MenuIdGenerator& get_instance();
        int                     get_id() noexcept { return ++_last_id; }

    private:
        MenuIdGenerator() = default;
        int _last_id      = 0;
    };

    MenuItem();
    MenuItem(const char* label_0, bool disabled, bool checkable, bool checked);
    MenuItem(const MenuItem& other);
    MenuItem& operator=(const MenuItem& other);
    ~MenuItem() override = default;

    int  get_id() const noexcept { return _id; }
    bool is_disable() const noexcept { return _disabled_flag; }
    void disable(bool flag) noexcept { _disabled_flag = flag; }
    bool is_checkable() const noexcept { return _checkable_flag; }
    void set_checkable(bool flag) noexcept { _checkable_flag = flag; }
    bool is_checked() const noexcept { return _checked_flag; }
    void set_check(bool flag) noexcept { _checked_flag = flag; }
    // Also makes this item the listener's item.
    void                   set_listener(MenuListenerInterface& listener) noexcept;
    MenuListenerInterface* use_listener() const noexcept { return _listener_ptr; }

private:
    int                    _id;
    MenuListenerInterface* _listener_ptr   = nullptr;  // not owned
    bool                   _disabled_flag  = false;
    bool                   _checkable_flag = true;
    bool                   _checked_flag   = false;
};

}  // namespace pengui
