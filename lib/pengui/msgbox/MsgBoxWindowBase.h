#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/win/RenderingBufferMachO.h"
#include "pengui/win/SurfaceInterface.h"
#include "pengui/text/TextFrame.h"
#include "sys/MsgBoxBackendInterface.h"

#include <memory>
#include <string>

namespace pengui
{

// The simple message box's window as the toolkit draws it, whatever the back end: pictures and
// text go into a buffer of the window's size, which reaches the back end's surface at the end of
// each drawing. Events and time are the back end's. GUI thread only.
class MsgBoxWindowBase : public sys::MsgBoxWindowInterface
{
public:
    // Rows from the top of a line of the toolkit's font to its baseline: capitals stand on rows
    // 1 to 7, descenders below.
    static constexpr int  FONT_BASELINE = 8;
    static constexpr long TEXT_COLOR    = 0x000000;

    // The surface must be at least size large; a null surface draws nowhere.
    MsgBoxWindowBase(std::unique_ptr<SurfaceInterface> surface_uptr, const Coord2D& size);

    void begin_draw() override {}
    // Scaled to the rectangle, nearest pixel, blended by the picture's alpha; cut to the window.
    void draw_picture(const sys::PngImage& picture, const sys::MsgBoxRect& rect) override;
    // Neither wrapped nor clipped, except by the window's edges.
    void draw_text_line(const std::string& line, int x, int baseline_y) override;
    void end_draw() override;

    const Coord2D&    get_size() const noexcept { return _buf.get_size(); }
    SurfaceInterface* use_surface() noexcept { return _surface_uptr.get(); }

protected:
    // The drawing has just reached the surface.
    virtual void do_present() {}

private:
    std::unique_ptr<SurfaceInterface> _surface_uptr;
    RenderingBufferMachO              _buf;
    TextFrame                         _frame;
};

}  // namespace pengui
