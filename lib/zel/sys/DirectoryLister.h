#pragma once

#include "zel/util/FileDescriptor.h"

#include <memory>
#include <string>
#include <vector>

namespace zel::sys
{

class DirectoryListerImpl;

// Flat, unsorted listing of one folder's entries ("." and ".." left out), taken once at
// construction. Failures leave the list empty (or partial) and are reported in the log only.
// Symbolic links are listed as themselves, never as the folder they point to.
class DirectoryLister
{
public:
    explicit DirectoryLister(const std::string& pathname);
    virtual ~DirectoryLister();
    DirectoryLister(const DirectoryLister&)            = delete;
    DirectoryLister& operator=(const DirectoryLister&) = delete;

    std::string                              get_pathname() const { return _pathname; }
    const std::vector<util::FileDescriptor>& get_filelist() const noexcept { return _list; }
    long                        get_nbr_elt() const noexcept { return long(_list.size()); }
    const util::FileDescriptor& operator[](long index) const noexcept
    {
        return _list[size_t(index)];
    }

private:
    std::string                          _pathname;
    std::vector<util::FileDescriptor>    _list;
    std::unique_ptr<DirectoryListerImpl> _impl_ptr;
};

class DirectoryListerImpl
{
public:
    DirectoryListerImpl(const std::string&                 pathname,
                        std::vector<util::FileDescriptor>& list) noexcept
        : _pathname(pathname), _list(list)
    {
    }
    virtual ~DirectoryListerImpl() = default;

    void collect_files();

private:
    const std::string&                 _pathname;
    std::vector<util::FileDescriptor>& _list;
};

}  // namespace zel::sys
