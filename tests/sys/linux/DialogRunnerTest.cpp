/*
 * Runs the dialog runner and the file and folder selectors against a fake dialog program whose
 * shell script is given by the test. The runner starts the program, gathers its output and returns
 * its exit code; the selectors turn these into a result code and, on success, a stored path. The
 * FakeZenity object must stay alive while a dialog runs. Marker files beside the program tell
 * whether it ran, or let it go on.
 */
#include "sys/linux/DialogRunner.h"

#include "sys/DirectorySelector.h"
#include "sys/FileSelector.h"
#include "sys/ModalIdle.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include "support/FakeZenity.h"
#include "support/MsgBoxPictures.h"
#include "support/ScriptedMsgBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace
{

using tvx::test::FakeZenity;

}  // namespace

// The script prints each argument on its own line, so the title must come back with its quotes,
// semicolon and star. Had a shell expanded it, the command inside would have left a file named
// pwned in the working directory, which the stat call looks for.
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

TEST(DialogRunnerZenity, WaitingForTheProgramKeepsCallingTheIdleHooks)
{
    // The program answers in two parts, the second once the hooks have run three times meanwhile
    // (or after 30 s): the runner waits on its pipe, not in a read.
    FakeZenity zenity("printf /tmp/\nk=0\n"
                      "while [ ! -e \"$0.go\" ] && [ $k -lt 3000 ]; do sleep 0.01; k=$((k+1)); done\n"
                      "echo chosen\nexit 0\n");
    sys::DialogRunnerZenity runner;
    int                     nbr_calls = 0;
    // The hook refers to locals of this test, so it must be removed before they go out of scope.
    // Its third call creates the file the script polls for; without it the second half of the
    // answer comes only after 3000 polls.
    const int               id        = sys::add_modal_idle(
        [&]
        {
            if (++nbr_calls == 3) { tvx::test::write_file(zenity.get_dir() + "/zenity.go", ""); }
        });
    std::string out;
    EXPECT_EQ(runner.run({"zenity"}, out), 0);
    sys::remove_modal_idle(id);
    EXPECT_EQ(out, "/tmp/chosen\n");
    EXPECT_GE(nbr_calls, 3);
    // Removed: no longer called.
    const int before = nbr_calls;
    sys::run_modal_idle();
    EXPECT_EQ(nbr_calls, before);
}

TEST(DialogRunnerZenity, OutputIsBounded)
{
    // The program writes 200000 bytes, more than the limit; the surplus is dropped and the exit
    // code still comes through.
    FakeZenity              zenity("head -c 200000 /dev/zero | tr '\\\\0' a\nexit 0\n");
    sys::DialogRunnerZenity runner;
    std::string             out;
    EXPECT_EQ(runner.run({"zenity"}, out), 0);
    EXPECT_EQ(out.size(), sys::DialogRunnerZenity::MAX_OUTPUT_LEN);
}

TEST(DialogRunnerZenity, NoDisplayOrNoProgramShowsNothing)
{
    sys::DialogRunnerZenity runner;
    // The old text shows that the output is cleared even when no program starts.
    std::string             out = "old";
    {
        FakeZenity zenity("touch \"$0.ran\"\nexit 0\n");
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(runner.run({"zenity"}, out), sys::DialogRunnerInterface::NOT_SHOWN);
        EXPECT_EQ(out, "");
        struct stat st = {};
        EXPECT_NE(::stat((zenity.get_dir() + "/zenity.ran").c_str(), &st), 0);
    }
    {
        FakeZenity zenity("exit 0\n");
        EXPECT_EQ(runner.run({"no-such-dialog-program-tvx"}, out),
                  sys::DialogRunnerInterface::RUN_FAILED);
        // An empty argument list names no program and fails like an unknown one.
        EXPECT_EQ(runner.run({}, out), sys::DialogRunnerInterface::RUN_FAILED);
    }
}

// The selectors' result codes for what the real runner brings back from the dialog program.
TEST(DialogRunnerZenity, SelectorsMapEveryAnswerOfTheProgram)
{
    tvx::test::TempDir tmp{"tvx_zenity_files"};
    const std::string  root = tmp.get_path();
    const std::string  file = root + "/song.wav";
    const std::string  sub  = root + "/sub";
    tvx::test::write_file(file, "x");
    ::mkdir(sub.c_str(), 0755);

    // The program answers file_ans to a file dialog and dir_ans to a folder dialog.
    const auto answer =
        [](const std::string& file_ans, const std::string& dir_ans, const std::string& tail)
    {
        // Both kinds of dialog run the same script, which knows a folder dialog by its --directory
        // argument. The tail sets how the program ends once it has answered.
        return "case \"$*\" in *--directory*) printf '%s' '" + dir_ans + "';; *) printf '%s' '" +
               file_ans + "';; esac\n" + tail;
    };
    struct Row
    {
        const char* _what;
        std::string _script;
        bool        _installed_flag;
        int         _file_result;
        int         _dir_result;
    };
    // For both selectors 0 is a choice and 1 a cancel. A different exit code, a kill or an answer
    // without text gives -1 for files and -1023 for folders, even if a path was printed before the
    // program ended badly. A folder answer must also exist as a folder, otherwise the result is
    // -1024.
    const Row row_arr[] = {
        {"chosen", answer(file + "\n", sub + "\n", "exit 0\n"), true, 0, 0},
        {"cancelled", "exit 1\n", true, 1, 1},
        {"status 2", answer(file + "\n", sub + "\n", "exit 2\n"), true, -1, -1023},
        {"empty answer", "exit 0\n", true, -1, -1023},
        {"blank line", "echo\nexit 0\n", true, -1, -1023},
        {"killed", answer(file + "\n", sub + "\n", "kill -9 $$\n"), true, -1, -1023},
        {"no zenity", "", false, -1, -1023},
        {"folder answer is a file", answer(file + "\n", file + "\n", "exit 0\n"), true, 0, -1024},
        {"folder answer missing", answer(file + "\n", root + "/gone\n", "exit 0\n"), true, 0,
         -1024},
    };
    for (const Row& r : row_arr)
    {
        FakeZenity zenity(r._script, r._installed_flag);
        for (const bool save_flag : {false, true})
        {
            sys::FileSelector sel;
            // Only a successful dialog may replace this name; after the other rows it must read
            // back unchanged.
            sel.set_filename(root + "/start.wav");
            EXPECT_EQ(save_flag ? sel.select_file_for_saving() : sel.select_file_for_opening(),
                      r._file_result)
                << r._what << (save_flag ? " save" : " open");
            EXPECT_EQ(sel.get_filename(), (r._file_result == 0) ? file : root + "/start.wav")
                << r._what;
        }
        sys::DirectorySelector dir_sel;
        dir_sel.set_dir_path(root);
        EXPECT_EQ(dir_sel.select_directory(), r._dir_result) << r._what;
        EXPECT_EQ(dir_sel.get_dir_path(), (r._dir_result == 0) ? sub : root) << r._what;
    }

    // Without a display nobody can answer: both dialogs cancel without running the program.
    FakeZenity zenity("touch \"$0.ran\"\n" + answer(file + "\n", sub + "\n", "exit 0\n"));
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    sys::FileSelector      sel;
    sys::DirectorySelector dir_sel;
    // An installed program without a display gives a cancel, 1, and not the -1 or -1023 of a
    // missing program.
    EXPECT_EQ(sel.select_file_for_opening(), 1);
    EXPECT_EQ(dir_sel.select_directory(), 1);
    struct stat st = {};
    EXPECT_NE(::stat((zenity.get_dir() + "/zenity.ran").c_str(), &st), 0);
}

// Every file and folder dialog says why nothing opens when the dialog program is missing.
TEST(DialogRunnerZenity, MissingProgramIsToldInAMessageBox)
{
    tvx::test::TempDir tmp{"tvx_zenity_missing"};
    tvx::test::write_msg_box_pictures(tmp.get_path() + "/T.bundle");
    // The message box needs its pictures, so the bundle and the lookup method are set before a
    // dialog can fail.
    sys::VarMac::use_instance().set_plugin_path(tmp.get_path() + "/T.bundle");
    sys::ResourceManager::use_instance().set_resource_method(
        sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
    const std::vector<std::string> box{"File dialog", "The file dialog needs the program \"zenity\".",
                                       "Please install zenity."};
    tvx::test::ScriptedMsgBox msg_box;
    {
        FakeZenity        zenity("", false);
        sys::FileSelector sel;
        EXPECT_EQ(sel.select_file_for_saving(), -1);
        EXPECT_EQ(sel.select_file_for_opening(), -1);
        sys::DirectorySelector dir_sel;
        EXPECT_EQ(dir_sel.select_directory(), -1023);
    }
    // The box comes once for each of the three dialogs, not once for the whole run.
    EXPECT_EQ(msg_box.get_boxes(), std::vector<std::vector<std::string>>(3, box));

    // A program that runs and fails is no reason for the box.
    FakeZenity        zenity("exit 2\n");
    sys::FileSelector sel;
    EXPECT_EQ(sel.select_file_for_saving(), -1);
    EXPECT_EQ(msg_box.get_boxes().size(), 3u);
}
