#pragma once

#include "basic/conf/ConfKeyContentInterface.h"
#include "basic/conf/ConfKeyInterface.h"

#include <string>

namespace basic
{

// Data key: one value, a text or a list. The content is owned and never null.
class ConfKeyData : public ConfKeyInterface
{
public:
    ConfKeyData();
    explicit ConfKeyData(const std::string& name);
    ConfKeyData(const std::string& name, const std::string& txt);
    ConfKeyData(const std::string& name, const ConfKeyContentInterface& content);
    ConfKeyData(const ConfKeyData& other);
    ~ConfKeyData() override;
    ConfKeyData& operator=(const ConfKeyData& other) = delete;

    ConfKeyContentInterface&       use_content() noexcept { return *_content_ptr; }
    const ConfKeyContentInterface& use_content() const noexcept { return *_content_ptr; }
    void                           set_content(const ConfKeyContentInterface& content);
    // Takes ownership of a content already on the heap (reader's use).
    void set_content_owned(ConfKeyContentInterface* content_ptr) noexcept;

protected:
    ConfKeyInterface* do_clone() const override;
    int               do_cki_write_to_string(std::string& output, Context& context) const override;

private:
    ConfKeyContentInterface* _content_ptr = nullptr;
};

}  // namespace basic
