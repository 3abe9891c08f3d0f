#pragma once

#include "mppi/midi/MidiGuiKbdMgrInterface.h"

#include <cstdint>

namespace pengui
{
class ControlInterface;
class PianoKeyboard;
}  // namespace pengui

namespace mppi
{

class HostGuiInterface;
class MidiGuiFifo;

// Plays the synthesizer from the on-screen keyboard, pitch wheel and mod wheel, and shows on
// them what the synthesizer plays. User operations send MIDI on the chosen channel through the
// DSP part's editor ring; automatic operations only move the controls, so nothing shown is sent
// back. GUI thread only: the DSP part's reports arrive through its GUI update ring.
class MidiGuiKeyboardMgr : public MidiGuiKbdMgrInterface
{
public:
    static constexpr int NBR_NOTES = 128;

    // Stands in for a direct MIDI receiver: the audio thread takes the messages from the ring.
    void set_midi_gui_fifo(MidiGuiFifo& fifo) noexcept;
    void set_host(HostGuiInterface& host) noexcept { _host_ptr = &host; }
    void set_controls(pengui::PianoKeyboard& kbd, pengui::ControlInterface& pitch_wheel);
    void set_controls(pengui::PianoKeyboard& kbd, pengui::ControlInterface& pitch_wheel,
                      pengui::ControlInterface& mod_wheel);

    // Key maps, bit n % 8 of byte n / 8 for note n. Notes outside 0..127 read as clear.
    void add_note(int note);
    void remove_note(int note);
    bool get_key_state(int note) const;
    // A key is invalid while its state changed since it was last validated.
    bool is_key_invalid(int note) const;
    void validate_key(int note);

    int   get_channel() const noexcept { return _chn; }
    float get_pitch_bend_range() const noexcept { return _pitch_bend_range; }
    float get_pitch_bend_pos() const noexcept { return _pitch_bend_pos; }

protected:
    void do_set_channel(int chn) override;
    void do_note_on_user(int note, float velo) override;
    void do_note_off_user(int note) override;
    void do_all_notes_off_user() override;
    void do_set_pitch_bend_range_user(float semitones) override;
    void do_set_pitch_bend_pos_user(float pos) override;
    void do_set_mod_wheel_user(float val) override;
    void do_note_on_auto(int note) override;
    void do_note_off_auto(int note) override;
    void do_all_notes_off_auto() override;
    void do_set_pitch_bend_auto(float semitones) override;
    void do_set_mod_wheel_auto(float val) override;

private:
    using KeyMap = uint8_t[NBR_NOTES / 8];

    static bool is_note(int note) noexcept { return note >= 0 && note < NBR_NOTES; }
    static bool read_bit(const KeyMap& map, int note);
    static void write_bit(KeyMap& map, int note, bool flag);
    void        change_key_state(int note, bool flag);
    void        push_chn_msg(int chn, int cmd, int data1, int data2);

    KeyMap                    _invalid_keys{};
    KeyMap                    _key_states{};
    int                       _chn              = 0;
    pengui::PianoKeyboard*    _kbd_ptr          = nullptr;  // not owned
    HostGuiInterface*         _host_ptr         = nullptr;  // not owned
    MidiGuiFifo*              _fifo_ptr         = nullptr;  // not owned
    float                     _pitch_bend_range = 2.f;      // semitones at full deflection
    float                     _pitch_bend_pos   = 0;        // -1..1
    pengui::ControlInterface* _pitch_wheel_ptr  = nullptr;  // not owned
    pengui::ControlInterface* _mod_wheel_ptr    = nullptr;  // not owned
    // Channels each note was played on by the user, bit c for channel c: a note-off must reach
    // the channel of its note-on even after the channel changed.
    uint16_t _held_chn_arr[NBR_NOTES]{};
};

}  // namespace mppi
