#pragma once

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/pic/Picture.h"
#include "pengui/text/TextFrame.h"

#include <string>

namespace pengui
{

class FontInterface;

// One line of text in a bitmap font over an optional background and under an optional mask.
// An editable box is edited in place by its window's line editor; a validated edit becomes the
// box's text and raises custom event 2. A click on a box that is not editable raises event 1.
// GUI thread only.
class TextBox : public ControlInterface
{
public:
    enum PicFlags : int
    {
        PicFlags_BACKGROUND = 1 << 0,
        PicFlags_MASK       = 1 << 1
    };
    enum Event : long
    {
        Event_CLICK     = 1,  // data: the MouseClick
        Event_VALIDATED = 2   // no data; the frame already holds the new text
    };

    using ControlInterface::ControlInterface;

    void                 set_font(const FontInterface& font) noexcept { _font_ptr = &font; }
    const FontInterface* use_font() const noexcept { return _font_ptr; }
    // The frame's top-left corner lies at the control's coordinate minus this point.
    void                     set_text_hot_point(const Coord2D& hot) noexcept { _text_hot = hot; }
    const Coord2D&           get_text_hot_point() const noexcept { return _text_hot; }
    void                     set_editable_flag(bool flag) noexcept { _editable_flag = flag; }
    bool                     is_editable() const noexcept { return _editable_flag; }
    bool                     is_editing() const noexcept { return _editing_flag; }
    const std::string&       get_legend() const noexcept { return _legend; }
    void                     set_legend(const std::string& legend) { _legend = legend; }
    const std::string&       get_text() const noexcept { return _frame.get_text(); }
    const Coord2D&           get_frame_size() const noexcept { return _frame.get_size(); }
    TextFrame::Justification get_justification() const noexcept
    {
        return _frame.get_justification();
    }
    long get_font_color() const noexcept { return _frame.get_font_color(); }
    int  get_pic_flags() const noexcept { return _pic_flags; }

    // These redraw the box.
    void set_frame_size(const Coord2D& size);
    void set_justification(TextFrame::Justification just);
    void set_font_color(long color);
    void set_font_color(int red, int green, int blue);
    void set_text(const char* txt_0);

    // These do not redraw.
    void set_background(const Picture& pic);
    void set_mask(const Picture& pic);

    // Asks the window for the line editor over the frame's area; answers the window's answer
    // (0 when the edit runs).
    int begin_editing();

    void stop_user_action() override;
    int  redraw(Redraw& msg) override;
    int  mouse_click(MouseClick& msg) override;
    int  text_input_finished(TextInputFinished& msg) override;

private:
    Picture              _background;
    Picture              _mask;
    Coord2D              _text_hot;
    TextFrame            _frame;
    std::string          _legend;
    const FontInterface* _font_ptr      = nullptr;  // not owned
    int                  _pic_flags     = 0;
    bool                 _editable_flag = false;
    bool                 _editing_flag  = false;
};

}  // namespace pengui
