#pragma once

#include "basic/conf/ConfKeyContentInterface.h"

#include <vector>

namespace basic
{

// List value; elements may be lists. Inserted elements are cloned, so callers keep theirs.
// Indices must lie in 0..count-1; they are not checked.
class ConfKeyContentMulti : public ConfKeyContentInterface
{
public:
    ConfKeyContentMulti() = default;
    ConfKeyContentMulti(const ConfKeyContentMulti& other);
    ~ConfKeyContentMulti() override;
    // All clones are made first: on failure the target is unchanged.
    ConfKeyContentMulti& operator=(const ConfKeyContentMulti& other);

    long                     get_nbr_contents() const noexcept { return long(_content_arr.size()); }
    ConfKeyContentInterface& use_content(long idx) { return *_content_arr[size_t(idx)]; }
    const ConfKeyContentInterface& use_content(long idx) const
    {
        return *_content_arr[size_t(idx)];
    }
    ConfKeyContentInterface&       operator[](long idx) { return use_content(idx); }
    const ConfKeyContentInterface& operator[](long idx) const { return use_content(idx); }

    void set_content(long idx, const ConfKeyContentInterface& content);
    void push_back(const ConfKeyContentInterface& content);
    void remove(long idx);
    void clear();

    // Takes ownership of a content already on the heap (reader's use).
    void push_back_owned(ConfKeyContentInterface* content_ptr);

protected:
    int do_write_to_string(std::string& output, Context& context) const override;
    ConfKeyContentInterface* do_clone() const override;

private:
    std::vector<ConfKeyContentInterface*> _content_arr;  // owned, never null
};

}  // namespace basic
