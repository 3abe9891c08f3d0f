/*
 * Paints the node's picture into the tiles that Redraw brings, and reports the picture's area
 * upward.
 */
#include "pengui/win/BackgroundItem.h"

#include "pengui/win/GraphicMessage.h"

namespace pengui
{

int BackgroundItem::do_send_message(MessageInterface& msg)
{
    if (auto* redraw_ptr = dynamic_cast<Redraw*>(&msg))
    {
        // Tile x 110 with the node at 100 gives picture x 10.
        _picture.blit(redraw_ptr->get_dest_rect() - get_coord(), redraw_ptr->get_rend_buf_ref());
    }
    return 0;
}

int BackgroundItem::invalidate()
{
    Invalidate inv(_picture.get_src_clipper() + get_coord());
    return send_message(inv);
}

}  // namespace pengui
