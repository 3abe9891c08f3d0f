#pragma once

#include "zel/txt/out/PrintInterface.h"

namespace zel::txt::out
{

// Formats into a caller's buffer of capacity + 1 bytes. A longer text keeps its first capacity
// characters; get_string_len() still counts all of them.
class PrintNa : public PrintInterface
{
public:
    PrintNa(char* buf_ptr, long capacity) noexcept : _buf_ptr(buf_ptr), _capacity(capacity) {}

    void print_begin() override { _len = 0; }
    void print_char(char c) override
    {
        if (_len < _capacity) { _buf_ptr[_len] = c; }
        ++_len;
    }
    void print_end() override { _buf_ptr[(_len < _capacity) ? _len : _capacity] = '\0'; }

protected:
    void do_reset() override { _len = 0; }
    bool do_is_truncated() const override { return _len > _capacity; }
    long do_get_string_len() const override { return _len; }

private:
    char* _buf_ptr  = nullptr;
    long  _capacity = 0;
    long  _len      = 0;
};

}  // namespace zel::txt::out
