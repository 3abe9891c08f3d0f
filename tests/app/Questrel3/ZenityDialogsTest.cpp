/*
 * Checks how alerts and folder choices are turned into zenity command lines and how its exit code
 * and output are turned back into answers. FakeZenity takes the program's place: it runs a short
 * shell script as the reply and records the arguments of each run. The tests call the dialogs
 * directly at first; the last one goes through the installer's alerts and scripts with an X11 back
 * end that has no display. Cases without a usable answer must fall back to the first button or to
 * a cancelled choice.
 */
#include "Questrel3/ZenityDialogs.h"

#include "Questrel3/DialogFactory.h"
#include "Questrel3/FatalException.h"
#include "Questrel3/ScriptExecuter.h"
#include "Questrel3/X11Backend.h"

#include "InstallerRig.h"
#include "support/FakeZenity.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using installer::platform::AlertKind;
using installer::platform::ZenityDialogs;
using tvx::test::FakeZenity;
using tvx::test::InstallerRig;
using Args = std::vector<std::string>;

// Gives each test a fresh rig with a log of its own, so a line found by logged() was written
// during that test.
class ZenityFixture : public ::testing::Test
{
protected:
    // The log's name is a resource, so it has to be written before the log is reopened.
    ZenityFixture()
    {
        _rig.resource("log_name.txt", "z.log");
        _rig.reopen_log();
    }
    // Compares whole lines, so a message with extra or missing text does not count.
    bool logged(const std::string& line)
    {
        const auto l = _rig.log_lines("z.log");
        return std::find(l.begin(), l.end(), line) != l.end();
    }

    InstallerRig  _rig;
    ZenityDialogs _dialogs;
};

// What the shell would make of it, had it seen it.
const std::string HOSTILE = "Stop \"now\" it's $(touch pwned); `touch pwned2` > out *";

TEST_F(ZenityFixture, PromptsAndLabelsArriveAsLiteralArguments)
{
    tvx::test::TempDir cwd{"tvx_zenity_cwd"};
    const std::string  old_cwd = std::filesystem::current_path();
    // If a shell ever ran the text, its files would appear in the current directory; an empty one
    // makes them easy to find.
    std::filesystem::current_path(cwd.get_path());
    FakeZenity zenity("exit 0\n");
    EXPECT_EQ(1, _dialogs.show_alert(AlertKind::STOP, HOSTILE, "Why; " + HOSTILE,
                                     {"Go; on", "$(Stop)", "'Other'"}));
    std::string path;
    // Exit code 0 alone is not a choice: the fake prints no path, so the answer is false.
    EXPECT_FALSE(_dialogs.choose_folder(HOSTILE, path));
    // Restored before the checks, so the process is out of the temporary directory when that is
    // removed.
    std::filesystem::current_path(old_cwd);

    // The first label goes to --ok-label and each further one to an --extra-button. Quotes,
    // semicolons and $( ) must come through unchanged, each label within a single argument.
    const std::vector<Args> want = {
        {"--error", "--no-markup", "--text=" + HOSTILE + "\n\nWhy; " + HOSTILE, "--ok-label=Go; on",
         "--extra-button=$(Stop)", "--extra-button='Other'"},
        {"--file-selection", "--directory", "--title=" + HOSTILE},
    };
    EXPECT_EQ(want, zenity.get_runs());
    for (const char* name_0 : {"pwned", "pwned2", "out"})
    {
        EXPECT_FALSE(std::filesystem::exists(cwd.get_path() + "/" + name_0)) << name_0;
    }
}

TEST_F(ZenityFixture, AlertKindsAndButtonCounts)
{
    FakeZenity zenity("exit 0\n");
    // With an empty second text the blank line between the two texts goes as well, leaving just
    // "--text=M".
    _dialogs.show_alert(AlertKind::NOTE, "M", "", {"OK"});
    _dialogs.show_alert(AlertKind::CAUTION, "M", "I", {"Yes", "No"});
    // An empty button list still yields a dialog that can be answered, with a single OK.
    _dialogs.show_alert(AlertKind::STOP, "M", "I", {});
    const std::vector<Args> want = {
        {"--info", "--no-markup", "--text=M", "--ok-label=OK"},
        {"--warning", "--no-markup", "--text=M\n\nI", "--ok-label=Yes", "--extra-button=No"},
        {"--error", "--no-markup", "--text=M\n\nI", "--ok-label=OK"},
    };
    EXPECT_EQ(want, zenity.get_runs());
}

// Zenity's answers: exit 0 for its own button, 1 with the label printed for an extra button, 1
// with nothing for a closed dialog; anything else is no answer.
TEST_F(ZenityFixture, AlertAnswersFromExitCodeAndOutput)
{
    struct Row
    {
        const char* what_0;
        std::string script;
        bool        installed_flag;
        Args        buttons;
        int         answer;
    };
    const Args three     = {"OK", "Cancel", "Other"};
    // Answers count from 1. A closed dialog gives 2 when there are two or three buttons and 1 when
    // there is only one. An unknown label, a timeout, a failure or a killed process gives the
    // first button.
    const Row  row_arr[] = {
         {"first button", "exit 0\n", true, three, 1},
         {"second button", "echo Cancel\nexit 1\n", true, three, 2},
         {"third button", "echo Other\nexit 1\n", true, three, 3},
         {"closed, cancel there", "exit 1\n", true, three, 2},
         {"closed, one button", "exit 1\n", true, {"OK"}, 1},
         {"closed, two buttons", "exit 1\n", true, {"OK", "Stop"}, 2},
         {"label unknown", "echo Maybe\nexit 1\n", true, three, 1},
         {"timeout", "exit 5\n", true, three, 1},
         {"zenity failed", "exit 255\n", true, three, 1},
         {"killed", "kill -9 $$\n", true, three, 1},
         {"no zenity", "", false, three, 1},
    };
    for (const Row& r : row_arr)
    {
        // A new fake for each row, as the script and the presence of the program differ.
        FakeZenity zenity(r.script, r.installed_flag);
        EXPECT_EQ(r.answer, _dialogs.show_alert(AlertKind::STOP, "M", "I", r.buttons)) << r.what_0;
    }
}

TEST_F(ZenityFixture, FolderAnswers)
{
    struct Row
    {
        const char* what_0;
        std::string script;
        bool        installed_flag;
        bool        chosen_flag;
        std::string path;
    };
    // A path counts only with exit code 0 and an absolute name. In the third row the output ends
    // in two line breaks and just one is removed, so "/opt/a\nb\n" remains.
    const Row row_arr[] = {
        {"chosen", "echo '/opt/my dir'\nexit 0\n", true, true, "/opt/my dir"},
        {"chosen, no line break", "printf /opt\nexit 0\n", true, true, "/opt"},
        // Only the answer's own line break goes: a name may hold line breaks.
        {"line breaks in the name", "printf '/opt/a\\nb\\n\\n'\nexit 0\n", true, true,
         "/opt/a\nb\n"},
        {"cancelled", "exit 1\n", true, false, "old"},
        {"empty answer", "exit 0\n", true, false, "old"},
        {"relative answer", "echo opt\nexit 0\n", true, false, "old"},
        {"zenity failed", "echo /opt\nexit 255\n", true, false, "old"},
        {"no zenity", "", false, false, "old"},
    };
    for (const Row& r : row_arr)
    {
        FakeZenity  zenity(r.script, r.installed_flag);
        // A marker value: the rows without a choice expect it back, so a cancelled dialog must not
        // touch the caller's path.
        std::string path = "old";
        EXPECT_EQ(r.chosen_flag, _dialogs.choose_folder("Where?", path)) << r.what_0;
        EXPECT_EQ(r.path, path) << r.what_0;
    }
}

TEST_F(ZenityFixture, MissingZenityOrDisplayIsLoggedAndAnswersTheDefault)
{
    {
        FakeZenity zenity("", false);
        EXPECT_EQ(1, _dialogs.show_alert(AlertKind::STOP, "M", "I", {"OK", "Cancel"}));
        std::string path = "old";
        EXPECT_FALSE(_dialogs.choose_folder("Where?", path));
    }
    // Error 2 is ENOENT, no such file; the -1 in the next two lines takes the place of an exit
    // code.
    EXPECT_TRUE(logged("ZenityDialogs::run : cannot start zenity, err = 2"));
    EXPECT_TRUE(logged("ZenityDialogs::show_alert : no answer from zenity (-1), default button"));
    EXPECT_TRUE(logged("ZenityDialogs::choose_folder : no answer from zenity (-1), cancelled"));

    // Nobody could see it: the program is not even started.
    FakeZenity zenity("echo Cancel\nexit 1\n");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // The fake would have answered Cancel, which is 2, so getting 1 already shows that it was not
    // asked.
    EXPECT_EQ(1, _dialogs.show_alert(AlertKind::STOP, "M", "I", {"OK", "Cancel"}));
    EXPECT_TRUE(zenity.get_runs().empty());
    EXPECT_TRUE(logged("ZenityDialogs::run : no display to show zenity on"));
}

TEST(ZenityDisplayText, ValidUtf8StaysOtherBytesReadAsLatin1)
{
    struct Row
    {
        std::string in;
        std::string out;
    };
    // A byte read as Latin-1 becomes two bytes of UTF-8: 0xE9 gives 0xC3 0xA9. The overlong,
    // surrogate and shortened sequences look like UTF-8 but are invalid, so their bytes are
    // converted one by one.
    const Row row_arr[] = {
        {"plain", "plain"},
        {"d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x8E\xB9",
         "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x8E\xB9"},
        {"d\xE9j\xE0", "d\xC3\xA9j\xC3\xA0"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},              // overlong
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // surrogate
        {"cut \xE2\x82", "cut \xC3\xA2\xC2\x82"},      // sequence cut short
    };
    for (const Row& r : row_arr)
    {
        EXPECT_EQ(r.out, installer::platform::to_display_text(r.in)) << r.in;
    }
}

// The installer's own alerts and script dialogs reach zenity through the desktop back end, also
// when its display is gone (the window's own failure is another matter).
TEST_F(ZenityFixture, InstallerAlertsAndScriptDialogsGoThroughZenity)
{
    installer::platform::X11Backend backend(":tvx-no-such-display");
    ASSERT_FALSE(backend.is_connected());
    // Points the global back end at a local object; the last line of the test puts the rig's back
    // end in its place again.
    installer::platform::set_backend(&backend);
    {
        // The reply depends on the arguments: a dialog that mentions Pick gets the extra button
        // Other, and the rest get exit code 0.
        FakeZenity zenity("case \"$*\" in *Pick*) echo Other; exit 1;; esac\nexit 0\n");
        // Constructing the object is enough to show the alert, which is why it is the first run
        // expected below.
        DialogFactory("Unexpected error !", "A log has been created. Please send it to us.");
        _rig.resource("script.txt",
                      "dialog_3(Pick, \"one; $(touch pwned)\", OK, Cancel, Other, d3)\n");
        ScriptExecuter se;
        // The limit of 100 ticks keeps a script that never finishes from hanging the test.
        for (int k = 0; k < 100 && !se.is_finished(); ++k) { se.tick(); }
        // Other is the third label, and the script stores its number as text under the key named
        // last in the command.
        EXPECT_EQ("3", se.get_keys().at("d3"));
        // The quotes around the second script argument are gone, while the semicolon and the $( )
        // inside them arrive as plain text.
        const std::vector<Args> want = {
            {"--error", "--no-markup",
             "--text=Unexpected error !\n\nA log has been created. Please send it to us.",
             "--ok-label=OK"},
            {"--error", "--no-markup", "--text=Pick\n\none; $(touch pwned)", "--ok-label=OK",
             "--extra-button=Cancel", "--extra-button=Other"},
        };
        EXPECT_EQ(want, zenity.get_runs());
    }
    {
        // A cancelled folder choice stops the installation with its own texts.
        FakeZenity zenity("exit 1\n");
        _rig.resource("script.txt", "choose_folder(dest, Where)\n");
        ScriptExecuter se;
        std::string    error;
        try
        {
            for (int k = 0; k < 100 && !se.is_finished(); ++k) { se.tick(); }
        }
        catch (const FatalException& e)
        {
            // Stays empty if nothing is thrown, so the comparison below also fails when the script
            // simply runs on.
            error = e.get_error_0();
        }
        EXPECT_EQ("Installation cancelled !", error);
        EXPECT_EQ((std::vector<Args>{{"--file-selection", "--directory", "--title=Where"}}),
                  zenity.get_runs());
    }
    installer::platform::set_backend(&_rig.backend());
}

}  // namespace
