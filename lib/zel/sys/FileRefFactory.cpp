#include "zel/sys/FileRefFactory.h"

#include "zel/zdbg/LogCall.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace zel::sys
{

namespace
{

// Adds a slash only where one is missing, so applying it twice does no harm; an empty path becomes
// "/".
std::string with_slash(std::string path)
{
    if (path.empty() || path.back() != '/') { path.push_back('/'); }
    return path;
}

// An environment root only counts when absolute, as the XDG conventions say.
std::string get_env_dir(const char* name_ptr)
{
    const char* val_ptr = std::getenv(name_ptr);
    return (val_ptr != nullptr && val_ptr[0] == '/') ? std::string(val_ptr) : std::string();
}

std::string get_home()
{
    std::string home = get_env_dir("HOME");
    if (home.empty())
    {
        // Without a usable HOME the user database decides, and "/" is the last resort. getpwuid()
        // returns static storage, hence the immediate copy into a string.
        const passwd* pw_ptr = getpwuid(getuid());
        home = (pw_ptr != nullptr && pw_ptr->pw_dir != nullptr) ? pw_ptr->pw_dir : "/";
    }
    return with_slash(home);
}

// The fallback may come without its final slash. Callers build it before the variable is looked
// up, so get_home() runs even when the variable is set.
std::string env_or(const char* name_ptr, const std::string& fallback)
{
    const std::string dir = get_env_dir(name_ptr);
    return with_slash(dir.empty() ? fallback : dir);
}

// Value of one hexadecimal digit, or -1 for any other character, which from_url_ref() uses to
// recognise a malformed escape.
int hex_val(char c) noexcept
{
    if (c >= '0' && c <= '9') { return c - '0'; }
    if (c >= 'a' && c <= 'f') { return c - 'a' + 10; }
    if (c >= 'A' && c <= 'F') { return c - 'A' + 10; }
    return -1;
}

}  // namespace

std::string FileRefFactory::find_folder(Folder folder)
{
    switch (folder)
    {
    case Folder_USER_PREFERENCES: return env_or("XDG_CONFIG_HOME", get_home() + ".config");
    // "log/" is appended after the root is chosen: XDG_STATE_HOME=/s gives "/s/log/", and a home
    // of /home/u gives "/home/u/.local/state/log/".
    case Folder_USER_LOG: return env_or("XDG_STATE_HOME", get_home() + ".local/state") + "log/";
    case Folder_USER_CACHE: return env_or("XDG_CACHE_HOME", get_home() + ".cache");
    case Folder_USER_DOCUMENTS: return get_home() + "Documents/";
    case Folder_USER_DESKTOP: return get_home() + "Desktop/";
    case Folder_LOCAL_LIBRARY: return env_or("TVX_LOCAL_LIBRARY", "/usr/local/share");
    case Folder_LOCAL_PLUGINS: return env_or("TVX_LOCAL_PLUGINS", "/usr/local/lib/rtas");
    case Folder_FONTS: return "/usr/share/fonts/";
    case Folder_SYSTEM_ROOT:
    default: return "/";
    }
}

int FileRefFactory::make_ref(const std::string& path, FSRef& ref)
{
    return resolve_path(ref._path, path);
}

int FileRefFactory::resolve_path(std::string& real_path, const std::string& path)
{
    if (path.empty()) { return ENOENT; }
    // With a null buffer realpath() allocates the result, which has to be released with free().
    // Every component must exist, otherwise the call fails and real_path keeps its old content.
    char* real_ptr = realpath(path.c_str(), nullptr);
    if (real_ptr == nullptr) { return errno; }
    real_path = real_ptr;
    std::free(real_ptr);
    return 0;
}

FileRefSPtr FileRefFactory::from_fsref(const FSRef& ref)
{
    // A local object is enough, because FileRef clones it. Both the constructor and the clone read
    // the item, and either can throw.
    const FileRefImpl impl(ref);
    return FileRefSPtr(new FileRef(&impl));
}

FileRefSPtr FileRefFactory::from_fopen(const std::string& path)
{
    FSRef     ref;
    const int err = make_ref(path, ref);
    if (err != 0)
    {
        zdbg::log_write(zdbg::Debugger::Level_ERROR,
                        "FSPathMakeRef failed with error %1% for path %2%", err, path.c_str());
        return FileRefSPtr();
    }
    return from_ref_quiet(ref);
}

FileRefSPtr FileRefFactory::from_url_ref(const std::string& url)
{
    static const std::string scheme = "file://";
    // The comparison is case-sensitive, and a URL shorter than the scheme simply compares unequal.
    if (url.compare(0, scheme.size(), scheme) != 0) { return FileRefSPtr(); }
    std::string path;
    size_t      pos = scheme.size();
    // "file://localhost/..." and "file:///..." both name a local path.
    if (url.compare(pos, 9, "localhost") == 0) { pos += 9; }
    for (; pos < url.size(); ++pos)
    {
        const char c = url[pos];
        // An escape needs two hexadecimal digits inside the string; otherwise the '%' is copied as
        // it stands, so "%4" at the end stays "%4".
        if (c == '%' && pos + 2 < url.size() && hex_val(url[pos + 1]) >= 0 &&
            hex_val(url[pos + 2]) >= 0)
        {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The loop's own increment then steps past
            // the second digit.
            path.push_back(char(hex_val(url[pos + 1]) * 16 + hex_val(url[pos + 2])));
            pos += 2;
        }
        else { path.push_back(c); }
    }
    if (path.empty() || path[0] != '/') { return FileRefSPtr(); }
    return from_fopen(path);
}

FileRefSPtr FileRefFactory::load(const std::vector<archi::UByte>& bytes)
{
    const std::string path(bytes.begin(), bytes.end());
    FSRef             ref;
    // realpath() takes a C string and would stop at an embedded NUL, resolving a shorter path than
    // the one stored. Empty input ends as ENOENT in resolve_path().
    const int         err = (path.find('\0') != std::string::npos) ? EINVAL : make_ref(path, ref);
    if (err != 0)
    {
        zdbg::log_write(zdbg::Debugger::Level_ERROR, "FSResolveAlias failed with error %1%", err);
        return FileRefSPtr();
    }
    return from_ref_quiet(ref);
}

FileRefSPtr FileRefFactory::from_ref_quiet(const FSRef& ref)
{
    try
    {
        return from_fsref(ref);
    }
    catch (const std::runtime_error&)
    {
        return FileRefSPtr();  // removed between the two look-ups
    }
}

FileRefSPtr FileRefFactory::from_path_quiet(const std::string& path)
{
    FSRef ref;
    return (make_ref(path, ref) == 0) ? from_ref_quiet(ref) : FileRefSPtr();
}

// A standard folder that is not on the disk gives an empty pointer; nothing is created here.
FileRefSPtr FileRefFactory::from_existing_folder(Folder folder)
{
    return from_path_quiet(find_folder(folder));
}

FileRefSPtr FileRefFactory::get_system_root() { return from_existing_folder(Folder_SYSTEM_ROOT); }

FileRefSPtr FileRefFactory::get_working_dir()
{
    char buf[1024];
    // getcwd() fails when the path and its final NUL exceed the buffer, and the result is then
    // empty.
    return (getcwd(buf, sizeof(buf)) != nullptr) ? from_path_quiet(buf) : FileRefSPtr();
}

FileRefSPtr FileRefFactory::get_user_documents()
{
    return from_existing_folder(Folder_USER_DOCUMENTS);
}
FileRefSPtr FileRefFactory::get_user_desktop() { return from_existing_folder(Folder_USER_DESKTOP); }
FileRefSPtr FileRefFactory::get_user_log() { return from_existing_folder(Folder_USER_LOG); }
FileRefSPtr FileRefFactory::get_user_preferences()
{
    return from_existing_folder(Folder_USER_PREFERENCES);
}
FileRefSPtr FileRefFactory::get_user_cache() { return from_existing_folder(Folder_USER_CACHE); }
FileRefSPtr FileRefFactory::get_fonts() { return from_existing_folder(Folder_FONTS); }

// On Linux this entry is a link to the running executable; realpath() follows it, so the reference
// holds the program's real path.
FileRefSPtr FileRefFactory::get_cur_application() { return from_path_quiet("/proc/self/exe"); }

FileRefSPtr FileRefFactory::get_path(Path p)
{
    switch (p)
    {
    case Path_SYSTEM_ROOT: return get_system_root();
    case Path_WORKING_DIR: return get_working_dir();
    case Path_CUR_APPLICATION: return get_cur_application();
    case Path_USER_DOCUMENTS: return get_user_documents();
    case Path_USER_DESKTOP: return get_user_desktop();
    case Path_USER_LOG: return get_user_log();
    default: return FileRefSPtr();
    }
}

}  // namespace zel::sys
