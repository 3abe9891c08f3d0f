#pragma once

#include "pengui/win/BackgroundNodeInterface.h"
#include "pengui/pic/Picture.h"

namespace pengui
{

// Leaf that draws one static picture at the node's position, whenever a Redraw reaches it.
class BackgroundItem : public BackgroundNodeInterface
{
public:
    int do_send_message(MessageInterface& msg) override;

    const Picture& get_picture() const noexcept { return _picture; }
    void           set_picture(const Picture& pic) noexcept { _picture = pic; }

    // The picture's source rectangle at the node's position.
    int invalidate();

private:
    Picture _picture;
};

}  // namespace pengui
