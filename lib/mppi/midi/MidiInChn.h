#pragma once

#include "mppi/midi/MidiChannelState.h"
#include "mppi/midi/MidiInInterface.h"

namespace mppi
{

// Sixteen channel states, index = MIDI channel, each sending to the MIDI client.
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


protected:
    void   do_set_pitch_bend_range(float semitones) override;
    double do_get_pitch_bend_range(int chn) const override;

private:
    MidiChannelState _chn_arr[_nbr_chn];
};

}  // namespace mppi
