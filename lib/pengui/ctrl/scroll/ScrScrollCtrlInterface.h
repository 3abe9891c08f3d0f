/*
 * Gives callers one set of calls for a framed scrolling display and passes each on to a protected
 * pure virtual function. The derived class stores the pictures and the display, so callers need
 * not know the display's concrete type.
 */
#pragma once

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/pic/Picture.h"
#include "pengui/ctrl/scroll/ScrScrollDispInterface.h"

namespace pengui
{

// A control that shows a scrolling display between a background picture (the graduation) and a
// foreground picture (the screen).
class ScrScrollCtrlInterface : public ControlInterface
{
public:
    using ControlInterface::ControlInterface;

    void                    set_graduation_pic(const Picture& pic) { do_set_graduation_pic(pic); }
    void                    remove_graduation_pic() { do_remove_graduation_pic(); }
    void                    set_screen_pic(const Picture& pic) { do_set_screen_pic(pic); }
    void                    remove_screen_pic() { do_remove_screen_pic(); }
    // The display is lent, not handed over: ScrScrollCtrlTpl returns a reference to its own
    // member, which ends with the control.
    ScrScrollDispInterface& use_display() { return do_use_display(); }

protected:
    virtual void                    do_set_graduation_pic(const Picture& pic) = 0;
    virtual void                    do_remove_graduation_pic()                = 0;
    virtual void                    do_set_screen_pic(const Picture& pic)     = 0;
    virtual void                    do_remove_screen_pic()                    = 0;
    virtual ScrScrollDispInterface& do_use_display()                          = 0;
};

}  // namespace pengui
