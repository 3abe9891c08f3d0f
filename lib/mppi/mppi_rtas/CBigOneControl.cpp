/*
 * Turns a draw request into an invalidation of the same rectangle, sent to the held window;
 * without a window or a rectangle nothing is sent.
 */
#include "mppi/mppi_rtas/CBigOneControl.h"

#include <new>

CCustomView* CreateCBigOneControl() { return new (std::nothrow) CBigOneControl; }

#include "pengui/win/GraphicMessage.h"
#include "pengui/win/WindowMachO.h"
#include "rtas/HostWindow.h"

void CBigOneControl::DrawContents(Rect* rect_ptr)
{
    if (_win_ptr == nullptr || rect_ptr == nullptr) { return; }
    pengui::Invalidate msg(rect_ptr->left, rect_ptr->top, rect_ptr->right, rect_ptr->bottom);
    _win_ptr->send_message(msg);
}
