#pragma once

namespace mppi
{

// MIDI velocity (and pressure) as the receivers get it: 64 plays at 1, 127 at 1.984375.
inline constexpr float MIDI_VELO_SCALE = 1.f / 64;

// Receiver of decoded MIDI events. Every send returns 0 (ignored), 1 (used) or 2 (consumed: later
// receivers of a chain do not see it). Channels 0..15, velocities and pressure as MIDI value / 64,
// bends in semitones, programs as bank * 128 + program.
class MidiReceiverInterface
{
public:
    enum Result
    {
        Result_IGNORED  = 0,
        Result_USED     = 1,
        Result_CONSUMED = 2
    };

    virtual ~MidiReceiverInterface() = default;

    // Sample offset from the start of the host block about to be rendered.
    void set_time_stamp(long time_stamp) { do_set_time_stamp(time_stamp); }
    int  send_midi_note_on(int chn, int note, float pitch, float reserved, float velo, bool trig)
    {
        return do_send_midi_note_on(chn, note, pitch, reserved, velo, trig);
    }
    int send_midi_note_off(int chn, int note, float velo)
    {
        return do_send_midi_note_off(chn, note, velo);
    }
    int send_midi_velo(int chn, int note, float value)
    {
        return do_send_midi_velo(chn, note, value);
    }
    int send_midi_pitch_bend(int chn, float bend) { return do_send_midi_pitch_bend(chn, bend); }
    int send_midi_program_change(int chn, long program)
    {
        return do_send_midi_program_change(chn, program);
    }
    int send_midi_rpn(int chn, int id, long value) { return do_send_midi_rpn(chn, id, value); }
    int send_midi_nrpn(int chn, int id, long value) { return do_send_midi_nrpn(chn, id, value); }
    int send_midi_cc(int chn, int number, int value) { return do_send_midi_cc(chn, number, value); }
    int send_midi_chn_cmd(int chn, int cmd, int data1, int data2)
    {
        return do_send_midi_chn_cmd(chn, cmd, data1, data2);
    }
    int send_midi_rt_cmd(int cmd) { return do_send_midi_rt_cmd(cmd); }
    int send_midi_common_cmd(int cmd, int data1, int data2)
    {
        return do_send_midi_common_cmd(cmd, data1, data2);
    }
    int send_midi_sys_ex(long length, const unsigned char* data)
    {
        return do_send_midi_sys_ex(length, data);
    }
    int send_midi_reset() { return do_send_midi_reset(); }

protected:
    virtual void do_set_time_stamp(long /*time_stamp*/) {}
    virtual int do_send_midi_note_on(int /*chn*/, int /*note*/, float /*pitch*/, float /*reserved*/,
                                     float /*velo*/, bool /*trig*/)
    {
        return Result_IGNORED;
    }
    virtual int do_send_midi_note_off(int /*chn*/, int /*note*/, float /*velo*/)
    {
        return Result_IGNORED;
    }
    virtual int do_send_midi_velo(int /*chn*/, int /*note*/, float /*value*/)
    {
        return Result_IGNORED;
    }
    virtual int do_send_midi_pitch_bend(int /*chn*/, float /*bend*/) { return Result_IGNORED; }
    virtual int do_send_midi_program_change(int /*chn*/, long /*program*/)
    {
        return Result_IGNORED;
    }
    virtual int do_send_midi_rpn(int /*chn*/, int /*id*/, long /*value*/) { return Result_IGNORED; }
    virtual int do_send_midi_nrpn(int /*chn*/, int /*id*/, long /*value*/)
    {
        return Result_IGNORED;
    }
    virtual int do_send_midi_cc(int /*chn*/, int /*number*/, int /*value*/)
    {
        return Result_IGNORED;
    }
    virtual int do_send_midi_chn_cmd(int /*chn*/, int /*cmd*/, int /*data1*/, int /*data2*/)
    {
        return Result_IGNORED;
    }
    virtual int do_send_midi_rt_cmd(int /*cmd*/) { return Result_IGNORED; }
    virtual int do_send_midi_common_cmd(int /*cmd*/, int /*data1*/, int /*data2*/)
    {
        return Result_IGNORED;
    }
    virtual int do_send_midi_sys_ex(long /*length*/, const unsigned char* /*data*/)
    {
        return Result_IGNORED;
    }
    virtual int do_send_midi_reset() { return Result_IGNORED; }
};

}  // namespace mppi
