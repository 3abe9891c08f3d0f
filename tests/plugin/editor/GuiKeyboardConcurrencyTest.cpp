// The editor's thread plays the on-screen keyboard and moves its wheels while an audio thread
// renders: the two meet only in the DSP part's editor MIDI ring and its GUI update ring.
#include "EditorRig.h"
#include "SampleDouble.h"

#include "editor/sections/GuiKeyboard.h"

#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMainMgr.h"
#include "mppi/midi/MidiReceiverSyncInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace tvx::test
{
namespace
{

// Counts what reaches the end of the DSP part's MIDI chain, after the synthesizer. Audio thread
// only; read once that thread has ended.
class NoteTally : public mppi::MidiReceiverSyncInterface
{
public:
    int  _nbr_on   = 0;
    int  _nbr_off  = 0;
    int  _nbr_bad  = 0;  // a note-on of a held note, or a note-off of a free one
    int  _nbr_bend = 0;
    int  _nbr_mod  = 0;
    bool _held_arr[128]{};

protected:
    int do_send_midi_note_on(int, int note, float, float, float, bool) override
    {
        if (_held_arr[note & 127]) { ++_nbr_bad; }
        _held_arr[note & 127] = true;
        ++_nbr_on;
        return Result_USED;
    }
    int do_send_midi_note_off(int, int note, float) override
    {
        if (!_held_arr[note & 127]) { ++_nbr_bad; }
        _held_arr[note & 127] = false;
        ++_nbr_off;
        return Result_USED;
    }
    int do_send_midi_pitch_bend(int, float) override
    {
        ++_nbr_bend;
        return Result_USED;
    }
    int do_send_midi_cc(int, int number, int) override
    {
        if (number == 1) { ++_nbr_mod; }
        return Result_USED;
    }
};

TEST(GuiKeyboardConcurrency, KeysAndWheelsPlayWhileTheAudioThreadRenders)
{
    constexpr int NBR_NOTES = 150;

    EditorRig r;
    // No Malvarin zone: every key reaches the synthesizer.
    r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_OFFSET, 0.f);
    SampleDouble spl(4000, DspRig::FS, sample_sine(100, 8000));
    r.dsp().use_synth_core()->set_sample_data(0, spl);
    r.dsp().use_synth_core()->set_sample_data(1, spl);
    NoteTally tally;
    r.dsp().use_midi_queue().add_receiver(tally);
    ASSERT_EQ(r.open(), 0);

    GuiKeyboard&           kbd   = r.data()._effect.use_kbd();
    pengui::PianoKeyboard& piano = kbd.use_piano();
    std::atomic<bool>      stop_flag{false};
    std::atomic<int>       nbr_blocks{0};
    float                  peak = 0;
    std::thread            audio(
        [&]
        {
            while (!stop_flag.load())
            {
                r._rig.render(64);
                for (long i = 0; i < 64; ++i)
                {
                    peak = std::max(peak, std::fabs(r._rig._left[size_t(i)]));
                }
                nbr_blocks.fetch_add(1);
            }
        });
    // Two more blocks: the second one began after what was pushed before the wait.
    const auto wait_blocks = [&nbr_blocks]
    {
        const int target = nbr_blocks.load() + 2;
        while (nbr_blocks.load() < target) { std::this_thread::yield(); }
    };

    for (int i = 0; i < NBR_NOTES; ++i)
    {
        const int key = (i * 7) % GuiKeyboard::NBR_KEYS;
        piano.set_note_on(key, 1.f, true);  // as the mouse presses it
        kbd.use_mod_wheel().set_val_user(double(i % 10) / 10, 200);
        kbd.use_pitch_wheel().set_val_user(double(i % 7) / 6, 200);
        wait_blocks();
        piano.set_note_off(key, true);
        r.gui().drain_gui_updates();
        wait_blocks();
    }
    stop_flag.store(true);
    audio.join();
    r.gui().drain_gui_updates();
    EXPECT_EQ(r.gui().close(), 0);

    EXPECT_EQ(tally._nbr_on, NBR_NOTES);
    EXPECT_EQ(tally._nbr_off, NBR_NOTES);
    EXPECT_EQ(tally._nbr_bad, 0);
    EXPECT_EQ(std::count(std::begin(tally._held_arr), std::end(tally._held_arr), true), 0);
    EXPECT_EQ(tally._nbr_bend, NBR_NOTES + 1);  // and the build's centred wheel
    EXPECT_EQ(tally._nbr_mod, NBR_NOTES);
    EXPECT_GT(peak, 1e-3f);
    // The user's own notes were never shown back as automatic presses.
    for (int note = 0; note < 128; ++note) { EXPECT_FALSE(kbd.use_kbd_mgr().get_key_state(note)); }
}

}  // namespace
}  // namespace tvx::test
