/*
 * Drives the file and folder selectors with no real dialog: a scripted runner answers with queued
 * exit codes and output, and keeps the argument lists it was given. A test sets up a selector,
 * queues a reply with push(), calls a select method, then checks the result, the stored path and
 * the recorded arguments. The selector is not handed the runner, which only has to be alive during
 * the call. A result of 0 is a choice, 1 a cancel and a negative number a failure; the last two
 * leave the stored path as it was.
 */
#include "sys/FileSelector.h"
#include "sys/DirectorySelector.h"
#include "sys/VarMac.h"
#include "sys/linux/DialogRunner.h"
#include "sys/linux/FileSelectorImpl.h"

#include "support/LogCapture.h"
#include "support/ScriptedDialogRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using ScriptedRunner = tvx::test::ScriptedDialogRunner;

// Gives each test a folder "b" with one file in it and a fresh runner, so the recorded argument
// lists start at index 0.
class FileDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _root = _tmp.get_path();
        ::mkdir((_root + "/b").c_str(), 0755);
        tvx::test::write_file(_root + "/b/song.wav", "x");
    }

    tvx::test::TempDir _tmp{"tvx_dlg"};
    std::string        _root;
    ScriptedRunner     _runner;
};

}  // namespace

TEST(FileSelector, NewSelectorOffersAllFilesAndProposesUntitled)
{
    ScriptedRunner    runner;
    sys::FileSelector sel;
    ASSERT_EQ(sel.get_filter_list().size(), 1u);
    EXPECT_EQ(sel.get_filter_list()[0]._name, "All files");
    EXPECT_EQ(sel.get_filter_list()[0]._pattern, "*.*");
    EXPECT_EQ(sel.get_active_filter(), 0);
    EXPECT_EQ(sel.get_filename(), "");
    EXPECT_EQ(sel.get_title(), "");

    // Nothing is queued, so the dialog counts as cancelled, yet its arguments are recorded and can
    // be checked.
    EXPECT_EQ(sel.select_file_for_saving(), 1);
    // The proposed name takes its extension from the filter pattern: "*.*" gives "untitled.*", as
    // "*.txt" gives "untitled.txt" further down.
    EXPECT_TRUE(runner.has_arg(0, "--filename=untitled.*"));
    EXPECT_TRUE(runner.has_arg(0, "--save"));
}

TEST(FileSelector, ReplacedFilterListBringsTheActiveIndexInside)
{
    sys::FileSelector sel;
    sel.set_filter_list(
        {{"a", "*.a"}, {"b", "*.b"}, {"c", "*.c"}, {"d", "*.d"}, {"e", "*.e"}, {"f", "*.f"}});
    sel.set_active_filter(5);
    // Index 5 lies outside the new list of two and is brought to its last entry, 1. When the list
    // grows again the index stays at 1; the old choice is not remembered.
    sel.set_filter_list({{"Wave", "*.wav"}, {"Aiff", "*.aif"}});
    EXPECT_EQ(sel.get_active_filter(), 1);
    sel.set_filter_list({{"Wave", "*.wav"}, {"Aiff", "*.aif"}, {"Text", "*.txt"}});
    EXPECT_EQ(sel.get_active_filter(), 1);
}

TEST(FileSelector, OpenListsFoldersAndFilesOfAnyFilter)
{
    sys::FileSelector sel;
    sel.set_filter_list({{"Wave", "*.wav"}, {"Aiff", "*.aif"}});
    // Built straight on the selector, so the name test can be asked without running a dialog.
    sys::FileSelectorImpl impl(sel);
    struct Row
    {
        const char* _name;
        bool        _folder_flag;
        bool        _listed;
    };
    // Folders are listed whatever their name. A file has to match one of the patterns with its
    // whole name, case ignored: "wav" lacks the dot, and "x.wav.bak" has ".wav" in the middle.
    const Row row_arr[] = {
        {"kick.wav", false, true}, {"PAD.AIF", false, true}, {"notes.txt", false, false},
        {"wav", false, false},     {"samples", true, true},  {"x.wav.bak", false, false},
    };
    for (const Row& r : row_arr)
    {
        EXPECT_EQ(impl.file_selector_impl_filter(r._name, r._folder_flag), r._listed) << r._name;
    }
}

TEST(FileSelector, DialogGlobsFollowTheNameTest)
{
    // Each letter turns into a class of both cases, so the glob ignores case.
    EXPECT_EQ(sys::make_dialog_globs("*.wav"), std::vector<std::string>{"*.[wW][aA][vV]"});
    // A pattern ending in ".*" gets a second glob without that ending, so names with no extension
    // match as well.
    EXPECT_EQ(sys::make_dialog_globs("*.*"), (std::vector<std::string>{"*.*", "*"}));
    // Commas part the patterns and an empty one is skipped. Brackets are plain characters here, so
    // '[' becomes "[[]" and ']' becomes "[]]", while '?' stays a wildcard.
    EXPECT_EQ(sys::make_dialog_globs("*.wav,,a?[1].*"),
              (std::vector<std::string>{"*.[wW][aA][vV]", "[aA]?[[]1[]].*", "[aA]?[[]1[]]"}));
    EXPECT_TRUE(sys::make_dialog_globs("").empty());
}

TEST_F(FileDialogFixture, OpenPassesTitleStartAndFiltersAsArguments)
{
    sys::FileSelector sel;
    sel.set_title(std::string(300, 'T'));
    // The start path is a folder, so its argument below ends in '/'.
    sel.set_filename(_root + "/b");
    sel.set_filter_list({{"Wave", "*.wav"}, {"Aiff", "*.aif"}});
    _runner.push(0, _root + "/b/song.wav\n");

    ASSERT_EQ(sel.select_file_for_opening(), 0);
    EXPECT_EQ(sel.get_filename(), _root + "/b/song.wav");
    const std::vector<std::string>& argv = _runner._argv_arr.at(0);
    EXPECT_EQ(argv.at(0), "zenity");
    EXPECT_FALSE(_runner.has_arg(0, "--save"));
    // 300 bytes go in and 255 come out, the limit for a title.
    EXPECT_TRUE(_runner.has_arg(0, "--title=" + std::string(255, 'T')));
    EXPECT_TRUE(_runner.has_arg(0, "--filename=" + _root + "/b/"));
    // With several filters, one entry that joins their patterns is offered besides the single
    // ones.
    EXPECT_TRUE(
        _runner.has_arg(0, "--file-filter=All supported files | *.[wW][aA][vV] *.[aA][iI][fF]"));
    EXPECT_TRUE(_runner.has_arg(0, "--file-filter=Wave | *.[wW][aA][vV]"));
    EXPECT_TRUE(_runner.has_arg(0, "--file-filter=Aiff | *.[aA][iI][fF]"));
}

TEST_F(FileDialogFixture, TitleIsCutAtACharacterBoundary)
{
    // 254 ASCII bytes and a two-byte character: the character does not fit whole.
    const std::string title = std::string(254, 'a') + "\xC3\xA9";
    // Byte 255 would be the first half of the last character, so the cut falls one byte below the
    // limit.
    EXPECT_EQ(sys::cut_dialog_title(title), std::string(254, 'a'));
    EXPECT_EQ(sys::cut_dialog_title("short"), "short");
}

TEST_F(FileDialogFixture, SaveNamesAFileThatDoesNotExistYet)
{
    sys::FileSelector sel;
    sel.set_filename(_root + "/b/song.wav");
    sel.set_filter_list({{"Text", "*.txt"}});
    ::symlink((_root + "/b").c_str(), (_root + "/link").c_str());
    // The chosen file does not exist, so only its folder can be resolved: "link" leads to "b", and
    // the result is "b/c.txt".
    _runner.push(0, _root + "/link/c.txt\n");

    ASSERT_EQ(sel.select_file_for_saving(), 0);
    EXPECT_EQ(sel.get_filename(), _root + "/b/c.txt");
    // The start folder is the start file's folder, with the proposed name.
    EXPECT_TRUE(_runner.has_arg(0, "--filename=" + _root + "/b/untitled.txt"));
    EXPECT_FALSE(_runner.has_arg_prefix(0, "--confirm-overwrite"));
}

TEST_F(FileDialogFixture, CancelAndFailuresLeaveThePathAlone)
{
    struct Row
    {
        int         _exit_code;
        std::string _out;
        int         _result;
    };
    // Only exit code 0 with an absolute path in an existing folder would count as a choice. The
    // row with code 5 names a good file and still fails, so output is not used after a failure.
    const Row row_arr[] = {
        {1, "", 1},                                        // cancelled
        {sys::DialogRunnerInterface::NOT_SHOWN, "", 1},    // nobody can answer: no display
        {sys::DialogRunnerInterface::RUN_FAILED, "", -1},  // not started, or killed
        {5, _root + "/b/song.wav\n", -1},                  // timed out or failed
        {2, "", -1},                                       // dialog program error
        {0, "", -1},                                       // no item
        {0, "relative.wav\n", -1},                         // not a path
        {0, _root + "/missing/x.wav\n", -1},               // no such folder
    };
    for (const Row& r : row_arr)
    {
        // Opening and saving must treat the same reply alike.
        for (const bool save_flag : {false, true})
        {
            sys::FileSelector sel;
            sel.set_filename(_root + "/b/song.wav");
            _runner.push(r._exit_code, r._out);
            const int result =
                save_flag ? sel.select_file_for_saving() : sel.select_file_for_opening();
            EXPECT_EQ(result, r._result) << r._exit_code << " " << r._out;
            EXPECT_EQ(sel.get_filename(), _root + "/b/song.wav");
            EXPECT_FALSE(_runner._redraw_arr.back());
            // The flag has to be on after every outcome, so an early return in the selector must
            // not skip turning it on.
            EXPECT_TRUE(sys::VarMac::use_instance().get_redraw_flag());
        }
    }
}

TEST_F(FileDialogFixture, WithNothingScriptedEveryDialogLogsAndCancels)
{
    tvx::test::LogCapture  log;
    sys::FileSelector      file_sel;
    sys::DirectorySelector dir_sel;
    file_sel.set_filename(_root + "/b/song.wav");
    dir_sel.set_dir_path(_root + "/b");

    EXPECT_EQ(file_sel.select_file_for_opening(), 1);
    EXPECT_EQ(file_sel.select_file_for_saving(), 1);
    EXPECT_EQ(dir_sel.select_directory(), 1);
    // Each of the three calls still reaches the runner and adds its own list and log record.
    EXPECT_EQ(_runner._argv_arr.size(), 3u);
    EXPECT_EQ(log.count("INFO", "run_dialog: nobody can answer zenity, cancelled"), 3);
    EXPECT_EQ(file_sel.get_filename(), _root + "/b/song.wav");
    EXPECT_EQ(dir_sel.get_dir_path(), _root + "/b");
    EXPECT_TRUE(sys::VarMac::use_instance().get_redraw_flag());
}

TEST_F(FileDialogFixture, LogsStartPathReplyAndFailedSteps)
{
    tvx::test::LogCapture log;
    sys::FileSelector     sel;
    // The start path is missing, so its lookup fails. That is logged as INFO only: the dialog
    // still runs, without a --filename argument, and its reply is taken.
    sel.set_filename(_root + "/nope");
    _runner.push(0, _root + "/b/song.wav\n");
    ASSERT_EQ(sel.select_file_for_opening(), 0);
    EXPECT_EQ(log.count("INFO", "path_name_str = " + _root + "/nope"), 1);
    EXPECT_EQ(
        log.count("INFO", "sys::sys_mac_fnc::pathname_to_fsref failed() for path_name_str = " +
                              _root + "/nope"),
        1);
    EXPECT_EQ(
        log.count("INFO", "FileSelectorImpl::make_path_macho ret_val = " + _root + "/b/song.wav"),
        1);
    EXPECT_FALSE(_runner.has_arg_prefix(0, "--filename="));

    _runner.push(0, _root + "/missing/x.wav\n");
    EXPECT_EQ(sel.select_file_for_opening(), -1);
    EXPECT_EQ(
        log.count("ERROR", "FileSelectorImpl::make_path_macho FSpMakeFSRef failed with err = -2"),
        1);
    // A lone newline holds no path. With exit code 0 this is a failure, not a cancel.
    _runner.push(0, "\n");
    EXPECT_EQ(sel.select_file_for_opening(), -1);
    EXPECT_EQ(log.count("ERROR",
                        "FileSelectorImpl::make_path_macho AEGetNthDesc failed with err = -1728"),
              1);
}

TEST_F(FileDialogFixture, DirectoryResults)
{
    // A second folder, so that a taken choice can be told from the start path.
    tvx::test::TempDir other{"tvx_dlg_dir"};
    tvx::test::write_file(other.get_path() + "/plain", "x");
    struct Row
    {
        int         _exit_code;
        std::string _out;
        int         _result;
        std::string _path_after;
    };
    const std::string start     = _root + "/b";
    // A trailing '/' is dropped except for the root, and a link gives its target. A cancel or a
    // missing display gives 1. A dialog that failed or named nothing gives -1023, and a reply that
    // is missing on disk or is not a folder gives -1024.
    const Row         row_arr[] = {
                {0, other.get_path() + "/\n", 0, other.get_path()},
                {0, _root + "/link/\n", 0, _root + "/b"},
                {0, "/\n", 0, "/"},
                {1, "", 1, start},
                {sys::DialogRunnerInterface::NOT_SHOWN, "", 1, start},
                {sys::DialogRunnerInterface::RUN_FAILED, "", -1023, start},
                {2, "", -1023, start},
                {5, other.get_path() + "\n", -1023, start},
                {0, "", -1023, start},
                {0, _root + "/missing\n", -1024, start},
                {0, other.get_path() + "/plain\n", -1024, start},
    };
    ::symlink((_root + "/b").c_str(), (_root + "/link").c_str());
    // The table holds only the link's path; the link itself has to be there before the loop
    // starts.
    for (const Row& r : row_arr)
    {
        sys::DirectorySelector sel;
        sel.set_title("Sample folder");
        sel.set_dir_path(start);
        _runner.push(r._exit_code, r._out);
        EXPECT_EQ(sel.select_directory(), r._result) << r._out;
        EXPECT_EQ(sel.get_dir_path(), r._path_after) << r._out;
        EXPECT_TRUE(sys::VarMac::use_instance().get_redraw_flag());
        EXPECT_FALSE(_runner._redraw_arr.back());
    }
    const std::vector<std::string> expected{"zenity", "--file-selection", "--directory",
                                            "--title=Sample folder", "--filename=" + start + "/"};
    // Compares the whole list, so the order of the arguments counts and no filter may slip in.
    EXPECT_EQ(_runner._argv_arr.at(0), expected);
}
