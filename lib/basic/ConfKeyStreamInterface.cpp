#include "basic/ConfKeyStreamInterface.h"

#include "basic/fnc.h"

namespace basic
{

const char ConfKeyStreamInterface::_lexeme_delimiter_list_0[] = " \t\n,";

namespace
{

// Characters that the reader would otherwise split on, drop or take as structure or as the
// start of a comment: quoting them makes such texts read back as written. A text holding a
// double quote, or exactly "=", "{" or "}", still cannot be carried.
const char quote_also_list_0[] = "={}/\r\b\v";

bool needs_quotes(const std::string& txt)
{
    if (txt.empty()) { return true; }
    for (char c : txt)
    {
        if (is_delimiter(c, ConfKeyStreamInterface::_lexeme_delimiter_list_0) ||
            is_delimiter(c, quote_also_list_0))
        {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ConfKeyStreamInterface::Context::get_indent_string() const
{
    return gen_string(' ', _indent_level * 3);
}

int ConfKeyStreamInterface::write_to_string(std::string& output) const
{
    Context context;
    return write_to_string(output, context);
}

int ConfKeyStreamInterface::write_to_string(std::string& output, Context& context) const
{
    return do_write_to_string(output, context);
}

int ConfKeyStreamInterface::write_string_to_string(std::string&       output, Context& /*context*/,
                                                   const std::string& txt) const
{
    if (needs_quotes(txt))
    {
        output += '"';
        output += txt;
        output += '"';
    }
    else { output += txt; }
    return 0;
}

}  // namespace basic
