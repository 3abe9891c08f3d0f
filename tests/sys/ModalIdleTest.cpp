/*
 * Checks the hooks that run while a modal loop waits, and the scopes that mark such loops.
 * run_modal_idle() calls the hooks in the order they were added, and an id from adding one takes
 * it out again. Hooks are not tied to a test, so each test removes its own.
 */
#include "sys/ModalIdle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

TEST(ModalIdle, HooksRunInOrderAndMayRemoveEachOtherMidRun)
{
    std::vector<std::string> log;
    // Declared before the hook that captures it by reference; the real id is filled in once "c" is
    // added.
    int                      id_c = 0;
    const int                id_a = sys::add_modal_idle([&] { log.push_back("a"); });
    const int                id_b = sys::add_modal_idle(
        [&]
        {
            log.push_back("b");
            sys::remove_modal_idle(id_c);  // not called in this run any more
        });
    id_c = sys::add_modal_idle([&] { log.push_back("c"); });
    EXPECT_NE(id_a, 0);
    EXPECT_NE(id_a, id_b);
    sys::run_modal_idle();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    sys::remove_modal_idle(id_b);
    // Only "a" is left: "b" was just removed, and "c" was removed by "b" in the first run.
    sys::run_modal_idle();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
    sys::remove_modal_idle(id_a);
    sys::run_modal_idle();
    EXPECT_EQ(log.size(), 3u);
}

TEST(ModalIdle, HookOpeningAModalLoopIsNotCalledFromInsideIt)
{
    int       depth     = 0;
    int       max_depth = 0;
    const int id        = sys::add_modal_idle(
        [&]
        {
            ++depth;
            max_depth = std::max(max_depth, depth);
            // This inner call must return without calling the hook, or the two would call each
            // other without end.
            sys::run_modal_idle();  // a box opened by the hook waits in its own loop
            --depth;
        });
    sys::run_modal_idle();
    sys::run_modal_idle();
    sys::remove_modal_idle(id);
    EXPECT_EQ(max_depth, 1);
}

TEST(ModalIdle, ThrowingHookLeavesTheNextRunWorking)
{
    int       nbr = 0;
    const int id  = sys::add_modal_idle(
        [&]
        {
            ++nbr;
            // Throws on the first call only. The second run must reach the hook again, so the mark
            // of a running pass has to be cleared during unwinding too.
            if (nbr == 1) { throw std::runtime_error("hook"); }
        });
    EXPECT_THROW(sys::run_modal_idle(), std::runtime_error);
    sys::run_modal_idle();
    sys::remove_modal_idle(id);
    EXPECT_EQ(nbr, 2);
}

// Modal loops may open others (a box from a menu): input stays dropped until the outermost ends.
TEST(ModalIdle, LoopScopesNest)
{
    EXPECT_FALSE(sys::is_modal_loop_running());
    {
        const sys::ModalLoopScope menu;
        EXPECT_TRUE(sys::is_modal_loop_running());
        {
            const sys::ModalLoopScope box;
            EXPECT_TRUE(sys::is_modal_loop_running());
        }
        // The end of the inner scope must not end the outer one, so a plain on/off flag would not
        // do.
        EXPECT_TRUE(sys::is_modal_loop_running());
    }
    EXPECT_FALSE(sys::is_modal_loop_running());
}

}  // namespace
