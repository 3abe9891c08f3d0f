#pragma once

#include "pengui/ctrl/button/ButtonFrame.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/HighlightMixin.h"

namespace pengui
{

// Multi-position selector: each position has its own picture, drawn and hit-tested where its box
// places it. Position i of n stands for the value i / (n - 1). A press holds the mouse until the
// release. GUI thread only.
class Switch : public ControlInterface,
               public virtual HighlightInterface,
               public virtual HighlightMixin
{
public:
    using ButtonFrame = pengui::ButtonFrame;

    enum PicFlags : int
    {
        PicFlags_GRADUATION = 1 << 0,
        PicFlags_SELECTION  = 1 << 1
    };
    static constexpr int PRIORITY = 200;

    Switch();
    Switch(const Coord2D& rel_coord, EventListenerInterface* listener_ptr, double val,
           const Coord2D& size);
    ~Switch() override;

    void set_graduation_pic(const Picture& pic);
    void set_selection_pic(const Picture& pic);
    void remove_graduation_pic() noexcept { _pic_flags &= ~PicFlags_GRADUATION; }
    void remove_selection_pic() noexcept { _pic_flags &= ~PicFlags_SELECTION; }
    // Set the count before the pictures: a new count discards them.
    void set_nbr_buttons(int nbr);
    void set_button_pic(int index, const Picture& pic);
    void remove_button_pic(int index);

    int  get_nbr_buttons() const noexcept { return _nbr_pos; }
    int  get_pic_flags() const noexcept { return _pic_flags; }
    bool is_mouse_captured() const noexcept { return _mouse_captured_flag; }

    void stop_user_action() override;
    void do_activate(bool) override { invalidate_all(); }
    void do_highlight(int, bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  mouse_capture_lost(MouseCaptureLost& msg) override;
    int  mouse_click(MouseClick& msg) override;

private:
    Picture          _graduation;
    Picture          _selection;
    ButtonFrameArray _pos_arr;
    int              _nbr_pos             = 2;
    int              _pic_flags           = 0;
    bool             _mouse_captured_flag = false;
};

}  // namespace pengui
