/*
 * Splits the manager into public non-virtual calls and protected virtual do_ methods, one behind
 * each call. Callers hold this type, while implementations override the do_ side. MIDI events come
 * in through the inherited receiver instead.
 */
#pragma once

#include "mppi/midi/MidiReceiverSyncInterface.h"

namespace mppi
{

// The Malvarin algorithm manager as a synchronous MIDI receiver: it sees every MIDI event before
// the synth, turns notes of its key zone into keys of the current algorithm and ticks it.
class MalvAlgoMgrInterface : public virtual MidiReceiverSyncInterface
{
public:
    void  set_sample_freq(float sample_freq) { do_set_sample_freq(sample_freq); }
    void  tick(long nbr_spl) { do_tick(nbr_spl); }  // [audio]
    void  set_activity(bool active_flag) { do_set_activity(active_flag); }
    bool  get_activity() const { return do_get_activity(); }
    // The note that maps to key index 0; without the keyboard loop, lower notes fall outside the
    // zone.
    void  set_base_key(int note) { do_set_base_key(note); }
    int   get_base_key() const { return do_get_base_key(); }
    void  set_channel(int chn) { do_set_channel(chn); }
    int   get_channel() const { return do_get_channel(); }
    void  set_sensitivity(float sensitivity) { do_set_sensitivity(sensitivity); }
    float get_sensitivity() const { return do_get_sensitivity(); }
    void  set_max_morph_time(float sec) { do_set_max_morph_time(sec); }
    float get_max_morph_time() const { return do_get_max_morph_time(); }
    // With the loop on, a note outside the key range is folded back into it rather than refused.
    void  set_kbd_loop(bool loop_flag) { do_set_kbd_loop(loop_flag); }
    bool  get_kbd_loop() const { return do_get_kbd_loop(); }

protected:
    // MalvAlgoMgrMixin leaves this one to the concrete manager; it implements the other do_
    // methods declared here.
    virtual void  do_set_sample_freq(float sample_freq) = 0;
    virtual void  do_tick(long nbr_spl)                 = 0;
    // In MalvAlgoMgrMixin, going from active to inactive also resets the current algorithm.
    virtual void  do_set_activity(bool active_flag)     = 0;
    virtual bool  do_get_activity() const               = 0;
    virtual void  do_set_base_key(int note)             = 0;
    virtual int   do_get_base_key() const               = 0;
    virtual void  do_set_channel(int chn)               = 0;  // -1: omni
    virtual int   do_get_channel() const                = 0;
    // MalvAlgoMgrMixin only stores this value and the morph time; neither affects its zone test.
    virtual void  do_set_sensitivity(float sensitivity) = 0;
    virtual float do_get_sensitivity() const            = 0;
    virtual void  do_set_max_morph_time(float sec)      = 0;
    virtual float do_get_max_morph_time() const         = 0;
    virtual void  do_set_kbd_loop(bool loop_flag)       = 0;
    virtual bool  do_get_kbd_loop() const               = 0;
};

}  // namespace mppi
