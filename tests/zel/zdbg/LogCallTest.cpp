/*
 * Checks the captured lines of log_write(), with its positional formatting, its file, function and
 * line fields and floats that are not finite, and checks that a warmed-up log_write_cache() call
 * allocates nothing.
 */
#include "zel/zdbg/LogCall.h"

#include "support/AllocGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using zel::zdbg::Debugger;

TEST(LogCall, RecordCarriesFileWithBuildDateFunctionAndLine)
{
    tvx::test::LogCapture cap;
    // Must stay directly above the log_write() call, whose line number it predicts.
    const int             line = __LINE__ + 1;
    zel::zdbg::log_write(Debugger::Level_ERROR, "failed with error %1% for %2%", -43, "path/x");
    const auto lines = cap.get_lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string expected_head = "main\tERROR\tfailed with error -43 for path/x\t";
    EXPECT_EQ(lines[0].substr(0, expected_head.size()), expected_head);
    EXPECT_NE(lines[0].find("LogCallTest.cpp, " __DATE__ "\t"), std::string::npos);
#if defined(__cpp_lib_source_location)
    EXPECT_NE(lines[0].find("RecordCarriesFileWithBuildDateFunctionAndLine"), std::string::npos);
#else
    // Without std::source_location (clang 14 with this library) only the bare name is known.
    EXPECT_NE(lines[0].find("\tTestBody\t"), std::string::npos);
#endif
    EXPECT_NE(lines[0].find(std::string("\t").append(std::to_string(line)).append("\t")),
              std::string::npos);
}

TEST(LogCall, NonFiniteFloatsDoNotThrow)
{
    tvx::test::LogCapture cap;
    zel::zdbg::log_write(Debugger::Level_WARNING, "%1% %2% %3p1%", NAN, -INFINITY, 2.25f);
    // 2.25 is exact in binary, so one decimal meets a true tie, and the formatter rounds it up to
    // 2.3.
    EXPECT_EQ(cap.count("WARNING", "nan -inf 2.3"), 1);
}

TEST(LogCall, CachedWriteAllocatesNothing)
{
    // The first cached write and the flush take one-time set-up costs before the guard starts
    // counting.
    zel::zdbg::log_write_cache(Debugger::Level_INFO, "warm %1%", 0);
    zel::util::LogMgr::use_instance().flush();
    tvx::test::AllocGuard guard;
    zel::zdbg::log_write_cache(Debugger::Level_INFO, "render failed %1% at %2%", -1, 0.5);
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace
