#pragma once

#include "basic/SharedPtr.h"
#include "mppi/mpc/MPCMidiSrcType.h"
#include "mppi/midi/mod/MidiModFltContainerInterface.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModChannelContainerInterface.h"
#include "mppi/core/iface/NotifierInterface.h"

namespace mppi
{

class MidiModFilterValue;

// The 21 MIDI modulation sources of the MPC and the channels that carry their values; channel i
// carries source i. Every note, key pressure, controller and channel message goes to all sources
// in index order, on the audio thread. init, reserve_nbr_dest and restore run while the DSP part
// is built or torn down.
class MPCMidiModFilterContainer : public MidiModFltContainerInterface,
                                  public ModChannelContainerInterface,
                                  public virtual NotifierInterface
{
public:
    static constexpr int _nbr_src = MPCMidiSrcType::SrcType_NBR_ELT;

    MPCMidiModFilterContainer();
    ~MPCMidiModFilterContainer() override;  // both out of line: the sources are incomplete here

    void init();
    void reserve_nbr_dest(int nbr);
    void set_poly_mode(bool poly_flag);  // key-pitch sources follow note-offs only in mono mode
    void restore();
    void clear_buffers() {}

    int                  get_nbr_filter() override { return _nbr_src; }
    const MidiModFilter* use_filter(int index) const override;
    MidiModFilter*       use_filter(int index) override;

    int               get_nbr_chn() override { return _nbr_src; }
    const ModChannel& use_channel(int index) const override { return _chn_arr[index]; }
    ModChannel&       use_channel(int index) override { return _chn_arr[index]; }
    void              channel_status_changed() override { notify_listener(); }

protected:
    int do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                             bool trig) override;
    int do_send_midi_note_off(int chn, int note, float velo) override;
    int do_send_midi_velo(int chn, int note, float value) override;
    int do_send_midi_cc(int chn, int number, int value) override;
    int do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override;

private:
    void set_slot(int index, MidiModFilterValue* filter_ptr);

    // Declared before the channels so that the channels go first at destruction.
    basic::SharedPtr<MidiModFilterValue> _src_arr[_nbr_src];
    ModChannel                           _chn_arr[_nbr_src];
};

}  // namespace mppi
