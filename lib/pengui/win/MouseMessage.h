#pragma once

#include "pengui/win/MessageInterface.h"

namespace pengui
{

class ControlInterface;
class MessageHandlerInterface;

// Destination of the positional mouse messages: the point rectangle at the position.

class MouseMove : public MessageDown, public MouseMessage
{
public:
    MouseMove(const Rect& dest, const Coord2D& pos) noexcept : MessageDown(dest), _pos(pos) {}
    const Coord2D& get_pos() const noexcept { return _pos; }

private:
    Coord2D _pos;
};

// A press (state 1 or 2) or a release (state 0).
class MouseClick : public MessageDown, public MouseMessage
{
public:
    MouseClick(const Rect& dest, const Coord2D& pos, MouseState state, AltKeys alt_keys,
               MouseState dbl_click) noexcept
        : MessageDown(dest), _pos(pos), _state(state), _alt_keys(alt_keys), _dbl_click(dbl_click)
    {
    }

    const Coord2D& get_pos() const noexcept { return _pos; }
    MouseState     get_state() const noexcept { return _state; }
    AltKeys        get_alt_keys() const noexcept { return _alt_keys; }
    // 1 when the press is not the first click of a series.
    MouseState get_dbl_click() const noexcept { return _dbl_click; }

private:
    Coord2D    _pos;
    MouseState _state;
    AltKeys    _alt_keys;
    MouseState _dbl_click;
};

// Movement in wheel steps.
class MouseWheelMove : public MessageDown, public MouseMessage
{
public:
    MouseWheelMove(const Rect& dest, const Coord2D& pos, float delta_x, float delta_y,
                   AltKeys alt_keys) noexcept
        : MessageDown(dest), _pos(pos), _delta_x(delta_x), _delta_y(delta_y), _alt_keys(alt_keys)
    {
    }

    const Coord2D& get_pos() const noexcept { return _pos; }
    float          get_delta_x() const noexcept { return _delta_x; }
    float          get_delta_y() const noexcept { return _delta_y; }
    AltKeys        get_alt_keys() const noexcept { return _alt_keys; }

private:
    Coord2D _pos;
    float   _delta_x;
    float   _delta_y;
    AltKeys _alt_keys;
};

// To the previous capturer when its capture ends.
class MouseCaptureLost : public MessageDown, public MouseMessage
{
public:
    explicit MouseCaptureLost(const Rect& dest) noexcept : MessageDown(dest) {}
};

// Destination and position relative to the receiving control.
class MouseDirectMove : public MessageDown, public MouseMessage
{
public:
    MouseDirectMove(const Rect& dest, const Coord2D& pos) noexcept : MessageDown(dest), _pos(pos) {}
    const Coord2D& get_pos() const noexcept { return _pos; }

private:
    Coord2D _pos;
};

// Further mouse messages go straight to the target.
class MouseCapture : public MessageUp, public MouseMessage
{
public:
    enum TrackingType : int
    {
        ABSOLUTE        = 0,
        ABSOLUTE_HIDDEN = 1,  // cursor hidden during the capture
        RELATIVE        = 2   // cursor held in place; positions are movements since the last event
    };

    MouseCapture(MessageHandlerInterface& target, TrackingType tracking_type) noexcept
        : _target_ptr(&target), _tracking_type(tracking_type)
    {
    }

    MessageHandlerInterface& get_target() const noexcept { return *_target_ptr; }
    TrackingType             get_tracking_type() const noexcept { return _tracking_type; }

private:
    MessageHandlerInterface* _target_ptr;  // not owned
    TrackingType             _tracking_type;
};

// Ends the capture; with a position, the cursor also moves there (window coordinates).
class MouseRelease : public MessageUp, public MouseMessage
{
public:
    explicit MouseRelease(MessageHandlerInterface& target) noexcept : _target_ptr(&target) {}
    MouseRelease(MessageHandlerInterface& target, const Coord2D& new_pos) noexcept
        : _target_ptr(&target), _new_pos(new_pos), _has_new_pos_flag(true)
    {
    }

    MessageHandlerInterface& get_target() const noexcept { return *_target_ptr; }
    const Coord2D&           get_new_pos() const noexcept { return _new_pos; }
    bool                     has_new_pos() const noexcept { return _has_new_pos_flag; }

private:
    MessageHandlerInterface* _target_ptr;  // not owned
    Coord2D                  _new_pos;
    bool                     _has_new_pos_flag = false;
};

// Adds the control to the set that receives every mouse movement as MouseDirectMove.
class MouseDirectCapture : public MessageUp, public MouseMessage
{
public:
    explicit MouseDirectCapture(ControlInterface& target) noexcept : _target_ptr(&target) {}
    ControlInterface& get_target() const noexcept { return *_target_ptr; }

private:
    ControlInterface* _target_ptr;  // not owned
};

class MouseDirectRelease : public MessageUp, public MouseMessage
{
public:
    explicit MouseDirectRelease(ControlInterface& target) noexcept : _target_ptr(&target) {}
    ControlInterface& get_target() const noexcept { return *_target_ptr; }

private:
    ControlInterface* _target_ptr;  // not owned
};

}  // namespace pengui
