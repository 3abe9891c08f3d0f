#pragma once

namespace pengui
{

class MessageInterface;

// Single entry point of every receiver. Upward messages: 0 done, -1 not handled or failed.
// Downward messages: 0 lets the message go on, anything else stops its distribution.
class MessageHandlerInterface
{
public:
    virtual ~MessageHandlerInterface()              = default;
    virtual int send_message(MessageInterface& msg) = 0;
};

}  // namespace pengui
