#pragma once

// A named key of the configuration tree. Names never contain the key-path delimiters '/' and
// '\' once set; comments never contain a line end.

#include "basic/conf/ConfKeyStreamInterface.h"

#include <iosfwd>
#include <string>

namespace basic
{

class ConfKeyInterface : public ConfKeyStreamInterface
{
public:
    // Key-path delimiters, in this order.
    static const char _key_path_delimiter_list_0[];

    ConfKeyInterface() = default;  // empty name: allowed in memory, refused when written
    explicit ConfKeyInterface(const std::string& name);  // throws on an invalid name
    ConfKeyInterface(const ConfKeyInterface& other) = default;

    const std::string& get_name() const noexcept { return _name; }
    const std::string& get_comment() const noexcept { return _comment; }
    // Stores the name, then throws if it is invalid (the name stays stored).
    void set_name(const std::string& name);
    void set_comment(const std::string& comment);
    void check_and_correct_comment();

    static bool        check_name(const std::string& name);
    void               check_name_throw() const;
    static std::string mangle_name(const std::string& name);

    // New heap copy, owned by the caller.
    ConfKeyInterface* clone() const { return do_clone(); }

protected:
    ConfKeyInterface& operator=(const ConfKeyInterface& other) = default;

    int do_write_to_string(std::string& output, Context& context) const override;
    virtual ConfKeyInterface* do_clone() const                                      = 0;
    virtual int do_cki_write_to_string(std::string& output, Context& context) const = 0;

private:
    std::string _name;
    std::string _comment;
};

// The key's text at level 0.
std::ostream& operator<<(std::ostream& os, const ConfKeyInterface& key);

}  // namespace basic
