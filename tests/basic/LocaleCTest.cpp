#include "basic/LocaleC.h"
#include "basic/fnc.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Switches the process to a locale that writes ',' as the decimal mark. When none is installed,
// one is compiled into a temporary folder (localedef) and found through LOCPATH.
class LocaleCFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (try_locales()) { return; }
        // Compiled once per user and kept: test processes run in parallel, so each builds into
        // a folder of its own and the first to finish renames it into place.
        const std::string cache_dir = "/tmp/tvx_locale_" + std::to_string(getuid());
        // glibc remembers a failed lookup, so only a complete folder is ever tried.
        if (!std::filesystem::exists(cache_dir))
        {
            char tmp_tpl[] = "/tmp/tvx_locale_new_XXXXXX";
            if (mkdtemp(tmp_tpl) == nullptr) { return; }
            const std::string out = std::string(tmp_tpl) + "/de_DE.UTF-8";
            const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
            pid_t       pid    = 0;
            if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv),
                             environ) == 0)
            {
                int status = 0;
                waitpid(pid, &status, 0);
            }
            if (rename(tmp_tpl, cache_dir.c_str()) != 0)
            {
                std::filesystem::remove_all(tmp_tpl);  // another process was first
            }
        }
        try_locpath(cache_dir);
    }

    static bool try_locpath(const std::string& dir)
    {
        setenv("LOCPATH", dir.c_str(), 1);
        if (try_locales()) { return true; }
        unsetenv("LOCPATH");
        return false;
    }

    static bool try_locales()
    {
        const std::string prev = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"})
        {
            if (std::setlocale(LC_NUMERIC, name) != nullptr)
            {
                _comma_name = name;
                std::setlocale(LC_NUMERIC, prev.c_str());
                return true;
            }
        }
        return false;
    }

    void SetUp() override
    {
        _prev = std::setlocale(LC_NUMERIC, nullptr);
        _comma_locale =
            !_comma_name.empty() && std::setlocale(LC_NUMERIC, _comma_name.c_str()) != nullptr;
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, _prev.c_str()); }

    static inline std::string _comma_name;
    std::string               _prev;
    bool                      _comma_locale = false;
};

TEST_F(LocaleCFixture, PrintUsesPoint)
{
    if (_comma_locale)
    {
        char raw[32];
        std::snprintf(raw, sizeof(raw), "%g", 1.5);
        EXPECT_STREQ(raw, "1,5");  // the process locale really is in effect
    }
    char buf[32];
    basic::snprintf_c(buf, sizeof(buf), "%g|%lf", 1.5, -0.25);
    EXPECT_STREQ(buf, "1.5|-0.250000");
    EXPECT_STREQ(basic::print_float(buf, 3.14159265, 6), "3.1415");
}

TEST_F(LocaleCFixture, ScanUsesPoint)
{
    double v = 0;
    EXPECT_EQ(basic::sscanf_c("2.75", "%lf", &v), 1);
    EXPECT_EQ(v, 2.75);
    char* end_ptr = nullptr;
    EXPECT_EQ(basic::strtod_c("0.125x", &end_ptr), 0.125);
    EXPECT_STREQ(end_ptr, "x");
    EXPECT_EQ(basic::strtof_c("-1.5", nullptr), -1.5f);
}

TEST_F(LocaleCFixture, ScopeRestoresThreadLocale)
{
    if (!_comma_locale) { GTEST_SKIP() << "no locale with a decimal comma installed"; }
    {
        basic::LocaleCScope scope;
        char                buf[16];
        std::snprintf(buf, sizeof(buf), "%g", 0.5);
        EXPECT_STREQ(buf, "0.5");
    }
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%g", 0.5);
    EXPECT_STREQ(buf, "0,5");
}

}  // namespace
