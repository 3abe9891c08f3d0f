/*
 * Checks the message classes on their own, without a window: which direction and category bases
 * each one has, in what order those bases lie, and what the constructors store. One table of
 * factories feeds two parameterised tests, each of which builds a fresh message and examines it
 * through dynamic_cast, as a receiver would. The remaining tests cover destination rectangles,
 * optional fields and timer ids, including ids drawn from two threads at once.
 */
#include "pengui/ctrl/EmptyCtrl.h"
#include "pengui/win/GraphicMessage.h"
#include "pengui/win/KeyboardMessage.h"
#include "pengui/menu/MenuRequest.h"
#include "pengui/win/MessageHandlerInterface.h"
#include "pengui/win/MouseMessage.h"
#include "pengui/win/RenderingBufferInterface.h"
#include "pengui/win/ShowObject.h"
#include "pengui/win/TimerMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace pengui
{
namespace
{

// A target for messages that need a handler to refer to; its answer plays no part in these tests.
class NullHandler : public MessageHandlerInterface
{
public:
    int send_message(MessageInterface&) override { return 0; }
};

// Has zero size and no pixels, which is enough because the Redraw built on it is only classified,
// never drawn.
class NullBuffer : public RenderingBufferInterface
{
public:
    NullBuffer() : RenderingBufferInterface(Coord2D(0, 0)) {}
    AlphaRGB* get_data_ptr() override { return nullptr; }
    void      blit(const Coord2D&, const Coord2D&) override {}
};

// Which of the direction and category classes a message is, as a receiver tests it.
std::string categories(MessageInterface& m)
{
    // The tests are independent, not an else chain, so a message with two bases lists both. The
    // fixed order and the trailing space are part of the expected strings in the table.
    std::string s;
    if (dynamic_cast<MessageDown*>(&m) != nullptr) { s += "Down "; }
    if (dynamic_cast<MessageUp*>(&m) != nullptr) { s += "Up "; }
    if (dynamic_cast<GraphicMessage*>(&m) != nullptr) { s += "Graphic "; }
    if (dynamic_cast<MouseMessage*>(&m) != nullptr) { s += "Mouse "; }
    if (dynamic_cast<TimerMessage*>(&m) != nullptr) { s += "Timer "; }
    if (dynamic_cast<KeyboardMessage*>(&m) != nullptr) { s += "Keyboard "; }
    return s;
}

struct FamilyCase
{
    const char*                                        name;
    // A factory and not a finished message: test parameters must be copyable, which a unique_ptr
    // is not, and each test gets a message of its own.
    std::function<std::unique_ptr<MessageInterface>()> make;
    const char*                                        expected;
    // Whether the direction class is the first (primary) base.
    bool direction_first;
};

void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }

// These need static storage: the factories run long after the table is built, and their lambdas
// name these objects without capturing them.
NullHandler g_handler;
NullBuffer  g_buffer;
EmptyCtrl   g_ctrl;

// The arguments are captured by value, so they are still valid when the factory runs later. A
// handler, buffer or control would be copied as well, so messages that must refer to a particular
// one are built by their own lambdas in the table.
template <class M, class... A> std::function<std::unique_ptr<MessageInterface>()> maker(A... args)
{
    return [=]() -> std::unique_ptr<MessageInterface> { return std::make_unique<M>(args...); };
}

class MessageFamily : public ::testing::TestWithParam<FamilyCase>
{
};

TEST_P(MessageFamily, RecognisedByDirectionAndCategory)
{
    const auto msg = GetParam().make();
    EXPECT_EQ(categories(*msg), GetParam().expected);
}

const Rect    P(3, 4, 3, 4);
const Coord2D POS(3, 4);

INSTANTIATE_TEST_SUITE_P(
    AllMessages, MessageFamily,
    ::testing::Values(
        FamilyCase{"Invalidate", maker<Invalidate>(1, 2, 3, 4), "Up Graphic ", true},
        FamilyCase{"RedrawBegin", maker<RedrawBegin>(P), "Down Graphic ", false},
        FamilyCase{"Redraw",
                   [] { return std::unique_ptr<MessageInterface>(new Redraw(g_buffer, P)); },
                   "Down Graphic ", false},
        FamilyCase{"RedrawEnd", maker<RedrawEnd>(P), "Down Graphic ", false},
        FamilyCase{"MouseMove", maker<MouseMove>(P, POS), "Down Mouse ", true},
        FamilyCase{"MouseClick",
                   maker<MouseClick>(P, POS, MouseMessage::PRIMARY, MouseMessage::SHIFT,
                                     MouseMessage::RELEASED),
                   "Down Mouse ", true},
        FamilyCase{"MouseWheelMove", maker<MouseWheelMove>(P, POS, 0.f, 1.f, MouseMessage::NO_KEY),
                   "Down Mouse ", true},
        FamilyCase{"MouseCaptureLost", maker<MouseCaptureLost>(Rect()), "Down Mouse ", true},
        FamilyCase{"MouseDirectMove", maker<MouseDirectMove>(P, POS), "Down Mouse ", true},
        FamilyCase{"MouseCapture",
                   [] {
                       return std::unique_ptr<MessageInterface>(
                           new MouseCapture(g_handler, MouseCapture::RELATIVE));
                   },
                   "Up Mouse ", true},
        FamilyCase{"MouseRelease",
                   [] { return std::unique_ptr<MessageInterface>(new MouseRelease(g_handler)); },
                   "Up Mouse ", true},
        FamilyCase{"MouseDirectCapture",
                   [] { return std::unique_ptr<MessageInterface>(new MouseDirectCapture(g_ctrl)); },
                   "Up Mouse ", true},
        FamilyCase{"MouseDirectRelease",
                   [] { return std::unique_ptr<MessageInterface>(new MouseDirectRelease(g_ctrl)); },
                   "Up Mouse ", true},
        FamilyCase{"SetTimer",
                   []
                   {
                       // SetTimer writes the new id into this variable, so it has to be a
                       // modifiable object. Being static, it also outlives the returned message.
                       static int id = 0;
                       return std::unique_ptr<MessageInterface>(new SetTimer(g_handler, 1.f, id));
                   },
                   "Up Timer ", true},
        FamilyCase{"ClearTimer", maker<ClearTimer>(3), "Up Timer ", true},
        FamilyCase{"Notify", maker<Notify>(3, 1.5), "Down Timer ", true},
        FamilyCase{"ShowObject", maker<ShowObject>(MessageDown::BROADCAST, true), "Down ", true},
        FamilyCase{"Disconnecting", maker<Disconnecting>(), "Down ", true},
        FamilyCase{"KeyPressed", maker<KeyPressed>(), "Down Keyboard ", false},
        FamilyCase{"TextInputRequest",
                   []
                   {
                       return std::unique_ptr<MessageInterface>(
                           new TextInputRequest(g_handler, "1.5", Rect(1, 2, 3, 4), "Hz"));
                   },
                   "Up Keyboard ", true},
        FamilyCase{"TextInputStop", maker<TextInputStop>(true), "Up Keyboard ", true},
        FamilyCase{"TextInputFinished", maker<TextInputFinished>(std::string("x"), true),
                   "Down Keyboard ", true},
        FamilyCase{"MenuStop", maker<MenuStop>(), "Up ", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(MessageFamily, BasesComeInTheStatedOrder)
{
    // The first (primary) base shares the object's address; a second one follows it.
    const auto  msg       = GetParam().make();
    // Casting to void* yields the address of the complete object, whichever base the pointer came
    // through. Comparing addresses with it shows whether a base lies at the start.
    const void* whole     = dynamic_cast<void*>(msg.get());
    const void* direction = dynamic_cast<MessageDown*>(msg.get());
    if (direction == nullptr) { direction = dynamic_cast<MessageUp*>(msg.get()); }
    // For Redraw the category base comes first, so the direction base has another address and the
    // comparison is false; for Invalidate the two addresses are equal.
    EXPECT_EQ(direction == whole, GetParam().direction_first);
}

TEST(MessageDown, BroadcastCoversTheWholePlane)
{
    EXPECT_EQ(MessageDown::BROADCAST, Rect(-32000, -32000, 32000, 32000));
    // Built without a destination, this message covers the whole plane, whereas Notify and
    // TextInputFinished default to an empty rectangle.
    EXPECT_EQ(Disconnecting().get_dest_rect(), MessageDown::BROADCAST);
}

TEST(Invalidate, ConstructorsAgree)
{
    EXPECT_EQ(Invalidate().get_zone(), Rect(0, 0, 0, 0));
    EXPECT_EQ(Invalidate(1, 2, 3, 4).get_zone(), Rect(1, 2, 3, 4));
    EXPECT_EQ(Invalidate(Coord2D(1, 2), Coord2D(3, 4)).get_zone(), Rect(1, 2, 3, 4));
    Invalidate inv(Rect(1, 2, 3, 4));
    inv.set_zone(Rect(5, 6, 7, 8));
    EXPECT_EQ(inv.get_zone(), Rect(5, 6, 7, 8));
}

TEST(SetTimer, ConsecutiveMessagesTakeConsecutiveIds)
{
    int         first  = -1;
    int         second = -1;
    NullHandler h;
    // The id is drawn by the constructor and written to the caller's variable, so even a message
    // that is never sent uses one up.
    SetTimer    a(h, 0.5f, first);  // never sent
    SetTimer    b(h, 0.25f, second);
    // Only a lower bound can be checked, since other tests in the same process may already have
    // drawn ids. The next id is exactly one higher because nothing else builds a SetTimer in
    // between.
    EXPECT_GE(first, 1);
    EXPECT_EQ(a.get_id(), first);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(b.get_id(), second);
    EXPECT_EQ(b.get_delay(), 0.25f);
    EXPECT_EQ(&b.get_target(), &h);
}

TEST(SetTimerConcurrency, IdsStayUniqueAcrossThreads)
{
    constexpr int    N = 2000;
    std::vector<int> ids_a(N);
    std::vector<int> ids_b(N);
    // Each thread fills its own vector and uses its own handler, so the source of the ids is what
    // the two threads share through SetTimer.
    auto             run = [](std::vector<int>& ids)
    {
        NullHandler h;
        for (int& id : ids) { SetTimer t(h, 1.f, id); }
    };
    // std::thread copies its arguments, so std::ref is needed for the ids to reach the caller's
    // vector.
    std::thread ta(run, std::ref(ids_a));
    std::thread tb(run, std::ref(ids_b));
    // Both threads must be joined before the vectors are read; otherwise the reads would race with
    // the writes.
    ta.join();
    tb.join();
    std::set<int> all(ids_a.begin(), ids_a.end());
    all.insert(ids_b.begin(), ids_b.end());
    // A duplicate, within one thread or across both, would collapse in the set and leave fewer
    // than 4000 entries.
    EXPECT_EQ(all.size(), size_t(2 * N));
    // Ids seen by one thread must rise, though gaps are expected where the other thread drew some.
    // Equal neighbours would pass this check, but the size check above already rules them out.
    EXPECT_TRUE(std::is_sorted(ids_a.begin(), ids_a.end()));
}

TEST(Notify, IdAndTimeOnlyGiveAnEmptyDestination)
{
    const Notify n(7, 12.25);
    EXPECT_EQ(n.get_dest_rect(), Rect(0, 0, 0, 0));
    EXPECT_EQ(n.get_id(), 7);
    EXPECT_EQ(n.get_time_stamp(), 12.25);
    EXPECT_EQ(Notify(7, 1.0, Rect(1, 1, 2, 2)).get_dest_rect(), Rect(1, 1, 2, 2));
}

TEST(MouseRelease, PositionIsOptional)
{
    NullHandler        h;
    const MouseRelease plain(h);
    EXPECT_FALSE(plain.has_new_pos());
    EXPECT_EQ(plain.get_new_pos(), Coord2D(0, 0));
    EXPECT_EQ(&plain.get_target(), &h);
    // The position given here equals the default one, so only has_new_pos can tell the two
    // messages apart.
    const MouseRelease moved(h, Coord2D(0, 0));
    EXPECT_TRUE(moved.has_new_pos());
}

TEST(MouseClick, CarriesStateKeysAndSeries)
{
    // Combining two key enumerators with | gives an integer, hence the cast back to AltKeys; the
    // pair reads back as 5. The last argument is returned by get_dbl_click, where PRIMARY reads as
    // 1.
    const MouseClick c(Rect(3, 4, 3, 4), Coord2D(3, 4), MouseMessage::SECONDARY,
                       MouseMessage::AltKeys(MouseMessage::CONTROL | MouseMessage::OPTION),
                       MouseMessage::PRIMARY);
    EXPECT_EQ(c.get_state(), 2);
    EXPECT_EQ(c.get_alt_keys(), 5);
    EXPECT_EQ(c.get_dbl_click(), 1);
    EXPECT_EQ(c.get_pos(), Coord2D(3, 4));
    EXPECT_TRUE(c.get_dest_rect().is_empty());  // a point rectangle
}

TEST(TextInputFinished, GoesToTheEmptyDestination)
{
    // The text is kept even when the input was not validated, so a receiver has to check the flag
    // as well as the text.
    const TextInputFinished f("abc", false);
    EXPECT_EQ(f.get_dest_rect(), Rect(0, 0, 0, 0));
    EXPECT_EQ(f.get_text(), "abc");
    EXPECT_FALSE(f.is_validated());
}

}  // namespace
}  // namespace pengui
