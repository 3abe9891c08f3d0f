// An audio thread renders loud audio while the editor's timers refresh the needles, the clip LED
// and the channel text, and the editor sets the channel, plays its keyboard and presses panic:
// the two sides meet only in the DSP object's atomics (peaks, clip latch, synth channel, panic
// request) and its MIDI rings.
#include "EditorRig.h"
#include "SampleDouble.h"

#include "editor/sections/GuiKeyboard.h"
#include "editor/sections/GuiMaster.h"
#include "editor/sections/MasterListeners.h"
#include "engine/fx/Effect.h"
#include "engine/voice/SynthCore.h"

#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMainMgr.h"
#include "pengui/ctrl/button/PushButton.h"
#include "pengui/menu/TextBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace tvx::test
{
namespace
{

// The highest value its control was set to by a listener's user change.
class MaxSpy : public pengui::DefaultEventListener
{
public:
    double change_num_val_user(double val, int) override
    {
        _max = std::max(_max, val);
        return val;
    }
    double _max = 0;
};

TEST(GuiMasterConcurrency, MetersChannelAndPanicWhileTheAudioThreadRenders)
{
    constexpr int NBR_ROUNDS = 60;
    constexpr int NBR_KEYS   = 6;

    EditorRig    r;
    SampleDouble spl(4000, DspRig::FS, sample_sine(100, 32000));
    r.dsp().use_synth_core()->set_sample_data(0, spl);
    r.dsp().use_synth_core()->set_sample_data(1, spl);
    // No Malvarin zone: every key reaches the synthesizer.
    r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_OFFSET, 0.f);
    ASSERT_EQ(r.open(), 0);

    GuiMaster&             m     = r.data()._master;
    pengui::PianoKeyboard& piano = r.data()._effect.use_kbd().use_piano();
    MaxSpy                 led_spy;
    MaxSpy                 vu_spy;
    m.use_clip_led().push_back_listener(&led_spy);
    m.use_vu(0).push_back_listener(&vu_spy);

    std::atomic<bool> stop_flag{false};
    std::atomic<int>  nbr_blocks{0};
    // Asked for, the audio thread pauses after the first block whose level reaches the upper
    // half of the needles' scale, until the editor has read it.
    std::atomic<bool> pause_when_loud_flag{false};
    std::atomic<bool> paused_flag{false};
    const auto        loud = [&r]
    { return VuMeterMainListener::map_peak(r.dsp().use_effect()->get_peak_out_val(0)) > 0.5; };
    std::thread audio(
        [&]
        {
            while (!stop_flag.load())
            {
                r._rig.render(64);
                nbr_blocks.fetch_add(1);
                if (pause_when_loud_flag.load() && loud())
                {
                    pause_when_loud_flag.store(false);
                    paused_flag.store(true);
                    while (paused_flag.load() && !stop_flag.load()) { std::this_thread::yield(); }
                }
            }
        });
    const auto wait_blocks = [&nbr_blocks]
    {
        const int target = nbr_blocks.load() + 2;
        while (nbr_blocks.load() < target) { std::this_thread::yield(); }
    };

    for (int i = 0; i < NBR_ROUNDS; ++i)
    {
        m.use_chn_spin().set_val_user(double(i % 17) / 16, 200);
        // Once in five rounds the needles read the chord while it sounds: its short sample ends
        // within moments of audio, which a fast build renders before the editor's ticks come.
        const bool read_loud_flag = (i % 5 == 1);
        pause_when_loud_flag.store(read_loud_flag);
        // The keyboard follows the channel, so its notes always pass the filter.
        for (int k = 0; k < NBR_KEYS; ++k) { piano.set_note_on(20 + 5 * k, 1.f, true); }
        if (i % 5 == 0)
        {
            m.use_panic_button().send_custom_event(pengui::PushButton::Event_PRESSED, nullptr);
        }
        if (!read_loud_flag) { wait_blocks(); }
        else
        {
            // A chord that never grows loud lets the round go on after 2000 blocks (3 s).
            const int limit = nbr_blocks.load() + 2000;
            while (!paused_flag.load() && nbr_blocks.load() < limit) { std::this_thread::yield(); }
            pause_when_loud_flag.store(false);
        }
        // Fast ticks for the needles, LED ticks; every 15th round a slow one for the text.
        r.run(1.0 / 30, 2);
        paused_flag.store(false);
        for (int k = 0; k < NBR_KEYS; ++k) { piano.set_note_off(20 + 5 * k, true); }
        r.gui().drain_gui_updates();
    }
    stop_flag.store(true);
    audio.join();

    EXPECT_EQ(led_spy._max, 1.0);
    EXPECT_GT(vu_spy._max, 0.5);
    // The last channel set, and the text once the slow timer has run after it.
    const int last = (NBR_ROUNDS - 1) % 17 - 1;
    EXPECT_EQ(r.dsp().get_synth_channel(), last);
    r.run(0.5, 1);
    EXPECT_EQ(m.use_chn_tb().get_text(), MidiChListenerBase::CH_NAME[last + 1]);
    EXPECT_EQ(r.gui().close(), 0);
    m.use_clip_led().remove_listener(&led_spy);
    m.use_vu(0).remove_listener(&vu_spy);
}

}  // namespace
}  // namespace tvx::test
