#include "pengui/menu/TextLineEditorInterface.h"

#include "pengui/win/KeyboardMessage.h"
#include "pengui/win/WindowInterface.h"

namespace pengui
{

int TextLineEditorInterface::begin(const TextInputRequest& request)
{
    _text       = request.get_text();
    _target_ptr = &request.get_target();
    // A flag left from an earlier edit would report an interrupted edit as validated and write
    // an unchanged value again at the editor's priority.
    _validated_flag = false;
    _running_flag   = true;
    return do_begin(request);
}

int TextLineEditorInterface::stop()
{
    const int ret_val = do_stop();
    _running_flag     = false;
    if (_window_ptr != nullptr) { _window_ptr->text_line_editor_finished(); }
    return ret_val;
}

}  // namespace pengui
