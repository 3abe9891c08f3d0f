/*
 * Fills a list with one descriptor per entry of a folder, during construction. The constructor
 * hands its path and list to the implementation object, whose collect_files checks the path, walks
 * the entries in the order readdir gives them and looks up each one. Failures of these system
 * calls are logged rather than thrown, so a folder that cannot be opened adds nothing to the list.
 */
#include "zel/sys/DirectoryLister.h"

#include "zel/sys/FileStat.h"
#include "zel/zdbg/LogCall.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zel::sys
{

using zdbg::Debugger;
using zdbg::log_write;

DirectoryLister::DirectoryLister(const std::string& pathname)
    : _pathname(pathname), _impl_ptr(std::make_unique<DirectoryListerImpl>(_pathname, _list))
{
    _impl_ptr->collect_files();
}

DirectoryLister::~DirectoryLister() = default;

void DirectoryListerImpl::collect_files()
{
    std::string path = _pathname;
    if (!path.empty() && path.back() == '/') { path.pop_back(); }
    log_write(Debugger::Level_INFO, "DirectoryListerImpl::collect_files for '%1%'", path.c_str());

    struct stat st
    {
    };
    // stat follows symbolic links, so a link to a folder passes the directory check below.
    if (stat(path.c_str(), &st) != 0)
    {
        if (errno == ENOENT)
        {
            log_write(Debugger::Level_ERROR,
                      "DirectoryListerImpl::collect_files '%1%' does not exist", path.c_str());
        }
        else
        {
            log_write(Debugger::Level_ERROR,
                      "DirectoryListerImpl::collect_files Error %1% in FSPathMakeRef", errno);
        }
        return;
    }
    if (!S_ISDIR(st.st_mode))
    {
        log_write(Debugger::Level_ERROR,
                  "DirectoryListerImpl::collect_files directory_flag is false");
        return;
    }
    DIR* dir_ptr = opendir(path.c_str());
    // Closes the folder when collecting runs out of memory half way.
    struct DirGuard
    {
        // A reference, so the guard sees later changes to dir_ptr: a failed opendir or the null
        // set after the regular close makes it do nothing.
        DIR*& _dir_ptr;
        ~DirGuard()
        {
            if (_dir_ptr != nullptr) { closedir(_dir_ptr); }
        }
    } guard{dir_ptr};
    if (dir_ptr == nullptr)
    {
        log_write(Debugger::Level_ERROR,
                  "DirectoryListerImpl::collect_files FSOpenIterator failed with error %1%", errno);
        return;
    }
    // Entry names are relative to the folder, so the look-up needs the folder's path in front.
    const std::string prefix = path + "/";
    for (;;)
    {
        // readdir returns null both at the end and on failure; clearing errno before each call is
        // what tells the two apart.
        errno                 = 0;
        const dirent* ent_ptr = readdir(dir_ptr);
        if (ent_ptr == nullptr)
        {
            // Any failure ends the listing, as the end of the entries does.
            if (errno != 0)
            {
                log_write(
                    Debugger::Level_ERROR,
                    "DirectoryListerImpl::collect_files FSGetCatalogInfoBulk failed with error %1%",
                    errno);
            }
            break;
        }
        const char* name_ptr = ent_ptr->d_name;
        if (std::strcmp(name_ptr, ".") == 0 || std::strcmp(name_ptr, "..") == 0) { continue; }
        util::FileDescriptor fd(name_ptr, UtcTime(), UtcTime(), 0, 0);
        const int            err = FileStat::read(prefix + name_ptr, name_ptr, fd);
        if (err != 0)
        {
            // Gone between the listing and the look-up: left out.
            log_write(
                Debugger::Level_ERROR,
                "DirectoryListerImpl::collect_files FSGetCatalogInfoBulk failed with error %1%",
                err);
            continue;
        }
        // Folders get a rebuilt descriptor: name, dates and the read-only state carry over, while
        // the fourth argument is fixed at 0 and the last two flags at false.
        if (fd.is_directory())
        {
            fd = util::FileDescriptor(
                fd.get_name(), fd.get_creation_date(), fd.get_modification_date(), 0,
                util::FileDescriptor::make_flags(true, fd.is_read_only(), false, false));
        }
        _list.push_back(fd);
        log_write(Debugger::Level_INFO, "   %1%", name_ptr);
    }
    const int close_ret = closedir(dir_ptr);
    // Cleared even if closedir failed, because the guard would otherwise close the same handle
    // again.
    dir_ptr             = nullptr;
    if (close_ret != 0)
    {
        log_write(Debugger::Level_ERROR,
                  "DirectoryListerImpl::collect_files FSCloseIterator failed with error %1%",
                  errno);
    }
}

}  // namespace zel::sys
