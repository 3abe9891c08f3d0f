#pragma once

namespace pengui
{

class MenuItem;
class MenuList;
class MenuRequest;
class WindowInterface;

// The pop-up menu of a window. begin shows the request's menu and, when it answers 0, the choice
// has been made and its listener has run; stop then removes what the request built. GUI thread
// only.
class Menu
{
public:
    Menu()                       = default;
    Menu(const Menu&)            = delete;
    Menu& operator=(const Menu&) = delete;
    virtual ~Menu()              = default;

    int begin(const MenuRequest& request) { return do_begin(request); }
    int stop() { return do_stop(); }

    void             set_window(WindowInterface& window) noexcept { _window_ptr = &window; }
    WindowInterface* use_window() const noexcept { return _window_ptr; }
    void             set_menu_data(MenuList& list) noexcept { _menu_data_ptr = &list; }
    MenuList*        use_menu_data() const noexcept { return _menu_data_ptr; }

    // Depth first in node order, a sub-list before the items after it; null when no item of the
    // tree has the id.
    static MenuItem* find_item(MenuList& list, int id);

protected:
    virtual int do_begin(const MenuRequest& request) = 0;
    virtual int do_stop()                            = 0;

private:
    MenuList*        _menu_data_ptr = nullptr;  // not owned
    WindowInterface* _window_ptr    = nullptr;  // not owned
};

}  // namespace pengui
