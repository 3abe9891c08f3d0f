#pragma once

namespace pengui
{

class EventListenerInterface;
class MessageInterface;

// Side manager that follows the control of one listener.
class MiscMgrInterface
{
public:
    virtual ~MiscMgrInterface() = default;

    void set_listener(EventListenerInterface& listener) noexcept { _listener_ptr = &listener; }
    EventListenerInterface* get_def_list_ptr() const noexcept { return _listener_ptr; }

    virtual void misc_change_num_val(double val, int priority)      = 0;
    virtual void misc_spy_message_pre(const MessageInterface& msg)  = 0;
    virtual void misc_spy_message_post(const MessageInterface& msg) = 0;

private:
    EventListenerInterface* _listener_ptr = nullptr;  // not owned
};

}  // namespace pengui
