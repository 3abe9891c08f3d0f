#pragma once

#include "pengui/geom/Rect.h"

namespace pengui
{

// Messages carry no kind code: receivers recognise them by dynamic type, against the concrete
// class and against the direction and category classes below.
class MessageInterface
{
public:
    virtual ~MessageInterface() = default;
};

// From the window down towards the controls; the destination selects which children receive it.
class MessageDown : public MessageInterface
{
public:
    static const Rect BROADCAST;  // reaches every node and control of a tree

    explicit MessageDown(const Rect& dest) noexcept : _dest(dest) {}
    MessageDown(const MessageDown&)            = default;
    MessageDown& operator=(const MessageDown&) = default;

    const Rect& get_dest_rect() const noexcept { return _dest; }

private:
    Rect _dest;
};

// From a control up to the window.
class MessageUp : public MessageInterface
{
};

// Category mixins.
class GraphicMessage
{
public:
    virtual ~GraphicMessage() = default;
};

class MouseMessage
{
public:
    enum MouseState : int
    {
        RELEASED  = 0,
        PRIMARY   = 1,
        SECONDARY = 2
    };
    enum AltKeys : int  // bit set
    {
        NO_KEY  = 0,
        CONTROL = 1,
        SHIFT   = 2,
        OPTION  = 4
    };

    virtual ~MouseMessage() = default;
};

class TimerMessage
{
public:
    virtual ~TimerMessage() = default;
};

class KeyboardMessage
{
public:
    virtual ~KeyboardMessage() = default;
};

}  // namespace pengui
