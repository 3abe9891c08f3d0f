#pragma once

#include "pengui/win/MessageInterface.h"

#include <atomic>

namespace pengui
{

class MessageHandlerInterface;

// Asks for a periodic timer whose ticks go to the target. The id is taken when the message is
// built, sent or not, and written into the caller's int as well.
class SetTimer : public MessageUp, public TimerMessage
{
public:
    // Process-wide id source: 1, 2, 3, ... in construction order, never reused.
    class TimerIdGenerator
    {
    public:
        static TimerIdGenerator& get_instance() noexcept;
        int                      get_id() noexcept;  // [any]

    private:
        TimerIdGenerator() noexcept = default;
        std::atomic<int> _counter{0};
    };

    SetTimer(MessageHandlerInterface& target, float delay, int& id) noexcept;

    MessageHandlerInterface& get_target() const noexcept { return *_target_ptr; }
    float                    get_delay() const noexcept { return _delay; }  // seconds
    int                      get_id() const noexcept { return _id; }

private:
    MessageHandlerInterface* _target_ptr;  // not owned
    float                    _delay;
    int                      _id;
};

class ClearTimer : public MessageUp, public TimerMessage
{
public:
    explicit ClearTimer(int id) noexcept : _id(id) {}
    int get_id() const noexcept { return _id; }

private:
    int _id;
};

// One timer tick, sent straight to the timer's target.
class Notify : public MessageDown, public TimerMessage
{
public:
    Notify(int id, double time_stamp, const Rect& dest = Rect(0, 0, 0, 0)) noexcept
        : MessageDown(dest), _id(id), _time_stamp(time_stamp)
    {
    }

    int    get_id() const noexcept { return _id; }
    double get_time_stamp() const noexcept { return _time_stamp; }  // seconds

private:
    int    _id;
    double _time_stamp;
};

}  // namespace pengui
