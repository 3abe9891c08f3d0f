/*
 * Drives the process-wide log through several output kinds: text file, analog port, analog file,
 * plugin host and profiler cache. A test selects a kind with a create_as_ call, writes through
 * LogMgr::use_instance() and reads the result where that kind delivers it: in captured lines, on a
 * socket, in a callback or in the profiler client's cache. The selected kind outlives a test, and
 * asking again for the current file kind keeps its old configuration, so tests with a
 * configuration of their own step through the printf kind before and after.
 */
#include "zel/zdbg/LogMgr.h"
#include "zel/zdbg/ProfilerClient.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

namespace log_mgr_test
{
namespace
{

using zel::zdbg::Debugger;
using zel::zdbg::LogMgr;

// Leaves the process-wide log on its default file kind whatever a test selected.
class LogKindFixture : public ::testing::Test
{
protected:
    // Runs after the test body, also when a failed ASSERT_ ended it early. The call is ignored if
    // the file kind is already selected.
    ~LogKindFixture() override { LogMgr::create_as_util(LogMgr::Config()); }
};

TEST_F(LogKindFixture, DefaultLineHasEveryFieldFollowedByATab)
{
    LogMgr::create_as_util(LogMgr::Config());
    tvx::test::LogCapture cap;
    LogMgr::use_instance().write(Debugger::Level_INFO, "X", "F", "G", 12);
    const auto lines = cap.get_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "main\tINFO\tX\tF\tG\t12\t\t");
}

TEST(Debugger, LevelNames)
{
    const char* names[] = {"OOPS", "PANIC", "ERROR", "WARNING", "INFO", "DEBUG", "ASSERT"};
    for (int i = 0; i < 7; ++i) { EXPECT_STREQ(Debugger::get_level_name(i), names[i]); }
    // Numbers outside 0 to 6 fall back to the name of level 0.
    EXPECT_STREQ(Debugger::get_level_name(9), "OOPS");
    EXPECT_STREQ(Debugger::get_level_name(-1), "OOPS");
}

TEST_F(LogKindFixture, FirstConfigurationOfAKindStays)
{
    LogMgr::create_as_printf(LogMgr::Config());  // leave the file kind
    LogMgr::Config quiet;
    quiet._show_file = false;
    quiet._show_func = false;
    quiet._show_line = false;
    LogMgr::create_as_util(quiet);
    LogMgr::create_as_util(LogMgr::Config());  // same kind: ignored
    tvx::test::LogCapture cap;
    LogMgr::use_instance().write(Debugger::Level_ERROR, "t", "f", "g", 1);
    const auto lines = cap.get_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "main\tERROR\tt\t\t");
    // Leaves the file kind, so that the fixture's create_as_util() builds the default
    // configuration instead of being ignored.
    LogMgr::create_as_printf(LogMgr::Config());
}

TEST_F(LogKindFixture, IndentThreadGivesEachThreadItsOrdinal)
{
    LogMgr::create_as_printf(LogMgr::Config());
    LogMgr::Config cfg;
    cfg._indent_thread      = true;
    cfg._indent_thread_size = 2;
    cfg._show_name = cfg._show_level = cfg._show_file = cfg._show_func = cfg._show_line = false;
    LogMgr::create_as_util(cfg);
    tvx::test::LogCapture cap;
    // All three threads stay alive until each has logged: a finished thread's handle may be
    // reused by the next one.
    std::atomic<int>         turn{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
    {
        threads.emplace_back([i, &turn] {
            static const char* const txt[] = {"a", "b", "c"};
            // Makes the threads log strictly in the order 0, 1, 2, which fixes the ordinal each
            // one gets.
            while (turn.load() != i) { std::this_thread::yield(); }
            LogMgr::use_instance().write(Debugger::Level_INFO, txt[i], "", "", 0);
            ++turn;
            while (turn.load() != 3) { std::this_thread::yield(); }
        });
    }
    for (auto& t : threads) { t.join(); }
    const auto lines = cap.get_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a\t\t");
    EXPECT_EQ(lines[1], "  b\t\t");
    // Third thread: ordinal 2 times an indent size of 2 gives four spaces.
    EXPECT_EQ(lines[2], "    c\t\t");
    LogMgr::create_as_printf(LogMgr::Config());
}

TEST(LogMgrAnalog, TextDoublesSlashesExceptInTheFunction)
{
    // Doubling keeps a slash inside a value apart from the "/;" that separates the fields.
    EXPECT_EQ(LogMgr::make_analog_text("main", Debugger::Level_ERROR, "a/b", "x/y", "f/g", 7),
              "main/;ERROR/;a//b/;x//y/;f/g/;7");
}

TEST(LogMgrAnalog, PortRecordBytes)
{
    const std::string rec = LogMgr::make_analog_record("ab", "xyz");
    // Two strings, each behind a 4-byte big-endian length: 4 + 2 + 4 + 3 = 13 bytes. The count is
    // passed explicitly because the literal contains zero bytes.
    EXPECT_EQ(rec, std::string("\0\0\0\2ab\0\0\0\3xyz", 13));
}

TEST_F(LogKindFixture, AnalogPortRecordReachesTheListener)
{
    sockaddr_un       addr{};
    const std::string name = LogMgr::ANALOG_PORT_NAME;
    addr.sun_family        = AF_UNIX;
    // The name goes after a leading zero byte, which on Linux selects the abstract socket
    // namespace, so no file is created. The length given to bind() counts that zero byte and the
    // name, without a terminator.
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr),
             socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0)
    {
        close(fd);
        GTEST_SKIP() << "analog port name in use";
    }
    LogMgr::create_as_analog_ipc("ab");
    LogMgr::use_instance().write(Debugger::Level_WARNING, "t/x", "f", "g", 3);
    char          buf[256];
    // A local datagram is queued at the receiver before the sender's call returns, so no wait is
    // needed. If none came, n is -1 and the comparison fails on an empty string instead of the
    // test hanging.
    const ssize_t n = recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
    close(fd);
    const std::string txt = "main/;WARNING/;t//x/;f/;g/;3";
    EXPECT_EQ(std::string(buf, size_t(n > 0 ? n : 0)), LogMgr::make_analog_record("ab", txt));
}

TEST_F(LogKindFixture, AnalogFileKindWritesTheAnalogText)
{
    LogMgr::create_as_analog_util();
    tvx::test::LogCapture cap;
    LogMgr::use_instance().write(Debugger::Level_INFO, "a/b", "x", "f", 2);
    const auto lines = cap.get_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "main/;INFO/;a//b/;x/;f/;2\t");
}

// What host_callback() saw last. It is kept in a global because the callback is a plain function
// pointer without a context argument.
struct Received
{
    int         count = 0;
    std::string name, txt;
    int         level = -1, line = -1, cache_flag = -1;
};
Received received;

int host_callback(int cmd, void* rec_ptr)
{
    const auto& rec = *static_cast<const LogMgr::PluginRecord*>(rec_ptr);
    ++received.count;
    received.name       = rec._name_ptr;
    received.txt        = rec._txt_ptr;
    received.level      = rec._level;
    received.line       = rec._line;
    received.cache_flag = rec._cache_flag;
    return cmd == 1 ? 0 : -5;
}

TEST_F(LogKindFixture, PluginKindHandsRecordsToTheHost)
{
    received = Received();
    LogMgr::create_as_plugin("TessaronVX", &host_callback);
    LogMgr::use_instance().write(Debugger::Level_ERROR, "t", "f", "g", 9);
    EXPECT_EQ(received.count, 1);
    EXPECT_EQ(received.name, "TessaronVX");
    EXPECT_EQ(received.level, 2);
    EXPECT_EQ(received.line, 9);
    EXPECT_EQ(received.cache_flag, 0);
    LogMgr::use_instance().write_cache(Debugger::Level_INFO, "c", "f", "g", 1);
    EXPECT_EQ(received.cache_flag, 1);

    // A hosting program's receiving end forwards to its own output.
    LogMgr::create_as_util(LogMgr::Config());
    tvx::test::LogCapture cap;
    LogMgr::PluginRecord  rec{"plug", 3, "hello", "f", "g", 4, 0};
    // Command 2 is refused with -1 and writes nothing. Command 1 writes the record, with its own
    // name in place of "main" and level 3 shown as WARNING.
    EXPECT_EQ(LogMgr::execute_command(2, &rec), -1);
    EXPECT_TRUE(cap.get_lines().empty());
    EXPECT_EQ(LogMgr::execute_command(1, &rec), 0);
    const auto lines = cap.get_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "plug\tWARNING\thello\tf\tg\t4\t\t");
}

TEST_F(LogKindFixture, ProfilerKindWritesExpandedRecords)
{
    LogMgr::create_as_profiler();
    auto&      client = zel::zdbg::ProfilerClient::use_instance(nullptr, 0, 0);
    // The client is shared by the process and may already hold records, so the new one is found by
    // its offset from here.
    const long before = client.get_cache_pos();
    LogMgr::use_instance().write(Debugger::Level_INFO, "txt", "f", "g", 5);
    ASSERT_GT(client.get_cache_pos(), before);
    const uint8_t* rec = client.get_cache() + before;
    // The code byte follows the 4-byte record length.
    EXPECT_EQ(rec[4], 2);  // expanded log record
    EXPECT_EQ(rec[5], 4);  // level
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 6), 4), std::string("\0\0\0\3", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 10), 3), "txt");
}

TEST(LogMgrDeathTest, WriteDumpAbortNeverReturns)
{
    // Runs in a child process, so the abort does not end the test program; the empty pattern
    // accepts whatever the child prints.
    EXPECT_DEATH(LogMgr::use_instance().write_dump_abort(Debugger::Level_PANIC, "x", "f", "g", 1),
                 "");
}

TEST(LogMgr, EscapeSlashDoublesEverySlash)
{
    std::string s = "/a//b/";
    LogMgr::escape_slash(s);
    EXPECT_EQ(s, "//a////b//");
}

}  // namespace
}  // namespace log_mgr_test
