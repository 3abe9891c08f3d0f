/*
 * Checks how ControlInterface passes value changes, messages and state changes to its listeners
 * and to its own handlers. The table cases run on one control with up to two listeners writing
 * into a common log: arrange prepares, the log is cleared, act makes the call, then its answer and
 * the whole log are compared. An extra call, a lost call or a swapped order therefore fails a
 * case. Separate tests cover nesting and exceptions, the listener list, hit tests, top layer and
 * outline drawing, and then the default listener and the highlight slots.
 */
#include "ControlSpy.h"
#include "PicFixture.h"

#include "pengui/ctrl/BoundingBoxNullChecker.h"
#include "pengui/ctrl/EmptyCtrl.h"
#include "pengui/ctrl/HighlightMixin.h"
#include "pengui/menu/MenuRequest.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <utility>

namespace pengui
{
namespace
{

using test::bgra;
using test::Log;
using test::num;
using test::SpyControl;
using test::SpyListener;
using test::TestBuffer;

// One control with two spy listeners A and B, all writing into one log.
struct Chain
{
    // Must stay first: the control and both listeners take a reference to it when they are
    // constructed.
    Log         log;
    SpyControl  ctrl{"C", log};
    SpyListener a{"A", log};
    SpyListener b{"B", log};
    TestBuffer  buf{Coord2D(16, 16), bgra(0, 0, 0, 0)};

    void both()
    {
        // Replaces the whole list by A; B is then appended, so A is asked first throughout the
        // table.
        ctrl.set_listener(&a);
        ctrl.push_back_listener(&b);
    }
    // A control starts hidden and then skips drawing, so drawing tests call this first. It also
    // logs "C.show 1", which the table clears along with the rest of the preparation.
    void show()
    {
        ShowObject s(MessageDown::BROADCAST, true);
        ctrl.send_message(s);
    }
};

std::string yes_no(bool f) { return f ? "true" : "false"; }

// The answer, then the value the control holds once the call is over.
std::string after(bool ok, Chain& c) { return yes_no(ok) + " " + num(c.ctrl.get_val()); }

// One row of the table. The expected log covers act alone, since the calls made by arrange are
// cleared before it runs.
struct EdgeCase
{
    const char*                        name;
    std::function<void(Chain&)>        arrange;
    std::function<std::string(Chain&)> act;  // what the call answered
    std::string                        result;
    Log                                calls;  // every call made by act, in order
};

// Found by GoogleTest through argument-dependent lookup, so a failing case prints its name instead
// of the raw bytes of the struct.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class ControlInterfaceEdge : public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(ControlInterfaceEdge, CallsAndResult)
{
    Chain c;
    GetParam().arrange(c);
    c.log.clear();
    // act runs inside this check, so the log comparison has to come after it.
    EXPECT_EQ(GetParam().act(c), GetParam().result);
    EXPECT_EQ(c.log, GetParam().calls);
}

MessageInterface& click(int state)
{
    // Static because the function returns a reference and send_message() takes a non-const one,
    // which a temporary cannot bind to. The same two messages are shared by the cases that use
    // them. A state of 0 gives the release, any other value the press.
    static Rect       p(3, 3, 3, 3);
    static MouseClick m0(p, Coord2D(3, 3), MouseMessage::RELEASED, MouseMessage::NO_KEY,
                         MouseMessage::RELEASED);
    static MouseClick m1(p, Coord2D(3, 3), MouseMessage::PRIMARY, MouseMessage::NO_KEY,
                         MouseMessage::RELEASED);
    return state == 0 ? static_cast<MessageInterface&>(m0) : m1;
}

std::string throw_text(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::runtime_error& e)
    {
        // Only std::runtime_error is turned into text; another kind of exception passes through
        // and fails the test.
        return e.what();
    }
    return "no exception";
}

// A listener call that tries to change the list from inside the chain.
std::function<std::string(Chain&)> recursive(std::function<void(Chain&)> change)
{
    // Makes the change while the control is inside its listener chain, by hooking it to A's pre
    // call of a Notify message. The exception is caught within the hook, so the message completes
    // and the expected log holds the full sequence. The number after the slash shows that the list
    // still has two listeners. In the push_back_listener_unique() case the text names
    // remove_listener(), because that function takes the listener out before appending it.
    return [change](Chain& c)
    {
        std::string text;
        c.a.on_spy_pre = [&] { text = throw_text([&] { change(c); }); };
        Notify n(1, 0.0);
        c.ctrl.send_message(n);
        // The hook refers to locals of this function, so it has to go before they do.
        c.a.on_spy_pre = [] {};
        return text + " / " + std::to_string(c.ctrl.get_nbr_listeners());
    };
}

const auto NONE = [](Chain&) {};
const auto BOTH = [](Chain& c) { c.both(); };

INSTANTIATE_TEST_SUITE_P(
    Table, ControlInterfaceEdge,
    ::testing::Values(
        EdgeCase{"NoListenerAcceptsUser",
                 NONE,
                 [](Chain& c) { return after(c.ctrl.set_val_user(0.3, 200), c); },
                 "true 0.3",
                 {"C.refresh"}},
        EdgeCase{"NoListenerAcceptsAuto",
                 NONE,
                 [](Chain& c) { return after(c.ctrl.set_val_auto(0.7, 125), c); },
                 "true 0.7",
                 {"C.refresh"}},
        EdgeCase{"VetoStopsTheChainAndKeepsTheValue",
                 [](Chain& c)
                 {
                     // A is asked first and refuses, so B is not asked at all, nothing is filtered
                     // or redrawn, and the initial 0.1 stays.
                     c.both();
                     c.a.veto = true;
                 },
                 [](Chain& c) { return after(c.ctrl.set_val_user(0.3, 200), c); },
                 "false 0.1",
                 {"A.can 200"}},
        EdgeCase{"SecondListenerVetoesAuto",
                 [](Chain& c)
                 {
                     // One refusal anywhere in the chain is enough: A agrees, B does not, and
                     // neither gets an "auto" or "num" call afterwards.
                     c.both();
                     c.b.veto = true;
                 },
                 [](Chain& c) { return after(c.ctrl.set_val_auto(0.3, 180), c); },
                 "false 0.1",
                 {"A.can 180", "B.can 180"}},
        EdgeCase{"UserFiltersThenChangesInChainOrder",
                 [](Chain& c)
                 {
                     // Each phase runs through the whole chain before the next one starts. User
                     // phase: 0.25 + 0.25 = 0.5 in A, then 0.5 * 2 = 1 in B. Change phase: 1 + 1 =
                     // 2 in A, then 2 * 10 = 20 in B, which is what the control stores.
                     c.both();
                     c.a.user_fnc = [](double v) { return v + 0.25; };
                     c.b.user_fnc = [](double v) { return v * 2; };
                     c.a.num_fnc  = [](double v) { return v + 1; };
                     c.b.num_fnc  = [](double v) { return v * 10; };
                 },
                 [](Chain& c) { return after(c.ctrl.set_val_user(0.25, 200), c); },
                 "true 20",
                 {"A.can 200", "B.can 200", "A.user 0.25 200", "B.user 0.5 200", "A.num 1 200",
                  "B.num 2 200", "C.refresh"}},
        EdgeCase{"AutoFiltersThenChanges",
                 [](Chain& c)
                 {
                     // A halves 0.5 to 0.25 and B receives that result. The change phase then
                     // starts from 0.25 and passes it on unchanged.
                     c.both();
                     c.a.auto_fnc = [](double v) { return v / 2; };
                 },
                 [](Chain& c) { return after(c.ctrl.set_val_auto(0.5, 140), c); },
                 "true 0.25",
                 {"A.can 140", "B.can 140", "A.auto 0.5 140", "B.auto 0.25 140", "A.num 0.25 140",
                  "B.num 0.25 140", "C.refresh"}},
        EdgeCase{"AutoUpdateOffSkipsTheUserRedraw",
                 [](Chain& c) { c.ctrl.need_auto_update(false); },
                 [](Chain& c) { return after(c.ctrl.set_val_user(0.4, 200), c); },
                 "true 0.4",
                 {}},
        EdgeCase{"AutoValueAlwaysRedraws",
                 [](Chain& c) { c.ctrl.need_auto_update(false); },
                 [](Chain& c) { return yes_no(c.ctrl.set_val_auto(0.4, 125)); },
                 "true",
                 {"C.refresh"}},
        EdgeCase{"ResetGoesToTheNeutralValue",
                 [](Chain& c)
                 {
                     // A reset takes the same path as a user change, which the "user" entry shows,
                     // and hands its argument 1 on to the listener.
                     c.ctrl.set_listener(&c.a);
                     c.ctrl.set_neutral_val(0.75);
                 },
                 [](Chain& c) { return after(c.ctrl.reset_to_neutral(1), c); },
                 "true 0.75",
                 {"A.can 1", "A.user 0.75 1", "A.num 0.75 1", "C.refresh"}},
        EdgeCase{"ReserveAnsweredByTheLastListener",
                 [](Chain& c)
                 {
                     // Both listeners are called even though A refuses, and B's later answer
                     // replaces A's.
                     c.both();
                     c.a.reserve_ok = false;
                 },
                 [](Chain& c) { return yes_no(c.ctrl.reserve_val(200)); },
                 "true",
                 {"A.can 200", "B.can 200", "A.reserve 200", "B.reserve 200"}},
        EdgeCase{"ReserveRefusedByTheLastListener",
                 [](Chain& c)
                 {
                     // The mirror case: A accepts, but B is last and its refusal is the one
                     // returned.
                     c.both();
                     c.b.reserve_ok = false;
                 },
                 [](Chain& c) { return yes_no(c.ctrl.reserve_val(200)); },
                 "false",
                 {"A.can 200", "B.can 200", "A.reserve 200", "B.reserve 200"}},
        EdgeCase{"ReserveVetoedReservesNothing",
                 [](Chain& c)
                 {
                     // Permission is asked before anything is reserved, so after the veto there is
                     // no "reserve" entry that would need a matching release.
                     c.both();
                     c.a.veto = true;
                 },
                 [](Chain& c) { return yes_no(c.ctrl.reserve_val(200)); },
                 "false",
                 {"A.can 200"}},
        EdgeCase{"ReserveWithoutListener",
                 NONE,
                 [](Chain& c) { return yes_no(c.ctrl.reserve_val(200)); },
                 "true",
                 {}},
        EdgeCase{"ReleaseInChainOrder",
                 BOTH,
                 [](Chain& c)
                 {
                     // A release is not preceded by a permission round: the log has no "can"
                     // entries. The call gives no answer, hence the empty text.
                     c.ctrl.release_val(200);
                     return std::string();
                 },
                 "",
                 {"A.release 200", "B.release 200"}},
        EdgeCase{"CustomEventInChainOrder",
                 BOTH,
                 [](Chain& c)
                 {
                     // Sent straight to the listeners, without the pre and post calls that
                     // surround a message.
                     c.ctrl.send_custom_event(42, nullptr);
                     return std::string();
                 },
                 "",
                 {"A.event 42", "B.event 42"}},
        EdgeCase{"PressActivatesBeforeTheHandler",
                 BOTH,
                 [](Chain& c)
                 {
                     // The listeners learn of the activation before the control's own hook, and
                     // both come before the click handler, so the handler already runs on an
                     // active control. The 0 is the handler's answer field.
                     const int r = c.ctrl.send_message(click(1));
                     return std::to_string(r) + " " + yes_no(c.ctrl.is_activated());
                 },
                 "0 true",
                 {"A.pre", "B.pre", "A.activate", "B.activate", "C.do_activate 1", "C.click",
                  "A.post", "B.post"}},
        EdgeCase{"ReleaseNeverActivates",
                 BOTH,
                 [](Chain& c)
                 {
                     // The same path as the press, minus the activation calls; the click handler
                     // runs for a release as well.
                     c.ctrl.send_message(click(0));
                     return yes_no(c.ctrl.is_activated());
                 },
                 "false",
                 {"A.pre", "B.pre", "C.click", "A.post", "B.post"}},
        EdgeCase{"DisabledControlStillGetsTheClick",
                 [](Chain& c)
                 {
                     // Disabling blocks the activation only. A handler that must ignore clicks
                     // while disabled has to check is_enable() itself.
                     c.ctrl.set_listener(&c.a);
                     c.ctrl.disable();
                 },
                 [](Chain& c)
                 {
                     c.ctrl.send_message(click(1));
                     return yes_no(c.ctrl.is_activated());
                 },
                 "false",
                 {"A.pre", "C.click", "A.post"}},
        EdgeCase{"DisableStopsTheUserAction",
                 NONE,
                 [](Chain& c)
                 {
                     // The state hook comes first and the running user action is stopped after it.
                     c.ctrl.disable();
                     return yes_no(c.ctrl.is_enable());
                 },
                 "false",
                 {"C.do_enable 0", "C.stop"}},
        EdgeCase{"DeactivateListenersFirst",
                 BOTH,
                 [](Chain& c)
                 {
                     // The control was not active beforehand, yet the calls are made: deactivate()
                     // does not skip them when there is nothing to change.
                     c.ctrl.deactivate();
                     return yes_no(c.ctrl.is_activated());
                 },
                 "false",
                 {"A.deactivate", "B.deactivate", "C.do_activate 0"}},
        EdgeCase{"HiddenControlSkipsRedrawButListenersSeeIt",
                 BOTH,
                 [](Chain& c)
                 {
                     Redraw r(c.buf, Rect(0, 0, 16, 16));
                     // The 7 would come back if the redraw handler ran. The result 0 and the
                     // missing "redraw" entry show that a hidden control skips it.
                     c.ctrl.answer = 7;
                     return std::to_string(c.ctrl.send_message(r));
                 },
                 "0",
                 {"A.pre", "B.pre", "A.post", "B.post"}},
        EdgeCase{"ShownControlRedraws",
                 [](Chain& c)
                 {
                     // Here the control is shown, so the handler's 7 comes back through
                     // send_message() past the listeners' post call.
                     c.show();
                     c.ctrl.set_listener(&c.a);
                 },
                 [](Chain& c)
                 {
                     Redraw r(c.buf, Rect(0, 0, 16, 16));
                     c.ctrl.answer = 7;
                     return std::to_string(c.ctrl.send_message(r));
                 },
                 "7",
                 {"A.pre", "C.redraw", "A.post"}},
        EdgeCase{"HidingStopsTheUserAction",
                 [](Chain& c) { c.show(); },
                 [](Chain& c)
                 {
                     // The show handler is told first and the user action is stopped afterwards,
                     // so a control cannot go on being dragged once it is hidden.
                     ShowObject s(MessageDown::BROADCAST, false);
                     c.ctrl.send_message(s);
                     return yes_no(c.ctrl.is_shown());
                 },
                 "false",
                 {"C.show 0", "C.stop"}},
        EdgeCase{"HiddenInvalidateAllSendsNothing",
                 BOTH,
                 [](Chain& c) { return std::to_string(c.ctrl.invalidate_all()); },
                 "0",
                 {}},
        EdgeCase{"UpwardWithoutGroupAnswersMinusOne",
                 BOTH,
                 [](Chain& c)
                 {
                     // Both messages travel up towards the window. Without a group there is
                     // nowhere to send them and the answer is -1, but the listeners still see each
                     // one before and after.
                     ClearTimer t(3);
                     MenuStop   stop;
                     return std::to_string(c.ctrl.send_message(t)) + " " +
                            std::to_string(c.ctrl.send_message(stop));
                 },
                 "-1 -1",
                 {"A.pre", "B.pre", "A.post", "B.post", "A.pre", "B.pre", "A.post", "B.post"}},
        EdgeCase{"UnknownMessageAnswersMinusOne",
                 NONE,
                 [](Chain& c)
                 {
                     // A message of the bare base class matches no kind the control knows, so no
                     // handler runs.
                     MessageInterface bare;
                     return std::to_string(c.ctrl.send_message(bare));
                 },
                 "-1",
                 {}},
        EdgeCase{"HighlightStoresThenCalls",
                 NONE,
                 [](Chain& c)
                 {
                     // Only the given index changes: 2 is on while 1 stays off. The "2 1" in the
                     // log is the index followed by the flag.
                     c.ctrl.highlight(2, true);
                     return yes_no(c.ctrl.is_highlighted(2)) + yes_no(c.ctrl.is_highlighted(1));
                 },
                 "truefalse",
                 {"C.do_highlight 2 1"}},
        EdgeCase{"SetListenerInsideTheChain",
                 BOTH,
                 recursive([](Chain& c) { c.ctrl.set_listener(&c.b); }),
                 "pengui::ControlInterface::set_listener() : Recursive call. / 2",
                 {"A.pre", "B.pre", "C.notify", "A.post", "B.post"}},
        EdgeCase{"PushBackListenerInsideTheChain",
                 BOTH,
                 recursive([](Chain& c) { c.ctrl.push_back_listener(&c.b); }),
                 "pengui::ControlInterface::push_back_listener() : Recursive call. / 2",
                 {"A.pre", "B.pre", "C.notify", "A.post", "B.post"}},
        EdgeCase{"RemoveListenerInsideTheChain",
                 BOTH,
                 recursive([](Chain& c) { c.ctrl.remove_listener(&c.b); }),
                 "pengui::ControlInterface::remove_listener() : Recursive call. / 2",
                 {"A.pre", "B.pre", "C.notify", "A.post", "B.post"}},
        EdgeCase{"PushBackUniqueInsideTheChain",
                 BOTH,
                 recursive([](Chain& c) { c.ctrl.push_back_listener_unique(&c.a); }),
                 "pengui::ControlInterface::remove_listener() : Recursive call. / 2",
                 {"A.pre", "B.pre", "C.notify", "A.post", "B.post"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The list may not change while a chain is running. This checks that the mark for "running"
// survives nested calls and is taken back when an exception leaves the chain.
TEST(ControlInterface, GuardIsRestoredAfterNestingAndThrowing)
{
    Chain c;
    c.both();
    // A listener that sets the value again from inside the chain: nesting is allowed.
    c.a.num_fnc = [&](double v)
    {
        // With 0.5 from the outer call this sets 1.5 from inside. The nested round calls the
        // function again with 1.5, where the condition is false and the recursion ends. The outer
        // call then finishes with its own 0.5.
        if (v < 1) { c.ctrl.set_val_auto(v + 1, 5); }
        return v;
    };
    EXPECT_TRUE(c.ctrl.set_val_user(0.5, 200));
    EXPECT_EQ(c.ctrl.get_val(), 0.5);  // the outer call stores last
    // An exception thrown through send_message leaves the list changeable again.
    c.a.on_spy_pre = [] { throw std::runtime_error("boom"); };
    Notify n(1, 0.0);
    EXPECT_THROW(c.ctrl.send_message(n), std::runtime_error);
    // Would throw "Recursive call." if the exception had left the chain marked as running.
    c.ctrl.set_listener(&c.b);
    EXPECT_EQ(c.ctrl.get_listener(), &c.b);
}

TEST(ControlInterface, ListenerListOperations)
{
    Chain c;
    c.ctrl.set_listener(&c.a);
    // Registering a listener also tells it which control it belongs to.
    EXPECT_EQ(&c.a.use_ci(), &c.ctrl);
    c.ctrl.push_back_listener(&c.b);
    // Null is not added, while a listener already present may be added again: the list is A, B, A,
    // hence 3.
    c.ctrl.push_back_listener(nullptr);
    c.ctrl.push_back_listener(&c.a);
    EXPECT_EQ(c.ctrl.get_nbr_listeners(), 3);
    // Both entries of A are taken out and one is appended, which turns A, B, A into B, A.
    c.ctrl.push_back_listener_unique(&c.a);  // once, at the end
    EXPECT_EQ(c.ctrl.get_nbr_listeners(), 2);
    EXPECT_EQ(c.ctrl.get_listener(0), &c.b);
    EXPECT_EQ(c.ctrl.get_listener(1), &c.a);
    c.ctrl.remove_listener(&c.b);
    EXPECT_EQ(c.ctrl.get_listener(), &c.a);
    // Null empties the list instead of storing a null entry.
    c.ctrl.set_listener(nullptr);
    EXPECT_EQ(c.ctrl.get_listener(), nullptr);
}

TEST(ControlInterface, DefaultsAndHitBox)
{
    const EmptyCtrl blank;
    EXPECT_EQ(blank.get_val(), 0.0);
    EXPECT_EQ(blank.get_neutral_val(), 0.5);
    EXPECT_TRUE(blank.is_enable());
    EXPECT_FALSE(blank.is_activated());
    EXPECT_FALSE(blank.is_shown());
    EXPECT_EQ(blank.get_cur_top_layer_pic(), -1);
    EXPECT_EQ(blank.get_group(), nullptr);
    // A blank control has an empty box, so even its own origin is outside. INT_MIN tests that
    // extreme coordinates are not taken for a hit.
    for (const Coord2D& p : {Coord2D(0, 0), Coord2D(INT_MIN, INT_MIN), Coord2D(-1, 5)})
    {
        EXPECT_FALSE(blank.check_point(p));
    }

    Log        log;
    SpyControl ctrl("C", log, Coord2D(4, 4), Coord2D(10, 5));
    // The box is 10 wide and starts at x = 100, so 109 is the last column inside and 110 the first
    // outside. The relative coordinate (4, 4) does not shift it here.
    ctrl.refresh_coord(Coord2D(100, 50));
    EXPECT_TRUE(ctrl.check_point(Coord2D(100, 50)));  // box in control coordinates
    EXPECT_FALSE(ctrl.check_point(Coord2D(110, 50)));
    BoundingBoxNullChecker never;
    // A custom checker has the last word: the point accepted above is now refused.
    ctrl.set_custom_checker(never);
    EXPECT_FALSE(ctrl.check_point(Coord2D(100, 50)));
}

// Draws one 2 x 2 picture through the top layer and checks in turn the conditions under which
// nothing may appear: no current entry, an unset entry, a disabled layer.
TEST(ControlInterface, TopLayerDrawsOnlyASetCurrentEntry)
{
    Chain                       c;
    const std::vector<AlphaRGB> white(4, bgra(255, 255, 255, 255));
    PicData24                   data(Coord2D(2, 2), white.data());
    Picture                     pic;
    pic.set_data(data);
    c.show();
    c.ctrl.refresh_coord(Coord2D(3, 2));
    c.ctrl.enable_top_layer(true);
    c.ctrl.set_top_layer_offset(1, 0);
    c.ctrl.set_top_layer_nbr_pic(2);
    c.ctrl.set_top_layer_pic(1, pic);
    const auto blank = c.buf.pixels();
    Redraw     r(c.buf, Rect(0, 0, 16, 16));

    // Here -1 means that no entry is selected; drawing then answers 0 and leaves the buffer as it
    // was.
    c.ctrl.set_cur_top_layer_pic(-1);
    EXPECT_EQ(c.ctrl.redraw_top_layer(r, 0, 0), 0);
    EXPECT_EQ(c.buf.pixels(), blank);

    // Source position: dest.x1 - coordinate + offset + d = (0 - 3 + 1 - 1, 0 - 2 + 0 + 0).
    c.ctrl.set_cur_top_layer_pic(1);
    // The d of -1 cancels the offset of 1, so the source position is (-3, -2). The picture's first
    // pixel therefore lands on (3, 2) and the white square covers x 3 to 4 and y 2 to 3.
    c.ctrl.redraw_top_layer(r, -1, 0);
    TestBuffer expected(Coord2D(16, 16), bgra(0, 0, 0, 0));
    for (int y = 2; y < 4; ++y)
    {
        for (int x = 3; x < 5; ++x) { expected.at(x, y) = bgra(255, 255, 255, 255); }
    }
    EXPECT_EQ(c.buf.pixels(), expected.pixels());

    // Resizing marks every entry unset, old ones too.
    c.ctrl.set_top_layer_nbr_pic(3);
    EXPECT_EQ(c.ctrl.get_top_layer_nbr_pic(), 3);
    TestBuffer again(Coord2D(16, 16), bgra(0, 0, 0, 0));
    Redraw     r2(again, Rect(0, 0, 16, 16));
    c.ctrl.redraw_top_layer(r2, 0, 0);
    EXPECT_EQ(again.pixels(), blank);
    // Disabled top layer draws nothing either.
    c.ctrl.set_top_layer_pic(1, pic);
    // The entry has just been set again, so that a missing picture is not the reason why nothing
    // is drawn.
    c.ctrl.enable_top_layer(false);
    c.ctrl.redraw_top_layer(r2, 0, 0);
    EXPECT_EQ(again.pixels(), blank);
}

TEST(ControlInterface, OutlineAlternatesGreenThenRed)
{
    Chain c;
    c.ctrl.refresh_coord(Coord2D(5, 6));
    c.ctrl.set_box(Rect(0, 0, 3, 2));
    // The tile starts at (4, 4) in the window, so window and tile coordinates differ by 4 and a
    // confusion between them would show.
    Redraw r(c.buf, Rect(4, 4, 20, 20));
    c.ctrl.draw_bounding_rect(r);
    // Box (5, 6, 8, 8) in window coordinates, (1, 2, 4, 4) in the tile.
    EXPECT_EQ(c.buf.at(1, 2), bgra(0, 255, 0, 255));
    // (3, 3) is the last pixel inside, as the right and bottom edges are exclusive; (4, 3) just
    // beyond must stay untouched.
    EXPECT_EQ(c.buf.at(3, 3), bgra(0, 255, 0, 255));
    EXPECT_EQ(c.buf.at(4, 3), bgra(0, 0, 0, 0));
    // The colour changes from one call to the next, so repeated redraws of an area become visible.
    // The third call is green again.
    c.ctrl.draw_bounding_rect(r);
    EXPECT_EQ(c.buf.at(1, 2), bgra(0, 0, 255, 255));
    c.ctrl.draw_bounding_rect(r);
    EXPECT_EQ(c.buf.at(1, 2), bgra(0, 255, 0, 255));
}

// Records what a DefaultEventListener forwards to its side manager, without the listener's own
// name in the entries.
class CountingMgr : public MiscMgrInterface
{
public:
    Log  log;
    void misc_change_num_val(double v, int p) override
    {
        log.push_back("num " + num(v) + " " + std::to_string(p));
    }
    void misc_spy_message_pre(const MessageInterface&) override { log.push_back("pre"); }
    void misc_spy_message_post(const MessageInterface&) override { log.push_back("post"); }
};

TEST(DefaultEventListener, PassesThroughAndFeedsItsSideManager)
{
    DefaultEventListener l;
    EXPECT_TRUE(l.can_num_val_be_changed(1));
    EXPECT_TRUE(l.reserve_num_val(1));
    // Without a manager the value comes back unchanged, so the forwarding has to cope with none
    // being set.
    EXPECT_EQ(l.change_num_val(0.3, 1), 0.3);  // no manager yet
    EXPECT_EQ(l.change_num_val_user(0.4, 1), 0.4);
    EXPECT_EQ(l.change_num_val_auto(0.5, 1), 0.5);
    EXPECT_EQ(l.convert_norm_val_to_ctrl_pos(0.6), 0.6);
    EXPECT_EQ(l.convert_ctrl_pos_to_norm_val(0.7), 0.7);

    CountingMgr mgr;
    EXPECT_EQ(mgr.get_def_list_ptr(), nullptr);
    // Links both ways: the listener gets its manager, and the manager can then reach the listener,
    // which was null before.
    l.set_misc_mgr(mgr);
    EXPECT_EQ(mgr.get_def_list_ptr(), &l);
    // Passing the listener to the constructor has the same effect as set_listener(), including the
    // link back to the control.
    EmptyCtrl ctrl(Coord2D(0, 0), &l, 0.0, Coord2D(4, 4));
    EXPECT_EQ(&l.use_ci(), &ctrl);
    EXPECT_TRUE(ctrl.set_val_user(0.25, 200));
    Notify n(1, 0.0);
    ctrl.send_message(n);
    // A user change reaches the manager once, through the final "num" step; the permission and
    // user filter steps leave no entry. The last two entries come from the Notify message.
    EXPECT_EQ(mgr.log, (Log{"num 0.25 200", "pre", "post"}));
}

// Widgets combine listener and highlight roles through virtual bases.
class PotListenerA : public virtual DefaultEventListener
{
};
class PotListenerB : public virtual DefaultEventListener
{
};
// Virtual inheritance leaves a single DefaultEventListener in the object. With two of them,
// passing &l as a listener would be ambiguous and would not compile.
class PotListener : public PotListenerA, public PotListenerB
{
};

TEST(DefaultEventListener, WorksAsAVirtualBase)
{
    PotListener l;
    EmptyCtrl   ctrl(Coord2D(0, 0), &l, 0.0, Coord2D(4, 4));
    EXPECT_EQ(&l.use_ci(), &ctrl);
    EXPECT_TRUE(ctrl.reserve_val(200));
}

// Joins a control with the storage of highlight pictures. The conversion to HighlightInterface in
// the test compiles only while that base is unambiguous in the combined class.
class HighlightedCtrl : public EmptyCtrl, public HighlightMixin
{
};

TEST(HighlightMixin, SlotsAndMask)
{
    HighlightedCtrl             ctrl;
    HighlightInterface&         hl = ctrl;  // reached through the virtual base
    const std::vector<AlphaRGB> pix(4, bgra(1, 2, 3, 4));
    PicData24                   data(Coord2D(2, 2), pix.data());
    Picture                     pic;
    pic.set_data(data);
    // The four slots, 0 to 3, start empty.
    for (int i = 0; i < 4; ++i) { EXPECT_FALSE(hl.has_highlight_pic(i)); }
    hl.set_highlight_pic(3, pic);
    EXPECT_TRUE(hl.has_highlight_pic(3));
    EXPECT_FALSE(hl.has_highlight_pic(2));
    // The slot refers to the same pixel data object and does not duplicate it, so data and pix
    // must outlive their use through the slot.
    EXPECT_EQ(hl.use_highlight_pic(3).get_data(), &data);
    hl.remove_highlight_pic(3);
    EXPECT_FALSE(hl.has_highlight_pic(3));
    // as_const selects the const access, which can be used on an emptied slot and gives a picture
    // without data.
    EXPECT_FALSE(std::as_const(hl).use_highlight_pic(3).has_data());
}

}  // namespace
}  // namespace pengui
