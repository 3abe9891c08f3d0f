/*
 * Pairs a canonical path with a snapshot of the item's catalog data. FileRefImpl fills the
 * snapshot through FileStat, and FileRef gives it value semantics by cloning. Copying therefore
 * goes back to the disk, while comparison looks at the saved path bytes alone.
 */
#include "zel/sys/FileRef.h"

#include "zel/sys/FileStat.h"
#include "zel/zdbg/LogCall.h"

#include <algorithm>
#include <stdexcept>

namespace zel::sys
{

namespace
{

// Last component of the path: "/usr/lib" gives "lib". The root stands for itself, because cutting
// after its slash would leave an empty name.
std::string extract_name(const std::string& path)
{
    if (path == "/") { return path; }
    const size_t pos = path.find_last_of('/');
    return (pos == std::string::npos) ? path : path.substr(pos + 1);
}

}  // namespace

FileRefImpl::FileRefImpl(const FSRef& ref) : _ref(ref)
{
    auto info = std::make_unique<util::FileDescriptor>("", UtcTime(), UtcTime(), 0, 0);
    if (_ref._path.empty() || FileStat::read(_ref._path, extract_name(_ref._path), *info) != 0)
    {
        throw std::runtime_error("zel::sys::FileRefImpl::FileRefImpl() : Item does not exist.");
    }
    // Must be set before update_info(), which keeps the present snapshot when its own read fails;
    // _info_ptr is thus valid either way.
    _info_ptr = std::move(info);
    update_info();
}

// Builds from the path rather than from the snapshot, so the clone holds fresh data and the call
// throws if the item has gone.
std::unique_ptr<FileRefImpl> FileRefImpl::clone() const
{
    return std::make_unique<FileRefImpl>(_ref);
}

void FileRefImpl::update_info()
{
    const std::string name = extract_name(_ref._path);
    auto      info = std::make_unique<util::FileDescriptor>(name, UtcTime(), UtcTime(), 0, 0);
    const int err  = FileStat::read(_ref._path, name, *info);
    if (err != 0)
    {
        // The last snapshot stays.
        zdbg::log_write(zdbg::Debugger::Level_ERROR, "FSGetCatalogInfo failed with error %1%", err);
        return;
    }
    // A name beginning with '.' is hidden; the platform has no other invisibility.
    const bool hidden_flag = !name.empty() && name[0] == '.';
    // FileStat leaves the hidden flag clear, so the descriptor is built again with it.
    _info_ptr              = std::make_unique<util::FileDescriptor>(
        name, info->get_creation_date(), info->get_modification_date(), info->get_length(),
        util::FileDescriptor::make_flags(info->is_directory(), info->is_read_only(), hidden_flag,
                                                      false));
}

void FileRefImpl::save(std::vector<archi::UByte>& bytes) const
{
    bytes.assign(_ref._path.begin(), _ref._path.end());
}

FileRef::FileRef(const FileRefImpl* impl_ptr) : _impl_ptr(impl_ptr->clone()) {}

FileRef::FileRef(const FileRef& other) : _impl_ptr(other._impl_ptr->clone()) {}

FileRef& FileRef::operator=(const FileRef& other)
{
    // clone() can throw; it runs before the assignment, so the old value then survives.
    if (this != &other) { _impl_ptr = other._impl_ptr->clone(); }
    return *this;
}

bool FileRef::operator<(const FileRef& other) const
{
    // Bytewise order puts a prefix first: "/a" sorts before "/a/b".
    std::vector<archi::UByte> a;
    std::vector<archi::UByte> b;
    save(a);
    other.save(b);
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

bool FileRef::operator==(const FileRef& other) const
{
    std::vector<archi::UByte> a;
    std::vector<archi::UByte> b;
    save(a);
    other.save(b);
    return a == b;
}

}  // namespace zel::sys
