/*
 * Joins two controllers into one modulation value by keeping the last byte of each and publishing
 * after either arrives.
 */
#pragma once

#include "mppi/midi/mod/MidiModFilter.h"

namespace mppi
{

// A 14-bit controller pair: (MSB * 128 + LSB) / 16384. Setting the MSB keeps the LSB.
class MidiModFilterCc14b : public virtual MidiModFilterValue
{
public:
    MidiModFilterCc14b(int cc_msb, int cc_lsb, int chn)
        : _cc_msb(cc_msb), _cc_lsb(cc_lsb), _chn(chn)
    {
    }

    // With MSB 64 and LSB 0 this gives 8192 / 16384 = 0.5.
    void update_source() { publish(float(_msb * 128 + _lsb) * 6.1035156e-5f, -1); }

protected:
    int do_send_midi_cc(int chn, int number, int value) override
    {
        if (!is_chn_accepted(_chn, chn) || (number != _cc_msb && number != _cc_lsb))
        {
            return Result_IGNORED;
        }
        if (number == _cc_lsb) { _lsb = value; }
        if (number == _cc_msb) { _msb = value; }
        // Each half publishes at once, so a change from 63/127 to 64/0 sent MSB first passes
        // through 64/127.
        update_source();
        return Result_USED;
    }
    int do_send_midi_chn_cmd(int, int cmd, int data1, int) override
    {
        if (is_all_off(cmd, data1)) { clear(); }
        return Result_USED;
    }
    int do_send_midi_reset() override
    {
        clear();
        return Result_USED;
    }

private:
    // Zeroes the stored bytes without publishing; the source keeps its value until the next
    // update_source().
    void clear()
    {
        _msb = 0;
        _lsb = 0;
    }

    int _cc_msb;
    int _cc_lsb;
    int _msb = 0;
    int _lsb = 0;
    int _chn;  // -1: every channel
};

}  // namespace mppi
