/*
 * Runs one pair of tests against both the copy and the paste listener: the action must reach the
 * target exactly once, through the right one of its two methods. A counting target receives the
 * calls, and the Expected traits tell the shared test bodies which counter should move and which
 * must stay at zero. Events arrive through a real push button in one test and by direct calls in
 * the other, where event 0 is the one that acts.
 */
#include "mppi/gui/copy/CopyCtrlListener.h"
#include "mppi/gui/copy/PasteCtrlListener.h"

#include "mppi/core/iface/CopyPasteInterface.h"
#include "pengui/ctrl/button/PushButton.h"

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

// What a press of each listener's button does to the target.
template <typename L> struct Expected;
template <> struct Expected<mppi::CopyCtrlListener>
{
    static int done(const CountingTarget& t) { return t.nbr_copy; }
    static int other(const CountingTarget& t) { return t.nbr_paste; }
};
template <> struct Expected<mppi::PasteCtrlListener>
{
    static int done(const CountingTarget& t) { return t.nbr_paste; }
    static int other(const CountingTarget& t) { return t.nbr_copy; }
};

template <typename L> class CopyPasteListener : public ::testing::Test
{
protected:
    using E = Expected<L>;

    static pengui::MouseClick make_click(pengui::MouseMessage::MouseState state)
    {
        // The point (1, 1) lies inside the 10 x 10 button at the origin, so both clicks hit it;
        // they differ in state alone.
        return pengui::MouseClick(pengui::Rect(1, 1, 2, 2), pengui::Coord2D(1, 1), state,
                                  pengui::MouseMessage::NO_KEY, pengui::MouseMessage::RELEASED);
    }

    CountingTarget target;
    L              listener;
};

using ListenerTypes = ::testing::Types<mppi::CopyCtrlListener, mppi::PasteCtrlListener>;
TYPED_TEST_SUITE(CopyPasteListener, ListenerTypes);

TYPED_TEST(CopyPasteListener, PressOfItsButtonActsOnceOnTheTarget)
{
    using E = typename TestFixture::E;
    this->listener.set_copy_paste(this->target);
    EXPECT_EQ(this->listener.use_copy_paste(), &this->target);
    pengui::PushButton button(pengui::Coord2D(0, 0), &this->listener, 0, pengui::Coord2D(10, 10));
    button.set_transition_time(0);

    pengui::MouseClick press = this->make_click(pengui::MouseMessage::PRIMARY);
    EXPECT_EQ(button.send_message(press), 1);
    EXPECT_EQ(E::done(this->target), 1);
    pengui::MouseClick release = this->make_click(pengui::MouseMessage::RELEASED);
    button.send_message(release);
    // Read again after the release: a listener that also acted on release would show 2 here.
    EXPECT_EQ(E::done(this->target), 1);
    EXPECT_EQ(E::other(this->target), 0);
}

TYPED_TEST(CopyPasteListener, IgnoresOtherEventsAndMissingTarget)
{
    using E = typename TestFixture::E;
    EXPECT_EQ(this->listener.use_copy_paste(), nullptr);
    this->listener.send_custom_event(0, nullptr);  // no target yet
    this->listener.set_copy_paste(this->target);
    // The target is already set, so a zero count proves that the event number is filtered.
    for (long event : {1L, 2L, -1L, 5L}) { this->listener.send_custom_event(event, nullptr); }
    EXPECT_EQ(E::done(this->target), 0);
    this->listener.send_custom_event(0, nullptr);
    EXPECT_EQ(E::done(this->target), 1);
    EXPECT_EQ(E::other(this->target), 0);
}

}  // namespace
