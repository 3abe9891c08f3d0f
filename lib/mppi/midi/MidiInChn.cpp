/*
 * Looks after the channel states as a group: starts them, saves and reloads them as one image, and
 * hands them a new pitch bend range. The range travels as one packed integer through an atomic, so
 * the setting thread never touches a channel.
 */
#include "mppi/midi/MidiInChn.h"

#include <cmath>

namespace mppi
{

int MidiInChn::init()
{
    int ret = MidiDevInterface::init();
    if (ret != 0) { return ret; }
    MidiReceiverInterface* client_ptr = use_midi_client();
    if (client_ptr == nullptr) { return -1; }  // no receiver for the decoded events
    for (int chn = 0; chn < _nbr_chn && ret == 0; ++chn)
    {
        ret = _chn_arr[chn].init(*client_ptr, chn);
    }
    return ret;
}

void MidiInChn::restore()
{
    for (MidiChannelState& state : _chn_arr) { state.restore(); }
    MidiDevInterface::restore();
}

void MidiInChn::do_set_pitch_bend_range(float semitones)
{
    // NaN and infinity are dropped here, as they have no integer form.
    if (!std::isfinite(semitones)) { return; }
    const float semi      = std::floor(semitones);
    const int   hundredth = int(std::floor(double(semitones - semi) * 100.0));
    const int   semi_int  = int(semi);
    // 2.5 semitones become (2 << 7) | 50 = 306.
    _pending_pb_range_val.store(((semi_int & 127) << 7) | (hundredth & 127),
                                std::memory_order_release);
}

void MidiInChn::take_pending_pitch_bend_range() noexcept
{
    // A plain load keeps the usual case, nothing waiting, free of the costlier exchange.
    if (_pending_pb_range_val.load(std::memory_order_relaxed) < 0) { return; }
    // The exchange empties the slot in the same step, so a range stored meanwhile is not lost.
    const int val = _pending_pb_range_val.exchange(-1, std::memory_order_acquire);
    if (val < 0) { return; }
    for (MidiChannelState& state : _chn_arr) { state.set_pitch_bend_range(val & 127, val >> 7); }
}

double MidiInChn::do_get_pitch_bend_range(int chn) const
{
    const int val = _pending_pb_range_val.load(std::memory_order_acquire);
    if (val >= 0) { return double(val >> 7) + double(val & 127) * 0.01; }
    return _chn_arr[chn].get_pitch_bend_range();
}

long MidiInChn::get_object_size() const
{
    long size = 4;
    for (const MidiChannelState& state : _chn_arr) { size += state.get_object_size(); }
    return size;
}

// The buffer must hold get_object_size() bytes; no length is passed to check.
int MidiInChn::write_to_memory(unsigned char* data_ptr) const
{
    for (int i = 0; i < 4; ++i) { data_ptr[i] = 0; }
    long pos = 4;
    int  ret = 0;
    for (int chn = 0; chn < _nbr_chn && ret == 0; ++chn)
    {
        ret = _chn_arr[chn].write_to_memory(data_ptr + pos);
        pos += _chn_arr[chn].get_object_size();
    }
    return ret;
}

int MidiInChn::read_from_memory(const unsigned char* data_ptr, long len)
{
    if (data_ptr == nullptr || len < get_object_size()) { return -1; }
    long pos = 4;  // the leading word is not looked at
    int  ret = 0;
    // Stops at the first channel that fails; those before it have already been read.
    for (int chn = 0; chn < _nbr_chn && ret == 0; ++chn)
    {
        ret = _chn_arr[chn].read_from_memory(data_ptr + pos, len - pos);
        pos += _chn_arr[chn].get_object_size();
    }
    return ret;
}

}  // namespace mppi
