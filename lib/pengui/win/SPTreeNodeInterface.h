#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/win/MessageHandlerInterface.h"
#include "pengui/geom/Rect.h"

#include <climits>

namespace pengui
{

// Node of a layout tree. Upward messages go to the father (-1 without one); the others go to
// do_send_message. Nodes own neither their father nor their children. GUI thread only.
class SPTreeNodeInterface : public MessageHandlerInterface
{
public:
    SPTreeNodeInterface()                                      = default;
    SPTreeNodeInterface(const SPTreeNodeInterface&)            = delete;
    SPTreeNodeInterface& operator=(const SPTreeNodeInterface&) = delete;
    ~SPTreeNodeInterface() override                            = default;

    int          send_message(MessageInterface& msg) override;
    virtual void refresh_coord(const Coord2D& coord) { _coord = coord; }
    virtual void do_set_show_flag() {}
    virtual int  do_send_message(MessageInterface&) { return 0; }

    // Re-places everything below this node.
    void refresh_child_coord() { refresh_coord(get_coord()); }
    // Only splits set their area: on other nodes this invalidates the whole window.
    int invalidate_all();

    const Coord2D&           get_coord() const noexcept { return _coord; }
    MessageHandlerInterface* get_father() const noexcept { return _father_ptr; }
    void set_father(MessageHandlerInterface* father_ptr) noexcept { _father_ptr = father_ptr; }
    bool is_shown() const noexcept { return _shown_flag; }
    void set_show_flag(bool flag) noexcept { _shown_flag = flag; }
    const Rect& get_area() const noexcept { return _area; }
    void        set_area(const Rect& area) noexcept { _area = area; }

private:
    Coord2D                  _coord{INT_MIN, INT_MIN};  // until placed
    MessageHandlerInterface* _father_ptr = nullptr;     // not owned
    bool                     _shown_flag = false;
    Rect                     _area{-536870912, -536870912, 536870911, 536870911};
};

}  // namespace pengui
