/*
 * Plays small installer scripts through ScriptExecuter on a test rig and compares what they leave
 * behind: shell lines, keys, files, log lines and the texts of a fatal exception. Two tests call
 * the static line cutter and splitter directly. The others share a fixture whose run() writes the
 * script resource, queues the dialog answers, ticks the interpreter to its end and packs the
 * outcome into one struct. Shell lines are recovered from the log, so a test that runs several
 * scripts has to reopen the log in between.
 */
#include "Questrel3/FatalException.h"
#include "Questrel3/LogManager.h"
#include "Questrel3/ScriptExecuter.h"

#include "InstallerRig.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using tvx::test::InstallerRig;
using tvx::test::read_file;
using Keys = std::map<std::string, std::string>;

// Runs a script to its end (or its fatal exception) in a fresh bundle; @ in texts stands for the
// run's private folder.
struct ScriptRun
{
    std::vector<std::string> shell;       // command lines as the runner got them
    Keys                     keys;
    std::vector<std::string> log;         // log lines after the header
    std::string              error;       // texts of the fatal exception, if any
    std::string              explanation;
    std::vector<int>         dialog_buttons;  // button count of each alert shown
    std::vector<float>       progression;     // before the first tick, then after each
};

// The search resumes behind the inserted folder, so an @ in the folder's own path is left alone
// and cannot keep the loop going. With dir "/t", "@/a @/b" becomes "/t/a /t/b".
std::string subst(std::string s, const std::string& dir)
{
    for (size_t pos = s.find('@'); pos != std::string::npos; pos = s.find('@', pos + dir.size()))
    {
        s.replace(pos, 1, dir);
    }
    return s;
}

class ScriptFixture : public ::testing::Test
{
protected:
    ScriptFixture()
    {
        _rig.resource("log_name.txt", "s.log");
        _rig.reopen_log();
    }

    // Alerts are answered with the given button numbers and folder prompts with the given paths;
    // an empty optional stands for the user cancelling. A fatal exception does not leave this
    // method: its texts land in the result, next to the keys set up to that point.
    ScriptRun run(const std::string& script, const Keys& initial = {}, std::vector<int> alerts = {},
            std::vector<std::optional<std::string>> folders = {})
    {
        // Has to come before the interpreter is built, since its constructor already throws when
        // script.txt is absent.
        _rig.resource("script.txt", subst(script, dir()));
        for (int a : alerts) { _rig.backend().push_alert_answer(a); }
        for (auto& f : folders) { _rig.backend().push_folder_answer(f ? std::optional(subst(*f, dir())) : f); }
        ScriptRun r;
        {
            ScriptExecuter se;
            se.use_executer().set_work_parent(dir());
            for (const auto& [k, v] : initial) { se.set_initial_key_value(k, subst(v, dir())); }
            r.progression.push_back(se.get_progression());
            try
            {
                // The limit keeps a script that does not finish from hanging the test; 20000 ticks
                // with 200 microseconds of sleep each still allow at least 4 seconds.
                for (int k = 0; k < 20000 && !se.is_finished(); ++k)
                {
                    se.tick();
                    r.progression.push_back(se.get_progression());
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
            catch (const FatalException& e)
            {
                r.error       = e.get_error_0();
                r.explanation = e.get_explanation_0();
            }
            r.keys = se.get_keys();
        }
        for (const auto& a : _rig.backend()._alerts) { r.dialog_buttons.push_back(int(a.buttons.size())); }
        r.log = _rig.log_lines("s.log");
        for (const std::string& line : r.log)
        {
            // Takes the command from "Executer::exec[...]: command". The first "]: " ends the
            // bracket part, so the same characters further on in a command stay in it.
            if (line.rfind("Executer::exec[", 0) == 0) { r.shell.push_back(line.substr(line.find("]: ") + 3)); }
        }
        return r;
    }
    bool has_log(const ScriptRun& r, const std::string& line)
    {
        for (const auto& l : r.log)
        {
            if (l == line) { return true; }
        }
        return false;
    }
    std::string dir() const { return _work.get_path(); }

    InstallerRig       _rig;
    tvx::test::TempDir _work{"tvx_script"};
};

// Line feeds, carriage returns and pairs of both end a line, and lines of nothing but blanks
// vanish. A "//" drops the line only in the first column; an indented comment, or one behind a
// statement, is kept as text.
TEST(ScriptLines, CuttingKeepsStatementsAndIndentedComments)
{
    struct Row
    {
        std::string              txt;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"a = 1\n\n// comment\n  // indented\necho x", {"a = 1", "  // indented", "echo x"}},
        {"one\r\ntwo\rthree\n\r\n\nfour", {"one", "two", "three", "four"}},
        {"\n\n  \t \nx // not a comment\r\n", {"x // not a comment"}},
        {"", {}},
        {"//only\n// comments\n", {}},
        {"\tkeep blanks  ", {"\tkeep blanks  "}},
    };
    for (const Row& r : rows) { EXPECT_EQ(r.lines, ScriptExecuter::cut_lines(r.txt)) << r.txt; }
}

// parse_cut looks for the separators one after another and returns the pieces around them, each
// cut down to its first word or to the text inside quotes. The list is one longer than the
// separators, so four separators give five parts even when some are not found.
TEST(ScriptLines, CutAndReduce)
{
    struct Row
    {
        std::vector<std::string> seps;
        std::string              line;
        std::vector<std::string> parts;
    };
    // In the quoted write row, the quotes hide the comma and bracket of "/tmp/a, b)" from the
    // search. For "writer(p,k)" the leftover "r" lands in the second part, and path p and key k
    // keep their usual places.
    const std::vector<Row> rows = {
        {{"="}, "key = two words", {"key", "two"}},
        {{"="}, "key = \"two words\"", {"key", "two words"}},
        {{"="}, "key = \"a=b\"", {"key", "a=b"}},
        {{"write", "(", ",", ")"}, "write ( \"/tmp/a, b)\" , k )", {"", "", "/tmp/a, b)", "k", ""}},
        {{"write", "(", ",", ")"}, "writer(p,k)", {"", "r", "p", "k", ""}},
        // Missing separators: the later parts are empty, no error.
        {{"write", "(", ",", ")"}, "write p", {"", "p", "", "", ""}},
        {{"if", "(", "==", ")", "{"}, "if(a==b)", {"", "", "a", "b", "", ""}},
    };
    for (const Row& r : rows)
    {
        std::vector<std::string> parts;
        ScriptExecuter::parse_cut(parts, r.seps, r.line);
        EXPECT_EQ(r.parts, parts) << r.line;
    }
    EXPECT_EQ("", ScriptExecuter::reduce_value(" \t "));
    EXPECT_EQ("w", ScriptExecuter::reduce_value("\tw x"));
    // Blanks are skipped and then only the leading characters count, so "writer" matches "write";
    // a symbol later in the line does not, nor does a line shorter than the symbol.
    EXPECT_TRUE(ScriptExecuter::does_start_with_symbol("  \twriter", "write"));
    EXPECT_FALSE(ScriptExecuter::does_start_with_symbol("x write", "write"));
    EXPECT_FALSE(ScriptExecuter::does_start_with_symbol("wri", "write"));
}

// Each row is one run with its starting keys and queued answers, followed by what it must leave
// behind. Shell lines and the error are compared in full, so empty ones demand that there were
// none; keys, files and log lines are checked only as far as listed.
TEST_F(ScriptFixture, Table)
{
    struct Row
    {
        const char*                             name;
        std::string                             script;
        Keys                                    initial;
        std::vector<int>                        alerts;
        std::vector<std::optional<std::string>> folders;
        std::vector<std::string>                shell;  // expected shell lines
        Keys                                    keys;   // expected among the final keys
        std::vector<std::pair<std::string, std::string>> files;  // path, content
        std::vector<std::string>                log;    // expected log lines
        std::string                             error;
    };
    using S = std::string;
    // With a = "x y", b = "$c" and c = "!", the line "echo $a $b $c $a" becomes "echo 'x y' '$c'
    // '!' $a": a key replaces its first reference only, and the $c that came in with b stays. With
    // a = 1 and ab = 2, $ab turns into '1'b, as the shorter key is applied first. A skipped block
    // ends at the first line that contains a closing brace, so "echo ${HOME}" ends it and "echo
    // runs" is executed. Reading an absent key in a condition creates it with an empty value.
    const std::vector<Row> rows = {
        {"assignment, comment, indented comment, shell",
         "a = 1\n\n// c\n  // c\necho ok\n", {}, {}, {},
         // The indented comment is a shell line, which fails: the steps after it do not run.
         {"  // c"}, {{"a", "1"}}, {},
         {"ScriptExecuter::parse_assign_statement : found parse_assign_statement",
          "ScriptExecuter::parse_assign_statement : key : 'a'",
          "ScriptExecuter::parse_assign_statement : value : '1'",
          "ScriptExecuter::tick : not run: echo ok"}, ""},
        {"a shell line with = is an assignment; if without == or != is a shell line",
         "X=1 echo no\nif true; then echo yes; fi\n", {}, {}, {},
         {"if true; then echo yes; fi"}, {{"X", "1"}}, {}, {}, ""},
        {"condition on an absent key skips up to the first line with }",
         "if ( install_au == true ) {\necho skipped\necho ${HOME}\necho runs\n}\n", {}, {}, {},
         {"echo runs"}, {{"install_au", ""}}, {},
         {"ScriptExecuter::parse_if_statement : found parse_if_statement",
          "ScriptExecuter::parse_if_statement : key : 'install_au'",
          "ScriptExecuter::parse_if_statement : value : 'true'",
          "ScriptExecuter::parse_if_statement : condition is false",
          "ScriptExecuter::parse_end_block : found parse_end_block"}, ""},
        {"true condition runs its block; != on an equal value skips",
         "if (k == v)\necho in\n}\nif (k != v) {\necho out\n}\necho after\n", {{"k", "v"}}, {}, {},
         {"echo in", "echo after"}, {}, {},
         {"ScriptExecuter::parse_if_statement : condition is true",
          "ScriptExecuter::parse_if_not_statement : found parse_if_not_statement",
          "ScriptExecuter::parse_if_not_statement : condition is false"}, ""},
        {"a skip without } stops at the last line",
         "if (k == v) {\necho a\necho b\n", {}, {}, {}, {}, {}, {}, {}, ""},
        {"dialogs set 1, 2 or 3",
         "dialog_1(\"E, 1\", X1, OK)\ndialog_2(E2, X2, OK, Cancel, d2)\n"
         "dialog_3(E3, X3, OK, Cancel, Other, d3)\n",
         {}, {1, 2, 3}, {}, {}, {{"d2", "2"}, {"d3", "3"}}, {},
         {"ScriptExecuter::parse_dialog_1 : found dialog_1",
          "ScriptExecuter::parse_dialog_1 : error : 'E, 1'",
          "ScriptExecuter::parse_dialog_1 : explanation : 'X1'",
          "ScriptExecuter::parse_dialog_1 : ok : 'OK'",
          "ScriptExecuter::parse_dialog_2 : cancel : 'Cancel'",
          "ScriptExecuter::parse_dialog_2 : key : 'd2'",
          "ScriptExecuter::parse_dialog_3 : other : 'Other'",
          "ScriptExecuter::parse_dialog_3 : key : 'd3'"}, ""},
        {"folder choice adds a slash",
         "choose_folder(dest, \"Where, then?\")\n", {}, {}, {S("@/chosen")}, {},
         {{"dest", "@/chosen/"}}, {},
         {"ScriptExecuter::parse_choose_folder : found choose_folder",
          "ScriptExecuter::parse_choose_folder : key : 'dest'",
          "ScriptExecuter::parse_choose_folder : prompt : 'Where, then?'",
          "ScriptExecuter::parse_choose_folder : path value : '@/chosen/'"}, ""},
        {"cancelled folder choice",
         "choose_folder(dest, Where)\necho never\n", {}, {}, {std::nullopt}, {}, {}, {},
         {"ScriptExecuter::parse_choose_folder : user canceled"}, "Installation cancelled !"},
        {"write and append the value and a zero byte",
         "v = abc\nwrite(@/w, v)\nappend(@/a, v)\nappend(@/a, v)\nwriter(@/z, none)\n", {}, {}, {},
         {}, {{"none", ""}},
         {{"@/w", S("abc\0", 4)}, {"@/a", S("abc\0abc\0", 8)}, {"@/z", S("\0", 1)}},
         {"ScriptExecuter::parse_write_file : found parse_write_file",
          "ScriptExecuter::parse_write_file : path : '@/w'",
          "ScriptExecuter::parse_write_file : key : 'v'",
          "ScriptExecuter::parse_write_file : value : 'abc'",
          "ScriptExecuter::parse_append_file : found parse_append_file"}, ""},
        {"references: first occurrence only, quoted, nothing looked at twice",
         "echo $a $b $c $a\nprint_log(\"$a and $b\")\n", {{"a", "x y"}, {"b", "$c"}, {"c", "!"}}, {},
         {}, {"echo 'x y' '$c' '!' $a"}, {}, {},
         {"ScriptExecuter::parse_print_log : found parse_print_log", "'x y and !'"}, ""},
        {"a prefix key takes the longer reference",
         "echo $ab $none\n", {{"a", "1"}, {"ab", "2"}}, {}, {}, {"echo '1'b $none"}, {}, {}, {},
         ""},
        {"a key read by a condition is replaced by nothing",
         "if (k == v) {\n}\necho [$k]\n", {}, {}, {}, {"echo ['']"}, {{"k", ""}}, {}, {}, ""},
        {"values cannot run anything extra in a shell line",
         "printf %s $p | tee @/out\n", {{"p", "a; touch @/pwned $(touch @/pwned2) 'q'"}}, {}, {},
         {"printf %s 'a; touch @/pwned $(touch @/pwned2) '\\''q'\\''' | tee @/out"}, {},
         {{"@/out", "a; touch @/pwned $(touch @/pwned2) 'q'"}}, {}, ""},
        {"quoted value without its end",
         "k = \"open\necho never\n", {}, {}, {}, {}, {}, {},
         {"ScriptExecuter::reduce_value : no '\"' end"}, "An unexpected error occurred."},
        {"separator hidden in an unterminated quote",
         "write(\"@/x, k)\n", {}, {}, {}, {}, {}, {},
         {"ScriptExecuter::parse_cut : no '\"' end"}, "An unexpected error occurred."},
        {"write into a folder that does not exist",
         "write(@/no/such, k)\necho never\n", {}, {}, {}, {}, {}, {},
         {"ScriptExecuter::parse_write_file : fopen failed for path '@/no/such'"},
         "An unexpected error occurred."},
    };
    for (const Row& row : rows)
    {
        const ScriptRun r = run(row.script, row.initial, row.alerts, row.folders);
        std::vector<std::string> shell;
        for (const auto& s : row.shell) { shell.push_back(subst(s, dir())); }
        EXPECT_EQ(shell, r.shell) << row.name;
        for (const auto& [k, v] : row.keys)
        {
            // ASSERT rather than EXPECT, since at() would throw for a missing key.
            ASSERT_TRUE(r.keys.count(k)) << row.name << ": key " << k;
            EXPECT_EQ(subst(v, dir()), r.keys.at(k)) << row.name << ": key " << k;
        }
        for (const auto& [p, content] : row.files)
        {
            EXPECT_EQ(subst(content, dir()), read_file(subst(p, dir()))) << row.name << ": " << p;
        }
        for (const auto& l : row.log) { EXPECT_TRUE(has_log(r, subst(l, dir()))) << row.name << ": " << l; }
        EXPECT_EQ(row.error, r.error) << row.name;
        // Both names occur as touch commands inside a key's value. Their absence shows that the
        // value reached the shell as one quoted word, in which each inner quote is written as
        // '\''.
        EXPECT_FALSE(std::filesystem::exists(dir() + "/pwned")) << row.name;
        EXPECT_FALSE(std::filesystem::exists(dir() + "/pwned2")) << row.name;
        // The next row needs a fresh log, as run() collects shell lines from the whole of s.log
        // and would count this row's commands again.
        _rig.reopen_log();
    }
}

TEST_F(ScriptFixture, CancelledFolderCarriesItsOwnExplanation)
{
    const ScriptRun r = run("choose_folder(k, p)\n", {}, {}, {std::nullopt});
    EXPECT_EQ("Installation cancelled !", r.error);
    EXPECT_EQ("You have cancelled the installation. Please re-run this installer to install the "
              "software correctly.",
              r.explanation);
}

// The reading is the index of the line taken last, counted from zero, divided by the number of
// lines. With four lines it starts at -1 / 4 = -0.25, passes 0, 0.25, 0.5 and 0.75 as lines are
// taken, and one more tick brings it to 1.
TEST_F(ScriptFixture, ProgressionOfFourLinesOneLinePerTick)
{
    const ScriptRun r = run("a = 1\nsleep 0.05\nb = 2\nc = 3\n");
    // Before the first step, after each taken line, then finished; while the command runs the
    // reading stays at its line.
    ASSERT_GE(r.progression.size(), 6u);
    EXPECT_EQ(-0.25f, r.progression.front());
    EXPECT_EQ(1.0f, r.progression.back());
    std::vector<float> distinct;
    for (float p : r.progression)
    {
        if (distinct.empty() || distinct.back() != p) { distinct.push_back(p); }
    }
    EXPECT_EQ((std::vector<float>{-0.25f, 0.f, 0.25f, 0.5f, 0.75f, 1.f}), distinct);
    // Six distinct values need six readings, so more than seven means that at least two ticks
    // passed while the sleep was still running.
    EXPECT_GT(r.progression.size(), 7u) << "the command held back the later lines";
}

// Cutting leaves no line, so the first reading is 0 instead of the result of a division by zero,
// and it still takes one tick until the script counts as finished.
TEST_F(ScriptFixture, EmptyScriptIsFinishedAfterOneStep)
{
    const ScriptRun r = run("// nothing\n\n  \n");
    EXPECT_EQ((std::vector<float>{0.f, 1.f}), r.progression);
}

// The first tick throws on the unterminated quote; later ticks neither throw again nor go on with
// the next line. The script does not become finished, so a caller has to take the exception as the
// end.
TEST_F(ScriptFixture, FatalStatementStopsTheScript)
{
    _rig.resource("script.txt", "k = \"open\necho never\n");
    ScriptExecuter se;
    se.use_executer().set_work_parent(dir());
    EXPECT_THROW(se.tick(), FatalException);
    se.tick();
    se.tick();
    EXPECT_FALSE(se.is_finished());
    EXPECT_EQ(0.0f, se.get_progression());
}

TEST_F(ScriptFixture, MissingScriptIsFatal)
{
    EXPECT_THROW(ScriptExecuter(), FatalException);
}

// A write that never reaches the file ends the installation like a failed open: on a full device
// the bytes wait in the stream's buffer, and only the close finds there is no room.
TEST_F(ScriptFixture, AWriteThatDoesNotReachTheFileIsFatal)
{
    // Making a device node needs rights that a test run may lack, so the test is skipped then
    // instead of failing.
    if (!tvx::test::make_device_node(dir() + "/full", 1, 7))
    {
        GTEST_SKIP() << "device nodes cannot be made here";
    }
    // Both statements fail in the same way but log under different names. The value is "abc" plus
    // a zero byte, small enough to wait in the buffer until the close.
    for (const std::string op : {"write", "append"})
    {
        const ScriptRun   r    = run("v = abc\n" + op + "(@/full, v)\necho never\n");
        const std::string stmt = op == "write" ? "parse_write_file" : "parse_append_file";
        EXPECT_EQ("An unexpected error occurred.", r.error) << op;
        EXPECT_TRUE(has_log(r, "ScriptExecuter::" + stmt + " : fclose failed for path '" + dir() +
                                   "/full' (No space left on device)"))
            << op;
        EXPECT_EQ(std::vector<std::string>{}, r.shell) << op;
        _rig.reopen_log();
    }
}

}  // namespace
