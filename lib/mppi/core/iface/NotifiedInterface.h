#pragma once

namespace mppi
{

class NotifierInterface;

// Receiver of one notifier's change notifications. Called synchronously on the thread that made
// the change, so implementations only raise flags or forward the call.
class NotifiedInterface
{
public:
    virtual ~NotifiedInterface() = default;

    virtual void notify(NotifierInterface& source) = 0;  // [any]
};

}  // namespace mppi
