#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sys
{

class PngImage;

// Window-local rectangle, origin at the top left; bottom and right are outside it.
struct MsgBoxRect
{
    int16_t _top    = 0;
    int16_t _left   = 0;
    int16_t _bottom = 0;
    int16_t _right  = 0;

    bool contains(int x, int y) const noexcept
    {
        return x >= _left && x < _right && y >= _top && y < _bottom;
    }
};

struct MsgBoxEvent
{
    enum Type
    {
        Type_NULL = 0,  // nothing pending
        Type_MOUSE_DOWN,
        Type_MOUSE_UP,
        Type_KEY_DOWN,
        Type_KEY_UP,
        Type_AUTO_KEY,
        Type_UPDATE,  // the window needs redrawing
        Type_OTHER,
        Type_CLOSE  // the window manager asks to close the box: its cancelling button answers
    };

    Type    _type      = Type_NULL;
    uint8_t _char_code = 0;  // key events: 13 Return, 3 Enter
};

// The message box's modal window, as a window back end provides it. Every call is made on the
// GUI thread, which the box keeps until a button is chosen. [gui]
class MsgBoxWindowInterface
{
public:
    virtual ~MsgBoxWindowInterface() = default;

    // The next event of any kind, or a null event; never waits long.
    virtual MsgBoxEvent get_next_event()          = 0;
    virtual void        get_mouse(int& x, int& y) = 0;  // window-local pointer position
    virtual bool        is_button_down()          = 0;
    virtual void        set_arrow_cursor()        = 0;
    virtual uint32_t    get_tick_count()          = 0;  // 1/60 s
    // Lets about one tick pass while nothing happens; a window back end waits on its
    // connection here instead of spinning.
    virtual void sleep_tick() {}

    virtual void begin_update() = 0;
    virtual void end_update()   = 0;
    virtual void begin_draw()   = 0;
    // The picture scaled into rect.
    virtual void draw_picture(const PngImage& picture, const MsgBoxRect& rect) = 0;
    // One line of the message in the box's font (12 points, opaque black, anti-aliased),
    // baseline at y.
    virtual void draw_text_line(const std::string& line, int x, int baseline_y) = 0;
    virtual void end_draw()                                                     = 0;
};

// Creates the box's windows: modal, width x height, in the alert position of the main screen,
// shown. [gui]
class MsgBoxBackendInterface
{
public:
    virtual ~MsgBoxBackendInterface() = default;

    // 0 and a window, or a negative status and no window.
    virtual int create_window(std::unique_ptr<MsgBoxWindowInterface>& window_uptr,
                              const std::string& title, int width, int height) = 0;

    // False when nobody could answer a box (a headless back end with nothing scripted): the box
    // then answers its default button at once and opens no window.
    virtual bool can_wait_for_user() { return true; }
};

// The installed back end, or null: headless, where every box answers its default button at
// once. Window back ends install themselves; tests install a scripted one. [gui]
MsgBoxBackendInterface* use_msg_box_backend() noexcept;
void                    set_msg_box_backend(MsgBoxBackendInterface* backend_ptr) noexcept;

}  // namespace sys
