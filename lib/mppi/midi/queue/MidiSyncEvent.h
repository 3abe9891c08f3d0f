#pragma once

#include <cstdint>

namespace mppi
{

// One queued MIDI event: its code, the time stamp it was pushed under and the call's arguments.
struct MidiSyncEvent
{
    enum Type
    {
        Type_NOTE_ON        = 0,
        Type_NOTE_OFF       = 1,
        Type_VELO           = 2,
        Type_PITCH_BEND     = 3,
        Type_RESERVED_4     = 4,  // never produced
        Type_PROGRAM_CHANGE = 5,
        Type_RESERVED_6     = 6,  // never produced
        Type_CC             = 7,
        Type_CHN_CMD        = 8,
        Type_RESET          = 9
    };

    union Arg
    {
        int32_t _i;
        float   _f;
    };

    static constexpr int _nbr_args = 5;

    int  _type       = Type_RESERVED_4;
    long _time_stamp = 0;
    Arg  _arg_arr[_nbr_args]{};
    bool _flag = false;  // trig of a note on
};

}  // namespace mppi
