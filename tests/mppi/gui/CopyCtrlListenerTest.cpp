/*
 * Checks that CopyCtrlListener turns a button press into one copy on its target. The first test
 * sends mouse messages through a real button, and the second calls the listener directly with
 * event numbers, where only 0 may copy.
 */
#include "mppi/gui/CopyCtrlListener.h"

#include "mppi/core/iface/CopyPasteInterface.h"
#include "pengui/ctrl/PushButton.h"

#include <gtest/gtest.h>

namespace
{

class CountingTarget : public mppi::CopyPasteInterface
{
public:
    void copy() override { ++nbr_copy; }
    void paste() override { ++nbr_paste; }
    int  nbr_copy  = 0;
    int  nbr_paste = 0;
};

// Only the button state varies; the point (1, 1) lies inside the 10 by 10 button of the test.
pengui::MouseClick make_click(pengui::MouseMessage::MouseState state)
{
    return pengui::MouseClick(pengui::Rect(1, 1, 2, 2), pengui::Coord2D(1, 1), state,
                              pengui::MouseMessage::NO_KEY, pengui::MouseMessage::RELEASED);
}

TEST(CopyCtrlListener, PressOfItsButtonCopies)
{
    // Target and listener are declared before the button that points to them, so they outlive it.
    CountingTarget         target;
    mppi::CopyCtrlListener listener;
    listener.set_copy_paste(target);
    EXPECT_EQ(listener.use_copy_paste(), &target);
    pengui::PushButton button(pengui::Coord2D(0, 0), &listener, 0, pengui::Coord2D(10, 10));
    button.set_transition_time(0);

    pengui::MouseClick press = make_click(pengui::MouseMessage::PRIMARY);
    EXPECT_EQ(button.send_message(press), 1);
    EXPECT_EQ(target.nbr_copy, 1);
    pengui::MouseClick release = make_click(pengui::MouseMessage::RELEASED);
    button.send_message(release);
    // The count stays at 1, so the release adds no second copy.
    EXPECT_EQ(target.nbr_copy, 1);
    EXPECT_EQ(target.nbr_paste, 0);
}

TEST(CopyCtrlListener, IgnoresOtherEventsAndMissingTarget)
{
    CountingTarget         target;
    mppi::CopyCtrlListener listener;
    // Without a target the event has to pass without effect.
    listener.send_custom_event(0, nullptr);  // no target yet
    listener.set_copy_paste(target);
    for (long event : {1L, 2L, 5L}) { listener.send_custom_event(event, nullptr); }
    EXPECT_EQ(target.nbr_copy, 0);
    listener.send_custom_event(0, nullptr);
    EXPECT_EQ(target.nbr_copy, 1);
}

}  // namespace
