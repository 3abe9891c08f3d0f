/*
 * Runs real modal message boxes through sys::SimpleMessageBox and checks how they look, where they
 * open and which button answers. Because ask() blocks until the box is answered, each test
 * arranges its input beforehand: a present callback records the window while it exists, and an
 * idle callback or a queued script plays the user. The X11 boxes are inspected and clicked through
 * the fixture's second connection, and their pixels are compared with those of the headless back
 * end. The last tests check that BackendSelector installs the matching box back end and that
 * destroying the selected back end removes it.
 */
#include "pengui/x11/X11MsgBox.h"

#include "X11Fixture.h"
#include "pengui/headless/HeadlessBackend.h"
#include "pengui/headless/HeadlessMsgBox.h"
#include "pengui/headless/HeadlessSurface.h"
#include "pengui/x11/BackendSelector.h"
#include "sys/ResourceManager.h"
#include "sys/SimpleMessageBox.h"
#include "sys/VarMac.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace pengui::test
{
namespace
{

// Expected size of the boxes whose size is checked here, and a point on their OK button in window
// coordinates. A change of the box layout has to be followed here.
constexpr Coord2D BOX_SIZE{450, 240};
constexpr Coord2D OK_CENTRE{378, 216};

// The user clicks at pos inside the window, from a connection of their own. Returns at once:
// the box's loop sees the click later.
void click_in_window(Display* user_dpy, Window win, const Coord2D& pos)
{
    // XTest moves the pointer in root coordinates, so pos is translated first: in a window at (95,
    // 80), the point (378, 216) becomes (473, 296).
    Window child = 0;
    int    x = 0, y = 0;
    XTranslateCoordinates(user_dpy, win, DefaultRootWindow(user_dpy), pos.x, pos.y, &x, &y, &child);
    XTestFakeMotionEvent(user_dpy, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(user_dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(user_dpy, 1, False, CurrentTime);
    XSync(user_dpy, False);
}

// The user types Return, from a connection of their own.
void type_return(Display* user_dpy)
{
    const KeyCode kc = XKeysymToKeycode(user_dpy, XK_Return);
    XTestFakeKeyEvent(user_dpy, kc, True, CurrentTime);
    XTestFakeKeyEvent(user_dpy, kc, False, CurrentTime);
    XSync(user_dpy, False);
}

// The boxes read their pictures from the bundle that the build made.
void use_bundle_pictures()
{
    sys::VarMac::use_instance().set_plugin_path(TVX_BUNDLE_DIR);
    sys::ResourceManager::use_instance().set_resource_method(
        sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
}

class X11MsgBoxTest : public X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here. Without this the next lines would use a null backend.
        if (IsSkipped() || HasFatalFailure()) { return; }
        use_bundle_pictures();
        box = std::make_unique<X11MsgBox>(*backend);
        box->install();
    }

    // The same box drawn by the headless back end, answered by Return.
    std::vector<uint32_t> headless_box(const std::string& title, const std::string& text)
    {
        HeadlessMsgBox        headless;
        std::vector<uint32_t> rgb;
        // This takes the place of the X11 box as the installed back end; box->install() below puts
        // the X11 one back before the test goes on.
        headless.install();
        // Queued before ask(), which returns only once the box is answered. 13 is the carriage
        // return.
        headless.key(13);
        headless.set_present_fct(
            [&](const HeadlessSurface& surf)
            {
                // Only the first picture is kept; a later present would append a second frame and
                // spoil the size.
                if (!rgb.empty()) { return; }
                for (int y = 0; y < BOX_SIZE.y; ++y)
                {
                    for (int x = 0; x < BOX_SIZE.x; ++x) { rgb.push_back(surf.get_rgb(x, y)); }
                }
            });
        sys::SimpleMessageBox().ask(title, text, sys::SimpleMessageBox::Type_OK, 0);
        box->install();
        return rgb;
    }

    // Holds a reference to the fixture's backend. Members of the derived class are destroyed
    // before those of the base, so the box goes first.
    std::unique_ptr<X11MsgBox> box;
};

TEST_F(X11MsgBoxTest, OpensWithItsTitleLooksAsHeadlessAndAnswersAClickOnOk)
{
    const std::string           title = "Bank \"Pads\" (read-only)";
    const std::string           text  = "The bank could not be saved.\nIt is kept as it was.";
    const std::vector<uint32_t> want  = headless_box(title, text);
    ASSERT_EQ(want.size(), size_t(BOX_SIZE.x * BOX_SIZE.y));

    Window                win = 0;
    std::vector<uint32_t> shot;
    std::string           shown_title;
    XWindowAttributes     attr = {};
    // The window's top left corner on the screen. On 640 x 480 a box of 450 x 240 should land at
    // (640 - 450) / 2 = 95 and (480 - 240) / 3 = 80.
    Coord2D               place;
    box->set_present_fct(
        [&](const X11Surface& surf)
        {
            // win doubles as the "already recorded" flag: 0 is no window, so later presents change
            // nothing.
            if (win != 0) { return; }
            win  = surf.get_window();
            shot = screenshot(win, BOX_SIZE);
            XGetWindowAttributes(peer.get(), win, &attr);
            Window child = 0;
            XTranslateCoordinates(peer.get(), win, DefaultRootWindow(peer.get()), 0, 0, &place.x,
                                  &place.y, &child);
            char* name_ptr = nullptr;
            if (XFetchName(peer.get(), win, &name_ptr) != 0 && name_ptr != nullptr)
            {
                shown_title = name_ptr;
                XFree(name_ptr);
            }
            // The user clicks OK once the box has waited a few ticks.
        });
    int clicked_at = 0;
    box->set_idle_fct(
        [&](int nbr_idle)
        {
            // Equality rather than >= makes the click happen at one idle count only.
            if (nbr_idle != 5) { return; }
            clicked_at = nbr_idle;
            click_in_window(peer.get(), win, OK_CENTRE);
        });

    EXPECT_EQ(sys::SimpleMessageBox().ask(title, text, sys::SimpleMessageBox::Type_OK, 0), 0);
    ASSERT_NE(win, 0u);
    EXPECT_EQ(Coord2D(attr.width, attr.height), BOX_SIZE);
    EXPECT_EQ(shown_title, title);
    // The alert position of the 640 x 480 screen: centred, a third of the free height above.
    EXPECT_EQ(place, Coord2D(95, 80));
    ASSERT_EQ(shot.size(), want.size());
    size_t diff = 0;
    // as_shown() sends the headless colour through the screen's pixel format, so channels narrower
    // than 8 bits would lose the same precision on both sides.
    for (size_t k = 0; k < shot.size(); ++k) { diff += (shot[k] != as_shown(want[k])) ? 1 : 0; }
    EXPECT_EQ(diff, 0u);
    EXPECT_EQ(clicked_at, 5);
    // Every empty turn of the box's loop waited on the connection first.
    EXPECT_GE(box->get_nbr_null_events(), 5);
    EXPECT_LE(box->get_nbr_null_events(), box->get_nbr_waits());
    // The window is gone.
    sync();
    XWindowAttributes gone   = {};
    // The counter is shared by all tests of the process, so only its growth counts. Asking for the
    // attributes of a destroyed window raises an X error, which count_peer_error() records.
    const int         errors = use_nbr_peer_errors();
    XGetWindowAttributes(peer.get(), win, &gone);
    XSync(peer.get(), False);
    EXPECT_GT(use_nbr_peer_errors(), errors);
}

TEST_F(X11MsgBoxTest, ReturnAnswersTheDefaultButton)
{
    // By the second idle turn the box is up and waiting. Return then picks the default button
    // given to ask(), here 1.
    box->set_idle_fct(
        [&](int nbr_idle)
        {
            if (nbr_idle == 2) { type_return(peer.get()); }
        });
    EXPECT_EQ(
        sys::SimpleMessageBox().ask("Title", "Replace?", sys::SimpleMessageBox::Type_YES_NO, 1), 1);
}

// One row of the close tests: the kind of box, its default button and the answer expected when the
// window manager closes it.
struct CloseCase
{
    // Also becomes the suffix of the test's name, so it must be unique and made of letters and
    // digits.
    const char*                 name;
    sys::SimpleMessageBox::Type type;
    int                         default_button;
    int                         expected;  // the cancelling button, whatever the default
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
// bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class X11MsgBoxClose : public X11MsgBoxTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(X11MsgBoxClose, WindowManagerCloseAnswersTheCancellingButton)
{
    const CloseCase& c         = GetParam();
    Window           win       = 0;
    bool             announced = false;
    box->set_present_fct(
        [&](const X11Surface& surf)
        {
            if (win != 0) { return; }
            win       = surf.get_window();
            // Read from the present callback because the window no longer exists once ask() has
            // returned.
            announced = announces_wm_delete(win);
        });
    box->set_idle_fct(
        [&](int nbr_idle)
        {
            if (nbr_idle == 2) { send_wm_delete(win); }
        });
    EXPECT_EQ(sys::SimpleMessageBox().ask("Overwrite File?", "The file exists.", c.type,
                                          c.default_button),
              c.expected);
    EXPECT_TRUE(announced);
    // The connection lives on: the next window opens.
    EXPECT_FALSE(backend->is_lost());
    // Opening another window needs a working connection, which shows more than the flag alone.
    X11Surface next(*backend, Coord2D(40, 30));
    EXPECT_EQ(next.open_top_level(Coord2D(10, 10)), 0);
}

// The first two rows differ only in the default button and both expect 1, so an answer taken from
// the default would fail the first. A lone OK has no other button and answers 0.
const CloseCase close_case_arr[] = {
    {"YesNoDefaultYes", sys::SimpleMessageBox::Type_YES_NO, 0, 1},
    {"YesNoDefaultNo", sys::SimpleMessageBox::Type_YES_NO, 1, 1},
    {"OkCancel", sys::SimpleMessageBox::Type_OK_CANCEL, 0, 1},
    {"OkAlone", sys::SimpleMessageBox::Type_OK, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Rows, X11MsgBoxClose, ::testing::ValuesIn(close_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11MsgBoxTest, BoxIsTransientForTheTopLevelWindowHoldingTheEditor)
{
    // The host's top-level window holds a frame that holds the editor.
    const Window host_top =
        XCreateSimpleWindow(peer.get(), DefaultRootWindow(peer.get()), 20, 30, 400, 300, 0, 0, 0);
    // The extra level tells the direct parent from the top-level window: the hint must name
    // host_top, not frame.
    const Window frame = XCreateSimpleWindow(peer.get(), host_top, 5, 5, 350, 250, 0, 0, 0);
    XMapWindow(peer.get(), frame);
    XMapWindow(peer.get(), host_top);
    // The windows belong to the peer connection. The server must have created them before the back
    // end's connection uses frame as a parent.
    sync();
    X11Surface editor(*backend, Coord2D(100, 80));
    ASSERT_EQ(editor.open_in(frame, Coord2D(100, 80)), 0);
    Window owner = 0;
    box->set_present_fct(
        [&](const X11Surface& surf)
        {
            // The hint is read while the box is open; once owner is set, later presents skip the
            // request.
            if (owner == 0) { XGetTransientForHint(peer.get(), surf.get_window(), &owner); }
        });
    box->set_idle_fct(
        [&](int nbr_idle)
        {
            if (nbr_idle == 2) { type_return(peer.get()); }
        });
    EXPECT_EQ(sys::SimpleMessageBox().ask("Title", "Text", sys::SimpleMessageBox::Type_OK, 0), 0);
    EXPECT_EQ(owner, host_top);
}

// The back end chosen for the editor also draws the message boxes, and only while it lives.
TEST(BackendSelectorMsgBox, HeadlessChoiceDrawsTheBoxesInItsFrameBuffer)
{
    use_bundle_pictures();
    // Starts from no installed back end, so the pointer compared below can only come from the
    // selector.
    sys::set_msg_box_backend(nullptr);
    {
        // The cast below requires that this display name leads to the headless back end.
        const auto selected = BackendSelector::create(":65000");
        auto*      headless = dynamic_cast<HeadlessBackend*>(selected.get());
        ASSERT_NE(headless, nullptr);
        HeadlessMsgBox* box_ptr = headless->use_msg_box();
        ASSERT_NE(box_ptr, nullptr);
        EXPECT_EQ(sys::use_msg_box_backend(), box_ptr);

        // The default is Cancel: only a box that really opened can answer the click on OK.
        std::vector<uint32_t> rgb;
        box_ptr->set_present_fct(
            [&](const HeadlessSurface& surf)
            {
                if (rgb.empty()) { rgb.push_back(surf.get_rgb(10, 10)); }
            });
        // The click waits in the script until ask() runs the box; is_script_done() later confirms
        // that it was used up.
        box_ptr->click(OK_CENTRE.x, OK_CENTRE.y);
        EXPECT_EQ(sys::SimpleMessageBox().ask("Save", "Replace the bank?",
                                              sys::SimpleMessageBox::Type_OK_CANCEL, 1),
                  0);
        EXPECT_EQ(box_ptr->get_nbr_windows_created(), 1);
        EXPECT_EQ(box_ptr->get_nbr_windows_open(), 0);
        EXPECT_EQ(box_ptr->get_last_title(), "Save");
        EXPECT_EQ(box_ptr->get_last_size(), BOX_SIZE);
        EXPECT_EQ(rgb.size(), 1u);
        EXPECT_TRUE(box_ptr->is_script_done());
    }
    // The selected back end died with the scope above and took its box with it. With none
    // installed, ask() returns 1 here, so the 0 above needed a real click.
    EXPECT_EQ(sys::use_msg_box_backend(), nullptr);
    EXPECT_EQ(sys::SimpleMessageBox().ask("Save", "Replace the bank?",
                                          sys::SimpleMessageBox::Type_OK_CANCEL, 1),
              1);
}

// Creates no box of its own, unlike X11MsgBoxTest, because the back end made by the selector
// brings one.
class X11SelectorMsgBoxTest : public X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) { return; }
        use_bundle_pictures();
    }
};

TEST_F(X11SelectorMsgBoxTest, X11ChoiceOpensTheBoxesOnItsDisplay)
{
    // A further connection to the same server, separate from the fixture's backend; the peer can
    // still inspect its windows, since window ids hold for the whole server.
    auto  selected = BackendSelector::create(server->get_display().c_str());
    auto* x11      = dynamic_cast<X11Backend*>(selected.get());
    ASSERT_NE(x11, nullptr);
    X11MsgBox* box_ptr = x11->use_msg_box();
    ASSERT_NE(box_ptr, nullptr);
    EXPECT_EQ(sys::use_msg_box_backend(), box_ptr);

    Window            win  = 0;
    XWindowAttributes attr = {};
    box_ptr->set_present_fct(
        [&](const X11Surface& surf)
        {
            if (win != 0) { return; }
            win = surf.get_window();
            XGetWindowAttributes(peer.get(), win, &attr);
        });
    box_ptr->set_idle_fct(
        [&](int nbr_idle)
        {
            // The click needs the window recorded by the present callback; without one there is
            // nothing to translate the position from.
            if (nbr_idle == 2 && win != 0) { click_in_window(peer.get(), win, OK_CENTRE); }
        });
    // The default is Cancel: the click on OK in the window answers.
    EXPECT_EQ(sys::SimpleMessageBox().ask("Save", "Replace the bank?",
                                          sys::SimpleMessageBox::Type_OK_CANCEL, 1),
              0);
    ASSERT_NE(win, 0u);
    EXPECT_EQ(Coord2D(attr.width, attr.height), BOX_SIZE);

    selected.reset();
    EXPECT_EQ(sys::use_msg_box_backend(), nullptr);
}

}  // namespace
}  // namespace pengui::test
