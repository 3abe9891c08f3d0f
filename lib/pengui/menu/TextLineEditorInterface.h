#pragma once

#include <string>

namespace pengui
{

class MessageHandlerInterface;
class TextInputRequest;
class WindowInterface;

// The in-place line editor of a window. Each stop() sends exactly one TextInputFinished, with
// the final text and the validated flag, to the requester of the edit. GUI thread only.
class TextLineEditorInterface
{
public:
    TextLineEditorInterface()                                          = default;
    TextLineEditorInterface(const TextLineEditorInterface&)            = delete;
    TextLineEditorInterface& operator=(const TextLineEditorInterface&) = delete;
    virtual ~TextLineEditorInterface()                                 = default;

    // Takes the request's text and target, clears the validated flag of any earlier edit and
    // runs; answers do_begin.
    int begin(const TextInputRequest& request);
    // Ends the edit and reports it to the target through the window; answers do_stop.
    int stop();

    void                     set_window(WindowInterface& window) noexcept { _window_ptr = &window; }
    WindowInterface*         use_window() const noexcept { return _window_ptr; }
    void                     set_target(MessageHandlerInterface& t) noexcept { _target_ptr = &t; }
    MessageHandlerInterface* get_target() const noexcept { return _target_ptr; }
    const std::string&       get_text() const noexcept { return _text; }
    void                     set_text(const std::string& text) { _text = text; }
    void                     validate(bool flag) noexcept { _validated_flag = flag; }
    bool                     is_validated() const noexcept { return _validated_flag; }
    void                     run(bool flag) noexcept { _running_flag = flag; }
    bool                     is_running() const noexcept { return _running_flag; }

protected:
    virtual int do_begin(const TextInputRequest& request) = 0;
    virtual int do_stop()                                 = 0;

private:
    WindowInterface*         _window_ptr = nullptr;  // not owned
    MessageHandlerInterface* _target_ptr = nullptr;  // not owned
    std::string              _text;
    bool                     _validated_flag = false;
    bool                     _running_flag   = false;
};

}  // namespace pengui
