#pragma once

#include "mppi/voice/Keyboard.h"
#include "mppi/midi/MidiReceiverSyncInterface.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/mod/ModSrcContainerInterface.h"

namespace mppi
{

// Turns one aspect of the MIDI stream into the value of a modulation source. Runs on the audio
// thread inside the synchronous dispatch. Results: 1 when the event was for this filter, else 0;
// no filter hides an event from later receivers.
class MidiModFilter : public ModSrcContainerInterface, public virtual MidiReceiverSyncInterface
{
public:
    int           get_nbr_src() override { return 1; }
    const ModSrc& use_src(int /*index*/) const override { return _src; }
    ModSrc&       use_src(int /*index*/) override { return _src; }

    // Returns a transient source to rest.
    virtual void touch() {}

protected:
    static constexpr int _cmd_cc         = 11;
    static constexpr int _cmd_chn_press  = 13;
    static constexpr int _cmd_pitch_bend = 14;
    static constexpr int _cc_all_sound   = 120;
    static constexpr int _cc_all_notes   = 123;

    static bool is_all_off(int cmd, int data1)
    {
        return cmd == _cmd_cc && (data1 == _cc_all_notes || data1 == _cc_all_sound);
    }
    static bool is_chn_accepted(int filter_chn, int chn)
    {
        return filter_chn < 0 || filter_chn == chn;
    }

    // Writes the value and voice (-1 when not tied to a note), then tells the channel, if any.
    void publish(float val, int voice);

private:
    ModSrc _src;
};

// Accepts notes of its key set on its channel (-1: every channel); by default every note.
class MidiModFilterKeys : public virtual MidiModFilter
{
public:
    MidiModFilterKeys();
    MidiModFilterKeys(const Keyboard& keys, int chn);

    void            set_keys_filter(const Keyboard& keys) { _keys = keys; }
    const Keyboard& use_keys_filter() const { return _keys; }
    int             get_channel() const { return _chn; }

protected:
    bool is_key_accepted(int chn, int note) const
    {
        return is_chn_accepted(_chn, chn) && _keys.is_note_on(note);
    }

    int do_send_midi_note_on(int chn, int note, float, float, float, bool) override
    {
        return is_key_accepted(chn, note) ? Result_USED : Result_IGNORED;
    }
    int do_send_midi_note_off(int chn, int note, float) override
    {
        return is_key_accepted(chn, note) ? Result_USED : Result_IGNORED;
    }
    int do_send_midi_velo(int chn, int note, float) override
    {
        return is_key_accepted(chn, note) ? Result_USED : Result_IGNORED;
    }

private:
    Keyboard _keys;
    int      _chn = -1;
};

// Marks the filters that publish a continuous value.
class MidiModFilterValue : public virtual MidiModFilter
{
};

class MidiModFilterTrigBase : public virtual MidiModFilter
{
public:
    void set_trig_mode(int mode)
    {
        _trig_mode = mode;
        do_set_trig_mode(mode);
    }
    int get_trig_mode() const { return _trig_mode; }

protected:
    virtual void do_set_trig_mode(int mode) = 0;

private:
    int _trig_mode = 0;
};

}  // namespace mppi
