/*
 * Registers itself as the target of one timer, so that ticks arrive in send_message and fan out to
 * the clients. start and stop talk to the same handler, kept in _target_ptr, and _timer_id tells
 * whether there is a timer to clear.
 */
#include "pengui/win/TimerMultiClient.h"

#include "pengui/win/TimerMessage.h"

#include <algorithm>

namespace pengui
{

TimerMultiClient::~TimerMultiClient()
{
    // The handler given to start must still be alive here, unless stop() was called earlier.
    stop();
    _client_arr.clear();
}

int TimerMultiClient::start(double period, MessageHandlerInterface& target)
{
    _target_ptr  = &target;
    int       id = -1;
    SetTimer  msg(*this, float(period), id);
    const int ret_val = target.send_message(msg);
    // SetTimer fills id even when the target refuses, so it is kept only on status 0.
    if (ret_val == 0) { _timer_id = id; }
    return ret_val;
}

void TimerMultiClient::stop()
{
    if (_timer_id == -1 || _target_ptr == nullptr) { return; }
    ClearTimer msg(_timer_id);
    _target_ptr->send_message(msg);
    _timer_id = -1;
}

int TimerMultiClient::send_message(MessageInterface& msg)
{
    // By index: a client may remove itself, or another, while it handles the tick.
    for (size_t i = 0; i < _client_arr.size(); ++i) { _client_arr[i]->send_message(msg); }
    return 0;
}

void TimerMultiClient::add_client(MessageHandlerInterface& client)
{
    if (std::find(_client_arr.begin(), _client_arr.end(), &client) == _client_arr.end())
    {
        _client_arr.push_back(&client);
    }
}

void TimerMultiClient::remove_client(MessageHandlerInterface& client)
{
    _client_arr.erase(std::remove(_client_arr.begin(), _client_arr.end(), &client),
                      _client_arr.end());
}

}  // namespace pengui
