/*
 * Implements copying, ownership and text output for single strings and for brace-enclosed lists of
 * contents. A list owns its elements through raw pointers and stores clones of what callers pass
 * by reference. Copies are made before old elements are deleted, so a failing clone leaves the
 * list as it was. Writing recurses through the elements, with the context carrying the indent
 * level.
 */
#include "basic/conf/ConfKeyCloneAll.h"
#include "basic/conf/ConfKeyContentMulti.h"
#include "basic/conf/ConfKeyContentString.h"

#include <memory>

namespace basic
{

int ConfKeyContentString::do_write_to_string(std::string& output, Context& context) const
{
    return write_string_to_string(output, context, _txt);
}

ConfKeyContentInterface* ConfKeyContentString::do_clone() const
{
    return new ConfKeyContentString(*this);
}

ConfKeyContentMulti::ConfKeyContentMulti(const ConfKeyContentMulti& other)
    : ConfKeyContentInterface(other), _content_arr(conf_key_clone_all(other._content_arr))
{
}

ConfKeyContentMulti::~ConfKeyContentMulti() { clear(); }

ConfKeyContentMulti& ConfKeyContentMulti::operator=(const ConfKeyContentMulti& other)
{
    if (&other != this)
    {
        std::vector<ConfKeyContentInterface*> new_arr = conf_key_clone_all(other._content_arr);
        clear();
        _content_arr.swap(new_arr);
    }
    return *this;
}

void ConfKeyContentMulti::set_content(long idx, const ConfKeyContentInterface& content)
{
    // Cloning first also allows content to be the very element being replaced.
    ConfKeyContentInterface* const new_ptr = content.clone();
    delete _content_arr[size_t(idx)];
    _content_arr[size_t(idx)] = new_ptr;
}

void ConfKeyContentMulti::push_back(const ConfKeyContentInterface& content)
{
    push_back_owned(content.clone());
}

void ConfKeyContentMulti::push_back_owned(ConfKeyContentInterface* content_ptr)
{
    // Ownership passes in at the call: if the vector cannot grow, the guard deletes the content.
    // It lets go only once the vector holds the pointer.
    std::unique_ptr<ConfKeyContentInterface> guard(content_ptr);
    _content_arr.push_back(content_ptr);
    guard.release();
}

void ConfKeyContentMulti::remove(long idx)
{
    delete _content_arr[size_t(idx)];
    _content_arr.erase(_content_arr.begin() + idx);
}

void ConfKeyContentMulti::clear()
{
    for (ConfKeyContentInterface* ptr : _content_arr) { delete ptr; }
    _content_arr.clear();
}

int ConfKeyContentMulti::do_write_to_string(std::string& output, Context& context) const
{
    // Up to 7 elements stay on one line, as in "{ a b }"; from 8 on, each gets its own line.
    const bool multi_line_flag = (_content_arr.size() > 7);
    output += '{';
    output += multi_line_flag ? '\n' : ' ';
    if (multi_line_flag)
    {
        context.inc_indent_level();
        const std::string indent = context.get_indent_string();
        for (const ConfKeyContentInterface* ptr : _content_arr)
        {
            output += indent;
            ptr->write_to_string(output, context);
            output += '\n';
        }
        context.dec_indent_level();
        // Read again after the level is restored, so the closing brace is indented one level less
        // than the elements.
        output += context.get_indent_string();
    }
    else
    {
        for (const ConfKeyContentInterface* ptr : _content_arr)
        {
            ptr->write_to_string(output, context);
            output += ' ';
        }
    }
    output += '}';
    return 0;
}

ConfKeyContentInterface* ConfKeyContentMulti::do_clone() const
{
    return new ConfKeyContentMulti(*this);
}

}  // namespace basic
