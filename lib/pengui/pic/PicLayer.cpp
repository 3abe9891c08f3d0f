/*
 * Draws a stack of pictures over one another in the order they were added, each blended with its
 * own alpha. redraw() reads the alphas stored by set_alpha() and set_single_pic().
 */
#include "pengui/pic/PicLayer.h"

#include "pengui/ctrl/button/ButtonFrame.h"
#include "pengui/win/GraphicMessage.h"

namespace pengui
{

float PicLayer::get_alpha(int index) const noexcept
{
    return is_valid(index) ? _layer_arr[size_t(index)].alpha : 0.f;
}

// Only stores the value: unlike set_single_pic(), it asks for no redraw.
void PicLayer::set_alpha(int index, float alpha) noexcept
{
    if (is_valid(index)) { _layer_arr[size_t(index)].alpha = alpha; }
}

void PicLayer::set_single_pic(int index)
{
    for (int i = 0; i < get_nbr_pic(); ++i)
    {
        _layer_arr[size_t(i)].alpha = (i == index) ? 1.f : 0.f;
    }
    invalidate_all();
}

int PicLayer::redraw(Redraw& msg)
{
    // Relative to the control's corner, where the pictures' hot points land.
    const Rect r = msg.get_dest_rect() - get_coord();
    for (const Layer& layer : _layer_arr)
    {
        button::blit_alpha_rule(layer.pic, r, msg.get_rend_buf_ref(), layer.alpha);
    }
    return 0;
}

int PicLayer::mouse_click(MouseClick& msg)
{
    if (msg.get_state() != MouseMessage::RELEASED && is_enable())
    {
        send_custom_event(Event_PRESSED, &msg);
    }
    return 0;
}

}  // namespace pengui
