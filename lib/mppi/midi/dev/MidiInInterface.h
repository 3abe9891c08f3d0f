/*
 * Extends the MIDI device interface with time stamp reset and pitch bend range; the public calls
 * forward to protected virtuals that a concrete device must implement, and the range is set
 * without a channel but read per channel.
 */
#pragma once

#include "basic/SerializableInterface.h"
#include "mppi/midi/dev/MidiDevInterface.h"

namespace mppi
{

class MidiInInterface : public MidiDevInterface, public basic::SerializableInterface
{
public:
    void   reset_time_stamp(long time_stamp) { do_reset_time_stamp(time_stamp); }
    void   set_pitch_bend_range(float semitones) { do_set_pitch_bend_range(semitones); }
    double get_pitch_bend_range(int chn) const { return do_get_pitch_bend_range(chn); }

protected:
    virtual void   do_reset_time_stamp(long time_stamp)     = 0;
    virtual void   do_set_pitch_bend_range(float semitones) = 0;
    virtual double do_get_pitch_bend_range(int chn) const   = 0;
};

}  // namespace mppi
