#include "LaunchPlatform.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace privboot
{

namespace
{

bool ends_with(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string parent_of(const std::string& path)
{
    const size_t pos = path.find_last_of('/');
    if (pos == std::string::npos || pos == 0) { return std::string(); }
    return path.substr(0, pos);
}

}  // namespace

std::string get_bundle_executable(const std::string& app_path)
{
    std::string p = app_path;
    while (p.size() > 1 && p.back() == '/') { p.pop_back(); }
    if (!ends_with(p, ".app")) { return std::string(); }
    const size_t      slash = p.find_last_of('/');
    const std::string base  = p.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string name  = base.substr(0, base.size() - 4);
    if (name.empty()) { return std::string(); }
    const std::string exe = p + "/Contents/Linux-x86_64/" + name;
    struct stat       st{};
    if (::stat(exe.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) { return std::string(); }
    return exe;
}

bool SystemLaunchPlatform::get_bundle_path(std::string& path)
{
    char          buf[PATH_MAX + 1];
    const ssize_t len = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (len <= 0) { return false; }
    for (std::string dir = parent_of(std::string(buf, size_t(len))); !dir.empty(); dir = parent_of(dir))
    {
        if (ends_with(dir, ".app"))
        {
            path = dir;
            return true;
        }
    }
    return false;
}

bool SystemLaunchPlatform::list_folder(const std::string& folder, std::vector<std::string>& path_arr)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) { return false; }
    while (const dirent* e = ::readdir(dir))
    {
        const std::string name = e->d_name;
        if (name == "." || name == "..") { continue; }
        path_arr.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    return true;
}

std::vector<std::string> SystemLaunchPlatform::make_argv(const std::string& exe_path, bool root_flag)
{
    if (root_flag) { return {exe_path}; }
    std::vector<std::string> argv = {"pkexec", "env"};
    for (const char* name_0 : {"DISPLAY", "XAUTHORITY"})
    {
        if (const char* val_0 = std::getenv(name_0)) { argv.push_back(std::string(name_0) + "=" + val_0); }
    }
    argv.push_back(exe_path);
    return argv;
}

int SystemLaunchPlatform::execute_privileged(const std::string& exe_path)
{
    const std::vector<std::string> args = make_argv(exe_path, ::geteuid() == 0);
    std::vector<char*>             argv;
    for (const auto& a : args) { argv.push_back(const_cast<char*>(a.c_str())); }
    argv.push_back(nullptr);
    // A detached grandchild: the launcher does not wait for the installer.
    const pid_t child = ::fork();
    if (child < 0) { return -1; }
    if (child == 0)
    {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        return -1;
    }
    return 0;
}

}  // namespace privboot
