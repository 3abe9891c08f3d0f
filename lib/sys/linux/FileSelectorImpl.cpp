/*
 * Runs the open and save dialogs through zenity and turns the reply into a path for the selector.
 * The selector's current filename gives the start location, make_argv combines it with the title
 * and the filters, and make_path_macho checks what comes back and logs why it rejects a reply. The
 * selector's filename changes only when a usable path results. Saving offers a suggested name,
 * opening offers the filters.
 */
#include "sys/linux/FileSelectorImpl.h"

#include "basic/fnc.h"
#include "sys/FileSelector.h"
#include "sys/linux/DialogRunner.h"
#include "sys/sys_mac_fnc.h"
#include "zel/zdbg/LogCall.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace sys
{

namespace
{

// Error numbers of the reply steps, as the system's would be.
constexpr int    ERR_NO_ITEM       = -1728;  // the reply holds no item
constexpr int    ERR_PATH_TOO_LONG = -2110;  // the folder's path does not fit its buffer
// Leaves room for a terminating zero: a folder path of 2047 bytes passes, one of 2048 fails.
constexpr size_t PATH_BUF_LEN      = 2048;

// stat follows symbolic links, so a link to a folder counts as one; a path that does not exist
// gives false.
bool is_folder(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Returns 0 when a path was stored, 1 when the dialog was cancelled and -1 when it failed or its
// reply was unusable.
int FileSelectorImpl::select_file(int mode)
{
    const std::string path_name_str = _selector.get_filename();
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "path_name_str = %1%",
                         path_name_str.c_str());
    const DialogRedrawPause redraw_pause;

    std::string     start_path;
    zel::sys::FSRef start_ref;
    if (sys_mac_fnc::pathname_to_fsref(start_ref, path_name_str) == 0)
    {
        start_path = sys_mac_fnc::pathname_from_fsref(start_ref);
    }
    else
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                             "sys::sys_mac_fnc::pathname_to_fsref failed() for path_name_str = %1%",
                             path_name_str.c_str());
    }

    std::string         reply;
    const DialogOutcome outcome = run_dialog(make_argv(mode, start_path), reply);
    if (outcome == DialogOutcome_CANCELLED) { return 1; }
    if (outcome == DialogOutcome_FAILED) { return -1; }

    const std::string path = make_path_macho(reply);
    if (path.empty()) { return -1; }
    _selector.set_filename(path);
    return 0;
}

// With an empty filter list no file passes, just folders.
bool FileSelectorImpl::file_selector_impl_filter(const std::string& name, bool folder_flag) const
{
    if (folder_flag) { return true; }
    for (const FileSelector::Filter& filter : _selector.get_filter_list())
    {
        if (basic::test_filename(name.c_str(), filter._pattern.c_str())) { return true; }
    }
    return false;
}

std::string FileSelectorImpl::make_path_macho(const std::string& reply)
{
    if (reply.empty() || reply[0] != '/')
    {
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "FileSelectorImpl::make_path_macho AEGetNthDesc failed with err = %1%",
                             ERR_NO_ITEM);
        return std::string();
    }
    std::string item = reply;
    // A trailing slash would leave the name empty, so "/music/take/" is cut to "/music/take". The
    // size test keeps a lone "/", which is then rejected below for want of a name.
    while (item.size() > 1 && item.back() == '/') { item.pop_back(); }
    const size_t      slash  = item.rfind('/');
    const std::string name   = item.substr(slash + 1);
    // For "/music/take.wav" the last slash is at 6, giving the parent "/music" and the name
    // "take.wav". With the slash at 0 the cut would be empty, so "/take.wav" gets "/" instead.
    const std::string parent = (slash == 0) ? std::string("/") : item.substr(0, slash);
    if (name.empty())
    {
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_ERROR,
            "FileSelectorImpl::make_path_macho AEGetDescData failed with err = %1%", ERR_NO_ITEM);
        return std::string();
    }

    // The name is left unresolved, so a chosen symbolic link keeps its own name instead of its
    // target's.
    char* real_ptr = ::realpath(parent.c_str(), nullptr);
    if (real_ptr == nullptr || !is_folder(real_ptr))
    {
        // errno still belongs to realpath here, because is_folder is skipped for a null pointer.
        // It is read before the calls below can change it.
        const int err = (real_ptr == nullptr) ? -errno : -ENOTDIR;
        std::free(real_ptr);
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR,
                             "FileSelectorImpl::make_path_macho FSpMakeFSRef failed with err = %1%",
                             err);
        return std::string();
    }
    std::string folder(real_ptr);
    std::free(real_ptr);
    if (folder.size() >= PATH_BUF_LEN)
    {
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_ERROR,
            "FileSelectorImpl::make_path_macho FSRefMakePath failed with err = %1%",
            ERR_PATH_TOO_LONG);
        return std::string();
    }

    // The root already ends in a slash; adding another would give "//take.wav".
    std::string ret_val = (folder == "/") ? folder + name : folder + "/" + name;
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "FileSelectorImpl::make_path_macho ret_val = %1%", ret_val.c_str());
    return ret_val;
}

std::string FileSelectorImpl::make_default_save_name() const
{
    const std::vector<FileSelector::Filter>& filter_list = _selector.get_filter_list();
    const int                                index       = _selector.get_active_filter();
    std::string                              ext;
    if (index >= 0 && index < int(filter_list.size()))
    {
        // The first pattern of a list supplies the extension.
        const std::string& pattern = filter_list[size_t(index)]._pattern;
        const std::string  first   = pattern.substr(0, pattern.find(','));
        // Drops the leading star: "*.wav,*.aif" gives "*.wav" and then ".wav". An index outside
        // the list or an empty pattern leaves plain "untitled".
        if (!first.empty()) { ext = first.substr(1); }
    }
    return "untitled" + ext;
}

std::vector<std::string> FileSelectorImpl::make_argv(int mode, const std::string& start_path) const
{
    std::vector<std::string> argv{"zenity", "--file-selection"};
    if (mode == Mode_SAVE) { argv.push_back("--save"); }  // replacing a file asks nothing
    argv.push_back("--title=" + cut_dialog_title(_selector.get_title()));

    if (mode == Mode_SAVE)
    {
        std::string folder;
        if (!start_path.empty())
        {
            // A start file gives up its name but keeps its folder: "/music/old.txt" becomes
            // "/music/", and the suggested name then makes "/music/untitled.txt".
            folder = is_folder(start_path) ? start_path
                                           : start_path.substr(0, start_path.rfind('/') + 1);
            if (folder.empty() || folder.back() != '/') { folder += '/'; }
        }
        argv.push_back("--filename=" + folder + make_default_save_name());
        return argv;
    }

    if (!start_path.empty())
    {
        // The slash marks the start path as a folder, so its last part is not taken for a file
        // name.
        const bool folder_flag = is_folder(start_path) && start_path.back() != '/';
        argv.push_back("--filename=" + start_path + (folder_flag ? "/" : ""));
    }
    // First a filter that lists what any of them accepts, then each on its own.
    const std::vector<FileSelector::Filter>& filter_list = _selector.get_filter_list();
    std::vector<std::string>                 all_arr;
    std::vector<std::string>                 filter_arg_arr;
    for (const FileSelector::Filter& filter : filter_list)
    {
        std::string arg = "--file-filter=" + filter._name + " |";
        for (const std::string& glob : make_dialog_globs(filter._pattern))
        {
            arg += " " + glob;
            all_arr.push_back(glob);
        }
        filter_arg_arr.push_back(arg);
    }
    // With a single filter the combined entry would merely repeat it. Otherwise it goes in ahead
    // of the separate ones.
    if (filter_list.size() > 1)
    {
        std::string arg = "--file-filter=All supported files |";
        for (const std::string& glob : all_arr) { arg += " " + glob; }
        argv.push_back(arg);
    }
    argv.insert(argv.end(), filter_arg_arr.begin(), filter_arg_arr.end());
    return argv;
}

}  // namespace sys
