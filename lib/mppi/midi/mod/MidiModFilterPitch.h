#pragma once

#include "mppi/midi/mod/MidiModFilter.h"
#include "mppi/voice/KeyboardState.h"

#include <atomic>

namespace mppi
{

// Key pitch: (selected note - zero key) * factor. Mode 0 follows the current note, 1 the lowest
// held note, 2 the highest.
//
// Threads: events arrive on the audio thread. The note-off flag (cleared in polyphonic mode) has
// one writer, the thread that drives the DSP part's poly mode (MPCDspPart::notify_poly_mode_mpc);
// it is atomic because that thread need not be the audio thread. The other setters run while the
// DSP part is set up, before or after audio processing.
class MidiModFilterPitch : public virtual MidiModFilterKeys, public MidiModFilterValue
{
public:
    enum Mode
    {
        Mode_CUR     = 0,
        Mode_LOWEST  = 1,
        Mode_HIGHEST = 2
    };

    MidiModFilterPitch() = default;
    MidiModFilterPitch(const Keyboard& keys, int chn) : MidiModFilterKeys(keys, chn) {}

    void set_factor(float factor) { _factor = factor; }
    void set_zero_mod_key(int note) { _zero_key = note; }
    void set_mode(int mode) { _mode = mode; }
    void set_mod_on_note_off(bool flag) noexcept
    {
        _mod_on_note_off_flag.store(flag, std::memory_order_relaxed);
    }
    bool get_mod_on_note_off() const noexcept
    {
        return _mod_on_note_off_flag.load(std::memory_order_relaxed);
    }
    float convert_note_to_mod(int note) const { return float(note - _zero_key) * _factor; }
    void  update_source(int voice, bool zero_flag);

protected:
    int do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                             bool trig) override;
    int do_send_midi_note_off(int chn, int note, float velo) override;
    int do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override;
    int do_send_midi_reset() override;

private:
    KeyboardState     _key_state;
    int               _zero_key = 60;
    float             _factor   = 1.f / 48;
    int               _mode     = Mode_CUR;
    std::atomic<bool> _mod_on_note_off_flag{true};
};

}  // namespace mppi
