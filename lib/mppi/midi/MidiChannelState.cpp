/*
 * Tracks one MIDI channel's state and passes decoded events to a receiver. Three note maps work
 * together: the sounding notes, the notes whose note-off a pedal holds back, and the note-offs now
 * waiting. Pedal changes send the waiting note-offs and then rebuild the hold map. RPN data entry
 * changes the raw 14-bit range and tuning, from which the scale and offset used by later bends and
 * note-ons are derived. init() must come first to attach the receiver and size the NRPN table;
 * without a receiver, messages still update the state but send nothing.
 */
#include "mppi/midi/MidiChannelState.h"

#include "mppi/midi/MidiReceiverInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mppi
{

namespace
{

void write_u32_be(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void write_u16_be(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

uint32_t read_u32_be(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The cast through int16_t extends the sign, so bytes FF FF read as -1 and not 65535.
int read_s16_be(const unsigned char* p) { return int16_t(uint16_t((p[0] << 8) | p[1])); }

int clamp_14(int v) { return std::clamp(v, 0, 16383); }

}  // namespace

int MidiChannelState::init(MidiReceiverInterface& receiver, int chn)
{
    _receiver_ptr = &receiver;
    _chn          = chn;
    _note_on_map.reset();
    _delayed_note_off.reset();
    _data_entry_type = _data_entry_type_rpn;
    _bank            = 0;
    _program         = 0;
    _nrpn_id         = 0;
    _nrpn_val_arr.assign(_nbr_nrpn, 0);
    _pitch_bend = 0;
    // Also derives the bend scale and the pitch modifier from the default raw values.
    rpn_reset();
    update_note_off_filter();
    return 0;
}

// Detaches the receiver and the channel number only; the rest of the state stays until the next
// init().
void MidiChannelState::restore()
{
    _chn          = -1;
    _receiver_ptr = nullptr;
}

int MidiChannelState::midi_note_on(int note, int velocity, float detune)
{
    const float note_detuned = float(note) + detune;
    // Tuning is added here but the bend is not, as it goes out as its own event. Note 60 with no
    // detune and a modifier of 2.5 gives pitch 62.5.
    const float pitch        = float(double(note_detuned) + _pitch_modifier);
    _note_on_map.set_note(note, true);
    _delayed_note_off.set_note(note, false);  // a re-struck note cancels its held note-off
    if (_receiver_ptr == nullptr) { return 0; }
    return _receiver_ptr->send_midi_note_on(_chn, note, pitch, 0.f,
                                            float(velocity) * MIDI_VELO_SCALE, true);
}

int MidiChannelState::midi_note_off(int note, int velocity)
{
    // A held note stays in _note_on_map, so it still counts as sounding until
    // send_delayed_notes_off() ends it.
    if (!filter_note_off(note)) { return 0; }
    _note_on_map.set_note(note, false);
    if (_receiver_ptr == nullptr) { return 0; }
    return _receiver_ptr->send_midi_note_off(_chn, note, float(velocity) * MIDI_VELO_SCALE);
}

int MidiChannelState::set_aftertouch(int note, int value)
{
    if (_receiver_ptr == nullptr) { return 0; }
    return _receiver_ptr->send_midi_velo(_chn, note, float(value) * MIDI_VELO_SCALE);
}

int MidiChannelState::set_chn_pressure(int /*value*/)
{
    return 0;  // reaches the receiver only as the raw channel message
}

int MidiChannelState::set_program(int program)
{
    // Bank 2 with program 5 gives 2 * 128 + 5 = 261.
    _program = _bank * 128 + program;
    if (_receiver_ptr == nullptr) { return 0; }
    return _receiver_ptr->send_midi_program_change(_chn, _program);
}

int MidiChannelState::set_pitch_bend(int lsb, int msb)
{
    // 8192 is the centre. With a range of 2 semitones, MSB 96 and LSB 0 give (12288 - 8192) * 2 /
    // 8192 = 1 semitone; the lowest input gives exactly -2 and the highest falls just short of +2.
    _pitch_bend = double(msb * 128 + lsb - 8192) * _bend_scale;
    if (_receiver_ptr == nullptr) { return 0; }
    return _receiver_ptr->send_midi_pitch_bend(_chn, float(_pitch_bend));
}

int MidiChannelState::transmit_channel_command(int cmd, int data1, int data2)
{
    // Command 11 is a control change; controller 64 is the sustain pedal and 66 the sostenuto
    // pedal.
    if (cmd == 11 && (data1 == 64 || data1 == 66))
    {
        const bool down_flag = (data2 > 63);
        bool&      pedal     = (data1 == 64) ? _sustain_flag : _sostenuto_flag;
        // Pedals may send many values in a row; only a crossing between 63 and 64 counts as a
        // change.
        if (down_flag != pedal)
        {
            pedal = down_flag;
            // Must come before the filter update: the notes ended here leave _note_on_map, which a
            // sostenuto filter is copied from.
            send_delayed_notes_off();
            update_note_off_filter();
        }
    }
    if (_receiver_ptr == nullptr) { return 0; }
    return _receiver_ptr->send_midi_chn_cmd(_chn, cmd, data1, data2);
}

void MidiChannelState::set_rpn_id_lsb(int val)
{
    // Replaces the low 7 bits and keeps the high 7, so the two halves may come in either order:
    // MSB 1 and LSB 2 give 130. Selecting an RPN also directs the following data entry to RPNs;
    // the NRPN setters do the reverse.
    _rpn_id          = (_rpn_id & 0x3F80) | (val & 127);
    _data_entry_type = _data_entry_type_rpn;
}

void MidiChannelState::set_rpn_id_msb(int val)
{
    _rpn_id          = (_rpn_id & 127) | ((val & 127) << 7);
    _data_entry_type = _data_entry_type_rpn;
}

void MidiChannelState::set_nrpn_id_lsb(int val)
{
    _nrpn_id         = (_nrpn_id & 0x3F80) | (val & 127);
    _data_entry_type = _data_entry_type_nrpn;
}

void MidiChannelState::set_nrpn_id_msb(int val)
{
    _nrpn_id         = (_nrpn_id & 127) | ((val & 127) << 7);
    _data_entry_type = _data_entry_type_nrpn;
}

void MidiChannelState::set_xrpn_msb(int val)
{
    val &= 127;
    if (_data_entry_type == _data_entry_type_rpn)
    {
        switch (_rpn_id)
        {
        case _rpn_pb_range:
            _pb_range_val = (_pb_range_val & 127) | (val << 7);
            update_pitch_bend_range();
            break;
        case _rpn_fine_tune:
            _tuning_val = (_tuning_val & 127) | (val << 7);
            update_pitch_modifier();
            break;
        case _rpn_coarse:
            // Replaces the whole tuning value, hundredths included: 66 gives 8448, which is +2
            // semitones.
            _tuning_val = val << 7;
            update_pitch_modifier();
            break;
        case _rpn_null: rpn_reset(); break;
        default: break;
        }
    }
    else if (_nrpn_id >= 0 && _nrpn_id < int(_nrpn_val_arr.size()))
    {
        // Only numbers below the table size get here; data for higher NRPNs is dropped, as is all
        // NRPN data before init() has sized the table.
        int16_t& entry = _nrpn_val_arr[_nrpn_id];
        entry          = int16_t((entry & 127) | (val << 7));
    }
}

void MidiChannelState::set_xrpn_lsb(int val)
{
    val &= 127;
    if (_data_entry_type == _data_entry_type_rpn)
    {
        switch (_rpn_id)
        {
        case _rpn_pb_range:
            _pb_range_val = (_pb_range_val & 0x3F80) | val;
            update_pitch_bend_range();
            break;
        case _rpn_fine_tune:
            _tuning_val = (_tuning_val & 0x3F80) | val;
            update_pitch_modifier();
            break;
        case _rpn_null: rpn_reset(); break;
        default: break;  // coarse tuning has no LSB
        }
    }
    else if (_nrpn_id >= 0 && _nrpn_id < int(_nrpn_val_arr.size()))
    {
        int16_t& entry = _nrpn_val_arr[_nrpn_id];
        entry          = int16_t((entry & 0x3F80) | val);
    }
}

int MidiChannelState::get_rpn_val() const
{
    switch (_rpn_id)
    {
    case _rpn_pb_range: return _pb_range_val;
    case _rpn_fine_tune: return _tuning_val;
    // Coarse tuning shares _tuning_val with fine tuning and is its upper 7 bits, so the default
    // 8192 reads as 64.
    case _rpn_coarse: return _tuning_val >> 7;
    default: return 0;
    }
}

int MidiChannelState::get_nrpn_val() const
{
    if (_nrpn_id >= 0 && _nrpn_id < int(_nrpn_val_arr.size())) { return _nrpn_val_arr[_nrpn_id]; }
    return 0;
}

void MidiChannelState::set_pitch_bend_range(int lsb, int msb)
{
    _pb_range_val = msb * 128 + lsb;
    update_pitch_bend_range();
}

void MidiChannelState::rpn_reset()
{
    _rpn_id       = 0;
    // 256 is 2 * 128, a range of 2 semitones; 8192 is 64 * 128, which gives a pitch modifier of 0.
    _pb_range_val = 256;
    _tuning_val   = 8192;
    update_pitch_bend_range();
    update_pitch_modifier();
}

void MidiChannelState::update_pitch_modifier()
{
    // A raw value of 8498 is 66 * 128 + 50 and gives 66 - 64 + 0.5 = 2.5 semitones.
    _pitch_modifier = double((_tuning_val >> 7) - 64) + double(_tuning_val & 127) * 0.01;
}

void MidiChannelState::update_pitch_bend_range()
{
    _pitch_bend_range = double(_pb_range_val >> 7) + double(_pb_range_val & 127) * 0.01;
    // The factor is 1 / 8192, exact in binary. The stored bend is not rescaled, so a new range
    // counts from the next bend message.
    _bend_scale       = _pitch_bend_range * 0.0001220703125;
}

// Returns true if the note-off may go out now; otherwise marks it as waiting and returns false.
bool MidiChannelState::filter_note_off(int note)
{
    if (_note_off_filter.is_note_on(note))
    {
        _delayed_note_off.set_note(note, true);
        return false;
    }
    return true;
}

void MidiChannelState::send_delayed_notes_off()
{
    for (int note = _delayed_note_off.get_next_note_on_from(0); note >= 0;
         note     = _delayed_note_off.get_next_note_on_from(note + 1))
    {
        _delayed_note_off.set_note(note, false);
        // With sustain down, a note-off is marked as waiting even if its note never sounded; this
        // check keeps such a note-off from being sent.
        if (_note_on_map.is_note_on(note))
        {
            if (_receiver_ptr != nullptr) { _receiver_ptr->send_midi_note_off(_chn, note, 1.f); }
            _note_on_map.set_note(note, false);
        }
    }
}

void MidiChannelState::update_note_off_filter()
{
    // Sustain holds every note and so takes precedence. Sostenuto holds a copy of the notes
    // sounding now, so notes struck later end normally.
    if (_sustain_flag) { _note_off_filter.fill_all(); }
    else if (_sostenuto_flag) { _note_off_filter = _note_on_map; }
    else { _note_off_filter.reset(); }
}

// The caller provides at least 28 bytes. Sounding notes, waiting note-offs and NRPN values are not
// part of the image.
int MidiChannelState::write_to_memory(unsigned char* data_ptr) const
{
    uint32_t    bend_bits = 0;
    const float bend      = float(_pitch_bend);
    // Copies the float's bits into an integer so that they can be written in a fixed byte order.
    std::memcpy(&bend_bits, &bend, sizeof(bend_bits));

    write_u32_be(data_ptr + 0, _image_version);
    write_u32_be(data_ptr + 4, uint32_t(_chn));
    write_u32_be(data_ptr + 8, uint32_t(_program));
    write_u16_be(data_ptr + 12, uint32_t(_bank));
    data_ptr[14] = _sustain_flag ? 1 : 0;
    data_ptr[15] = _sostenuto_flag ? 1 : 0;
    write_u16_be(data_ptr + 16, uint32_t(_rpn_id));
    write_u16_be(data_ptr + 18, uint32_t(_nrpn_id));
    write_u16_be(data_ptr + 20, uint32_t(_tuning_val));
    write_u16_be(data_ptr + 22, uint32_t(_pb_range_val));
    write_u32_be(data_ptr + 24, bend_bits);
    return 0;
}

int MidiChannelState::read_from_memory(const unsigned char* data_ptr, long len)
{
    if (data_ptr == nullptr || len < _image_size) { return -1; }
    // A version word of 0 counts as an image with nothing to restore: success, with the state
    // unchanged.
    if (read_u32_be(data_ptr) == 0) { return 0; }

    _program        = int32_t(read_u32_be(data_ptr + 8));
    // A bank still at -1 is written as FF FF, reads back as -1 and becomes 0 here. The channel at
    // offset 4 is not read back, so the one given to init() stays.
    _bank           = clamp_14(read_s16_be(data_ptr + 12));
    _sustain_flag   = (data_ptr[14] != 0);
    _sostenuto_flag = (data_ptr[15] != 0);
    _rpn_id         = clamp_14(read_s16_be(data_ptr + 16));
    _nrpn_id        = clamp_14(read_s16_be(data_ptr + 18));
    _tuning_val     = read_s16_be(data_ptr + 20);
    _pb_range_val   = clamp_14(read_s16_be(data_ptr + 22));

    float          bend      = 0;
    const uint32_t bend_bits = read_u32_be(data_ptr + 24);
    std::memcpy(&bend, &bend_bits, sizeof(bend));
    _pitch_bend = std::isfinite(bend) ? double(bend) : 0.0;  // a NaN bend would detune every voice

    // The image holds only raw values, so the derived ones are rebuilt here, after all the fields
    // and flags they depend on have been read.
    update_pitch_bend_range();
    update_pitch_modifier();
    update_note_off_filter();
    // Tells the receiver about the restored bend, which it would otherwise learn only from the
    // next bend message.
    if (_receiver_ptr != nullptr) { _receiver_ptr->send_midi_pitch_bend(_chn, float(_pitch_bend)); }
    return 0;
}

}  // namespace mppi
