/*
 * Draws a small modal message box from PNG pictures and runs its event loop until a button is
 * chosen. do_ask fixes the type and text, has the back end make the window, loads the pictures,
 * draws them and then feeds events to the mouse handlers. These share one state per button, and
 * setting a state redraws the box at once. The loop ends with a button index, 0 or 1; when no back
 * end can wait for the user, the default button is answered without a window.
 */
#include "sys/linux/SimpleMessageBoxImpl.h"

#include "sys/ModalIdle.h"
#include "sys/ResourceManager.h"
#include "sys/linux/DialogRunner.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace sys
{

namespace
{

// The pointer is not owned here, so an installed back end must outlive its use. The release store
// pairs with the acquire load: a thread that sees the pointer also sees the object as it was set
// up before.
std::atomic<MsgBoxBackendInterface*> installed_backend{nullptr};

// Base names of the button pictures by type and button; the state adds "_off", "_over", "_on".
const char* const button_name_arr[3][SimpleMessageBoxImpl::NBR_BUTTONS_MAX] = {
    {"OK", nullptr}, {"OK", "Cancel"}, {"Yes", "No"}};
const char* const state_suffix_arr[SimpleMessageBoxImpl::ButtonState_NBR_ELT] = {"_off", "_over",
                                                                                 "_on"};

// The order is top, left, bottom, right. Button 0 spans x 356 to 400 and button 1 spans 242 to
// 312, so OK or Yes stands to the right of Cancel or No.
const MsgBoxRect button_rect_arr[SimpleMessageBoxImpl::NBR_BUTTONS_MAX] = {{201, 356, 232, 400},
                                                                           {201, 242, 232, 312}};

}  // namespace

MsgBoxBackendInterface* use_msg_box_backend() noexcept
{
    return installed_backend.load(std::memory_order_acquire);
}

void set_msg_box_backend(MsgBoxBackendInterface* backend_ptr) noexcept
{
    installed_backend.store(backend_ptr, std::memory_order_release);
}

const MsgBoxRect SimpleMessageBoxImpl::_window_rect{0, 0, WINDOW_HEIGHT, WINDOW_WIDTH};
const MsgBoxRect SimpleMessageBoxImpl::_text_rect{24, 134, 185, 433};

const MsgBoxRect& SimpleMessageBoxImpl::get_button_rect(int button) noexcept
{
    return button_rect_arr[button];
}

int SimpleMessageBoxImpl::get_nbr_buttons() const noexcept
{
    return (_type == 0) ? 1 : NBR_BUTTONS_MAX;
}

int SimpleMessageBoxImpl::get_cancel_button() const noexcept { return get_nbr_buttons() - 1; }

int SimpleMessageBoxImpl::do_ask(const std::string& title, const std::string& text, int type,
                                 int default_button)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "SimpleMessageBoxImpl::do_ask '%1%' | '%2%'", title.c_str(), text.c_str());
    // _type picks a row of button_name_arr, hence the range 0 to 2. It must be set before
    // get_nbr_buttons reads it below: with type 0, a default button of 1 becomes 0.
    _type          = std::clamp(type, 0, 2);
    _text          = text;
    default_button = std::clamp(default_button, 0, get_nbr_buttons() - 1);

    MsgBoxBackendInterface* backend_ptr = use_msg_box_backend();
    if (backend_ptr == nullptr || !backend_ptr->can_wait_for_user())
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                             "SimpleMessageBoxImpl::do_ask no window, answers button %1%",
                             default_button);
        return default_button;
    }
    const int status = create_window(title);
    if (status < 0)
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "SimpleMessageBoxImpl::do_ask create_window failed with err = %1%",
                             status);
        return status;
    }
    const ModalLoopScope modal;
    // Must come before redraw, which draws from these pictures; an unusable one throws out of
    // do_ask.
    load_resource(_type);
    redraw();

    MsgBoxWindowInterface& win      = *_window_uptr;
    // The mouse may still be held from a click made before the box opened. Its release then
    // reaches mouse_up, finds the buttons OFF and fires nothing.
    bool                   was_down = win.is_button_down();
    int                    result   = -1;
    while (result < 0)
    {
        const MsgBoxEvent ev = win.get_next_event();
        win.set_arrow_cursor();
        int x = 0;
        int y = 0;
        win.get_mouse(x, y);

        switch (ev._type)
        {
        case MsgBoxEvent::Type_NULL:
            // The editor's timers and the host's idle go on while the box waits.
            run_modal_idle();
            // Hovering is not tracked while the mouse is held, so a pressed button stays ON as the
            // pointer leaves it.
            if (!win.is_button_down())
            {
                if (!was_down) { mouse_over(x, y); }
                else
                {
                    // A release that arrived without its event.
                    result   = mouse_up(x, y);
                    was_down = false;
                }
            }
            break;
        case MsgBoxEvent::Type_MOUSE_DOWN:
            mouse_down(x, y);
            was_down = true;
            break;
        case MsgBoxEvent::Type_MOUSE_UP:
            result   = mouse_up(x, y);
            was_down = false;
            break;
        case MsgBoxEvent::Type_KEY_DOWN:
            if (ev._char_code == KEY_RETURN || ev._char_code == KEY_ENTER)
            {
                // Flashes the default button ON and then OFF before answering; other keys are
                // ignored.
                set_button_state(default_button, ButtonState_ON);
                wait(KEY_FLASH_TICKS);
                set_button_state(default_button, ButtonState_OFF);
                wait(KEY_FLASH_TICKS);
                result = default_button;
            }
            break;
        case MsgBoxEvent::Type_CLOSE:
            // Closing the box is no consent: No or Cancel, OK when it is the only one.
            result = get_cancel_button();
            break;
        case MsgBoxEvent::Type_UPDATE:
            win.begin_update();
            redraw();
            win.end_update();
            break;
        default: break;
        }
    }

    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "SimpleMessageBoxImpl::do_ask OK.");
    return result;
}

int SimpleMessageBoxImpl::create_window(const std::string& title)
{
    MsgBoxBackendInterface* backend_ptr = use_msg_box_backend();
    if (backend_ptr == nullptr) { return -1; }
    const int status = backend_ptr->create_window(_window_uptr, cut_dialog_title(title),
                                                  WINDOW_WIDTH, WINDOW_HEIGHT);
    // Success without a window counts as failure, because do_ask dereferences _window_uptr after a
    // non-negative status.
    if (status >= 0 && !_window_uptr) { return -1; }
    if (status < 0) { _window_uptr.reset(); }
    return status;
}

void SimpleMessageBoxImpl::load_resource(int type)
{
    load_png_resource(_background, "background");
    // The second name of type 0 is null, and std::string must not be built from that. Type 2,
    // button 1, state OVER loads "No_over".
    const int nbr_buttons = (type == 0) ? 1 : NBR_BUTTONS_MAX;
    for (int b = 0; b < nbr_buttons; ++b)
    {
        for (int s = 0; s < ButtonState_NBR_ELT; ++s)
        {
            load_png_resource(_button_pic_arr[s][b],
                              std::string(button_name_arr[type][b]) + state_suffix_arr[s]);
        }
    }
}

void SimpleMessageBoxImpl::load_png_resource(PngImage& image, const std::string& name)
{
    void* data_ptr = nullptr;
    long  size     = 0;
    ResourceManager::use_instance().get_resource(data_ptr, size, "png", name);
    // A negative size becomes 0, since the cast would otherwise turn it into a huge length.
    if (image.decode(data_ptr, size_t(std::max(size, 0L))) != PngImage::Err_OK)
    {
        throw std::runtime_error("Picture \"" + name + "\" is no usable PNG");
    }
    image._name = name;
}

void SimpleMessageBoxImpl::redraw()
{
    if (!_window_uptr) { return; }
    MsgBoxWindowInterface& win = *_window_uptr;
    win.begin_draw();
    win.draw_picture(_background, _window_rect);
    for (int b = 0; b < get_nbr_buttons(); ++b)
    {
        win.draw_picture(_button_pic_arr[_button_state_arr[b]][b], get_button_rect(b));
    }
    // Lines are neither wrapped nor clipped.
    size_t start = 0;
    // Line k is drawn at y = 24 + 12 + 14 * k, so 36, 50, 64. Because of the <=, an empty text
    // still draws one empty line and a closing newline adds an empty last one; start then passes
    // the size and the loop ends.
    for (int k = 0; start <= _text.size(); ++k)
    {
        size_t eol = _text.find('\n', start);
        if (eol == std::string::npos) { eol = _text.size(); }
        win.draw_text_line(_text.substr(start, eol - start), _text_rect._left,
                           _text_rect._top + 12 + LINE_SPACING * k);
        start = eol + 1;
    }
    win.end_draw();
}

void SimpleMessageBoxImpl::set_button_state(int button, int state)
{
    _button_state_arr[button] = state;
    redraw();
}

// Sets a state just where it changes, so repeated idle events over the same button cause no
// redraw.
void SimpleMessageBoxImpl::mouse_over(int x, int y)
{
    for (int b = 0; b < get_nbr_buttons(); ++b)
    {
        const bool inside = get_button_rect(b).contains(x, y);
        if (inside && _button_state_arr[b] != ButtonState_OVER)
        {
            set_button_state(b, ButtonState_OVER);
        }
        else if (!inside && _button_state_arr[b] == ButtonState_OVER)
        {
            set_button_state(b, ButtonState_OFF);
        }
    }
}

void SimpleMessageBoxImpl::mouse_down(int x, int y)
{
    for (int b = 0; b < get_nbr_buttons(); ++b)
    {
        if (get_button_rect(b).contains(x, y) && _button_state_arr[b] != ButtonState_ON)
        {
            set_button_state(b, ButtonState_ON);
        }
    }
}

// A button fires when the release lies on it and it is OVER or ON. A release on a button that is
// still OFF, or beside the buttons, gives -1.
int SimpleMessageBoxImpl::mouse_up(int x, int y)
{
    int fired = -1;
    for (int b = 0; b < get_nbr_buttons(); ++b)
    {
        if (get_button_rect(b).contains(x, y) && _button_state_arr[b] != ButtonState_OFF)
        {
            set_button_state(b, ButtonState_OFF);
            fired = b;
        }
    }
    return fired;
}

void SimpleMessageBoxImpl::wait(uint32_t ticks)
{
    if (!_window_uptr) { return; }
    const uint32_t end = _window_uptr->get_tick_count() + ticks;
    // With 5 ticks from tick 100, end is 105 and the loop leaves at 106, so five full ticks pass
    // even when tick 100 was nearly over.
    while (_window_uptr->get_tick_count() <= end) { _window_uptr->sleep_tick(); }
}

}  // namespace sys
