#pragma once

#include "sys/MsgBoxBackendInterface.h"
#include "sys/PngImage.h"

#include <array>
#include <memory>
#include <string>

namespace sys
{

// One run of sys::SimpleMessageBox: window, pictures and button states live for one call.
// [gui]
class SimpleMessageBoxImpl
{
public:
    enum ButtonState
    {
        ButtonState_OFF  = 0,
        ButtonState_OVER = 1,
        ButtonState_ON   = 2,

        ButtonState_NBR_ELT
    };
    static constexpr int NBR_BUTTONS_MAX = 2;
    static constexpr int WINDOW_WIDTH    = 450;
    static constexpr int WINDOW_HEIGHT   = 240;
    static constexpr int LINE_SPACING    = 14;
    static constexpr int KEY_RETURN      = 13;
    static constexpr int KEY_ENTER       = 3;
    static constexpr int KEY_FLASH_TICKS = 5;

    SimpleMessageBoxImpl()                                       = default;
    virtual ~SimpleMessageBoxImpl()                              = default;
    SimpleMessageBoxImpl(const SimpleMessageBoxImpl&)            = delete;
    SimpleMessageBoxImpl& operator=(const SimpleMessageBoxImpl&) = delete;

    // The chosen button; the default button at once when no window back end can wait for an
    // answer; the negative status when the window cannot be made.
    int do_ask(const std::string& title, const std::string& text, int type, int default_button);

    int  create_window(const std::string& title);
    void load_resource(int type);
    // Throws std::runtime_error when the resource is missing or is no usable PNG.
    static void load_png_resource(PngImage& image, const std::string& name);
    void        redraw();
    void        mouse_over(int x, int y);
    void        mouse_down(int x, int y);
    int         mouse_up(int x, int y);  // the button that fires, or -1
    void        wait(uint32_t ticks);

    int get_nbr_buttons() const noexcept;
    // The button a close request answers: Cancel or No, or OK in a one-button box.
    int get_cancel_button() const noexcept;
    int get_button_state(int button) const noexcept { return _button_state_arr[button]; }

    static const MsgBoxRect& get_button_rect(int button) noexcept;
    static const MsgBoxRect  _window_rect;
    static const MsgBoxRect  _text_rect;

private:
    void set_button_state(int button, int state);

    int                                    _type = 0;
    std::string                            _text;
    std::unique_ptr<MsgBoxWindowInterface> _window_uptr;
    PngImage                               _background;
    // By state (off, over, on), then by button.
    std::array<std::array<PngImage, NBR_BUTTONS_MAX>, ButtonState_NBR_ELT> _button_pic_arr;
    std::array<int, NBR_BUTTONS_MAX>                                       _button_state_arr{};
};

}  // namespace sys
