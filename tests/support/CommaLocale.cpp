#include "support/CommaLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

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

const char* comma_locale_name()
{
    static const char*    name = nullptr;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       name = find_comma_locale();
                       if (name != nullptr) { return; }
                       // Compiled once per machine: test processes share the result.
                       const char* final_dir = "/tmp/tvx_comma_locale";
                       std::string probe     = std::string(final_dir) + "/de_DE.UTF-8";
                       if (::access(probe.c_str(), R_OK) != 0)
                       {
                           char        dir_tpl[] = "/tmp/tvx_locale_XXXXXX";
                           const char* dir_ptr   = ::mkdtemp(dir_tpl);
                           if (dir_ptr == nullptr) { return; }
                           const std::string out    = std::string(dir_ptr) + "/de_DE.UTF-8";
                           const char*       argv[] = {"localedef", "-i",        "de_DE", "-f",
                                                       "UTF-8",     out.c_str(), nullptr};
                           pid_t             pid    = 0;
                           if (::posix_spawnp(&pid, "localedef", nullptr, nullptr,
                                              const_cast<char**>(argv), environ) != 0)
                           {
                               return;
                           }
                           int status = 0;
                           ::waitpid(pid, &status, 0);
                           // Another process may have won the race: its copy is as good.
                           if (::rename(dir_ptr, final_dir) != 0) { final_dir = dir_ptr; }
                       }
                       ::setenv("LOCPATH", final_dir, 1);
                       name = find_comma_locale();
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
