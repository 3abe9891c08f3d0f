#pragma once

// Block key: an ordered list of sub-keys, with lookups by name and by key path ("a/b/c",
// '/' or '\' as delimiters). Inserted keys are cloned, so callers keep theirs. Several sub-keys
// may share a name; lookups return the first. Indices must lie in 0..count-1; they are not
// checked.

#include "basic/conf/ConfKeyInterface.h"

#include <string>
#include <vector>

namespace basic
{

class ConfKeyMulti : public ConfKeyInterface
{
public:
    ConfKeyMulti() = default;
    explicit ConfKeyMulti(const std::string& name);
    ConfKeyMulti(const ConfKeyMulti& other);
    ~ConfKeyMulti() override;
    // Copies the sub-keys only; name and comment stay. All clones are made first.
    ConfKeyMulti& operator=(const ConfKeyMulti& other);

    long                    get_nbr_keys() const noexcept { return long(_key_arr.size()); }
    ConfKeyInterface&       use_key(long idx) { return *_key_arr[size_t(idx)]; }
    const ConfKeyInterface& use_key(long idx) const { return *_key_arr[size_t(idx)]; }
    ConfKeyInterface&       operator[](long idx) { return use_key(idx); }
    const ConfKeyInterface& operator[](long idx) const { return use_key(idx); }

    void set_key(long idx, const ConfKeyInterface& key);
    void push_back(const ConfKeyInterface& key);
    void remove(long idx);
    void clear();
    // Replaces the first sub-key of the same name (either kind) in place, else appends.
    void add_unique(const ConfKeyInterface& key);
    // Takes ownership of a key already on the heap (reader's use).
    void push_back_owned(ConfKeyInterface* key_ptr);

    long find_index(const std::string& name, long start) const;
    long find_index_data(const std::string& name, long start) const;
    long find_index_multi(const std::string& name, long start) const;
    long find_index_throw(const std::string& name) const;

    static void split_key_path_first(std::string& first, std::string& rest,
                                     const std::string& path);
    static void split_key_path_last(std::string& head, std::string& last, const std::string& path);

    ConfKeyInterface*       walk_key_tree(const std::string& path);
    const ConfKeyInterface* walk_key_tree(const std::string& path) const;
    ConfKeyInterface&       use_key(const std::string& path);
    const ConfKeyInterface& use_key(const std::string& path) const;
    bool                    is_key_existing(const std::string& path) const;
    // Text of the data key at path; empty when missing, a block, or a list.
    std::string get_key_str(const std::string& path) const;
    // Creates the blocks down to the last component, then stores a data key holding val.
    void set_key_str(const std::string& path, const std::string& val);
    bool is_key_unique(const std::string& path) const;

protected:
    ConfKeyInterface* do_clone() const override;
    int               do_cki_write_to_string(std::string& output, Context& context) const override;

private:
    template <typename K> long find_index_of_kind(const std::string& name, long start) const;
    void                       replace_owned(long idx, ConfKeyInterface* key_ptr) noexcept;

    std::vector<ConfKeyInterface*> _key_arr;  // owned, never null
};

}  // namespace basic
