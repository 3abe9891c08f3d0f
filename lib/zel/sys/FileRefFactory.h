#pragma once

#include "zel/archi/def.h"
#include "zel/sys/FileRef.h"

#include <string>
#include <vector>

namespace zel::sys
{

// Makes file references and finds the standard folders. An empty pointer means not found.
class FileRefFactory
{
public:
    enum Path : int
    {
        Path_SYSTEM_ROOT     = 0,
        Path_WORKING_DIR     = 1,
        Path_CUR_APPLICATION = 2,
        Path_USER_DOCUMENTS  = 3,
        Path_USER_DESKTOP    = 4,
        Path_USER_LOG        = 5
    };

    // Every folder the program asks for. Each root can be moved by environment: XDG_CONFIG_HOME,
    // XDG_STATE_HOME, XDG_CACHE_HOME, HOME, TVX_LOCAL_LIBRARY, TVX_LOCAL_PLUGINS.
    enum Folder : int
    {
        Folder_SYSTEM_ROOT = 0,
        Folder_USER_PREFERENCES,  // $XDG_CONFIG_HOME, ~/.config
        Folder_USER_LOG,          // $XDG_STATE_HOME/log, ~/.local/state/log
        Folder_USER_CACHE,        // $XDG_CACHE_HOME, ~/.cache
        Folder_USER_DOCUMENTS,    // ~/Documents
        Folder_USER_DESKTOP,      // ~/Desktop
        Folder_LOCAL_LIBRARY,     // $TVX_LOCAL_LIBRARY, /usr/local/share
        Folder_LOCAL_PLUGINS,     // $TVX_LOCAL_PLUGINS, /usr/local/lib/rtas
        Folder_FONTS              // /usr/share/fonts
    };

    // The folder's path, ending in "/". Never fails and never creates the folder.
    static std::string find_folder(Folder folder);

    // A "file://" URL; any other scheme gives an empty pointer.
    static FileRefSPtr from_url_ref(const std::string& url);
    static FileRefSPtr from_fsref(const FSRef& ref);  // throws for an item that does not exist
    static FileRefSPtr load(const std::vector<archi::UByte>& bytes);
    static FileRefSPtr from_fopen(const std::string& path);
    static FileRefSPtr get_system_root();
    static FileRefSPtr get_working_dir();
    static FileRefSPtr get_user_documents();
    static FileRefSPtr get_user_desktop();
    static FileRefSPtr get_user_log();
    static FileRefSPtr get_user_preferences();
    static FileRefSPtr get_user_cache();
    static FileRefSPtr get_fonts();
    static FileRefSPtr get_cur_application();
    static FileRefSPtr get_path(Path p);

    // The absolute path without links, "." or ".."; 0 or the errno of the failure.
    static int resolve_path(std::string& real_path, const std::string& path);

private:
    static FileRefSPtr from_existing_folder(Folder folder);
    // Empty when the path does not resolve or the item vanished; no log record.
    static FileRefSPtr from_path_quiet(const std::string& path);
    static FileRefSPtr from_ref_quiet(const FSRef& ref);
    // The canonical path, or the errno of the failure.
    static int make_ref(const std::string& path, FSRef& ref);
};

}  // namespace zel::sys
