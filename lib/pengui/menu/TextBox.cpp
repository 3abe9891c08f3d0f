/*
 * Draws a text between an optional background and mask, and lets the user edit it through the
 * window. A click on an editable box sends a TextInputRequest, and the text comes back later in
 * text_input_finished. _editing_flag spans the time between and blocks further clicks, so each way
 * out of editing has to clear it. Setters that change the text frame invalidate the box.
 */
#include "pengui/menu/TextBox.h"

#include "pengui/text/FontInterface.h"
#include "pengui/win/GraphicMessage.h"
#include "pengui/win/KeyboardMessage.h"
#include "pengui/win/MouseMessage.h"

namespace pengui
{

void TextBox::set_frame_size(const Coord2D& size)
{
    _frame.set_size(size);
    invalidate_all();
}

void TextBox::set_justification(TextFrame::Justification just)
{
    _frame.set_justification(just);
    invalidate_all();
}

void TextBox::set_font_color(long color)
{
    _frame.set_font_color(color);
    invalidate_all();
}

void TextBox::set_font_color(int red, int green, int blue)
{
    _frame.set_font_color(red, green, blue);
    invalidate_all();
}

void TextBox::set_text(const char* txt_0)
{
    _frame.set_text(txt_0);
    invalidate_all();
}

void TextBox::set_background(const Picture& pic)
{
    _background = pic;
    // redraw uses the picture only once this flag is set.
    _pic_flags |= PicFlags_BACKGROUND;
}

void TextBox::set_mask(const Picture& pic)
{
    _mask = pic;
    _pic_flags |= PicFlags_MASK;
}

int TextBox::redraw(Redraw& msg)
{
    // Turns the area to draw into the box's own coordinates: with the box at x = 100, a left edge
    // of 120 becomes 20.
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    if ((_pic_flags & PicFlags_BACKGROUND) != 0) { _background.blit(r, buf); }
    if (_font_ptr != nullptr)
    {
        // _text_hot is the point of the text frame that lies on the box's origin, so it is added
        // to get frame coordinates. begin_editing subtracts it to place the input zone over the
        // same text.
        const Rect fr(r.x1 + _text_hot.x, r.y1 + _text_hot.y, r.x2 + _text_hot.x,
                      r.y2 + _text_hot.y);
        _font_ptr->print(fr, buf, _frame);
    }
    // Comes last, so that the mask lies over the text.
    if ((_pic_flags & PicFlags_MASK) != 0) { _mask.blit(r, buf); }
    return 0;
}

int TextBox::mouse_click(MouseClick& msg)
{
    // Releases, clicks during editing and clicks on a disabled box answer 0. Any other click
    // answers 1, even when the window refuses the input request.
    if (msg.get_state() == MouseMessage::RELEASED || _editing_flag || !is_enable()) { return 0; }
    if (_editable_flag) { begin_editing(); }
    else { send_custom_event(Event_CLICK, &msg); }
    return 1;
}

int TextBox::begin_editing()
{
    // Ends an input of this box that is still open before asking for a new one.
    stop_user_action();
    const Coord2D&   c    = get_coord();
    const Coord2D&   size = _frame.get_size();
    const Rect       zone(c.x - _text_hot.x, c.y - _text_hot.y, c.x - _text_hot.x + size.x,
                          c.y - _text_hot.y + size.y);
    TextInputRequest req(*this, _frame.get_text(), zone, _legend);
    const int        ret = send_message(req);
    // Set only when the window took the request; otherwise no finished message would come to clear
    // it.
    if (ret == 0) { _editing_flag = true; }
    return ret;
}

int TextBox::text_input_finished(TextInputFinished& msg)
{
    if (_editing_flag && msg.is_validated())
    {
        _frame.set_text(msg.get_text().c_str());
        // Sent after the frame has the new text, so a handler that reads the box gets the
        // validated one.
        send_custom_event(Event_VALIDATED, nullptr);
        refresh_display();
    }
    // Cleared for input that was not validated too, which keeps the old text and makes the box
    // clickable again.
    _editing_flag = false;
    return 0;
}

void TextBox::stop_user_action()
{
    if (!_editing_flag) { return; }
    TextInputStop stop(false);
    // A stop that no window carries out brings no finished message: the box would ignore
    // clicks for good.
    if (send_message(stop) != 0) { _editing_flag = false; }
}

}  // namespace pengui
