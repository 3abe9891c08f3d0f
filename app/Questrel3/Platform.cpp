/*
 * Answers the installer's questions about its surroundings: which back end is current, where the
 * bundle and the log folder are, what kernel runs and what time it is. The back end, the ending
 * hook, both folder overrides and the time source are plain globals that the setters replace and
 * the getters consult on each call, so a change counts from the next call on. No lock guards them.
 * Folder lookups report failure as an empty string, which callers must test before appending to
 * it.
 */
#include "Questrel3/Platform.h"

#include "Questrel3/HeadlessBackend.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace installer::platform
{

namespace
{

Backend*    g_backend_ptr = nullptr;
void (*g_ending_hook_ptr)() = nullptr;
std::string g_bundle_override;
std::string g_logs_override;
double (*g_time_source_ptr)() = nullptr;

// Built on first use and kept until the process exits, so use_backend has an object to return even
// when none was installed.
HeadlessBackend& use_headless()
{
    static HeadlessBackend backend;
    return backend;
}

bool ends_with(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Keeps the root as "/": "/a/b" gives "/a", "/a" gives "/", and "/" gives itself. A path without a
// slash gives an empty string.
std::string parent_of(const std::string& path)
{
    const size_t pos = path.find_last_of('/');
    if (pos == std::string::npos) { return std::string(); }
    return path.substr(0, pos == 0 ? 1 : pos);
}

// An environment root counts only when absolute.
std::string absolute_env(const char* name_0)
{
    const char* val_0 = std::getenv(name_0);
    if (val_0 == nullptr || val_0[0] != '/') { return std::string(); }
    std::string v(val_0);
    // Callers append their own separator, so "/srv//" becomes "/srv"; the size test keeps a lone
    // "/" from becoming empty.
    while (v.size() > 1 && v.back() == '/') { v.pop_back(); }
    return v;
}

// The first character lands in the highest byte: 'sysv' is 0x73797376. The step through uint8_t
// keeps a negative char from spreading sign bits over the others.
constexpr uint32_t code(char a, char b, char c, char d) noexcept
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
           (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

}  // namespace

Backend& use_backend() { return g_backend_ptr != nullptr ? *g_backend_ptr : use_headless(); }

void set_backend(Backend* backend_ptr) noexcept { g_backend_ptr = backend_ptr; }

void set_ending_hook(void (*hook_ptr)()) noexcept { g_ending_hook_ptr = hook_ptr; }

void run_ending_hook()
{
    if (g_ending_hook_ptr != nullptr) { g_ending_hook_ptr(); }
}

std::string get_bundle_path()
{
    if (!g_bundle_override.empty()) { return g_bundle_override; }
    char          buf[PATH_MAX + 1];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t len = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (len <= 0) { return std::string(); }
    const std::string exe(buf, size_t(len));
    // Climbs from the executable: "/opt/Setup.app/Contents/bin/setup" ends at "/opt/Setup.app".
    // The size test is what stops the climb, since the parent of "/" is "/" again.
    for (std::string dir = parent_of(exe); dir.size() > 1; dir = parent_of(dir))
    {
        if (ends_with(dir, ".app")) { return dir; }
    }
    return parent_of(exe);
}

std::string get_resource_folder()
{
    const std::string bundle = get_bundle_path();
    if (bundle.empty()) { return std::string(); }
    return bundle + "/Contents/Resources";
}

void set_bundle_path(const std::string& path) { g_bundle_override = path; }

std::string get_user_logs_folder(bool* make_flag_ptr)
{
    // Gives the flag a place to go when the caller passed null, so each branch below can set it
    // without a check.
    bool  unused    = false;
    bool& make_flag = make_flag_ptr != nullptr ? *make_flag_ptr : unused;
    make_flag       = false;
    if (!g_logs_override.empty())
    {
        return ends_with(g_logs_override, "/") ? g_logs_override : g_logs_override + "/";
    }
    const std::string forced = absolute_env("TVX_INSTALLER_LOGS");
    make_flag                = true;
    if (!forced.empty()) { return forced == "/" ? forced : forced + "/"; }
    make_flag = false;
    if (::geteuid() == 0) { return "/var/log/"; }
    make_flag               = true;
    const std::string state = absolute_env("XDG_STATE_HOME");
    if (!state.empty()) { return state + "/log/"; }
    const std::string home = absolute_env("HOME");
    if (!home.empty()) { return home + "/.local/state/log/"; }
    make_flag = false;
    return std::string();
}

bool make_folders(const std::string& path, unsigned mode)
{
    if (path.empty() || path[0] != '/') { return false; }
    // Makes one level a round: "/a/b/c" tries "/a", "/a/b", then the whole path once no slash is
    // left.
    for (size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1))
    {
        const std::string part = path.substr(0, pos);
        // EEXIST also comes back for a plain file of that name, so the stat at the end decides
        // whether the path is a folder.
        if (::mkdir(part.c_str(), mode_t(mode)) != 0 && errno != EEXIST) { return false; }
        if (pos == std::string::npos) { break; }
    }
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void set_user_logs_folder(const std::string& path) { g_logs_override = path; }

uint32_t get_system_value(uint32_t selector)
{
    if (selector == code('s', 'y', 's', 'v'))
    {
        // Kernel release as 0xMMmmpp00: major, minor, patch (each held to 255).
        struct utsname u{};
        if (::uname(&u) != 0) { return 0; }
        unsigned v[3] = {0, 0, 0};
        int      k    = 0;
        for (const char* p = u.release; *p != '\0' && k < 3; ++p)
        {
            // Release "6.8.12-45-generic" gives 6, 8, 12 and stops at the dash, for 0x06080C00.
            // The cap at each digit keeps a number such as 300 from spilling into the neighbouring
            // byte.
            if (*p >= '0' && *p <= '9') { v[k] = std::min(255u, v[k] * 10 + unsigned(*p - '0')); }
            else if (*p == '.') { ++k; }
            else { break; }
        }
        return (v[0] << 24) | (v[1] << 16) | (v[2] << 8);
    }
    if (selector == code('c', 'p', 'u', 't'))
    {
#if defined(__x86_64__)
        return 62;  // the ELF machine number of x86-64
#else
        return 0;
#endif
    }
    if (selector == 14) { return 1; }  // paths are POSIX paths
    return 0;
}

double get_time()
{
    if (g_time_source_ptr != nullptr) { return g_time_source_ptr(); }
    struct timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // The clock's zero point is arbitrary: only differences between two readings mean anything.
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void set_time_source(double (*source_ptr)()) { g_time_source_ptr = source_ptr; }

}  // namespace installer::platform
