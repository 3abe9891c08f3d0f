#pragma once

#include "basic/SerializableInterface.h"
#include "mppi/voice/KeyboardCore.h"

#include <cstdint>
#include <vector>

namespace mppi
{

class MidiReceiverInterface;

// What MIDI 1.0 keeps per channel: sounding notes, sustain and sostenuto with the note-offs they
// hold back, program, RPN/NRPN selection and data, bend range, tuning and bend. Turns each channel
// message into decoded events for its receiver. Runs on the thread that decodes host MIDI (the
// audio thread); allocates only in init().
class MidiChannelState : public basic::SerializableInterface
{
public:
    static constexpr int  _nbr_nrpn      = 2048;
    static constexpr int  _rpn_pb_range  = 0;
    static constexpr int  _rpn_fine_tune = 1;
    static constexpr int  _rpn_coarse    = 2;
    static constexpr int  _rpn_null      = 16383;
    static constexpr long _image_size    = 28;
    static constexpr int  _image_version = 1;

    int  init(MidiReceiverInterface& receiver, int chn);
    void restore();

    int midi_note_on(int note, int velocity, float detune);
    int midi_note_off(int note, int velocity);
    int set_aftertouch(int note, int value);
    int set_chn_pressure(int value);
    int set_program(int program);
    int set_pitch_bend(int lsb, int msb);
    int transmit_channel_command(int cmd, int data1, int data2);

    void set_rpn_id_lsb(int val);
    void set_rpn_id_msb(int val);
    void set_nrpn_id_lsb(int val);
    void set_nrpn_id_msb(int val);
    void set_xrpn_msb(int val);
    void set_xrpn_lsb(int val);

    int    get_channel() const { return _chn; }
    int    get_data_entry_type() const { return _data_entry_type; }
    int    get_rpn_id() const { return _rpn_id; }
    int    get_nrpn_id() const { return _nrpn_id; }
    int    get_rpn_val() const;
    int    get_nrpn_val() const;
    int    get_program() const { return _program; }
    int    get_bank() const { return _bank; }
    bool   is_sustain_down() const { return _sustain_flag; }
    bool   is_sostenuto_down() const { return _sostenuto_flag; }
    bool   is_note_sounding(int note) const { return _note_on_map.is_note_on(note); }
    double get_pitch_bend() const { return _pitch_bend; }
    double get_pitch_bend_range() const { return _pitch_bend_range; }
    double get_pitch_modifier() const { return _pitch_modifier; }

    void set_pitch_bend_range(int lsb, int msb);
    void rpn_reset();
    void update_pitch_modifier();
    void update_pitch_bend_range();

    bool filter_note_off(int note);
    void send_delayed_notes_off();
    void update_note_off_filter();

    // basic::SerializableInterface: 28-byte big-endian image. An image shorter than that is
    // refused with -1, the state unchanged.
    int         read_from_memory(const unsigned char* data_ptr, long len) override;
    int         write_to_memory(unsigned char* data_ptr) const override;
    long        get_object_size() const override { return _image_size; }
    static long get_max_size() { return _image_size; }


    enum DataEntryType
    {
        DataEntryType_RPN  = 0,
        DataEntryType_NRPN = 1
    };

private:
    static constexpr int _data_entry_type_rpn  = DataEntryType_RPN;
    static constexpr int _data_entry_type_nrpn = DataEntryType_NRPN;

    MidiReceiverInterface* _receiver_ptr = nullptr;
    int                    _chn          = -1;
    KeyboardCore           _note_on_map;
    KeyboardCore           _note_off_filter;
    KeyboardCore           _delayed_note_off;
    bool                   _sustain_flag    = false;
    bool                   _sostenuto_flag  = false;
    int                    _data_entry_type = DataEntryType_RPN;
    int                    _bank            = -1;
    int                    _program         = -1;  // bank * 128 + program
    int                    _rpn_id          = -1;
    int                    _pb_range_val    = -1;  // MSB semitones, LSB hundredths
    int                    _tuning_val      = -1;  // MSB semitones + 64, LSB hundredths
    int                    _nrpn_id         = -1;
    std::vector<int16_t>   _nrpn_val_arr;
    double                 _pitch_bend       = 0;  // semitones
    double                 _pitch_bend_range = 0;  // semitones
    double                 _bend_scale       = 0;  // range / 8192
    double                 _pitch_modifier   = 0;  // semitones
};

}  // namespace mppi
