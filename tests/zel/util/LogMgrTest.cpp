/*
 * Checks a log writer that numbers its records and sends them to a file, to an auxiliary stream,
 * or first to a cache. Most tests give a private writer a temporary file, then read that file back
 * to see which records have really arrived and in what order. Two concurrency tests follow: one
 * mixes cached and direct writes from several threads, the other blocks a direct write on the
 * process-wide instance and checks that caching still gets through.
 */
#include "zel/util/LogMgr.h"
#include "zel/sys/Mutex.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using zel::util::LogMgr;

// A log writer of its own (not the process-wide one) over a file in a fresh temporary folder.
class LogFileFixture : public ::testing::Test
{
protected:
    LogFileFixture()
    {
        // mkdtemp() replaces the X characters in place, so the template must be a writable array.
        char tmpl[] = "/tmp/tvx_log_XXXXXX";
        _dir        = mkdtemp(tmpl);
        _path       = _dir + "/log.txt";
    }
    ~LogFileFixture() override
    {
        // The writer goes first because its destruction still writes to the file. The folder must
        // be empty before rmdir() can remove it; removing a second.txt that was not created merely
        // fails, and the result is ignored.
        _log.reset();
        std::remove(_path.c_str());
        std::remove((_dir + "/second.txt").c_str());
        rmdir(_dir.c_str());
    }

    static std::vector<std::string> read_lines(const std::string& path)
    {
        std::ifstream            in(path);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) { lines.push_back(l); }
        return lines;
    }

    // Declared before _log so that it is constructed earlier and destroyed later than the writer
    // that was given it.
    zel::sys::Mutex         _mutex;
    std::unique_ptr<LogMgr> _log = std::make_unique<LogMgr>(_mutex);
    std::string             _dir;
    std::string             _path;
};

TEST_F(LogFileFixture, FirstLineIsLogStartedWithOrdinalThreadAndSeconds)
{
    ASSERT_EQ(_log->open_file(_path.c_str()), 0);
    EXPECT_EQ(_log->get_filename(), _path);
    // The file is read while the writer still has it open, so the line must already have left the
    // writer's buffers.
    const auto lines = read_lines(_path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex("0\t[0-9A-F]+\t[0-9]+\\.[0-9]{3}\tLog started\t")))
        << lines[0];
    _log->close_file();
    const auto closed = read_lines(_path);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_TRUE(std::regex_match(closed[1], std::regex("1\t[0-9A-F]+\t[0-9.]+\tLog ended\t")));
    EXPECT_EQ(_log->get_filename(), "");
}

TEST_F(LogFileFixture, ScopeAndLineNumberEndTheLine)
{
    ASSERT_EQ(_log->open_file(_path.c_str()), 0);
    // The number is appended to the scope for 17 but left out for 0 and -1; the tab before the
    // scope stays even when the scope is empty.
    _log->write("m0", "abc", 0);
    _log->write("m17", "abc", 17);
    _log->write("plain", "", -1);
    const auto lines = read_lines(_path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("1\t[0-9A-F]+\t[0-9.]+\tm0\tabc")));
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("2\t[0-9A-F]+\t[0-9.]+\tm17\tabc, 17")));
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("3\t[0-9A-F]+\t[0-9.]+\tplain\t")));
}

// The file holds 1 line until the 64th cached record arrives. That call writes the 63 waiting
// ones, giving 64 lines, and then keeps its own record back, so the final flush makes 65. Reaching
// 63 only raises needs_flush(); it writes nothing by itself.
TEST_F(LogFileFixture, CachedRecordsWaitForAFlushAndAFullCacheFlushesFirst)
{
    ASSERT_EQ(_log->open_file(_path.c_str()), 0);
    for (int i = 1; i <= 62; ++i)
    {
        _log->write_cache(std::string("c").append(std::to_string(i)).c_str(), "", -1);
    }
    EXPECT_EQ(read_lines(_path).size(), 1u);
    _log->write_cache("c63", "", -1);
    EXPECT_TRUE(_log->needs_flush());
    EXPECT_EQ(read_lines(_path).size(), 1u);
    _log->write_cache("c64", "", -1);  // the 64th: the 63 waiting records go out first
    auto lines = read_lines(_path);
    ASSERT_EQ(lines.size(), 64u);
    for (int i = 1; i <= 63; ++i)
    {
        // "Log started" took ordinal 0, so each record's ordinal equals its line index.
        EXPECT_EQ(lines[size_t(i)].substr(0, lines[size_t(i)].find('\t')), std::to_string(i));
    }
    EXPECT_FALSE(_log->needs_flush());
    _log->flush();
    lines = read_lines(_path);
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_NE(lines[64].find("\tc64\t"), std::string::npos);
}

TEST_F(LogFileFixture, LongMessageIsCut)
{
    ASSERT_EQ(_log->open_file(_path.c_str()), 0);
    _log->write(std::string(2000, 'x').c_str(), "", -1);
    const auto lines = read_lines(_path);
    ASSERT_EQ(lines.size(), 2u);
    // The tabs on both sides prove that exactly 1023 characters were kept.
    EXPECT_NE(lines[1].find("\t" + std::string(1023, 'x') + "\t"), std::string::npos);
    EXPECT_EQ(lines[1].find(std::string(1024, 'x')), std::string::npos);
}

TEST_F(LogFileFixture, UnopenableFileDropsRecordsSilently)
{
    EXPECT_EQ(_log->open_file((_dir + "/missing/log.txt").c_str()), -1);
    _log->write("lost", "", -1);
    EXPECT_EQ(_log->get_filename(), "");
    EXPECT_FALSE(_log->needs_flush());
}

// Opening a second file closes the first one. The ordinals belong to the writer, not the file:
// started 0, "one" 1 and ended 2 go to the first, so the second begins at 3.
TEST_F(LogFileFixture, SecondFileEndsTheFirstAndOrdinalsContinue)
{
    ASSERT_EQ(_log->open_file(_path.c_str()), 0);
    _log->write("one", "", -1);
    const std::string second = _dir + "/second.txt";
    ASSERT_EQ(_log->open_file(second.c_str()), 0);
    const auto first_lines  = read_lines(_path);
    const auto second_lines = read_lines(second);
    ASSERT_EQ(first_lines.size(), 3u);
    EXPECT_NE(first_lines[2].find("\tLog ended\t"), std::string::npos);
    ASSERT_EQ(second_lines.size(), 1u);
    EXPECT_EQ(second_lines[0].substr(0, 2), "3\t");
    EXPECT_NE(second_lines[0].find("\tLog started\t"), std::string::npos);
}

TEST_F(LogFileFixture, AuxStreamGetsTheShortForm)
{
    FILE* aux = tmpfile();
    _log->use_aux_stream(aux);
    _log->write("hello", "scope", 5);
    _log->stop_using_aux_stream();
    _log->write("after", "", -1);
    // Rewinding also pushes out buffered output and allows the stream to switch from writing to
    // reading.
    rewind(aux);
    char buf[64] = {};
    // Seven characters are "hello", a tab and a newline: no ordinal, thread, time, scope or line
    // number, and nothing from the write after the stream was dropped. Reading one byte less than
    // the buffer keeps it terminated.
    EXPECT_EQ(fread(buf, 1, sizeof(buf) - 1, aux), 7u);
    EXPECT_STREQ(buf, "hello\t\n");
    fclose(aux);
}

TEST_F(LogFileFixture, LogEndedWrittenWhenTheWriterIsDeleted)
{
    ASSERT_EQ(_log->open_file(_path.c_str()), 0);
    _log->write_cache("pending", "", -1);
    // Deletion must write the waiting cached record before the closing line.
    _log.reset();
    const auto lines = read_lines(_path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("\tpending\t"), std::string::npos);
    EXPECT_NE(lines[2].find("\tLog ended\t"), std::string::npos);
}

class LogMgrConcurrency : public LogFileFixture
{
};

TEST_F(LogMgrConcurrency, ThreadsWritingAtOnceGiveConsecutiveOrdinalsAndWholeLines)
{
    ASSERT_EQ(_log->open_file(_path.c_str()), 0);
    constexpr int            NBR_THREADS = 4;
    constexpr int            N           = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < NBR_THREADS; ++t)
    {
        threads.emplace_back(
            [this, t]
            {
                for (int i = 0; i < N; ++i)
                {
                    const std::string msg = std::string("t")
                                                .append(std::to_string(t))
                                                .append("_")
                                                .append(std::to_string(i));
                    // Each thread alternates between the two paths, and neighbouring threads are
                    // out of step. A direct write therefore has to let earlier cached records out
                    // first, or the ordinals in the file would no longer rise line by line.
                    if ((i + t) % 2 == 0) { _log->write_cache(msg.c_str(), "", -1); }
                    else { _log->write(msg.c_str(), "", -1); }
                }
            });
    }
    for (auto& t : threads) { t.join(); }
    // Flushing after the joins catches the records still cached when the last thread ended; the
    // file then has 1 + 4 * 300 = 1201 lines.
    _log->flush();
    const auto lines = read_lines(_path);
    ASSERT_EQ(lines.size(), size_t(1 + NBR_THREADS * N));
    const std::regex form("([0-9]+)\t[0-9A-F]+\t[0-9.]+\tt([0-9])_([0-9]+)\t");
    std::vector<int> next(NBR_THREADS, 0);
    for (size_t k = 1; k < lines.size(); ++k)
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[k], m, form)) << lines[k];
        EXPECT_EQ(std::stoul(m[1]), k);
        const int t = std::stoi(m[2]);
        EXPECT_EQ(std::stoi(m[3]), next[size_t(t)]++);  // each thread's records in its order
    }
}

// A stream whose writes wait for the test to open a gate, so the thread writing to it holds the
// log's lock meanwhile.
struct Gate
{
    std::mutex              _m;
    std::condition_variable _cv;
    bool                    _entered_flag = false;
    bool                    _open_flag    = false;

    // Static, because the stream takes a plain function pointer and passes the Gate back as the
    // cookie. Waiting releases _m, which lets the test set the flag; once open, later writes pass
    // straight through. Returning n reports all bytes as taken.
    static ssize_t write(void* cookie_ptr, const char*, size_t n)
    {
        Gate&                        g = *static_cast<Gate*>(cookie_ptr);
        std::unique_lock<std::mutex> lock(g._m);
        g._entered_flag = true;
        g._cv.notify_all();
        g._cv.wait(lock, [&g] { return g._open_flag; });
        return ssize_t(n);
    }
};

TEST(LogMgrInstanceConcurrency, CachingNeverWaitsForAThreadHoldingTheLog)
{
    Gate                  gate;
    cookie_io_functions_t fnc_set{};
    fnc_set.write    = &Gate::write;
    FILE* stream_ptr = fopencookie(&gate, "w", fnc_set);
    ASSERT_NE(stream_ptr, nullptr);

    LogMgr& log = LogMgr::use_instance();
    log.use_aux_stream(stream_ptr);
    std::thread holder([&log] { log.write("held", "", -1); });
    {
        std::unique_lock<std::mutex> lock(gate._m);
        // This wait has no time limit. It ends only if the log flushes after its record, since a
        // few bytes would otherwise stay in the stream's buffer and never reach Gate::write().
        gate._cv.wait(lock, [&gate] { return gate._entered_flag; });
    }

    std::atomic<bool> cached_flag{false};
    std::thread       cacher(
        [&cached_flag]
        {
            LogMgr::use_instance().write_cache("cached", "", -1);
            cached_flag = true;
        });
    // Generous bound: only a writer that waits for the holder can miss it.
    for (int i = 0; i < 1000 && !cached_flag; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The result is taken before the gate opens, because afterwards even a cacher that had been
    // blocked would finish and set the flag.
    const bool cached_while_held_flag = cached_flag;
    {
        std::lock_guard<std::mutex> lock(gate._m);
        gate._open_flag = true;
    }
    gate._cv.notify_all();
    holder.join();
    cacher.join();
    // The instance outlives this test, so it must let go of the stream before the stream is
    // closed.
    log.stop_using_aux_stream();
    fclose(stream_ptr);
    // Checked last so that a failure cannot leave threads unjoined, which would terminate the
    // program.
    EXPECT_TRUE(cached_while_held_flag);
}

}  // namespace
