#include "pengui/win/TimerMessage.h"

namespace pengui
{

SetTimer::TimerIdGenerator& SetTimer::TimerIdGenerator::get_instance() noexcept
{
    static TimerIdGenerator instance;
    return instance;
}

int SetTimer::TimerIdGenerator::get_id() noexcept
{
    // Several editors may build timers at once; ids must stay unique across them.
    return _counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

SetTimer::SetTimer(MessageHandlerInterface& target, float delay, int& id) noexcept
    : _target_ptr(&target), _delay(delay), _id(TimerIdGenerator::get_instance().get_id())
{
    id = _id;
}

}  // namespace pengui
