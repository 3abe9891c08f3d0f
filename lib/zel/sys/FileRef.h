#pragma once

#include "zel/archi/def.h"
#include "zel/mem/SharedPtr.h"
#include "zel/sys/FSRef.h"
#include "zel/util/FileDescriptor.h"

#include <memory>
#include <string>
#include <vector>

namespace zel::sys
{

// Platform part of a file reference: the item's canonical path and a snapshot of its catalog
// information, read at construction and at each update_info().
class FileRefImpl
{
public:
    // Throws std::runtime_error when the item does not exist.
    explicit FileRefImpl(const FSRef& ref);
    virtual ~FileRefImpl() = default;

    std::unique_ptr<FileRefImpl> clone() const;

    void                        update_info();
    void                        save(std::vector<archi::UByte>& bytes) const;
    std::string                 to_fopen() const { return _ref._path; }
    std::string                 get_name() const { return _info_ptr->get_name(); }
    const FSRef&                get_fs_ref() const noexcept { return _ref; }
    const util::FileDescriptor& get_info() const noexcept { return *_info_ptr; }
    bool                        is_directory() const noexcept { return _info_ptr->is_directory(); }
    bool                        is_hidden() const noexcept { return _info_ptr->is_hidden(); }
    bool                        is_read_only() const noexcept { return _info_ptr->is_read_only(); }

private:
    FSRef                                 _ref;
    std::unique_ptr<util::FileDescriptor> _info_ptr;
};

// A file or folder, designated by the platform's reference rather than by a path text. Its
// persistent form is the UTF-8 path; equality and order compare those bytes.
class FileRef
{
public:
    explicit FileRef(const FileRefImpl* impl_ptr);
    FileRef(const FileRef& other);
    FileRef& operator=(const FileRef& other);
    virtual ~FileRef() = default;

    bool                        is_directory() const noexcept { return _impl_ptr->is_directory(); }
    bool                        is_hidden() const noexcept { return _impl_ptr->is_hidden(); }
    bool                        is_read_only() const noexcept { return _impl_ptr->is_read_only(); }
    std::string                 get_name() const { return _impl_ptr->get_name(); }
    const util::FileDescriptor& get_info() const noexcept { return _impl_ptr->get_info(); }
    void                        update_info() const { _impl_ptr->update_info(); }
    void         save(std::vector<archi::UByte>& bytes) const { _impl_ptr->save(bytes); }
    std::string  to_fopen() const { return _impl_ptr->to_fopen(); }
    const FSRef& get_fs_ref() const noexcept { return _impl_ptr->get_fs_ref(); }

    bool operator<(const FileRef& other) const;
    bool operator==(const FileRef& other) const;
    bool operator!=(const FileRef& other) const { return !(*this == other); }

private:
    std::unique_ptr<FileRefImpl> _impl_ptr;
};

using FileRefSPtr = mem::SharedPtr<FileRef>;

}  // namespace zel::sys
