/*
 * Checks that TimerMultiClient shares one timer among several clients and keeps track of whether
 * that timer runs. start sends a SetTimer to its target, here a TestWindow or a RequestSpy that
 * answers with a chosen status; each Notify sent to the fan-out then goes on to the clients in the
 * order they were added. The TickSpy clients of a test write into one trace, so the order across
 * clients can be compared.
 */
#include "WindowFixture.h"

#include "pengui/win/TimerMultiClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pengui
{
namespace
{

using test::TestWindow;
using test::Trace;

class TickSpy : public MessageHandlerInterface
{
public:
    TickSpy(std::string name, Trace& trace) : _name(std::move(name)), _trace(trace) {}
    std::function<void()> on_tick = [] {};
    int                   send_message(MessageInterface& msg) override
    {
        if (auto* n = dynamic_cast<Notify*>(&msg))
        {
            _trace.push_back(_name + " " + std::to_string(n->get_id()));
            // Runs after the entry is written, so a client that removes itself here still appears
            // in the trace for this tick.
            on_tick();
        }
        return 0;
    }

private:
    std::string _name;
    Trace&      _trace;
};

// Records the timer requests it is asked for and answers with a chosen status.
class RequestSpy : public MessageHandlerInterface
{
public:
    // 0 accepts a request and -1 refuses it; the request is recorded in both cases.
    int   answer = 0;
    Trace requests;
    int   send_message(MessageInterface& msg) override
    {
        if (auto* s = dynamic_cast<SetTimer*>(&msg))
        {
            requests.push_back("set " + std::to_string(s->get_delay()));
            last_target = &s->get_target();
            last_id     = s->get_id();
        }
        else if (auto* c = dynamic_cast<ClearTimer*>(&msg))
        {
            requests.push_back("clear " + std::to_string(c->get_id()));
        }
        return answer;
    }
    MessageHandlerInterface* last_target = nullptr;
    int                      last_id     = -1;
};

// Two clients, a then b, on one fan-out.
class TwoClients : public ::testing::Test
{
protected:
    TwoClients()
    {
        multi.add_client(a);
        multi.add_client(b);
    }

    // The spies keep a reference to the trace, so it is declared before them. multi comes last and
    // is therefore destroyed first, while its clients still exist.
    Trace            trace;
    TickSpy          a{"a", trace};
    TickSpy          b{"b", trace};
    TimerMultiClient multi;
};

TEST_F(TwoClients, EveryClientGetsEveryTickOfTheOneTimer)
{
    TestWindow window(Coord2D(100, 100));
    multi.add_client(a);  // held once
    EXPECT_EQ(multi.get_nbr_clients(), 2);
    ASSERT_EQ(multi.start(1.0 / 30, window), 0);
    const int id = multi.get_timer_id();
    ASSERT_NE(id, -1);
    EXPECT_EQ(window.get_component_with_timer_id(id), &multi);

    Notify tick(id, 1.5);
    // Going through the window's table shows that the entry made by start leads to the fan-out and
    // from there to both clients.
    window.get_component_with_timer_id(id)->send_message(tick);
    window.get_component_with_timer_id(id)->send_message(tick);
    const std::string n = std::to_string(id);
    EXPECT_EQ(trace, (Trace{"a " + n, "b " + n, "a " + n, "b " + n}));

    multi.remove_client(a);
    trace.clear();
    multi.send_message(tick);
    EXPECT_EQ(trace, (Trace{"b " + n}));

    multi.stop();
    EXPECT_EQ(multi.get_timer_id(), -1);
    EXPECT_EQ(window.get_component_with_timer_id(id), nullptr);
    EXPECT_TRUE(window.get_timer_list().empty());
}

TEST_F(TwoClients, ClientRemovingItselfDuringATickIsSafe)
{
    // The client list shrinks while send_message is still handing out the tick; afterwards only b
    // is left to receive the second one.
    a.on_tick = [&] { multi.remove_client(a); };
    Notify tick(9, 0.0);
    multi.send_message(tick);
    multi.send_message(tick);
    EXPECT_EQ(multi.get_nbr_clients(), 1);
    EXPECT_EQ(trace.back(), "b 9");
}

TEST(TimerMultiClient, RefusedStartKeepsNoTimer)
{
    RequestSpy target;
    target.answer = -1;
    TimerMultiClient multi;
    EXPECT_EQ(multi.start(0.5, target), -1);
    EXPECT_EQ(multi.get_timer_id(), -1);
    EXPECT_EQ(target.last_target, &multi);
    // 0.5 is exact in binary, so the text is the same whether the delay travels as float or
    // double.
    EXPECT_EQ(target.requests, (Trace{"set " + std::to_string(0.5f)}));

    multi.stop();  // nothing runs: nothing is sent
    EXPECT_EQ(target.requests.size(), 1u);
}

TEST(TimerMultiClient, StopWithoutTimerSendsNothingAndDestructorStops)
{
    // Declared outside the block because the destructor of multi still sends its ClearTimer here.
    RequestSpy target;
    {
        TimerMultiClient multi;
        multi.stop();
        EXPECT_TRUE(target.requests.empty());
        ASSERT_EQ(multi.start(0.25, target), 0);
        EXPECT_EQ(multi.get_timer_id(), target.last_id);
    }
    EXPECT_EQ(target.requests,
              (Trace{"set " + std::to_string(0.25f), "clear " + std::to_string(target.last_id)}));
}

TEST(TimerMultiClient, IdsComeFromTheSharedGeneratorAndAreNotReused)
{
    RequestSpy       target;
    TimerMultiClient multi;
    ASSERT_EQ(multi.start(0.1, target), 0);
    const int first = multi.get_timer_id();
    multi.stop();
    target.answer = -1;
    EXPECT_EQ(multi.start(0.1, target), -1);
    // A refused start leaves get_timer_id at -1, so the id it used up can only be read from the
    // request the spy saw.
    const int refused = target.last_id;
    target.answer     = 0;
    ASSERT_EQ(multi.start(0.1, target), 0);
    EXPECT_GT(refused, first);
    EXPECT_GT(multi.get_timer_id(), refused);
}

}  // namespace
}  // namespace pengui
