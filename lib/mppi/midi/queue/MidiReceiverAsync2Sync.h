#pragma once

#include "mppi/midi/MidiReceiverInterface.h"
#include "mppi/midi/MidiReceiverSyncInterface.h"
#include "mppi/midi/queue/MidiSyncEvent.h"
#include "mppi/midi/queue/QueueTSClientInterface.h"
#include "mppi/midi/queue/QueueTimeStamped.h"

#include <algorithm>
#include <vector>

namespace mppi
{

// Asynchronous receiver that queues events by time stamp for the audio block loop, which then
// dispatches them along a chain of synchronous receivers at their sample positions.
// Pushes and the drain both run on the audio thread and never overlap; events from other threads
// must be brought over first (see MidiGuiFifo). Nothing allocates after the chain is built.
template <int N>
class MidiReceiverAsync2Sync : public QueueTSClientInterface, public virtual MidiReceiverInterface
{
    static_assert(N > 0);

public:
    static constexpr int _pool_size = N;

    MidiReceiverAsync2Sync() : _queue(N, this) {}
    ~MidiReceiverAsync2Sync() override                               = default;
    MidiReceiverAsync2Sync(const MidiReceiverAsync2Sync&)            = delete;
    MidiReceiverAsync2Sync& operator=(const MidiReceiverAsync2Sync&) = delete;

    // [init] Dispatch order is the order of appending. Receivers are not owned.
    void add_receiver(MidiReceiverSyncInterface& receiver) { _chain.push_back(&receiver); }
    void clear_receiver_chain() { _chain.clear(); }
    int  get_nbr_receivers() const { return int(_chain.size()); }

    void signal_queue_overflow() override {}

    // [audio] Only when the queue is not empty.
    void process_next_event() noexcept;

    // [audio] Control change 123 on every channel of every receiver, bypassing the queue.
    void sync_midi_all_notes_off() noexcept
    {
        for (MidiReceiverSyncInterface* rcv_ptr : _chain)
        {
            for (int chn = 0; chn < 16; ++chn) { rcv_ptr->send_midi_chn_cmd(chn, 11, 123, 0); }
        }
    }

    bool is_queue_empty() const noexcept { return _queue.is_empty(); }
    long get_next_time_stamp() const noexcept { return _queue.get_next_time_stamp(); }
    long get_cur_time() const noexcept { return _cur_time; }
    long get_cur_time_stamp() const noexcept { return _cur_time_stamp; }
    void advance_cur_time(long len) noexcept { _cur_time += len; }
    void end_block() noexcept
    {
        _pool_index = 0;
        _cur_time   = 0;
    }

    // [audio] The owner's block loop: cuts the host block into sub-blocks of at most 64 samples,
    // ending early where an event falls due, and dispatches every due event before the sub-block
    // is rendered. render(pos, len) ticks and renders one sub-block; late events go out at the end.
    template <class F> void process_block(long nbr_spl, F&& render)
    {
        long pos = 0;
        while (pos < nbr_spl)
        {
            long len = std::min(nbr_spl - pos, long(_max_sub_block_len));
            while (!is_queue_empty() && get_next_time_stamp() - _cur_time <= 0)
            {
                process_next_event();
            }
            if (!is_queue_empty()) { len = std::min(len, get_next_time_stamp() - _cur_time); }
            render(pos, len);
            advance_cur_time(len);
            pos += len;
        }
        while (!is_queue_empty()) { process_next_event(); }
        end_block();
    }

    static constexpr int _max_sub_block_len = 64;

protected:
    void do_set_time_stamp(long time_stamp) override
    {
        _cur_time_stamp = (time_stamp >= 0) ? time_stamp : 0;
    }
    int do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                             bool trig) override
    {
        MidiSyncEvent& evt = push(MidiSyncEvent::Type_NOTE_ON);
        evt._arg_arr[0]._i = chn;
        evt._arg_arr[1]._i = note;
        evt._arg_arr[2]._f = pitch;
        evt._arg_arr[3]._f = reserved;
        evt._arg_arr[4]._f = velo;
        evt._flag          = trig;
        return Result_IGNORED;
    }
    int do_send_midi_note_off(int chn, int note, float velo) override
    {
        MidiSyncEvent& evt = push(MidiSyncEvent::Type_NOTE_OFF);
        evt._arg_arr[0]._i = chn;
        evt._arg_arr[1]._i = note;
        evt._arg_arr[2]._f = velo;
        return Result_IGNORED;
    }
    int do_send_midi_velo(int chn, int note, float value) override
    {
        MidiSyncEvent& evt = push(MidiSyncEvent::Type_VELO);
        evt._arg_arr[0]._i = chn;
        evt._arg_arr[1]._i = note;
        evt._arg_arr[2]._f = value;
        return Result_IGNORED;
    }
    int do_send_midi_pitch_bend(int chn, float bend) override
    {
        MidiSyncEvent& evt = push(MidiSyncEvent::Type_PITCH_BEND);
        evt._arg_arr[0]._i = chn;
        evt._arg_arr[1]._f = bend;
        return Result_IGNORED;
    }
    int do_send_midi_program_change(int chn, long program) override
    {
        MidiSyncEvent& evt = push(MidiSyncEvent::Type_PROGRAM_CHANGE);
        evt._arg_arr[0]._i = chn;
        evt._arg_arr[1]._i = int32_t(program);
        return Result_IGNORED;
    }
    int do_send_midi_cc(int chn, int number, int value) override
    {
        MidiSyncEvent& evt = push(MidiSyncEvent::Type_CC);
        evt._arg_arr[0]._i = chn;
        evt._arg_arr[1]._i = number;
        evt._arg_arr[2]._i = value;
        return Result_IGNORED;
    }
    int do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2) override
    {
        MidiSyncEvent& evt = push(MidiSyncEvent::Type_CHN_CMD);
        evt._arg_arr[0]._i = chn;
        evt._arg_arr[1]._i = cmd;
        evt._arg_arr[2]._i = data1;
        evt._arg_arr[3]._i = data2;
        return Result_IGNORED;
    }
    int do_send_midi_reset() override
    {
        push(MidiSyncEvent::Type_RESET);
        return Result_IGNORED;
    }

private:
    MidiSyncEvent& push(int type) noexcept
    {
        if (unsigned(_pool_index) >= unsigned(N))
        {
            // Every record is in use since the last block end: deliver all pending events now,
            // early rather than lost, and recycle the pool.
            while (!is_queue_empty()) { process_next_event(); }
            _pool_index = 0;
        }
        MidiSyncEvent& evt = _pool_arr[_pool_index];
        ++_pool_index;
        for (MidiSyncEvent::Arg& arg : evt._arg_arr) { arg._i = 0; }
        evt._flag       = false;
        evt._time_stamp = _cur_time_stamp;
        _queue.enqueue_event(_cur_time_stamp, evt);
        evt._type = type;
        return evt;
    }

    MidiSyncEvent                           _pool_arr[N];
    QueueTimeStamped<MidiSyncEvent, long>   _queue;
    int                                     _pool_index = 0;
    std::vector<MidiReceiverSyncInterface*> _chain;
    long                                    _cur_time_stamp = 0;
    long                                    _cur_time       = 0;
};

template <int N> void MidiReceiverAsync2Sync<N>::process_next_event() noexcept
{
    const MidiSyncEvent&      evt = _queue.take_next_event();
    const MidiSyncEvent::Arg* a   = evt._arg_arr;
    int                       ret = Result_IGNORED;
    for (MidiReceiverSyncInterface* rcv_ptr : _chain)
    {
        switch (evt._type)
        {
        case MidiSyncEvent::Type_NOTE_ON:
            ret =
                rcv_ptr->send_midi_note_on(a[0]._i, a[1]._i, a[2]._f, a[3]._f, a[4]._f, evt._flag);
            break;
        case MidiSyncEvent::Type_NOTE_OFF:
            ret = rcv_ptr->send_midi_note_off(a[0]._i, a[1]._i, a[2]._f);
            break;
        case MidiSyncEvent::Type_VELO:
            ret = rcv_ptr->send_midi_velo(a[0]._i, a[1]._i, a[2]._f);
            break;
        case MidiSyncEvent::Type_PITCH_BEND:
            ret = rcv_ptr->send_midi_pitch_bend(a[0]._i, a[1]._f);
            break;
        case MidiSyncEvent::Type_PROGRAM_CHANGE:
            ret = rcv_ptr->send_midi_program_change(a[0]._i, a[1]._i);
            break;
        case MidiSyncEvent::Type_CC: ret = rcv_ptr->send_midi_cc(a[0]._i, a[1]._i, a[2]._i); break;
        case MidiSyncEvent::Type_CHN_CMD:
            ret = rcv_ptr->send_midi_chn_cmd(a[0]._i, a[1]._i, a[2]._i, a[3]._i);
            break;
        case MidiSyncEvent::Type_RESET: ret = rcv_ptr->send_midi_reset(); break;
        default: return;  // reserved or unknown codes are ignored
        }
        if (ret == Result_CONSUMED) { break; }
    }
}

}  // namespace mppi
