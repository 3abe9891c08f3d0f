#pragma once

#include "rtas/CPlugInView.h"

namespace pengui
{
class WindowMachO;
}

// The custom view that covers the whole editor inside the host's plug-in view: its drawing goes
// to the editor window it holds. The window is not owned. [main]
class CBigOneControl : public CCustomView
{
public:
    CBigOneControl()                                 = default;
    ~CBigOneControl() override                       = default;
    CBigOneControl(const CBigOneControl&)            = delete;
    CBigOneControl& operator=(const CBigOneControl&) = delete;

    void                 set_win_ptr(pengui::WindowMachO* win_ptr) noexcept { _win_ptr = win_ptr; }
    pengui::WindowMachO* get_win_ptr() const noexcept { return _win_ptr; }

    // Invalidates that area of the editor window; it is drawn at the window's next idle pass.
    void DrawContents(Rect* rect_ptr) override;

private:
    pengui::WindowMachO* _win_ptr = nullptr;
};

// The creator the library calls for a view named "CBigOneControl"; null when out of memory.
CCustomView* CreateCBigOneControl();
