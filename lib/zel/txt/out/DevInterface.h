#pragma once

namespace zel::txt::out
{

// Character sink. Per text: print_begin() once, print_char() per character, print_end(); an
// appended piece continues with more print_char() calls and another print_end().
class DevInterface
{
public:
    virtual ~DevInterface() = default;

    virtual void print_begin()      = 0;
    virtual void print_char(char c) = 0;
    virtual void print_end()        = 0;
};

}  // namespace zel::txt::out
