/*
 * Checks the installer's log, its fatal error path and its stop alert against real files in a
 * temporary folder. Apart from the test on text length, the tests first build an InstallerRig,
 * then place the resources, then reopen the log. That order matters, because reopening is when the
 * log's name and folder take effect. LogManager is one shared instance, so the rig's destructor
 * ends the log before the next test starts. Results are read back from the log on disk, from
 * LogManager's getters, from the caught exception or from the alerts that the headless back end
 * records.
 */
#include "Questrel3/DialogFactory.h"
#include "Questrel3/FatalException.h"
#include "Questrel3/HeadlessBackend.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/Platform.h"

#include "InstallerRig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using tvx::test::InstallerRig;
using tvx::test::read_file;

// Replaces the first occurrence only, and returns the text unchanged when there is none. A
// placeholder that stands twice in the golden file would therefore keep its second copy.
std::string replace(std::string s, const std::string& from, const std::string& to)
{
    const size_t pos = s.find(from);
    if (pos != std::string::npos) { s.replace(pos, from.size(), to); }
    return s;
}

TEST(InstallerLog, MatchesTheGoldenFile)
{
    InstallerRig rig;
    rig.resource("log_name.txt", "Questrel3 Installer.log");
    rig.reopen_log();
    LogManager::log("first line without placeholders");
    // The precision in %.8X pads with zeros, so 0xBEEF comes out as 0000BEEF. The %s and %n inside
    // the last argument are plain text and must come through unexpanded.
    LogManager::log("Installer::step : %d %.8X %s", 42, 0xBEEFu, "text with %s and %n inside");
    const std::string path = rig.logs() + "/Questrel3 Installer.log";
    // Each line is on disk before the next call.
    EXPECT_NE(std::string::npos, read_file(path).find("text with %s and %n inside\n"));
    LogManager::log_end();
    // The file is compared after this call, so a line that still got through would show up as a
    // difference.
    LogManager::log("dropped after the end");

    // This value depends on the machine, so it is worked out at run time and put in place of
    // @SYSV@. Eight hex digits and the terminator fit in the 16 bytes.
    char sysv[16];
    std::snprintf(sysv, sizeof(sysv), "%08X",
                  unsigned(installer::platform::get_system_value(0x73797376)));  // 'sysv'
    std::string golden = read_file(std::string(TVX_QUESTREL3_GOLDEN_DIR) + "/installer_log.txt");
    golden             = replace(golden, "@BUNDLE@", rig.bundle());
    golden             = replace(golden, "@SYSV@", sysv);
    EXPECT_EQ(golden, read_file(path));

    struct stat st{};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    // The mask removes the file type bits from st_mode; what is left must be read and write for
    // the owner and nothing for others.
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST(InstallerLog, NameEndingInALineBreakIsUsedAsItStands)
{
    InstallerRig rig;
    rig.resource("log_name.txt", "install.log\n");
    rig.reopen_log();
    LogManager::log("x");
    // The line break is part of the name on disk. Trimming the resource text would create
    // "install.log" instead, and this check would fail.
    EXPECT_TRUE(std::filesystem::exists(rig.logs() + "/install.log\n"));
    EXPECT_EQ("install.log\n", LogManager::use_instance().get_file_name());
}

TEST(InstallerLog, NoFileWithoutANameOrAFolder)
{
    {
        InstallerRig rig;  // no "log_name.txt"
        rig.reopen_log();
        EXPECT_FALSE(LogManager::use_instance().is_open());
        // With no log open, logging and ending the log must both be harmless calls.
        LogManager::log("dropped");
        LogManager::log_end();
    }
    {
        // Rigs set process-wide paths and their destructor clears them, so the first rig has to be
        // gone before this one is built; the two blocks see to that.
        InstallerRig rig;
        rig.resource("log_name.txt", "a.log");
        // The rig creates only Logs itself. A folder named through this setter is not created when
        // it is missing, unlike the one from the environment in the next test.
        installer::platform::set_user_logs_folder(rig.logs() + "/missing/");
        rig.reopen_log();
        EXPECT_FALSE(LogManager::use_instance().is_open());
        EXPECT_FALSE(std::filesystem::exists(rig.logs() + "/missing"));
    }
}

// A fresh account has no Logs folder: the log makes it, private, as it makes every missing
// folder above it.
TEST(InstallerLog, MakesTheMissingLogsFolderPrivate)
{
    InstallerRig rig;
    rig.resource("log_name.txt", "a.log");
    // Clears the folder that the rig has set, so that the environment variable set below decides
    // where the log goes.
    installer::platform::set_user_logs_folder("");
    const std::string fresh = rig.logs() + "/fresh";
    const char*       old_0 = std::getenv("TVX_INSTALLER_LOGS");
    // Copied before setenv, which may change or free the text that getenv's pointer refers to. The
    // pointer itself is later compared with null only, to tell an unset variable from an empty
    // one.
    const std::string old   = old_0 != nullptr ? old_0 : "";
    ::setenv("TVX_INSTALLER_LOGS", (fresh + "/state/log").c_str(), 1);
    rig.reopen_log();
    LogManager::log("kept");
    EXPECT_TRUE(LogManager::use_instance().is_open());
    EXPECT_EQ(fresh + "/state/log/a.log", LogManager::use_instance().get_path());
    EXPECT_NE(std::string::npos, read_file(fresh + "/state/log/a.log").find("\tkept\n"));
    // The empty suffix stands for the topmost new folder, so all three levels that the log had to
    // create are checked for owner-only access.
    for (const char* sub_0 : {"", "/state", "/state/log"})
    {
        struct stat st
        {
        };
        ASSERT_EQ(0, ::stat((fresh + sub_0).c_str(), &st)) << sub_0;
        EXPECT_EQ(0700u, st.st_mode & 0777u) << sub_0;
    }
    LogManager::log_end();
    EXPECT_EQ("", LogManager::use_instance().get_path()) << "no log open, none named";
    if (old_0 != nullptr) { ::setenv("TVX_INSTALLER_LOGS", old.c_str(), 1); }
    else { ::unsetenv("TVX_INSTALLER_LOGS"); }
}

// The log is never written through a link at its name, nor into a FIFO.
TEST(InstallerLog, LinkOrFifoAtTheNameIsNotWritten)
{
    InstallerRig rig;
    rig.resource("log_name.txt", "a.log");
    const std::string target = rig.logs() + "/target";
    tvx::test::write_file(target, "keep");
    // The link leads to a file that exists, so a log opened through it would change the "keep"
    // read back below.
    std::filesystem::create_symlink(target, rig.logs() + "/a.log");
    rig.reopen_log();
    EXPECT_FALSE(LogManager::use_instance().is_open());
    EXPECT_EQ("keep", read_file(target));

    // The link has to go first, because mkfifo fails on a name that is already taken.
    std::filesystem::remove(rig.logs() + "/a.log");
    ASSERT_EQ(0, ::mkfifo((rig.logs() + "/a.log").c_str(), 0600));
    // Nothing reads from this FIFO, and a plain blocking open for writing would wait for a reader.
    // Reopening must come back with no log open instead of hanging.
    rig.reopen_log();
    EXPECT_FALSE(LogManager::use_instance().is_open());
}

TEST(InstallerFatal, LogsTheCauseAndCarriesTheUnexpectedTexts)
{
    InstallerRig rig;
    rig.resource("log_name.txt", "f.log");
    rig.resource("error.unexpected.txt", "Something went wrong.");
    rig.resource("explanation.unexpected.txt", "Please send the log.");
    rig.reopen_log();
    try
    {
        LogManager::log_fatal("ResourceManager::get_text : fopen failed");
        FAIL() << "no exception";
    }
    catch (const FatalException& e)
    {
        EXPECT_STREQ("Something went wrong.", e.get_error_0());
        // Where the log is, so that the user can send it.
        EXPECT_EQ("Please send the log. A log has been created: " + rig.logs() +
                      "/f.log. Please send it to us.",
                  std::string(e.get_explanation_0()));
    }
    // The cause reaches the file even though the call ends in an exception.
    EXPECT_NE(std::string::npos,
              read_file(rig.logs() + "/f.log").find("\tResourceManager::get_text : fopen failed\n"));
}

// Missing texts end in an orderly exception with built-in texts, never in recursion.
TEST(InstallerFatal, MissingTextsGiveTheBuiltInOnes)
{
    InstallerRig rig;
    rig.reopen_log();
    try
    {
        LogManager::log_fatal("Installer : %s", "cause");
        FAIL() << "no exception";
    }
    catch (const FatalException& e)
    {
        EXPECT_STREQ(LogManager::FALLBACK_ERROR_0, e.get_error_0());
        // Without a log name there is no log: the alert does not ask for one.
        EXPECT_EQ(std::string(LogManager::FALLBACK_EXPLANATION_0) + " No log could be written.",
                  std::string(e.get_explanation_0()));
    }
    // The formatted cause is still available here, although there was no log file to write it to.
    EXPECT_EQ("Installer : cause", LogManager::get_last_fatal_cause());
}

TEST(InstallerFatal, LongTextsAreCut)
{
    // Of the 5000 characters 999 are kept. The two texts are cut independently, so the short one
    // arrives whole.
    const std::string long_txt(5000, 'e');
    FatalException    e(long_txt, "short");
    EXPECT_EQ(std::string(999, 'e'), e.get_error_0());
    EXPECT_STREQ("short", e.get_explanation_0());
}

TEST(InstallerDialog, StopAlertWithOneOkButton)
{
    InstallerRig rig;
    rig.resource("log_name.txt", "d.log");
    rig.reopen_log();
    // Constructing the object is what shows the alert. The first text becomes the message and the
    // second the informative text; the log gets both on one line, joined by a space.
    DialogFactory dlg("Error text", "Explanation text");
    ASSERT_EQ(1u, rig.backend()._alerts.size());
    const auto& a = rig.backend()._alerts[0];
    EXPECT_EQ(installer::platform::AlertKind::STOP, a.kind);
    EXPECT_EQ("Error text", a.message);
    EXPECT_EQ("Explanation text", a.informative);
    EXPECT_EQ(std::vector<std::string>{"OK"}, a.buttons);
    EXPECT_NE(std::string::npos, read_file(rig.logs() + "/d.log")
                                     .find("\tDialogFactory::DialogFactory : Error text Explanation text\n"));
}

TEST(InstallerDialog, FailuresAreLoggedAndNoAlertShown)
{
    // text_failures picks the text conversion that fails: 1 the one for the error, 2 the one for
    // the explanation. With 0 both succeed, so the third row gets as far as the alert itself,
    // which fails with -108.
    struct Row
    {
        int         text_failures;
        int         alert_error;
        const char* expected_0;
    };
    const Row rows[] = {
        {1, 0, "DialogFactory::DialogFactory : CFStringCreateWithCString for error failed"},
        {2, 0, "DialogFactory::DialogFactory : CFStringCreateWithCString for explanation failed"},
        {0, -108, "DialogFactory::DialogFactory : CreateStandardAlert failed with error -108"},
    };
    for (const Row& r : rows)
    {
        // A new rig for each row starts with no alerts and an empty Logs folder, so a message
        // found below cannot come from an earlier row.
        InstallerRig rig;
        rig.resource("log_name.txt", "d.log");
        rig.reopen_log();
        rig.backend().fail_next_text(r.text_failures);
        if (r.alert_error != 0) { rig.backend().fail_next_alert(r.alert_error); }
        DialogFactory dlg("e", "x");
        EXPECT_TRUE(rig.backend()._alerts.empty()) << r.expected_0;
        EXPECT_NE(std::string::npos, read_file(rig.logs() + "/d.log").find(r.expected_0));
    }
}

}  // namespace
