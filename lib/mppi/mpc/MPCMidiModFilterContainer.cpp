/*
 * Builds one filter object per MIDI source and ties its output to the channel of the same index.
 * init() must come first, as it creates the filters that the other calls work on;
 * reserve_nbr_dest() then makes room for the destinations. Incoming messages are passed to each
 * filter in turn, and it is left to the filter to pick out what concerns it. restore() empties the
 * slots, after which messages pass through without effect until init() runs again.
 */
#include "mppi/mpc/MPCMidiModFilterContainer.h"

#include "mppi/midi/mod/MidiModFilterAftertouch.h"
#include "mppi/midi/mod/MidiModFilterCc14b.h"
#include "mppi/midi/mod/MidiModFilterCc7b.h"
#include "mppi/midi/mod/MidiModFilterChPress.h"
#include "mppi/midi/mod/MidiModFilterPitch.h"
#include "mppi/midi/mod/MidiModFilterPitchBend.h"
#include "mppi/midi/mod/MidiModFilterVelo.h"

namespace mppi
{

namespace
{

// The three key sources differ only in the mode. Note 64 gives 64 * 0.0078125 = 0.5. The caller
// takes ownership of the result.
MidiModFilterPitch* make_key_pitch(int mode)
{
    auto* filter_ptr = new MidiModFilterPitch;
    filter_ptr->set_factor(0.0078125f);  // note number / 128
    filter_ptr->set_zero_mod_key(0);
    filter_ptr->set_mode(mode);
    return filter_ptr;
}

}  // namespace

// Takes ownership of the filter and releases the one held in the slot before.
void MPCMidiModFilterContainer::set_slot(int index, MidiModFilterValue* filter_ptr)
{
    _src_arr[index] = basic::SharedPtr<MidiModFilterValue>(filter_ptr);
}

MPCMidiModFilterContainer::MPCMidiModFilterContainer()  = default;
MPCMidiModFilterContainer::~MPCMidiModFilterContainer() = default;

// Slots are addressed by the source constants, so the order of these lines is free, but each of
// the 21 indices must be filled before the loop at the end.
void MPCMidiModFilterContainer::init()
{
    using T = MPCMidiSrcType;
    set_slot(T::SrcType_PITCH, make_key_pitch(MidiModFilterPitch::Mode_CUR));
    set_slot(T::SrcType_LOW_PITCH, make_key_pitch(MidiModFilterPitch::Mode_LOWEST));
    set_slot(T::SrcType_HI_PITCH, make_key_pitch(MidiModFilterPitch::Mode_HIGHEST));
    auto* velo_ptr = new MidiModFilterVelo;
    velo_ptr->set_factor(0.5f);
    set_slot(T::SrcType_VELO, velo_ptr);
    set_slot(T::SrcType_AFTERTOUCH, new MidiModFilterAftertouch);
    set_slot(T::SrcType_CH_PRESSURE, new MidiModFilterChPress);
    // The 14-bit sources take a controller pair: the fine part has the number of the coarse part +
    // 32, so 1 goes with 33 and 13 with 45.
    set_slot(T::SrcType_MOD_WHEEL, new MidiModFilterCc14b(1, 33, -1));
    set_slot(T::SrcType_BREATH, new MidiModFilterCc14b(2, 34, -1));
    set_slot(T::SrcType_FOOT_PEDAL, new MidiModFilterCc14b(4, 36, -1));
    set_slot(T::SrcType_PORTAMENTO, new MidiModFilterCc14b(5, 37, -1));
    set_slot(T::SrcType_VOLUME, new MidiModFilterCc14b(7, 39, -1));
    set_slot(T::SrcType_BALANCE, new MidiModFilterCc14b(8, 40, -1));
    set_slot(T::SrcType_FX_CTRL_1, new MidiModFilterCc14b(12, 44, -1));
    set_slot(T::SrcType_FX_CTRL_2, new MidiModFilterCc14b(13, 45, -1));
    set_slot(T::SrcType_SND_VAR, new MidiModFilterCc7b(70, -1));
    set_slot(T::SrcType_TIMBRE, new MidiModFilterCc7b(71, -1));
    // Attack is cc 73 and release cc 72: the controller numbers do not follow the order of the
    // sources here.
    set_slot(T::SrcType_ATTACK, new MidiModFilterCc7b(73, -1));
    set_slot(T::SrcType_RELEASE, new MidiModFilterCc7b(72, -1));
    set_slot(T::SrcType_BRIGHTNESS, new MidiModFilterCc7b(74, -1));
    set_slot(T::SrcType_TREMOLO, new MidiModFilterCc7b(92, -1));
    set_slot(T::SrcType_PITCH_WHEEL, new MidiModFilterPitchBend(-1));

    for (int i = 0; i < _nbr_src; ++i)
    {
        _chn_arr[i].set_name(T::_long_name_0_arr[i]);
        // Dereferences the slot without a test, so a source added to the enumeration without a
        // filter above would fail here.
        _chn_arr[i].set_source(&_src_arr[i]->use_src(0));
    }
}

// Each channel gets room for the full count, because one source may drive all the parameters: with
// 30 destinations, 21 channels reserve 30 places each.
void MPCMidiModFilterContainer::reserve_nbr_dest(int nbr)
{
    for (ModChannel& chn : _chn_arr) { chn.reserve_nbr_dest(nbr); }
}

void MPCMidiModFilterContainer::set_poly_mode(bool poly_flag)
{
    // Relies on the three key-pitch sources being contiguous, indices 0 to 2. The mode is kept in
    // the filters alone, so it has to be set again after init() has made new ones.
    for (int i = MPCMidiSrcType::SrcType_PITCH; i <= MPCMidiSrcType::SrcType_HI_PITCH; ++i)
    {
        auto* pitch_ptr = dynamic_cast<MidiModFilterPitch*>(_src_arr[i].get());
        if (pitch_ptr != nullptr) { pitch_ptr->set_mod_on_note_off(!poly_flag); }
    }
}

void MPCMidiModFilterContainer::restore()
{
    for (int i = 0; i < _nbr_src; ++i)
    {
        // The channel lets go first, while the source it was given still exists.
        _chn_arr[i].restore();
        _src_arr[i] = basic::SharedPtr<MidiModFilterValue>();
    }
}

// The result is null for an empty slot, that is before init() and after restore().
const MidiModFilter* MPCMidiModFilterContainer::use_filter(int index) const
{
    return _src_arr[index].get();
}

MidiModFilter* MPCMidiModFilterContainer::use_filter(int index) { return _src_arr[index].get(); }

// chn is the MIDI channel of the message, not an index into _chn_arr. As in the other handlers
// below, the filters' own results are dropped and the message is reported as used even when the
// slots are empty.
int MPCMidiModFilterContainer::do_send_midi_note_on(int chn, int note, float pitch, float reserved,
                                                    float velo, bool trig)
{
    for (auto& src : _src_arr)
    {
        if (src) { src->send_midi_note_on(chn, note, pitch, reserved, velo, trig); }
    }
    return Result_USED;
}

int MPCMidiModFilterContainer::do_send_midi_note_off(int chn, int note, float velo)
{
    for (auto& src : _src_arr)
    {
        if (src) { src->send_midi_note_off(chn, note, velo); }
    }
    return Result_USED;
}

int MPCMidiModFilterContainer::do_send_midi_velo(int chn, int note, float value)
{
    for (auto& src : _src_arr)
    {
        if (src) { src->send_midi_velo(chn, note, value); }
    }
    return Result_USED;
}

int MPCMidiModFilterContainer::do_send_midi_cc(int chn, int number, int value)
{
    for (auto& src : _src_arr)
    {
        if (src) { src->send_midi_cc(chn, number, value); }
    }
    return Result_USED;
}

int MPCMidiModFilterContainer::do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2)
{
    for (auto& src : _src_arr)
    {
        if (src) { src->send_midi_chn_cmd(chn, cmd, data1, data2); }
    }
    return Result_USED;
}

}  // namespace mppi
