#pragma once

#include "pengui/menu/TextLineEditorInterface.h"

#include <cstdint>
#include <string>

namespace pengui
{

class SurfaceInterface;
class WindowMachO;

// The window's in-place line editor: a white field with a black frame drawn over the tiles,
// the text in the toolkit's own font, a selection band or a one-pixel caret. Keys and clicks
// come from the window while the edit runs. GUI thread only.
class TextLineEditorMachO : public TextLineEditorInterface
{
public:
    static constexpr char     KEY_ENTER     = 0x03;
    static constexpr char     KEY_BACKSPACE = 0x08;
    static constexpr char     KEY_RETURN    = 0x0D;
    static constexpr char     KEY_ESCAPE    = 0x1B;
    static constexpr char     KEY_LEFT      = 0x1C;
    static constexpr char     KEY_RIGHT     = 0x1D;
    static constexpr char     KEY_UP        = 0x1E;
    static constexpr char     KEY_DOWN      = 0x1F;
    static constexpr uint32_t FIELD_RGB     = 0xFFFFFF;
    static constexpr uint32_t FRAME_RGB     = 0x000000;
    static constexpr uint32_t TEXT_RGB      = 0x000000;
    static constexpr uint32_t HIGHLIGHT_RGB = 0x9CC3F0;  // selection band

    struct Field
    {
        float x = 0;
        float y = 0;
        float w = 0;
        float h = 0;
    };

    explicit TextLineEditorMachO(WindowMachO& window);

    // The key code and modifiers are not looked at: the character byte decides.
    void key(char c, unsigned long key_code, unsigned long modifiers);
    // p in the plug-in's window coordinates.
    void mouse(float x, float y, bool down_flag);
    // Draws the field over what the window shows; only while the edit runs.
    void update(SurfaceInterface& context);
    void redraw(SurfaceInterface& context) { update(context); }
    void idle() {}
    void activate(bool /*flag*/) {}

    bool is_composited() const noexcept;
    // Width in pixels of the edit text's first n characters.
    int get_text_offset(int n) const noexcept;

    bool               is_active() const noexcept { return _active_flag; }
    const std::string& get_edit_text() const noexcept { return _edit_text; }
    const Field&       get_field() const noexcept { return _field; }
    int                get_sel_start() const noexcept { return _sel_start; }
    int                get_sel_end() const noexcept { return _sel_end; }

protected:
    int do_begin(const TextInputRequest& request) override;
    int do_stop() override;

private:
    void delete_selection();
    void set_caret(int pos) noexcept { _sel_start = _sel_end = pos; }
    int  get_len() const noexcept { return int(_edit_text.size()); }

    WindowMachO& _window;
    bool         _active_flag = false;
    std::string  _edit_text;
    Field        _field;
    int          _sel_start = 0;
    int          _sel_end   = 0;
};

}  // namespace pengui
