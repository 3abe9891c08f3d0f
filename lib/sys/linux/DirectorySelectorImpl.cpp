/*
 * Asks zenity for a folder and stores its canonical path in the selector, which is left as it was
 * on any other outcome. The current folder, if it converts to an FSRef, becomes the start
 * location. The result is 0, 1 for cancelled, or one of two negative error codes.
 */
#include "sys/linux/DirectorySelectorImpl.h"

#include "sys/DirectorySelector.h"
#include "sys/linux/DialogRunner.h"
#include "sys/sys_mac_fnc.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace sys
{

namespace
{

constexpr int ERR_NO_REPLY   = -1023;
constexpr int ERR_UNREADABLE = -1024;

}  // namespace

int DirectorySelectorImpl::select_directory()
{
    std::string     start_path;
    zel::sys::FSRef start_ref;
    if (sys_mac_fnc::pathname_to_fsref(start_ref, _selector.get_dir_path()) == 0)
    {
        start_path = sys_mac_fnc::pathname_from_fsref(start_ref);
    }
    const DialogRedrawPause redraw_pause;

    std::string         reply;
    const DialogOutcome outcome = run_dialog(make_argv(start_path), reply);
    if (outcome == DialogOutcome_CANCELLED) { return 1; }
    if (outcome == DialogOutcome_FAILED || reply.empty()) { return ERR_NO_REPLY; }

    // With a null buffer realpath allocates the result, so it is copied and then freed.
    char* real_ptr = ::realpath(reply.c_str(), nullptr);
    if (real_ptr == nullptr) { return ERR_UNREADABLE; }
    const std::string path(real_ptr);
    std::free(real_ptr);
    struct stat st = {};
    // Listing a folder needs read permission, entering it needs execute.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::access(path.c_str(), R_OK | X_OK) != 0)
    {
        return ERR_UNREADABLE;
    }
    _selector.set_dir_path(path);
    return 0;
}

std::vector<std::string> DirectorySelectorImpl::make_argv(const std::string& start_path) const
{
    std::vector<std::string> argv{"zenity", "--file-selection", "--directory",
                                  "--title=" + cut_dialog_title(_selector.get_title())};
    if (!start_path.empty())
    {
        // The closing slash marks a folder: "/music" becomes "/music/", while "/" stays as it is.
        argv.push_back("--filename=" + start_path + (start_path.back() == '/' ? "" : "/"));
    }
    return argv;
}

}  // namespace sys
