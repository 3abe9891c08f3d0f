/*
 * Keeps a key's single value on the heap as the sole owner of one content object. The constructors
 * that get no content make a text one, so the pointer can be used without a null test.
 */
#include "basic/conf/ConfKeyData.h"

#include "basic/conf/ConfKeyContentString.h"

#include <memory>

namespace basic
{

ConfKeyData::ConfKeyData() : _content_ptr(new ConfKeyContentString) {}

ConfKeyData::ConfKeyData(const std::string& name)
    : ConfKeyInterface(name), _content_ptr(new ConfKeyContentString)
{
}

ConfKeyData::ConfKeyData(const std::string& name, const std::string& txt)
    : ConfKeyInterface(name), _content_ptr(new ConfKeyContentString(txt))
{
}

ConfKeyData::ConfKeyData(const std::string& name, const ConfKeyContentInterface& content)
    : ConfKeyInterface(name), _content_ptr(content.clone())
{
}

ConfKeyData::ConfKeyData(const ConfKeyData& other)
    : ConfKeyInterface(other), _content_ptr(other._content_ptr->clone())
{
}

ConfKeyData::~ConfKeyData() { delete _content_ptr; }

void ConfKeyData::set_content(const ConfKeyContentInterface& content)
{
    // The copy exists before the old content is deleted, so content may be the one held now.
    set_content_owned(content.clone());
}

void ConfKeyData::set_content_owned(ConfKeyContentInterface* content_ptr) noexcept
{
    // content_ptr must be neither null nor the pointer already held, which is deleted here.
    delete _content_ptr;
    _content_ptr = content_ptr;
}

ConfKeyInterface* ConfKeyData::do_clone() const { return new ConfKeyData(*this); }

int ConfKeyData::do_cki_write_to_string(std::string& output, Context& context) const
{
    output += context.get_indent_string();
    write_string_to_string(output, context, get_name());
    output += " = ";
    _content_ptr->write_to_string(output, context);
    if (!get_comment().empty())
    {
        output += "\t// ";
        output += get_comment();
    }
    // No line end is written; the enclosing block adds it.
    return 0;
}

}  // namespace basic
