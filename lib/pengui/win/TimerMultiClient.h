#pragma once

#include "pengui/win/MessageHandlerInterface.h"

#include <vector>

namespace pengui
{

// One window timer whose every tick reaches all its clients, so that meters and displays share
// a timer instead of running one each. GUI thread only.
class TimerMultiClient : public MessageHandlerInterface
{
public:
    TimerMultiClient()                                   = default;
    TimerMultiClient(const TimerMultiClient&)            = delete;
    TimerMultiClient& operator=(const TimerMultiClient&) = delete;
    ~TimerMultiClient() override;

    // Asks target for a timer of this period (seconds) whose ticks come here; answers target's
    // status. A running timer is not stopped first: call stop() before starting again.
    int start(double period, MessageHandlerInterface& target);
    // Clears the running timer, if any; sends nothing otherwise.
    void stop();
    int  get_timer_id() const noexcept { return _timer_id; }  // -1 when none runs

    // Hands the message to every client, in the order they were added; answers 0.
    int send_message(MessageInterface& msg) override;

    // A client is held at most once.
    void add_client(MessageHandlerInterface& client);
    void remove_client(MessageHandlerInterface& client);
    void clear_list() noexcept { _client_arr.clear(); }
    int  get_nbr_clients() const noexcept { return int(_client_arr.size()); }

private:
    std::vector<MessageHandlerInterface*> _client_arr;  // not owned
    int                                   _timer_id   = -1;
    MessageHandlerInterface*              _target_ptr = nullptr;  // not owned
};

}  // namespace pengui
