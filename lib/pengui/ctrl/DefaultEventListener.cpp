/*
 * Passes value changes and messages on to an attached side manager; without one, values still come
 * back unchanged and messages go nowhere.
 */
#include "pengui/ctrl/DefaultEventListener.h"

#include "pengui/ctrl/MiscMgrInterface.h"

namespace pengui
{

double DefaultEventListener::change_num_val(double val, int priority)
{
    if (_misc_mgr_ptr != nullptr) { _misc_mgr_ptr->misc_change_num_val(val, priority); }
    return val;
}

void DefaultEventListener::spy_message_pre(const MessageInterface& msg)
{
    if (_misc_mgr_ptr != nullptr) { _misc_mgr_ptr->misc_spy_message_pre(msg); }
}

void DefaultEventListener::spy_message_post(const MessageInterface& msg)
{
    if (_misc_mgr_ptr != nullptr) { _misc_mgr_ptr->misc_spy_message_post(msg); }
}

void DefaultEventListener::set_misc_mgr(MiscMgrInterface& mgr)
{
    // Links both directions, so listener and manager each hold a plain pointer to the other.
    _misc_mgr_ptr = &mgr;
    mgr.set_listener(*this);
}

}  // namespace pengui
