/*
 * Checks that a text script is turned into queued events, ticks and prepared answers on a headless
 * back end, and that a bad script is refused as a whole. The first test loads one valid script,
 * drains the queue into short strings, then asks the back end for its alert and folder answers.
 * The second runs a table of bad scripts and compares the error text, the queue and the tick pause
 * after each.
 */
#include "Questrel3/EventScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using installer::EventScriptSettings;
using installer::platform::Event;
using installer::platform::HeadlessBackend;
using installer::platform::QueuedEvent;

// The back end's queue as text: "t" a tick, else kind and point.
std::vector<std::string> queue_of(HeadlessBackend& b)
{
    std::vector<std::string> v;
    QueuedEvent              q;
    // Popping empties the queue, so a second call on the same back end sees only what was queued
    // since.
    while (b.pop_script(q))
    {
        v.push_back(q.tick_flag
                        ? "t"
                        : std::to_string(int(q.ev.kind)) + "@" + std::to_string(int(q.ev.x)) + "," +
                              std::to_string(int(q.ev.y)));
    }
    return v;
}

TEST(EventScript, QueuesEventsTicksAndAnswersInOrder)
{
    HeadlessBackend     b;
    EventScriptSettings s;
    std::string         err;
    ASSERT_TRUE(installer::load_event_script("# a comment\n"
                                             "  logs /tmp/x y\n"
                                             "pause_ms 3\r\n"
                                             "click 10 20\n"
                                             "drag -5 7\n"
                                             "tick 2\n"
                                             "repeat 2\n"
                                             "tick\n"
                                             "up 1 2\n"
                                             "end\n"
                                             "alert 2\n"
                                             "folder /a b/\n"
                                             "folder_cancel\n",
                                             b, s, err))
        << err;
    // The indent before the keyword is skipped, while the space inside the path is kept.
    EXPECT_EQ("/tmp/x y", s.logs_folder);
    // 3 ms are held as 3000 microseconds; the carriage return ending that line must not spoil the
    // number.
    EXPECT_EQ(3000, b._tick_sleep_us);
    // One click line yields three entries, kinds 5, 1 and 2 at the same point. The first two "t"
    // come from "tick 2"; the loop body then gives "t", "2@1,2" twice.
    const std::vector<std::string> want = {"5@10,20", "1@10,20", "2@10,20", "6@-5,7", "t",
                                           "t",       "t",       "2@1,2",   "t",      "2@1,2"};
    EXPECT_EQ(want, queue_of(b));
    EXPECT_EQ(2, b.show_alert(installer::platform::AlertKind::STOP, "m", "i", {"a", "b"}));
    std::string path;
    // Folder answers are used up in script order: the path first, then the cancel, so these two
    // calls cannot be swapped.
    EXPECT_TRUE(b.choose_folder("p", path));
    EXPECT_EQ("/a b/", path);
    EXPECT_FALSE(b.choose_folder("p", path));
}

TEST(EventScript, AWrongLineIsNamedAndNothingIsQueued)
{
    struct Case
    {
        const char* script_0;
        const char* err_0;
    };
    // The event limit counts loops multiplied out, alerts as well as ticks: 100000 rounds of 21
    // alerts make 2100000. Events outside a loop add to it: 200000 + 20 * 100000 = 2200000.
    const Case cases[] = {
        {"click 1\n", "line 1: click needs a point X Y"},
        {"move 1 2 3\n", "line 1: move needs a point X Y"},
        {"tick\ndown 1 x\n", "line 2: down needs a point X Y"},
        {"up 100001 0\n", "line 1: up needs a point X Y"},
        {"tick 0\n", "line 1: tick takes a count from 1 to 100000"},
        {"tick 100001\n", "line 1: tick takes a count from 1 to 100000"},
        {"pause_ms 1001\n", "line 1: pause_ms takes 0 to 1000"},
        {"alert 4\n", "line 1: alert takes a button from 1 to 3"},
        {"folder\n", "line 1: folder needs a path"},
        {"logs relative/x\n", "line 1: logs needs an absolute folder"},
        {"repeat 2\nrepeat 2\n", "line 2: repeat inside repeat"},
        {"repeat 2\ntick\n", "line 2: repeat without end"},
        {"end\n", "line 1: end without repeat"},
        {"press 1 2\n", "line 1: unknown line 'press'"},
        // Bounded, however the counts multiply.
        {"repeat 100000\ntick 100000\nend\n", "line 3: more than 2000000 events"},
        {"repeat 100000\nalert 1\nalert 1\nalert 1\nalert 1\nalert 1\nalert 1\nalert 1\nalert "
         "1\nalert 1\n"
         "alert 1\nalert 1\nalert 1\nalert 1\nalert 1\nalert 1\nalert 1\nalert 1\nalert 1\nalert "
         "1\n"
         "alert 1\nalert 1\nend\n",
         "line 23: more than 2000000 events"},
        {"tick 100000\ntick 100000\n"
         "repeat 20\ntick 100000\nend\n",
         "line 5: more than 2000000 events"},
    };
    for (const Case& c : cases)
    {
        HeadlessBackend     b;
        EventScriptSettings s;
        std::string         err;
        EXPECT_FALSE(installer::load_event_script(std::string("tick\n") + c.script_0, b, s, err))
            << c.script_0;
        // The leading tick shifts the line numbers by one.
        std::string want = c.err_0;
        const int   nbr  = std::stoi(want.substr(5)) + 1;
        want             = "line " + std::to_string(nbr) + want.substr(want.find(':'));
        EXPECT_EQ(want, err) << c.script_0;
        // The leading tick is valid, so a loader queuing line by line would leave one "t" here.
        EXPECT_TRUE(queue_of(b).empty()) << c.script_0;
        EXPECT_EQ(0, b._tick_sleep_us);
    }
}

}  // namespace
