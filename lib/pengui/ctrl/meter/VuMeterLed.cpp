/*
 * Shows a level as the opacity of an LED picture laid over a graduation, reading the level afresh
 * at each redraw.
 */
#include "pengui/ctrl/meter/VuMeterLed.h"

#include "pengui/win/GraphicMessage.h"

#include <algorithm>
#include <cmath>

namespace pengui
{

// The timer member does not stop itself when destroyed, so it is stopped here, while the meter is
// still whole.
VuMeterLed::~VuMeterLed() { deactivate_vu(); }

float VuMeterLed::compute_opacity(double val) noexcept
{
    constexpr double k = 2.772588722239781;  // ln 16
    // A level of 0.2 gives ln(1 + 0.2 * 15) / ln 16 = ln 4 / ln 16 = 0.5; 0 and 1 map to
    // themselves.
    const double     v = std::clamp(val, 0.0, 1.0);
    return float(std::log(1 + v * (std::exp(k) - 1)) / k);
}

void VuMeterLed::set_graduation_pic(const Picture& pic)
{
    _graduation = pic;
    _pic_flags |= PicFlags_GRADUATION;
}

void VuMeterLed::set_led_pic(const Picture& pic)
{
    _led = pic;
    _pic_flags |= PicFlags_LED;
}

int VuMeterLed::notify(Notify&)
{
    send_custom_event(Event_TICK, nullptr);
    return 0;
}

int VuMeterLed::show_object(ShowObject& msg)
{
    _timer.show(*this, msg);
    return 0;
}

int VuMeterLed::redraw(Redraw& msg)
{
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    if ((_pic_flags & PicFlags_GRADUATION) != 0) { _graduation.blit(r, buf); }
    if ((_pic_flags & PicFlags_LED) != 0) { _led.blit_alpha(r, buf, compute_opacity(get_val())); }
    return 0;
}

}  // namespace pengui
