/*
 * Runs one text edit inside a window: keys and clicks change a working copy of the text, and the
 * window is asked to repaint afterwards. Control goes from the base's begin to do_begin, then
 * through key and mouse until one of them calls the base's stop, which runs do_stop before the
 * window is told. update paints the whole field into a local pixel buffer and hands it to the
 * surface as one tile. The selection is either the whole text or an empty range that serves as the
 * caret.
 */
#include "pengui/menu/TextLineEditorMachO.h"

#include "pengui/win/BackendInterface.h"
#include "pengui/text/DefaultFont.h"
#include "pengui/text/FontInterface.h"
#include "pengui/win/KeyboardMessage.h"
#include "pengui/win/RenderingBufferInterface.h"
#include "pengui/win/SurfaceInterface.h"
#include "pengui/text/TextFrame.h"
#include "pengui/win/WindowMachO.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pengui
{

namespace
{

// The field's pixels, drawn here and then shown over the window's tiles.
class FieldBuffer : public RenderingBufferInterface
{
public:
    explicit FieldBuffer(const Coord2D& size)
        : RenderingBufferInterface(size), _pix_arr(size_t(size.x) * size_t(size.y))
    {
    }
    AlphaRGB* get_data_ptr() override { return _pix_arr.data(); }
    void      blit(const Coord2D&, const Coord2D&) override {}

    // Half-open: x2 and y2 are not painted. After clipping, a rectangle that is empty, inverted or
    // wholly outside paints nothing.
    void fill(int x1, int y1, int x2, int y2, uint32_t rgb)
    {
        // The low byte is blue: 0x9CC3F0 gives b = 0xF0, g = 0xC3 and r = 0x9C.
        const AlphaRGB c{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};
        x1 = std::max(x1, 0);
        y1 = std::max(y1, 0);
        x2 = std::min(x2, get_size().x);
        y2 = std::min(y2, get_size().y);
        for (int y = y1; y < y2; ++y)
        {
            for (int x = x1; x < x2; ++x) { _pix_arr[size_t(y) * size_t(get_size().x) + x] = c; }
        }
    }

private:
    std::vector<AlphaRGB> _pix_arr;
};

}  // namespace

TextLineEditorMachO::TextLineEditorMachO(WindowMachO& window) : _window(window)
{
    // stop reports the end of the edit through this pointer and skips the report while it is null.
    set_window(window);
}

bool TextLineEditorMachO::is_composited() const noexcept { return _window.is_composited(); }

int TextLineEditorMachO::do_begin(const TextInputRequest& request)
{
    const Rect& z = request.get_zone();
    _field        = Field{float(z.x1), float(z.y1), float(z.x2 - z.x1), float(z.y2 - z.y1)};
    _window.set_current_text_line_editor(this);
    _active_flag = true;
    // Editing a copy lets Escape leave the base's text as begin set it.
    _edit_text   = get_text();
    // With everything selected, the first typed character replaces the old text.
    _sel_start   = 0;
    _sel_end     = get_len();
    _window.invalidate_all();
    _window.use_backend().set_keyboard_focus(true);
    return 0;
}

// The base reports to the window only after this returns, so an edit begun in answer to that
// report is not detached here.
int TextLineEditorMachO::do_stop()
{
    _active_flag = false;
    _window.set_current_text_line_editor(nullptr);
    _window.invalidate_all();
    _window.use_backend().set_keyboard_focus(false);
    return 0;
}

void TextLineEditorMachO::delete_selection()
{
    // Needs _sel_start <= _sel_end: a negative length would become a huge size_t and erase through
    // to the end.
    _edit_text.erase(size_t(_sel_start), size_t(_sel_end - _sel_start));
    set_caret(_sel_start);
}

void TextLineEditorMachO::key(char c, unsigned long /*key_code*/, unsigned long /*modifiers*/)
{
    switch (c)
    {
    case KEY_ENTER:
    case KEY_RETURN:
        // The flag and the text must be set before stop, which sends the report. Returning skips
        // the repaint below, already requested by do_stop.
        validate(true);
        set_text(_edit_text);
        stop();
        return;
    case KEY_ESCAPE:
        validate(false);
        stop();
        return;
    case KEY_BACKSPACE:
        if (_sel_start != _sel_end) { delete_selection(); }
        else if (_sel_start > 0)
        {
            _edit_text.erase(size_t(_sel_start - 1), 1);
            set_caret(_sel_start - 1);
        }
        break;
    // Both arrows step from the selection's start: with "abc" all selected, Left puts the caret at
    // 0 and Right at 1.
    case KEY_LEFT: set_caret(std::max(_sel_start - 1, 0)); break;
    case KEY_RIGHT: set_caret(std::min(_sel_start + 1, get_len())); break;
    case KEY_UP: set_caret(0); break;
    case KEY_DOWN: set_caret(get_len()); break;
    default:
        // Deleting first leaves the caret where the character goes: typing x over a selected "abc"
        // gives "x" with the caret at 1.
        if (_sel_start != _sel_end) { delete_selection(); }
        _edit_text.insert(size_t(_sel_start), 1, c);
        set_caret(_sel_start + 1);
        break;
    }
    _window.invalidate_all();
}

// Inside the field, a press or a release selects everything, wherever it falls. Outside, a press
// accepts the edit as Return does, and a release is ignored.
void TextLineEditorMachO::mouse(float x, float y, bool down_flag)
{
    const bool inside_flag =
        (x >= _field.x && x < _field.x + _field.w && y >= _field.y && y < _field.y + _field.h);
    if (inside_flag)
    {
        _sel_start = 0;
        _sel_end   = get_len();
        _window.invalidate_all();
    }
    else if (down_flag)
    {
        validate(true);
        set_text(_edit_text);
        stop();
    }
}

int TextLineEditorMachO::get_text_offset(int n) const noexcept
{
    n = std::clamp(n, 0, get_len());
    return int(DefaultFont::use_instance().compute_text_width(_edit_text.data(), size_t(n)));
}

void TextLineEditorMachO::update(SurfaceInterface& context)
{
    if (!_active_flag) { return; }
    const int fw = int(_field.w);
    const int fh = int(_field.h);
    // Keeps negative sizes away from the buffer, whose pixel count is computed in size_t.
    if (fw <= 0 || fh <= 0) { return; }
    FieldBuffer buf(Coord2D(fw, fh));
    buf.fill(0, 0, fw, fh, FIELD_RGB);
    buf.fill(0, 0, fw, 1, FRAME_RGB);
    buf.fill(0, fh - 1, fw, fh, FRAME_RGB);
    buf.fill(0, 0, 1, fh, FRAME_RGB);
    buf.fill(fw - 1, 0, fw, fh, FRAME_RGB);
    if (_sel_start != _sel_end)
    {
        // Painted before the text, which would otherwise be covered.
        buf.fill(get_text_offset(_sel_start), 0, get_text_offset(_sel_end), fh, HIGHLIGHT_RGB);
    }
    // The font has one size: the text is centred in the field's height.
    const FontInterface& font = DefaultFont::use_instance();
    TextFrame            frame;
    frame.set_size(Coord2D(fw, font.get_char_height()));
    frame.set_justification(TextFrame::Justification_LEFT);
    frame.set_font_color(long(TEXT_RGB));
    frame.set_text(_edit_text.c_str());
    // A field 20 high with a 12-pixel font gives top = 4, so the rectangle below starts at -4 and
    // the text at row 4. A field lower than the font gets 0, which keeps the text's first row in
    // view.
    const int top = std::max((fh - font.get_char_height()) / 2, 0);
    font.print(Rect(0, -top, fw, fh - top), buf, frame);
    if (_sel_start == _sel_end)
    {
        // One pixel to the right, so that a caret at position 0 stands beside the frame's left
        // column and not on it.
        const int xc = get_text_offset(_sel_start) + 1;
        buf.fill(xc, 0, xc + 1, fh, TEXT_RGB);
    }
    context.show_tile(buf.get_data_ptr(), fw, Coord2D(int(_field.x), int(_field.y)),
                      Coord2D(fw, fh));
}

}  // namespace pengui
