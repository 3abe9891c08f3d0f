/*
 * Holds a value that is one plain text, copied in and out as a std::string with no conversion.
 */
#pragma once

#include "basic/conf/ConfKeyContentInterface.h"

#include <string>

namespace basic
{

class ConfKeyContentString : public ConfKeyContentInterface
{
public:
    ConfKeyContentString() = default;
    explicit ConfKeyContentString(const std::string& txt) : _txt(txt) {}
    ConfKeyContentString(const ConfKeyContentString& other)            = default;
    ConfKeyContentString& operator=(const ConfKeyContentString& other) = default;

    // The reference is to the member itself: set_text() changes what it shows, and it ends with
    // the object.
    const std::string& get_text() const noexcept { return _txt; }
    void               set_text(const std::string& txt) { _txt = txt; }

protected:
    int do_write_to_string(std::string& output, Context& context) const override;
    ConfKeyContentInterface* do_clone() const override;

private:
    std::string _txt;
};

}  // namespace basic
