/*
 * Collects the formatted characters in a string owned by the object, so no text is cut; print
 * empties it first, while a following cat adds to its end.
 */
#pragma once

#include "zel/txt/out/PrintInterface.h"

#include <string>

namespace zel::txt::out
{

// Formats into a growing string.
class Print : public PrintInterface
{
public:
    Print() = default;

    void print_begin() override { _str.clear(); }
    void print_char(char c) override { _str.push_back(c); }
    void print_end() override {}

                       // The reference shows later changes too; copy the string to keep a text.
                       operator const std::string&() const noexcept { return _str; }
    const std::string& get_str() const noexcept { return _str; }

protected:
    void do_reset() override { _str.clear(); }
    bool do_is_truncated() const override { return false; }
    long do_get_string_len() const override { return long(_str.size()); }

private:
    std::string _str;
};

}  // namespace zel::txt::out
