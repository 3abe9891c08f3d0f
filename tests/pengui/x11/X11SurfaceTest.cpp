/*
 * Checks that X11Surface and X11Backend cope with a window that is never mapped and with a server
 * that goes away. The peer connection intercepts map requests to hold windows unmapped, or the
 * server is stopped outright; the waits must then end and the back end must report a lost
 * connection only in the second case.
 */
#include "X11Fixture.h"

#include <cerrno>
#include <fcntl.h>

namespace pengui::test
{
namespace
{

// The user's connection plays a window manager that keeps top-level windows unmapped: it takes
// their map requests and does nothing.
class X11Redirected : public X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) { return; }
        // From here on, maps of top-level windows by other clients arrive as MapRequest events.
        // The peer's own XMapWindow is still carried out, which lets a test give in later.
        XSelectInput(peer.get(), DefaultRootWindow(peer.get()), SubstructureRedirectMask);
        sync();
    }
    // Takes MapRequest events off the queue up to the match, so a request is reported once.
    bool has_map_request(Window win)
    {
        sync();
        XEvent xev;
        while (XCheckTypedEvent(peer.get(), MapRequest, &xev))
        {
            if (xev.xmaprequest.window == win) { return true; }
        }
        return false;
    }
};

TEST_F(X11Redirected, WaitForAMapThatNeverComesEnds)
{
    X11Surface box(*backend, Coord2D(40, 30));
    ASSERT_EQ(box.open_top_level(Coord2D(10, 10)), 0);
    EXPECT_FALSE(box.wait_mapped(0.2));
    ASSERT_TRUE(has_map_request(box.get_window()));
    EXPECT_FALSE(backend->is_lost());

    // The window manager gives in: the next wait sees the map.
    XMapWindow(peer.get(), box.get_window());
    sync();
    EXPECT_TRUE(box.wait_mapped());
}

TEST_F(X11Redirected, LostServerEndsTheWaitForAMap)
{
    X11Surface box(*backend, Coord2D(40, 30));
    ASSERT_EQ(box.open_top_level(Coord2D(10, 10)), 0);
    ASSERT_TRUE(has_map_request(box.get_window()));
    server->stop();
    EXPECT_FALSE(box.wait_mapped());
    EXPECT_TRUE(backend->is_lost());
}

TEST_F(X11Fixture, LostConnectionIsClosedWithTheBackEnd)
{
    const int fd = ConnectionNumber(dpy());
    server->stop();
    // The loss may not show in the first round, so a few are allowed, but bounded.
    for (int k = 0; k < 3 && !backend->is_lost(); ++k)
    {
        backend->fetch_events();
        backend->wait_connection(1.0);
    }
    ASSERT_TRUE(backend->is_lost());
    // A lost connection keeps its descriptor open until the back end is destroyed.
    ASSERT_NE(::fcntl(fd, F_GETFD), -1);
    backend.reset();
    errno = 0;
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace pengui::test
