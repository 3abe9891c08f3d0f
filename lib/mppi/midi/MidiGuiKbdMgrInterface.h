#pragma once

namespace mppi
{

// The editor's on-screen keyboard, pitch wheel and modulation wheel. User operations run on the
// editor's thread and send MIDI; automatic operations show what MIDI plays and, being reached from
// the audio path, must only be queued for the editor by their callers.
class MidiGuiKbdMgrInterface
{
public:
    virtual ~MidiGuiKbdMgrInterface() = default;

    void set_channel(int chn) { do_set_channel(chn); }
    void note_on_user(int note, float velo) { do_note_on_user(note, velo); }
    void note_off_user(int note) { do_note_off_user(note); }
    void all_notes_off_user() { do_all_notes_off_user(); }
    void set_pitch_bend_range_user(float semitones) { do_set_pitch_bend_range_user(semitones); }
    void set_pitch_bend_pos_user(float pos) { do_set_pitch_bend_pos_user(pos); }
    void set_mod_wheel_user(float val) { do_set_mod_wheel_user(val); }
    void note_on_auto(int note) { do_note_on_auto(note); }
    void note_off_auto(int note) { do_note_off_auto(note); }
    void all_notes_off_auto() { do_all_notes_off_auto(); }
    void set_pitch_bend_auto(float semitones) { do_set_pitch_bend_auto(semitones); }
    void set_mod_wheel_auto(float val) { do_set_mod_wheel_auto(val); }

protected:
    virtual void do_set_channel(int chn)                       = 0;
    virtual void do_note_on_user(int note, float velo)         = 0;
    virtual void do_note_off_user(int note)                    = 0;
    virtual void do_all_notes_off_user()                       = 0;
    virtual void do_set_pitch_bend_range_user(float semitones) = 0;
    virtual void do_set_pitch_bend_pos_user(float pos)         = 0;
    virtual void do_set_mod_wheel_user(float val)              = 0;
    virtual void do_note_on_auto(int note)                     = 0;
    virtual void do_note_off_auto(int note)                    = 0;
    virtual void do_all_notes_off_auto()                       = 0;
    virtual void do_set_pitch_bend_auto(float semitones)       = 0;
    virtual void do_set_mod_wheel_auto(float val)              = 0;
};

}  // namespace mppi
