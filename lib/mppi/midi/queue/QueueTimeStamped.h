#pragma once

#include "mppi/midi/queue/QueueTSClientInterface.h"

#include <vector>

namespace mppi
{

// Events sorted by time stamp, stable for equal stamps. Holds pointers to events it does not own;
// the chunk array is sized once at construction, so nothing allocates afterwards.
// Pushes and takes must not overlap: one thread at a time.
template <class T, class TS> class QueueTimeStamped
{
public:
    struct EventChunk
    {
        T* _event_ptr = nullptr;
        TS _time_stamp{};
    };

    explicit QueueTimeStamped(int capacity, QueueTSClientInterface* client_ptr = nullptr)
        : _capacity(capacity < 1 ? 1 : capacity), _chunk_arr(_capacity), _client_ptr(client_ptr)
    {
    }

    void set_client(QueueTSClientInterface* client_ptr) { _client_ptr = client_ptr; }
    int  get_capacity() const { return _capacity; }

    // Returns false when the event was dropped on a full queue.
    bool enqueue_event(TS time_stamp, T& event) noexcept
    {
        if (_count >= _capacity)
        {
            if (_client_ptr != nullptr) { _client_ptr->signal_queue_overflow(); }
            if (_count >= _capacity) { return false; }
        }

        int pos = _count;
        if (time_stamp >= _max_time_stamp) { _max_time_stamp = time_stamp; }
        else
        {
            // Later chunks move up one place; equal stamps stay ahead, so they leave in push order.
            while (pos > _read_pos && _chunk_arr[pos - 1]._time_stamp > time_stamp)
            {
                _chunk_arr[pos] = _chunk_arr[pos - 1];
                --pos;
            }
        }
        _chunk_arr[pos]._event_ptr  = &event;
        _chunk_arr[pos]._time_stamp = time_stamp;
        ++_count;

        return true;
    }

    bool is_empty() const noexcept { return _read_pos >= _count; }
    int  get_nbr_pending() const noexcept { return _count - _read_pos; }

    // Only when not empty.
    TS get_next_time_stamp() const noexcept { return _chunk_arr[_read_pos]._time_stamp; }

    // Takes the earliest event; only when not empty. The queue resets itself once drained, so the
    // next push appends at index 0 whatever its time stamp.
    T& take_next_event() noexcept
    {
        T& event = *_chunk_arr[_read_pos]._event_ptr;
        ++_read_pos;
        if (_read_pos >= _count)
        {
            _count          = 0;
            _read_pos       = 0;
            _max_time_stamp = TS{};
        }
        return event;
    }

private:
    int                     _capacity;
    std::vector<EventChunk> _chunk_arr;
    QueueTSClientInterface* _client_ptr     = nullptr;
    int                     _count          = 0;
    TS                      _max_time_stamp = TS{};
    int                     _read_pos       = 0;
};

}  // namespace mppi
