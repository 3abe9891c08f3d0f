#pragma once

#include "mppi/midi/MidiChannelState.h"
#include "mppi/midi/dev/MidiInInterface.h"

#include <atomic>

namespace mppi
{

// Sixteen channel states, index = MIDI channel, each sending to the MIDI client. The channel
// states belong to the thread that decodes MIDI (the audio thread); a bend range set from another
// thread waits in an atomic until that thread takes it up.
class MidiInChn : public MidiInInterface
{
public:
    static constexpr int  _nbr_chn    = 16;
    static constexpr long _image_size = 4 + _nbr_chn * MidiChannelState::_image_size;

    MidiChannelState&       use_channel(int chn) { return _chn_arr[chn]; }
    const MidiChannelState& use_channel(int chn) const { return _chn_arr[chn]; }

    int  init() override;
    void restore() override;

    // 452-byte image: four zero bytes, then the 16 channel images. A shorter image is refused
    // with -1, nothing changed.
    int         read_from_memory(const unsigned char* data_ptr, long len) override;
    int         write_to_memory(unsigned char* data_ptr) const override;
    long        get_object_size() const override;
    static long get_max_size() { return _image_size; }

    // [audio] Applies a bend range set since the last call to every channel. Decoding calls it
    // before each run of messages.
    void take_pending_pitch_bend_range() noexcept;

protected:
    // [any] Only records the range; the channels change at the next take-up.
    void do_set_pitch_bend_range(float semitones) override;
    // [audio] The pending range while one waits, else the channel's.
    double do_get_pitch_bend_range(int chn) const override;

private:
    MidiChannelState _chn_arr[_nbr_chn];
    // RPN 0 form (semitones * 128 + hundredths), -1 when none is waiting.
    std::atomic<int> _pending_pb_range_val{-1};
};

}  // namespace mppi
