#pragma once

// Text writer base of configuration keys and their contents. The text form reads back as the
// same tree (see ConfKeyFactory); comments are for human readers only.

#include <string>

namespace basic
{

class ConfKeyStreamInterface
{
public:
    class Context
    {
    public:
        void        inc_indent_level() noexcept { ++_indent_level; }
        void        dec_indent_level() noexcept { --_indent_level; }
        long        get_indent_level() const noexcept { return _indent_level; }
        std::string get_indent_string() const;  // 3 blanks per level

    private:
        long _indent_level = 0;
    };

    // Characters that make a name or text value be written between double quotes.
    static const char _lexeme_delimiter_list_0[];

    virtual ~ConfKeyStreamInterface() = default;

    // Append the text; 0, or throw std::runtime_error.
    int write_to_string(std::string& output) const;
    int write_to_string(std::string& output, Context& context) const;
    int write_string_to_string(std::string& output, Context& context, const std::string& txt) const;

protected:
    virtual int do_write_to_string(std::string& output, Context& context) const = 0;
};

}  // namespace basic
