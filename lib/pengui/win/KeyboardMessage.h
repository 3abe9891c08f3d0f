#pragma once

#include "pengui/win/MessageInterface.h"

#include <string>
#include <utility>

namespace pengui
{

class MessageHandlerInterface;

// Never sent by this system: keys go to the text line editor. Controls still dispatch it.
class KeyPressed : public KeyboardMessage, public MessageDown
{
public:
    explicit KeyPressed(const Rect& dest = MessageDown::BROADCAST) noexcept : MessageDown(dest) {}
};

// Starts inline text editing over the zone (window coordinates).
class TextInputRequest : public MessageUp, public KeyboardMessage
{
public:
    TextInputRequest(MessageHandlerInterface& target, std::string text, const Rect& zone,
                     std::string legend)
        : _target_ptr(&target), _text(std::move(text)), _zone(zone), _legend(std::move(legend))
    {
    }

    MessageHandlerInterface& get_target() const noexcept { return *_target_ptr; }
    const std::string&       get_text() const noexcept { return _text; }
    const Rect&              get_zone() const noexcept { return _zone; }
    const std::string&       get_legend() const noexcept { return _legend; }

private:
    MessageHandlerInterface* _target_ptr;  // not owned
    std::string              _text;
    Rect                     _zone;
    std::string              _legend;
};

// Ends a running edit, keeping (true) or discarding (false) the text.
class TextInputStop : public MessageUp, public KeyboardMessage
{
public:
    explicit TextInputStop(bool validated) noexcept : _validated_flag(validated) {}
    bool is_validated() const noexcept { return _validated_flag; }

private:
    bool _validated_flag;
};

// To the edit's target when editing ends.
class TextInputFinished : public MessageDown, public KeyboardMessage
{
public:
    TextInputFinished(std::string text, bool validated)
        : MessageDown(Rect(0, 0, 0, 0)), _text(std::move(text)), _validated_flag(validated)
    {
    }

    const std::string& get_text() const noexcept { return _text; }
    bool               is_validated() const noexcept { return _validated_flag; }

private:
    std::string _text;
    bool        _validated_flag;
};

}  // namespace pengui
