/*
 * Routes a node's messages: upward ones are passed to the father, the others are handled at the
 * node itself.
 */
#include "pengui/win/SPTreeNodeInterface.h"

#include "pengui/win/GraphicMessage.h"
#include "pengui/win/ShowObject.h"

namespace pengui
{

int SPTreeNodeInterface::send_message(MessageInterface& msg)
{
    if (dynamic_cast<MessageUp*>(&msg) != nullptr)
    {
        return (_father_ptr != nullptr) ? _father_ptr->send_message(msg) : -1;
    }
    // The flag is stored before do_send_message runs, so an override already reads the new state.
    if (const auto* show_ptr = dynamic_cast<const ShowObject*>(&msg))
    {
        _shown_flag = show_ptr->is_shown();
    }
    return do_send_message(msg);
}

int SPTreeNodeInterface::invalidate_all()
{
    Invalidate inv(_area);
    return send_message(inv);
}

}  // namespace pengui
