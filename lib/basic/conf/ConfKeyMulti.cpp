/*
 * Implements a block: an ordered list of owned heap keys, data keys or nested blocks, in which
 * several may share a name. A path is cut at its first delimiter, the first key with that name is
 * taken, and the rest goes to that key if it is a block, one recursion per level. Keys passed by
 * reference are cloned, while the _owned methods take the pointer over. Text output recurses in
 * the same way, with the context carrying the indent level.
 */
#include "basic/conf/ConfKeyMulti.h"

#include "basic/conf/ConfKeyCloneAll.h"
#include "basic/conf/ConfKeyContentString.h"
#include "basic/conf/ConfKeyData.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace basic
{

ConfKeyMulti::ConfKeyMulti(const std::string& name) : ConfKeyInterface(name) {}

ConfKeyMulti::ConfKeyMulti(const ConfKeyMulti& other)
    : ConfKeyInterface(other), _key_arr(conf_key_clone_all(other._key_arr))
{
}

ConfKeyMulti::~ConfKeyMulti() { clear(); }

ConfKeyMulti& ConfKeyMulti::operator=(const ConfKeyMulti& other)
{
    if (&other != this)
    {
        // The clones come first: if one throws, the present keys remain. It also lets other be a
        // sub-block of this one, which clear() deletes.
        std::vector<ConfKeyInterface*> new_arr = conf_key_clone_all(other._key_arr);
        clear();
        _key_arr.swap(new_arr);
    }
    return *this;
}

void ConfKeyMulti::replace_owned(long idx, ConfKeyInterface* key_ptr) noexcept
{
    delete _key_arr[size_t(idx)];
    _key_arr[size_t(idx)] = key_ptr;
}

void ConfKeyMulti::set_key(long idx, const ConfKeyInterface& key)
{
    // The clone is made before the old key is deleted, so key may be the one at idx.
    replace_owned(idx, key.clone());
}

void ConfKeyMulti::push_back(const ConfKeyInterface& key) { push_back_owned(key.clone()); }

void ConfKeyMulti::push_back_owned(ConfKeyInterface* key_ptr)
{
    // Frees the key if push_back() throws while growing; once it is stored, the array owns it.
    std::unique_ptr<ConfKeyInterface> guard(key_ptr);
    _key_arr.push_back(key_ptr);
    guard.release();
}

void ConfKeyMulti::remove(long idx)
{
    delete _key_arr[size_t(idx)];
    _key_arr.erase(_key_arr.begin() + idx);
}

void ConfKeyMulti::clear()
{
    for (ConfKeyInterface* ptr : _key_arr) { delete ptr; }
    _key_arr.clear();
}

void ConfKeyMulti::add_unique(const ConfKeyInterface& key)
{
    // Cloned before anything is deleted, as key may lie in this block. Only the first key of that
    // name is replaced, at its place and whatever its kind; later duplicates stay.
    ConfKeyInterface* const new_ptr = key.clone();
    const long              idx     = find_index(key.get_name(), 0);
    if (idx >= 0) { replace_owned(idx, new_ptr); }
    else { push_back_owned(new_ptr); }
}

template <typename K>
long ConfKeyMulti::find_index_of_kind(const std::string& name, long start) const
{
    // A negative start counts as 0, and one past the end finds nothing.
    for (long idx = std::max(start, 0L); idx < get_nbr_keys(); ++idx)
    {
        const ConfKeyInterface* const key_ptr = _key_arr[size_t(idx)];
        // With ConfKeyInterface as K the cast succeeds for each key, so the name alone decides.
        if (key_ptr->get_name() == name && dynamic_cast<const K*>(key_ptr) != nullptr)
        {
            return idx;
        }
    }
    return -1;
}

long ConfKeyMulti::find_index(const std::string& name, long start) const
{
    return find_index_of_kind<ConfKeyInterface>(name, start);
}

long ConfKeyMulti::find_index_data(const std::string& name, long start) const
{
    return find_index_of_kind<ConfKeyData>(name, start);
}

long ConfKeyMulti::find_index_multi(const std::string& name, long start) const
{
    return find_index_of_kind<ConfKeyMulti>(name, start);
}

long ConfKeyMulti::find_index_throw(const std::string& name) const
{
    const long idx = find_index(name, 0);
    if (idx < 0)
    {
        throw std::runtime_error("basic::ConfKeyMulti::find_index_throw() : Key not found.");
    }
    return idx;
}

namespace
{

[[noreturn]] void throw_invalid_path()
{
    // Both splits report with this text.
    throw std::runtime_error("basic::ConfKeyMulti::split_key_path_first() : Invalid key path.");
}

}  // namespace

void ConfKeyMulti::split_key_path_first(std::string& first, std::string& rest,
                                        const std::string& path)
{
    // "a/b/c" gives "a" and "b/c". "a/" gives "a" and an empty rest, the same as "a", while "/a"
    // has an empty first part and throws.
    const size_t pos = path.find_first_of(_key_path_delimiter_list_0);
    if (pos == std::string::npos)
    {
        first = path;
        rest.clear();
    }
    else
    {
        first = path.substr(0, pos);
        rest  = path.substr(pos + 1);
    }
    if (first.empty()) { throw_invalid_path(); }
}

void ConfKeyMulti::split_key_path_last(std::string& head, std::string& last,
                                       const std::string& path)
{
    // "a/b/c" gives "a/b" and "c". Here "/a" passes with an empty head, and "a/" throws.
    const size_t pos = path.find_last_of(_key_path_delimiter_list_0);
    if (pos == std::string::npos)
    {
        head.clear();
        last = path;
    }
    else
    {
        head = path.substr(0, pos);
        last = path.substr(pos + 1);
    }
    if (last.empty()) { throw_invalid_path(); }
}

const ConfKeyInterface* ConfKeyMulti::walk_key_tree(const std::string& path) const
{
    std::string first;
    std::string rest;
    split_key_path_first(first, rest, path);
    const long idx = find_index(first, 0);
    if (idx < 0) { return nullptr; }
    const ConfKeyInterface* const key_ptr = _key_arr[size_t(idx)];
    // Only the first key of that name is followed. If more of the path remains and it is no block,
    // the result is null, even when a later block has the same name.
    if (rest.empty()) { return key_ptr; }
    const ConfKeyMulti* const multi_ptr = dynamic_cast<const ConfKeyMulti*>(key_ptr);
    return (multi_ptr != nullptr) ? multi_ptr->walk_key_tree(rest) : nullptr;
}

ConfKeyInterface* ConfKeyMulti::walk_key_tree(const std::string& path)
{
    // std::as_const() selects the const overload; without it this method would call itself
    // endlessly.
    return const_cast<ConfKeyInterface*>(std::as_const(*this).walk_key_tree(path));
}

const ConfKeyInterface& ConfKeyMulti::use_key(const std::string& path) const
{
    const ConfKeyInterface* const key_ptr = walk_key_tree(path);
    if (key_ptr == nullptr)
    {
        throw std::runtime_error("basic::ConfKeyMulti::use_key() : Key doesn't exist.");
    }
    return *key_ptr;
}

ConfKeyInterface& ConfKeyMulti::use_key(const std::string& path)
{
    return const_cast<ConfKeyInterface&>(std::as_const(*this).use_key(path));
}

bool ConfKeyMulti::is_key_existing(const std::string& path) const
{
    return walk_key_tree(path) != nullptr;
}

std::string ConfKeyMulti::get_key_str(const std::string& path) const
{
    // dynamic_cast passes a null on, so a missing key, a block and a list value all end in the
    // empty string below. A malformed path still throws.
    const ConfKeyData* const data_ptr = dynamic_cast<const ConfKeyData*>(walk_key_tree(path));
    if (data_ptr != nullptr)
    {
        const ConfKeyContentString* const str_ptr =
            dynamic_cast<const ConfKeyContentString*>(&data_ptr->use_content());
        if (str_ptr != nullptr) { return str_ptr->get_text(); }
    }
    return std::string();
}

void ConfKeyMulti::set_key_str(const std::string& path, const std::string& val)
{
    // Each call settles one level: for "a/b" on an empty block, this one appends a block a, and
    // the call on a then adds the data key b.
    std::string first;
    std::string rest;
    split_key_path_first(first, rest, path);
    if (rest.empty())
    {
        add_unique(ConfKeyData(first, val));
        return;
    }
    long idx = find_index(first, 0);
    if (idx < 0)
    {
        push_back_owned(new ConfKeyMulti(first));
        idx = get_nbr_keys() - 1;
    }
    else if (dynamic_cast<ConfKeyMulti*>(_key_arr[size_t(idx)]) == nullptr)
    {
        // A data key standing in the way gives place to an empty block, and its value is lost.
        replace_owned(idx, new ConfKeyMulti(first));
    }
    static_cast<ConfKeyMulti*>(_key_arr[size_t(idx)])->set_key_str(rest, val);
}

bool ConfKeyMulti::is_key_unique(const std::string& path) const
{
    std::string first;
    std::string rest;
    split_key_path_first(first, rest, path);
    const long idx = find_index(first, 0);
    if (idx < 0) { return true; }
    // Looking on from idx + 1 reveals a second key of the same name at this level; deeper levels
    // are tested by the recursion. A path that leads nowhere counts as unique.
    if (find_index(first, idx + 1) >= 0) { return false; }
    const ConfKeyMulti* const multi_ptr = dynamic_cast<const ConfKeyMulti*>(_key_arr[size_t(idx)]);
    if (!rest.empty() && multi_ptr != nullptr) { return multi_ptr->is_key_unique(rest); }
    return true;
}

ConfKeyInterface* ConfKeyMulti::do_clone() const { return new ConfKeyMulti(*this); }

int ConfKeyMulti::do_cki_write_to_string(std::string& output, Context& context) const
{
    // Fetched before the level rises, so the name and both braces line up and the sub-keys stand
    // one level deeper.
    const std::string indent = context.get_indent_string();
    if (!get_comment().empty())
    {
        output += indent;
        output += "// ";
        output += get_comment();
        output += '\n';
    }
    output += indent;
    write_string_to_string(output, context, get_name());
    output += " =\n";
    output += indent;
    output += "{\n";
    context.inc_indent_level();
    try
    {
        for (const ConfKeyInterface* key_ptr : _key_arr)
        {
            key_ptr->write_to_string(output, context);
            output += '\n';
        }
    }
    catch (...)
    {
        context.dec_indent_level();  // the caller's context stays usable
        throw;
    }
    context.dec_indent_level();
    output += indent;
    output += '}';
    return 0;
}

}  // namespace basic
