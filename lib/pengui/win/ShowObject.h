#pragma once

#include "pengui/win/MessageInterface.h"

namespace pengui
{

// A subtree and its controls are now shown or hidden.
class ShowObject : public MessageDown
{
public:
    ShowObject(const Rect& dest, bool shown) noexcept : MessageDown(dest), _shown_flag(shown) {}
    bool is_shown() const noexcept { return _shown_flag; }

private:
    bool _shown_flag;
};

// The window closes; sent to both roots before they are hidden.
class Disconnecting : public MessageDown
{
public:
    Disconnecting() noexcept : MessageDown(MessageDown::BROADCAST) {}
};

}  // namespace pengui
