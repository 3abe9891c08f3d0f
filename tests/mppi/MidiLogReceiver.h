/*
 * Turns incoming MIDI events into lines of text, so a test can compare a whole sequence with a
 * list of strings. Each handler formats its arguments in the order they arrive, and add() puts the
 * prefix in front, appends the line to the caller's log and returns the preset result. Receivers
 * can share one log, which then shows the order of calls between them, with the prefix telling
 * them apart.
 */
#pragma once

#include "mppi/midi/MidiReceiverSyncInterface.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tvx::test
{

// Test receiver that writes every event it gets into a log as text, e.g. "on 0 60 60 0 1.5625 t".
class MidiLogReceiver : public mppi::MidiReceiverSyncInterface
{
public:
    // Keeps a reference to the log, so the log must outlive the receiver.
    explicit MidiLogReceiver(std::vector<std::string>& log, std::string prefix = "",
                             int result = Result_USED)
        : _log(log), _prefix(std::move(prefix)), _result(result)
    {
    }

    static std::string num(double x)
    {
        char buf[40];
        // Nine significant digits are enough to tell any two floats apart, while short values stay
        // short: 60 prints as "60", not "60.000000".
        std::snprintf(buf, sizeof(buf), "%.9g", x);
        return buf;
    }

protected:
    // Time stamps go into the log too, so they count as lines in an expected sequence; the preset
    // result is dropped here because the method returns nothing.
    void do_set_time_stamp(long ts) override { add("ts " + std::to_string(ts)); }
    int  do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                              bool trig) override
    {
        // The fields are channel, note, pitch, the reserved value, velocity and the trigger flag
        // as t or f.
        return add("on " + std::to_string(chn) + " " + std::to_string(note) + " " + num(pitch) +
                   " " + num(reserved) + " " + num(velo) + (trig ? " t" : " f"));
    }
    int do_send_midi_note_off(int chn, int note, float velo) override
    {
        return add("off " + std::to_string(chn) + " " + std::to_string(note) + " " + num(velo));
    }
    int do_send_midi_velo(int chn, int note, float value) override
    {
        return add("velo " + std::to_string(chn) + " " + std::to_string(note) + " " + num(value));
    }
    int do_send_midi_pitch_bend(int chn, float bend) override
    {
        return add("bend " + std::to_string(chn) + " " + num(bend));
    }
    int do_send_midi_program_change(int chn, long program) override
    {
        return add("prog " + std::to_string(chn) + " " + std::to_string(program));
    }
    int do_send_midi_rpn(int chn, int id, long value) override
    {
        return add("rpn " + std::to_string(chn) + " " + std::to_string(id) + " " +
                   std::to_string(value));
    }
    int do_send_midi_nrpn(int chn, int id, long value) override
    {
        return add("nrpn " + std::to_string(chn) + " " + std::to_string(id) + " " +
                   std::to_string(value));
    }
    int do_send_midi_cc(int chn, int number, int value) override
    {
        return add("cc " + std::to_string(chn) + " " + std::to_string(number) + " " +
                   std::to_string(value));
    }
    int do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override
    {
        return add("cmd " + std::to_string(chn) + " " + std::to_string(cmd) + " " +
                   std::to_string(data1) + " " + std::to_string(data2));
    }
    // Neither length nor bytes are logged, so two different messages give the same line.
    int do_send_midi_sys_ex(long, const unsigned char*) override { return add("sysex"); }
    int do_send_midi_reset() override { return add("reset"); }

private:
    int add(const std::string& text)
    {
        _log.push_back(_prefix + text);
        // The same answer for every event type lets a test see how the sender reacts to a receiver
        // that does not use an event.
        return _result;
    }

    std::vector<std::string>& _log;
    std::string               _prefix;
    int                       _result;
};

}  // namespace tvx::test
