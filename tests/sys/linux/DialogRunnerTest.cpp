#include "sys/linux/DialogRunner.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{

// Puts a stand-in "zenity" first on PATH and a display in the environment while it lives.
class FakeZenity
{
public:
    explicit FakeZenity(const std::string& script)
    {
        const std::string prog = _dir.get_path() + "/zenity";
        tvx::test::write_file(prog, "#!/bin/sh\n" + script);
        ::chmod(prog.c_str(), 0755);
        save("PATH", _old_path);
        save("DISPLAY", _old_display);
        ::setenv("PATH", (_dir.get_path() + ":" + _old_path).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
    }
    ~FakeZenity()
    {
        ::setenv("PATH", _old_path.c_str(), 1);
        if (_had_display) { ::setenv("DISPLAY", _old_display.c_str(), 1); }
        else { ::unsetenv("DISPLAY"); }
    }
    const std::string& get_dir() const { return _dir.get_path(); }

private:
    void save(const char* name_ptr, std::string& value)
    {
        const char* v_ptr = std::getenv(name_ptr);
        if (std::string(name_ptr) == "DISPLAY") { _had_display = (v_ptr != nullptr); }
        value = (v_ptr != nullptr) ? v_ptr : "";
    }

    tvx::test::TempDir _dir{"tvx_zenity"};
    std::string        _old_path;
    std::string        _old_display;
    bool               _had_display = false;
};

}  // namespace

TEST(DialogRunnerZenity, ArgumentsArriveVerbatimWithoutAShell)
{
    FakeZenity              zenity("for a in \"$@\"; do printf '%s\\n' \"$a\"; done\nexit 0\n");
    sys::DialogRunnerZenity runner;
    std::string             out;
    const std::string       title = "--title=$(touch pwned); `id` \"quoted\" *";
    EXPECT_EQ(runner.run({"zenity", "--file-selection", title}, out), 0);
    EXPECT_EQ(out, "--file-selection\n" + title + "\n");
    struct stat st = {};
    EXPECT_NE(::stat("pwned", &st), 0);
}

TEST(DialogRunnerZenity, ExitCodesPassThrough)
{
    for (const int code : {0, 1, 5, 255})
    {
        FakeZenity              zenity("echo /tmp\nexit " + std::to_string(code) + "\n");
        sys::DialogRunnerZenity runner;
        std::string             out;
        EXPECT_EQ(runner.run({"zenity"}, out), code);
        EXPECT_EQ(out, "/tmp\n");
    }
}

TEST(DialogRunnerZenity, OutputIsBounded)
{
    FakeZenity              zenity("head -c 200000 /dev/zero | tr '\\\\0' a\nexit 0\n");
    sys::DialogRunnerZenity runner;
    std::string             out;
    EXPECT_EQ(runner.run({"zenity"}, out), 0);
    EXPECT_EQ(out.size(), sys::DialogRunnerZenity::MAX_OUTPUT_LEN);
}

TEST(DialogRunnerZenity, NoDisplayOrNoProgramShowsNothing)
{
    sys::DialogRunnerZenity runner;
    std::string             out = "old";
    {
        FakeZenity zenity("touch \"$0.ran\"\nexit 0\n");
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(runner.run({"zenity"}, out), sys::DialogRunnerInterface::RUN_FAILED);
        EXPECT_EQ(out, "");
        struct stat st = {};
        EXPECT_NE(::stat((zenity.get_dir() + "/zenity.ran").c_str(), &st), 0);
    }
    {
        FakeZenity zenity("exit 0\n");
        EXPECT_EQ(runner.run({"no-such-dialog-program-tvx"}, out),
                  sys::DialogRunnerInterface::RUN_FAILED);
        EXPECT_EQ(runner.run({}, out), sys::DialogRunnerInterface::RUN_FAILED);
    }
}
