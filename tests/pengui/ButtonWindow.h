#pragma once

// A window for the picture controls: its timer list ticks on the manual clock, it grants or
// refuses timers and mouse captures on demand, and it records the timer requests it saw.

#include "PicFixture.h"
#include "WindowFixture.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/ctrl/DefaultEventListener.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/Picture.h"
#include "sys/fnc.h"

#include <memory>
#include <vector>

namespace pengui::test
{

class ButtonWindow : public TestWindow
{
public:
    ButtonWindow() : TestWindow(Coord2D(256, 256)) {}

    int                nbr_set_timer   = 0;  // requests that reached the window
    int                nbr_clear_timer = 0;
    std::vector<float> period_arr;
    int                capture_answer = 0;

    int send_message(MessageInterface& msg) override
    {
        if (auto* set = dynamic_cast<SetTimer*>(&msg))
        {
            ++nbr_set_timer;
            period_arr.push_back(set->get_delay());
            // The timer layer installs nothing for a period that would make it spin.
            if (!(set->get_delay() > 0.f)) { return -1; }
        }
        else if (dynamic_cast<ClearTimer*>(&msg) != nullptr) { ++nbr_clear_timer; }
        else if (auto* cap = dynamic_cast<MouseCapture*>(&msg))
        {
            if (capture_answer == 0)
            {
                capture_mouse(cap->get_target(), cap->get_tracking_type(), nullptr);
            }
            return capture_answer;
        }
        else if (auto* rel = dynamic_cast<MouseRelease*>(&msg))
        {
            if (get_mouse_capturer() != &rel->get_target()) { return -1; }
            release_mouse();
            return 0;
        }
        return TestWindow::send_message(msg);
    }

    // One pass of the timer layer: every running timer gets a tick stamped with the clock.
    void tick()
    {
        const TimerList list = get_timer_list();  // a target may end its timer
        for (const auto& [id, target_ptr] : list)
        {
            if (get_component_with_timer_id(id) == nullptr) { continue; }
            Notify n(id, sys::get_time_stamp());
            target_ptr->send_message(n);
        }
    }

    int nbr_timers() const { return int(get_timer_list().size()); }
};

// Solid 10 x 10 pictures; picture i has the blue channel 20 + 30 i.
class SolidPics
{
public:
    static constexpr int SIZE = 10;

    explicit SolidPics(int nbr)
    {
        for (int i = 0; i < nbr; ++i)
        {
            _pix_arr.emplace_back(size_t(SIZE * SIZE), bgra(blue_of(i), 60, 70, 255));
            _data_arr.push_back(
                std::make_unique<PicData24>(Coord2D(SIZE, SIZE), _pix_arr.back().data()));
            _pic_arr.emplace_back();
            _pic_arr.back().set_data(*_data_arr.back());
        }
    }

    static int     blue_of(int i) { return 20 + 30 * i; }
    const Picture& operator[](int i) const { return _pic_arr[size_t(i)]; }

    // The picture whose colour is at (x, y), or -1.
    int find(TestBuffer& buf, int x = 0, int y = 0) const
    {
        const AlphaRGB p = buf.at(x, y);
        for (int i = 0; i < int(_pic_arr.size()); ++i)
        {
            if (p.b == blue_of(i) && p.g == 60 && p.r == 70) { return i; }
        }
        return -1;
    }

private:
    std::vector<std::vector<AlphaRGB>>      _pix_arr;
    std::vector<std::unique_ptr<PicData24>> _data_arr;
    std::vector<Picture>                    _pic_arr;
};

// Records the custom events of a control.
class EventRecorder : public DefaultEventListener
{
public:
    std::vector<long>  events;
    std::vector<void*> data;
    bool               allow_flag     = true;
    int                nbr_invalidate = 0;

    bool can_num_val_be_changed(int) override { return allow_flag; }
    void spy_message_pre(const MessageInterface& msg) override
    {
        if (dynamic_cast<const Invalidate*>(&msg) != nullptr) { ++nbr_invalidate; }
        DefaultEventListener::spy_message_pre(msg);
    }
    void send_custom_event(long e, void* data_ptr) override
    {
        events.push_back(e);
        data.push_back(data_ptr);
    }
};

// Draws the control's 10 x 10 box at (0, 0) into a fresh buffer.
inline void draw(ControlInterface& ctrl, TestBuffer& buf)
{
    Redraw msg(buf, Rect(0, 0, SolidPics::SIZE, SolidPics::SIZE));
    ctrl.send_message(msg);
}

}  // namespace pengui::test
