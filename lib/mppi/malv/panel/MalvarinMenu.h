#pragma once

#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"

#include <array>
#include <cstddef>

namespace mppi
{

// A labelled menu of N checkable items, each with its item listener L, of which at most one is
// checked. Editor thread only; the menu points into this object, which must not move.
template <class L, std::size_t N> class MalvarinMenu
{
public:
    struct Entry
    {
        pengui::MenuItem item;
        L                listener;
    };

    // Empties the menu and appends every item with its label, value and listener.
    template <class O, class V>
    void build(const char* label_0, O& owner, const char* const (&label_arr)[N],
               const V (&val_arr)[N])
    {
        _menu.clear();
        _menu.set_label(label_0);
        for (std::size_t i = 0; i < N; ++i)
        {
            Entry& e = _entry_arr[i];
            e.item.set_label(label_arr[i]);
            e.listener.init(owner, val_arr[i]);
            e.item.set_listener(e.listener);
            _menu.push_back(e.item);
        }
    }

    // Checks item index and unchecks the others; an index outside the items unchecks all.
    void check(int index) noexcept
    {
        for (std::size_t i = 0; i < N; ++i) { _entry_arr[i].item.set_check(int(i) == index); }
    }
    // The first checked item, or -1.
    int get_checked() const noexcept
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (_entry_arr[i].item.is_checked()) { return int(i); }
        }
        return -1;
    }

    pengui::MenuList&       use_menu_list() noexcept { return _menu; }
    const pengui::MenuList& use_menu_list() const noexcept { return _menu; }
    Entry&                  use_entry(int index) noexcept { return _entry_arr[std::size_t(index)]; }

private:
    pengui::MenuList     _menu;
    std::array<Entry, N> _entry_arr;
};

}  // namespace mppi
