#include "basic/conf/ConfKeyStreamInterface.h"

#include "basic/fnc.h"

namespace basic
{

const char ConfKeyStreamInterface::_lexeme_delimiter_list_0[] = " \t\n,";

namespace
{

// Characters that the reader would otherwise split on, drop, take as structure or as the start
// of a comment, or as an escape: quoting them makes such texts read back as written.
const char quote_also_list_0[] = "={}/\"\\";

bool is_control(char c) noexcept { return (unsigned char)(c) < 0x20 || c == 0x7F; }

bool needs_quotes(const std::string& txt)
{
    if (txt.empty()) { return true; }
    for (char c : txt)
    {
        if (is_delimiter(c, ConfKeyStreamInterface::_lexeme_delimiter_list_0) ||
            is_delimiter(c, quote_also_list_0) || is_control(c))
        {
            return true;
        }
    }
    return false;
}

// Inside quotes the reader takes \" \\ \n \r \t and \xHH back. A text that is exactly "=", "{"
// or "}" is written with \xHH: quoted as it stands, it would still read as structure.
void append_quoted(std::string& output, const std::string& txt)
{
    static const char hex_0[]        = "0123456789ABCDEF";
    const bool        structure_flag = (txt == "=" || txt == "{" || txt == "}");
    output += '"';
    for (char c : txt)
    {
        const unsigned char u = (unsigned char)(c);
        if (c == '"' || c == '\\')
        {
            output += '\\';
            output += c;
        }
        else if (c == '\n') { output += "\\n"; }
        else if (c == '\r') { output += "\\r"; }
        else if (c != '\t' && (is_control(c) || structure_flag))
        {
            output += "\\x";
            output += hex_0[u >> 4];
            output += hex_0[u & 15];
        }
        else { output += c; }
    }
    output += '"';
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
    if (needs_quotes(txt)) { append_quoted(output, txt); }
    else { output += txt; }
    return 0;
}

}  // namespace basic
