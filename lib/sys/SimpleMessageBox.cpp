/*
 * Passes each question to the Linux message box, which is built for that one call.
 */
#include "sys/SimpleMessageBox.h"

#include "sys/linux/SimpleMessageBoxImpl.h"

namespace sys
{

int SimpleMessageBox::ask(const std::string& title, const std::string& text, Type type,
                          int default_button)
{
    SimpleMessageBoxImpl impl;
    return impl.do_ask(title, text, type, default_button);
}

}  // namespace sys
