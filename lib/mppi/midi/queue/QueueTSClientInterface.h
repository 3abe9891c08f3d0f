#pragma once

namespace mppi
{

class QueueTSClientInterface
{
public:
    virtual ~QueueTSClientInterface() = default;

    // Called when an event meets a full queue; the event is dropped if the queue is still full.
    virtual void signal_queue_overflow() = 0;
};

}  // namespace mppi
