#pragma once

class ZDMalvarinGui;

// Base of every part of the editor: keeps the editor the part was initialised with. Parts offer
// plain init(ZDMalvarinGui&) and build() (and restore() where needed), which the editor calls in
// its fixed order. Editor thread only.
class GuiPart
{
public:
    GuiPart()                          = default;
    GuiPart(const GuiPart&)            = delete;
    GuiPart& operator=(const GuiPart&) = delete;
    virtual ~GuiPart()                 = default;

    // Null until the part's init.
    ZDMalvarinGui* use_gui() const noexcept { return _gui_ptr; }

protected:
    void set_gui(ZDMalvarinGui& gui) noexcept { _gui_ptr = &gui; }

private:
    ZDMalvarinGui* _gui_ptr = nullptr;  // not owned
};
