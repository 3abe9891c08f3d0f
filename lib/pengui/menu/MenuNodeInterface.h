#pragma once

#include <string>

namespace pengui
{

// A node of a pop-up menu tree; its kind is told by its dynamic type. GUI thread only.
class MenuNodeInterface
{
public:
    MenuNodeInterface()                                    = default;
    MenuNodeInterface(const MenuNodeInterface&)            = default;
    MenuNodeInterface& operator=(const MenuNodeInterface&) = default;
    virtual ~MenuNodeInterface()                           = default;

    const std::string& get_label() const noexcept { return _label; }
    // Null clears the label.
    void set_label(const char* label_0) { _label = (label_0 != nullptr) ? label_0 : ""; }
    bool is_visible() const noexcept { return _visible_flag; }
    // Invisible nodes are left out of the shown menu.
    void set_visible(bool flag) noexcept { _visible_flag = flag; }

private:
    std::string _label;
    bool        _visible_flag = true;
};

}  // namespace pengui
