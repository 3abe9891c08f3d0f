/*
 * Guards the name and comment that each key carries and starts its text output. Names are checked
 * when they are set, and comments are reduced to one line. Writing tests for an empty name first,
 * then passes on to the derived class for the layout.
 */
#include "basic/conf/ConfKeyInterface.h"

#include "basic/fnc.h"

#include <ostream>
#include <stdexcept>

namespace basic
{

const char ConfKeyInterface::_key_path_delimiter_list_0[] = "/\\";

ConfKeyInterface::ConfKeyInterface(const std::string& name) : _name(name) { check_name_throw(); }

void ConfKeyInterface::set_name(const std::string& name)
{
    _name = name;
    check_name_throw();
}

void ConfKeyInterface::set_comment(const std::string& comment)
{
    _comment = comment;
    check_and_correct_comment();
}

void ConfKeyInterface::check_and_correct_comment()
{
    for (char& c : _comment)
    {
        if (c == '\n') { c = ' '; }
    }
}

bool ConfKeyInterface::check_name(const std::string& name)
{
    // An empty name passes, since it holds no delimiter; it is refused only on writing.
    return name.find_first_of(_key_path_delimiter_list_0) == std::string::npos;
}

void ConfKeyInterface::check_name_throw() const
{
    if (!check_name(_name))
    {
        throw std::runtime_error("basic::ConfKeyInterface::check_name_throw() : Invalid name.");
    }
}

std::string ConfKeyInterface::mangle_name(const std::string& name)
{
    std::string res(name);
    for (char& c : res)
    {
        // Replacement is one for one, so the length stays and 1.5 becomes 1_5. Different names can
        // thus give the same result.
        if (!is_alpha_ascii(c) && !(c >= '0' && c <= '9')) { c = '_'; }
    }
    return res;
}

int ConfKeyInterface::do_write_to_string(std::string& output, Context& context) const
{
    if (_name.empty())
    {
        throw std::runtime_error(
            "basic::ConfKeyInterface::do_write_to_string() : Key can't be anonymous.");
    }
    return do_cki_write_to_string(output, context);
}

std::ostream& operator<<(std::ostream& os, const ConfKeyInterface& key)
{
    std::string txt;
    key.write_to_string(txt);
    return os << txt;
}

}  // namespace basic
