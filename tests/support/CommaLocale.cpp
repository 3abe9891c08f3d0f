#include "support/CommaLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test
{

namespace
{

const char* find_comma_locale()
{
    const std::string prev = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"})
    {
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
        {
            std::setlocale(LC_NUMERIC, prev.c_str());
            return name;
        }
    }
    return nullptr;
}

// The folder a locale was compiled into for this process; removed when the process ends (not
// when a child forked from it, a death test's, exits).
std::string& compiled_dir()
{
    static std::string dir;
    return dir;
}
pid_t compiled_pid = 0;

void remove_compiled_dir()
{
    if (::getpid() != compiled_pid) { return; }
    std::error_code ec;
    std::filesystem::remove_all(compiled_dir(), ec);
}

// A comma locale compiled with localedef into a temporary folder of this process, found
// through LOCPATH; null when that fails. scripts/test installs one for the whole machine, so this
// runs only where it was not.
const char* compile_comma_locale()
{
    std::error_code   ec;
    const std::string tpl = (std::filesystem::temp_directory_path(ec) / "tvx_locale_XXXXXX");
    std::string       dir_buf(tpl);
    if (ec || ::mkdtemp(dir_buf.data()) == nullptr) { return nullptr; }
    compiled_dir() = dir_buf;
    compiled_pid   = ::getpid();
    std::atexit(remove_compiled_dir);
    const std::string out    = dir_buf + "/de_DE.UTF-8";
    const char*       argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
    pid_t             pid    = 0;
    if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    {
        return nullptr;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::setenv("LOCPATH", dir_buf.c_str(), 1);
    return find_comma_locale();
}

const char* comma_locale_name()
{
    static const char*    name = nullptr;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       name = find_comma_locale();
                       if (name == nullptr) { name = compile_comma_locale(); }
                   });
    return name;
}

}  // namespace

CommaLocale::CommaLocale()
{
    std::strncpy(_prev, std::setlocale(LC_NUMERIC, nullptr), sizeof(_prev) - 1);
    const char* name = comma_locale_name();
    _active          = (name != nullptr && std::setlocale(LC_NUMERIC, name) != nullptr);
}

CommaLocale::~CommaLocale() { std::setlocale(LC_NUMERIC, _prev); }

}  // namespace tvx::test
