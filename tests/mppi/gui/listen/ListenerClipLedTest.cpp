/*
 * Runs a clip detector, a listener and a diode together. A timer message to the diode reaches the
 * listener as custom event 2; the listener then takes the detector's latch, compares it with the
 * state it saw last and changes the diode if the two differ. Samples must therefore be fed before
 * the tick that is to see them.
 */
#include "mppi/gui/listen/ListenerClipLed.h"

#include "dsp/dyn/ClipDetector.h"
#include "mppi/support/RecordingControl.h"
#include "pengui/ctrl/button/Diode.h"
#include "pengui/win/TimerMessage.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using tvx::test::SpyListener;

// The master strip's clip LED: a diode ticking the listener, the detector fed by hand.
class ClipLed : public ::testing::Test
{
protected:
    ClipLed()
    {
        _diode.set_nbr_button_frames(5);
        _diode.set_release_transition_time(0.3);
        _listener.set_clip_detector(_det);
        _diode.set_listener(&_listener);
        _diode.push_back_listener(&_spy);
        _det.activate_detection(true);
    }

    void tick()
    {
        _clock.advance(0.01);
        pengui::Notify n(1, _clock.now());
        _diode.send_message(n);
    }

    tvx::test::ManualClock _clock;
    dsp::ClipDetector      _det;
    pengui::Diode          _diode;
    mppi::ListenerClipLed  _listener;
    SpyListener            _spy;
};

TEST_F(ClipLed, ChangesTheLightOnlyWhenTheClipStateChanges)
{
    struct Tick
    {
        bool clip;
        bool animating;
    };
    // Idle, clip starts, clip goes on, clip ends: four ticks but two light changes. Going on is
    // finished by the next tick, while going off begins the release transition, 0.3 s long against
    // ticks of 0.01 s.
    const Tick tick_arr[] = {{false, false}, {true, true}, {true, false}, {false, true}};
    for (const Tick& t : tick_arr)
    {
        // A clip that goes on needs a new sample, since the tick before has emptied the latch.
        if (t.clip) { _det.process_sample(1.5f); }
        tick();
        EXPECT_FALSE(_det.is_clipping());  // every tick takes the latch
        EXPECT_EQ(_diode.is_animating(), t.animating);
    }
    EXPECT_EQ(_spy._change_arr,
              (std::vector<SpyListener::Change>{{1.0, 200, true}, {0.0, 200, true}}));
    EXPECT_EQ(_diode.get_val(), 0.0);
    EXPECT_FALSE(_listener.get_last_state());
}

TEST_F(ClipLed, IgnoresEventsOtherThanTheTick)
{
    _det.process_sample(1.5f);
    for (long event : {0L, 1L, 3L}) { _listener.send_custom_event(event, nullptr); }
    EXPECT_TRUE(_det.is_clipping());
    EXPECT_TRUE(_spy._change_arr.empty());
    _listener.send_custom_event(2, nullptr);
    EXPECT_FALSE(_det.is_clipping());
    EXPECT_EQ(_diode.get_val(), 1.0);
}

TEST(ListenerClipLed, WithoutDetectorATickDoesNothing)
{
    pengui::Diode         diode;
    mppi::ListenerClipLed listener;
    diode.set_listener(&listener);
    listener.send_custom_event(2, nullptr);
    EXPECT_EQ(diode.get_val(), 0.0);
    EXPECT_FALSE(diode.is_animating());
}

}  // namespace
