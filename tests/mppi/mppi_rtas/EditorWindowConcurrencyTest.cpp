// The product's editor in tvx-host's own X11 window on a private Xvfb, with the host's audio thread
// rendering while the test plays the user through XTest. The screen is read with XGetImage, the
// host is driven and answered line by line; every wait is on an answer or an X event.

// Before the X headers, whose macros (None, Bool) clash with names in these.
#include <gtest/gtest.h>

#include "RtasTestRoots.h"
#include "editor/EditorRig.h"
#include "editor/ZdmGuiLayout.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/hp/HPMainMgr.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/headless/HeadlessSurface.h"
#include "pengui/menu/PopupMenu.h"
#include "pengui/pic/ApicFile.h"
#include "pengui/win/RenderingBufferMachO.h"
#include "pengui/x11/X11Backend.h"
#include "pengui/x11/X11MenuPresenter.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "sys/PngWriter.h"
#include "zd_lib/param/ParamVolumeMixin.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <typeinfo>
#include <unistd.h>
#include <string_view>
#include <vector>

extern char** environ;

namespace editor_window_concurrency_test
{
namespace
{

constexpr int    EDITOR_W       = 602;
constexpr int    EDITOR_H       = 402;
constexpr int    ANSWER_TIMEOUT = 120000;  // ms: sanitizer builds load the bundle slowly
constexpr int    MAX_SYNCS      = 300;     // idle-pass round trips a picture may take to appear
// 50 ms looks at the screen while a menu or a box holds the editor's thread (no sync answers
// then): 30 s, for a loaded machine under ThreadSanitizer.
constexpr int    MAX_LOOKS      = 600;
constexpr double KNOB_HEIGHT    = 256;     // pixels of drag for the knob's whole range
// A note of 1 s, measured over 2 s: its release has ended within the stretch.
const char* const NOTE = "2 60 100 1";

// tvx-host in its window mode: commands on its input, one answer a line on its output.
class HostProcess
{
public:
    HostProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& err_path)
    {
        // A host that died answers a write with an error, not with a signal that would end this
        // program before the failure, the host's errors and the plug-in's log are printed.
        _prev_pipe_handler = std::signal(SIGPIPE, SIG_IGN);
        int in_fd[2]  = {-1, -1};
        int out_fd[2] = {-1, -1};
        if (::pipe2(in_fd, O_CLOEXEC) != 0 || ::pipe2(out_fd, O_CLOEXEC) != 0) { return; }
        std::vector<std::string> env_arr;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string kv(*e);
            const std::string name = kv.substr(0, kv.find('='));
            const bool        replaced =
                std::any_of(env.begin(), env.end(),
                            [&](const std::string& o) { return o.substr(0, o.find('=')) == name; });
            if (!replaced) { env_arr.push_back(kv); }
        }
        env_arr.insert(env_arr.end(), env.begin(), env.end());
        std::vector<char*>       argv_c;
        std::vector<char*>       env_c;
        std::vector<std::string> argv_copy = argv;
        for (std::string& a : argv_copy) { argv_c.push_back(a.data()); }
        argv_c.push_back(nullptr);
        for (std::string& e : env_arr) { env_c.push_back(e.data()); }
        env_c.push_back(nullptr);
        posix_spawn_file_actions_t act;
        posix_spawn_file_actions_init(&act);
        posix_spawn_file_actions_adddup2(&act, in_fd[0], 0);
        posix_spawn_file_actions_adddup2(&act, out_fd[1], 1);
        posix_spawn_file_actions_addopen(&act, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const int ret = ::posix_spawn(&_pid, argv_c[0], &act, nullptr, argv_c.data(), env_c.data());
        posix_spawn_file_actions_destroy(&act);
        ::close(in_fd[0]);
        ::close(out_fd[1]);
        _in_fd  = in_fd[1];
        _out_fd = out_fd[0];
        if (ret != 0) { _pid = -1; }
    }
    ~HostProcess()
    {
        if (_in_fd >= 0) { ::close(_in_fd); }
        if (_pid > 0)
        {
            ::kill(_pid, SIGKILL);
            int st = 0;
            ::waitpid(_pid, &st, 0);
        }
        if (_out_fd >= 0) { ::close(_out_fd); }
        std::signal(SIGPIPE, _prev_pipe_handler);
    }
    HostProcess(const HostProcess&)            = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool is_started() const noexcept { return _pid > 0; }
    // Readable when an answer line may have come (one may also wait in the buffer).
    int get_out_fd() const noexcept { return _out_fd; }

    void send(const std::string& line)
    {
        const std::string txt = line + "\n";
        const ssize_t n   = ::write(_in_fd, txt.data(), txt.size());
        const int     err = errno;
        ASSERT_EQ(n, ssize_t(txt.size())) << "the host no longer reads its commands: "
                                          << std::strerror(err);
    }
    // The next answer line; empty when the host fell silent or ended.
    std::string read_line()
    {
        while (true)
        {
            const size_t nl = _buf.find('\n');
            if (nl != std::string::npos)
            {
                std::string line = _buf.substr(0, nl);
                _buf.erase(0, nl + 1);
                return line;
            }
            pollfd pfd{_out_fd, POLLIN, 0};
            if (::poll(&pfd, 1, ANSWER_TIMEOUT) <= 0) { return ""; }
            char          chunk[1024];
            const ssize_t n = ::read(_out_fd, chunk, sizeof(chunk));
            if (n <= 0) { return ""; }
            _buf.append(chunk, size_t(n));
        }
    }
    std::string ask(const std::string& cmd)
    {
        send(cmd);
        return read_line();
    }
    // Input closed, then the exit status; -1 when it had to be killed.
    int finish()
    {
        ::close(_in_fd);
        _in_fd = -1;
        while (!read_line().empty()) {}
        int st = 0;
        if (::waitpid(_pid, &st, 0) != _pid) { return -1; }
        _pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }

private:
    pid_t       _pid    = -1;
    int         _in_fd  = -1;
    int         _out_fd = -1;
    std::string _buf;
    void (*_prev_pipe_handler)(int) = SIG_DFL;
};

// An editor picture from the bundle: 0x00RRGGBB pixels, whether each is opaque, whether drawn.
struct Pic
{
    int                   w = 0;
    int                   h = 0;
    std::vector<uint32_t> rgb;
    std::vector<bool>     opaque;
    std::vector<bool>     visible;  // drawn at all
};

Pic load_pic(const std::string& name)
{
    const std::string path =
        std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/apic2/" + name + ".apic";
    std::ifstream     f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const pengui::ApicFile apic(name.c_str(), bytes.data(), long(bytes.size()));
    Pic                    p;
    p.w = apic.get_size().x;
    p.h = apic.get_size().y;
    if (apic.get_depth() != 24) { throw std::runtime_error(name + ": not a 24-bit picture"); }
    const auto* px = reinterpret_cast<const pengui::AlphaRGB*>(apic.get_image_ptr());
    for (int i = 0; i < p.w * p.h; ++i)
    {
        p.rgb.push_back(uint32_t(px[i].r) << 16 | uint32_t(px[i].g) << 8 | px[i].b);
        p.opaque.push_back(apic.get_type() == pengui::ApicFile::Type_OPAQUE || px[i].a == 255);
        p.visible.push_back(apic.get_type() == pengui::ApicFile::Type_OPAQUE || px[i].a != 0);
    }
    return p;
}

// Frame k of the master volume knob's strip (its first 32 names have three digits).
std::string kn_37_frame(int k)
{
    char txt[16];
    std::snprintf(txt, sizeof(txt), (k < 32) ? "kn_37_%03d" : "kn_37_%d", k);
    return txt;
}

// The knob's frame for a value: 128 frames, one turn counter-clockwise from 0.625 turn, the
// value spanning -0.75 turn from the same start.
int kn_37_frame_of(double v)
{
    const double f = 0.5 / 128 + ((0.625 - 0.75 * v) - 0.625) / -1.0;
    return int(std::floor((f - std::floor(f)) * 128));
}

double gain_db(double v)
{
    return 20 * std::log10(zd_lib::ParamVolumeMixin<10>::conv_n_to_d(float(v)));
}

struct Rect
{
    int x1, y1, x2, y2;
};

// Group origins of the layout: item 0 (tempo and info) at (0, 0), item 1 (master) at (415, 0),
// item 2 (configuration) at (467, 61), item 3 (Malvarin and presets) at (467, 132), item 4
// (keyboard) at (0, 303), the pane area (browser pane) at (0, 61).
struct Origin
{
    int x;
    int y;
};
constexpr Origin TEMPO{0, 0};
constexpr Origin MASTER{415, 0};
constexpr Origin CONFIG{467, 61};
constexpr Origin MALVARIN{467, 132};
constexpr Origin KBD{0, 303};
constexpr Origin PANE{0, 61};

// A control as the layout places it: the picture shown at rest, its top-left corner in the window
// (group origin + control position - hot point), and the hit box in the window.
struct PlacedPic
{
    const char* what;
    const char* pic;
    int         x;
    int         y;
    Rect        hit;
    int         row_beg;  // rows above are covered by a neighbour drawn later
};

// Worked out by hand from the layout's group origins (above).
const PlacedPic PLACED_ARR[] = {
    // Setup button at (275, 19), hot point (0, 0), box (0, 0, 36, 15).
    {"setup button", "pb_108_0", 275, 19, {275, 19, 311, 34}, 0},
    // Preset button 0 at (8, 79) in item 3, hot point (-2, -4), box (2, 3, 19, 18). Button 1, at
    // (16, 65), overlaps its top row.
    {"preset button 0", "pb_132_0", 477, 215, {477, 214, 494, 229}, 1},
    // Memory switch at (63, 37) in item 3, hot point (-1, 0), box (1, -1, 61, 19).
    {"memory switch", "ff_47_0", 531, 169, {531, 168, 591, 188}, 0},
    // Preset selector at (10, 30) in item 3, hot point (0, 0), box (0, 0, 17, 15).
    {"preset selector", "pb_106_0", 477, 162, {477, 162, 494, 177}, 0},
    // Panic button at (85, 31) in item 2 (467, 61), hot point (0, -3), box (0, 0, 27, 32).
    {"panic button", "pb_157_0", 552, 95, {552, 92, 579, 124}, 0},
    // Keyboard hold at (43, 15) in item 4, hot point (0, 0), box (0, -2, 15, 29).
    {"keyboard hold", "ff_48_0", 43, 318, {43, 316, 58, 347}, 0},
    // Piano key C of note 60: the piano at (56, 15) in item 4, the key at 86 x 5 - 233 = 197,
    // hot point (-1, -1); only its lower part, below the black keys (49 pixels). The box is the
    // piano's (0, 0, 407, 77): the key's picture reaches under its black neighbours.
    {"piano key 60", "pb_148_0", 254, 319, {56, 318, 463, 395}, 49},
    // VU needles at (76, 75) and (156, 75) in item 1, their hubs (cover) round (23, 27) over the
    // needles' feet, hit box (-23, -59, 51, 1), the right one's (-23, -59, 27, 1).
    {"left VU hub", "vn_15_o", 468, 48, {468, 16, 542, 76}, 0},
    {"right VU hub", "vn_16_o", 548, 48, {548, 16, 598, 76}, 0},
    // Channel and polyphony spins at (61, 24) and (61, 52) in item 2, box (-13, -7, 3, 8): up
    // arrow round (13, 6), down arrow round (13, -2), both released.
    {"channel spin up", "sp_07_up_0", 515, 79, {515, 78, 531, 93}, 0},
    {"channel spin down", "sp_07_dwn_0", 515, 87, {515, 78, 531, 93}, 0},
    {"polyphony spin up", "sp_07_up_0", 515, 107, {515, 106, 531, 121}, 0},
    {"polyphony spin down", "sp_07_dwn_0", 515, 115, {515, 106, 531, 121}, 0},
    // Browser buttons in the pane (0, 61), released, round (1, 1): save at (319, 27), save as at
    // (319, 67), auto-scan at (319, 121), refresh at (260, 17).
    {"browser save button", "pb_147_0", 318, 87, {318, 87, 330, 125}, 0},
    {"browser save-as button", "pb_146_0", 318, 127, {318, 127, 330, 180}, 0},
    {"browser autoscan button", "pb_158_0", 318, 181, {318, 181, 330, 266}, 0},
    {"browser refresh button", "pb_144_0", 259, 77, {259, 77, 315, 89}, 0},
};

// Every control the opened editor shows: its group, its position in the group (where its hot
// point lands) and its hit box around that position, which holds all it draws (a redraw repaints
// the box only). With the output silent, the meters rest.
struct LayoutCtrl
{
    const char* what;
    Origin      org;
    int         x;
    int         y;
    Rect        box;

    int  win_x() const noexcept { return org.x + x; }
    int  win_y() const noexcept { return org.y + y; }
    Rect win_hit() const noexcept
    {
        return Rect{win_x() + box.x1, win_y() + box.y1, win_x() + box.x2, win_y() + box.y2};
    }
};

// The browser's name box is never shown and its load button lies below the pane (y 9999): neither
// is here.
const LayoutCtrl LAYOUT_ARR[] = {
    {"tempo box", TEMPO, 322, 22, {0, 0, 50, 10}},
    {"setup button", TEMPO, 275, 19, {0, 0, 36, 15}},
    {"master volume knob", MASTER, 21, 26, {-25, -22, 24, 26}},
    {"left VU needle", MASTER, 76, 75, {-23, -59, 51, 1}},
    {"right VU needle", MASTER, 156, 75, {-23, -59, 27, 1}},
    {"clip LED", MASTER, 116, 40, {-8, -8, 9, 9}},
    {"browser tree", PANE, 23, 31, {0, 0, 279, 205}},
    {"browser scroll bar", PANE, 303, 26, {0, 0, 16, 210}},
    {"browser autoscan button", PANE, 319, 121, {-1, -1, 11, 84}},
    {"browser refresh button", PANE, 260, 17, {-1, -1, 55, 11}},
    {"browser root box", PANE, 19, 12, {0, 0, 244, 10}},
    {"browser save-as button", PANE, 319, 67, {-1, -1, 11, 52}},
    {"browser author box", PANE, 340, 133, {0, 0, 120, 10}},
    {"browser notes line 0", PANE, 340, 159, {0, 0, 120, 10}},
    {"browser notes line 1", PANE, 340, 169, {0, 0, 120, 10}},
    {"browser notes line 2", PANE, 340, 179, {0, 0, 120, 10}},
    {"browser notes line 3", PANE, 340, 189, {0, 0, 120, 10}},
    {"browser notes line 4", PANE, 340, 199, {0, 0, 120, 10}},
    {"browser notes line 5", PANE, 340, 209, {0, 0, 120, 10}},
    {"browser notes line 6", PANE, 340, 219, {0, 0, 120, 10}},
    {"browser notes line 7", PANE, 340, 229, {0, 0, 120, 10}},
    {"browser synth filter", PANE, 342, 55, {-7, -6, 8, 12}},
    {"browser sample filter", PANE, 342, 72, {-7, -6, 8, 12}},
    {"browser MIDI filter", PANE, 342, 106, {-7, -6, 8, 12}},
    {"browser filter filter", PANE, 342, 89, {-7, -6, 8, 12}},
    {"browser save button", PANE, 319, 27, {-1, -1, 11, 37}},
    {"browser light 0", PANE, 403, 18, {-8, -8, 9, 9}},
    {"browser light 1", PANE, 432, 18, {-8, -8, 9, 9}},
    {"piano", KBD, 56, 15, {0, 0, 407, 77}},
    {"keyboard hold", KBD, 43, 15, {0, -2, 15, 29}},
    {"keyboard range switch", KBD, 43, 50, {0, 0, 15, 47}},
    {"pitch wheel", KBD, 8, 19, {-1, -4, 14, 75}},
    {"modulation wheel", KBD, 26, 19, {-1, -4, 14, 75}},
    // The Malvarin zone's twelve LEDs over the octave of offset 3: 86 x 3 - 177 = 81 plus each
    // semitone's place; the white keys' LEDs end on the window's last row.
    {"keyboard LED 0", KBD, 84, 89, {0, 0, 7, 10}},
    {"keyboard LED 1", KBD, 91, 13, {0, 0, 7, 10}},
    {"keyboard LED 2", KBD, 97, 89, {0, 0, 7, 10}},
    {"keyboard LED 3", KBD, 105, 13, {0, 0, 7, 10}},
    {"keyboard LED 4", KBD, 109, 89, {0, 0, 7, 10}},
    {"keyboard LED 5", KBD, 121, 89, {0, 0, 7, 10}},
    {"keyboard LED 6", KBD, 127, 13, {0, 0, 7, 10}},
    {"keyboard LED 7", KBD, 133, 89, {0, 0, 7, 10}},
    {"keyboard LED 8", KBD, 141, 13, {0, 0, 7, 10}},
    {"keyboard LED 9", KBD, 146, 89, {0, 0, 7, 10}},
    {"keyboard LED 10", KBD, 154, 13, {0, 0, 7, 10}},
    {"keyboard LED 11", KBD, 159, 89, {0, 0, 7, 10}},
    {"polyphony spin", CONFIG, 61, 52, {-13, -7, 3, 8}},
    {"panic button", CONFIG, 85, 31, {0, 0, 27, 32}},
    {"channel spin", CONFIG, 61, 24, {-13, -7, 3, 8}},
    {"polyphony box", CONFIG, 11, 50, {0, 0, 35, 10}},
    {"channel box", CONFIG, 11, 22, {0, 0, 35, 10}},
    {"preset button 0", MALVARIN, 8, 79, {2, 3, 19, 18}},
    {"preset button 1", MALVARIN, 16, 65, {2, 3, 19, 18}},
    {"preset button 2", MALVARIN, 24, 79, {2, 3, 19, 18}},
    {"preset button 3", MALVARIN, 32, 65, {2, 3, 19, 18}},
    {"preset button 4", MALVARIN, 40, 79, {2, 3, 19, 18}},
    {"preset button 5", MALVARIN, 56, 79, {2, 3, 19, 18}},
    {"preset button 6", MALVARIN, 64, 65, {2, 3, 19, 18}},
    {"preset button 7", MALVARIN, 72, 79, {2, 3, 19, 18}},
    {"preset button 8", MALVARIN, 80, 65, {2, 3, 19, 18}},
    {"preset button 9", MALVARIN, 88, 79, {2, 3, 19, 18}},
    {"preset button 10", MALVARIN, 96, 65, {2, 3, 19, 18}},
    {"preset button 11", MALVARIN, 104, 79, {2, 3, 19, 18}},
    {"preset scope button", MALVARIN, 54, 52, {2, 3, 19, 18}},
    {"memory switch", MALVARIN, 63, 37, {1, -1, 61, 19}},
    {"preset name box", MALVARIN, 11, 20, {0, 0, 112, 10}},
    {"preset selector", MALVARIN, 10, 30, {0, 0, 17, 15}},
    {"Malvarin type knob", MALVARIN, 69, 149, {-43, -42, 46, 44}},
    {"Malvarin offset knob", MALVARIN, 32, 236, {-16, -14, 17, 19}},
    {"Malvarin menu anchor (empty)", MALVARIN, 0, 0, {0, 0, 1, 1}},
    {"Malvarin menu anchor (empty)", MALVARIN, 0, 0, {0, 0, 1, 1}},
    {"Malvarin time knob", MALVARIN, 97, 236, {-16, -14, 17, 19}},
    {"Malvarin type box", MALVARIN, 5, 201, {0, 0, 122, 12}},
    {"Malvarin offset box", MALVARIN, 17, 253, {0, 0, 30, 12}},
    {"Malvarin time box", MALVARIN, 61, 253, {0, 0, 41, 12}},
    {"Malvarin time unit box", MALVARIN, 102, 253, {0, 0, 25, 12}},
};

// Backgrounds of the layout: bkg_56 across the top strip, bkg_57 the pane area down to y 311,
// bkg_58 below it, bkg_59 the right column.
struct PlacedBkg
{
    const char* pic;
    int         x;
    int         y;
};
const PlacedBkg BKG_ARR[] = {
    {"bkg_56", 0, 0}, {"bkg_57", 0, 61}, {"bkg_58", 0, 311}, {"bkg_59", 467, 61}};

// A control the editor shows, as the code places it: its hot point and hit box in the window.
struct LiveCtrl
{
    std::string what;
    int         x;
    int         y;
    Rect        hit;
};

void collect_live(const pengui::CtrlGroupItem& cgi, std::vector<LiveCtrl>& ctrl_arr)
{
    if (!cgi.is_shown()) { return; }
    for (int k = 0; k < cgi.get_nbr_controls(); ++k)
    {
        const pengui::ControlInterface& c = *cgi.use_control(k);
        if (!c.is_shown()) { continue; }
        const pengui::Rect b = c.get_box() + c.get_coord();
        ctrl_arr.push_back(
            {typeid(c).name(), c.get_coord().x, c.get_coord().y, Rect{b.x1, b.y1, b.x2, b.y2}});
    }
    for (int k = 0; k < cgi.get_nbr_groups(); ++k) { collect_live(*cgi.use_group(k), ctrl_arr); }
}

void collect_live(const pengui::SPTreeNodeInterface& node, std::vector<LiveCtrl>& ctrl_arr)
{
    if (const auto* cgi_ptr = dynamic_cast<const pengui::CtrlGroupItem*>(&node))
    {
        collect_live(*cgi_ptr, ctrl_arr);
    }
    else if (const auto* split_ptr = dynamic_cast<const pengui::SPTreeSplit*>(&node))
    {
        for (int k = 0; k < split_ptr->get_nbr_subdivs(); ++k)
        {
            collect_live(*split_ptr->use_subdiv(k), ctrl_arr);
        }
    }
}

class EditorWindowConcurrency : public ::testing::Test
{
protected:
    // tvx-host's options besides the bundle, the plug-in type and the window.
    virtual std::vector<std::string> get_host_args() const { return {}; }
    virtual std::string              get_bundle_dir() const { return TVX_BUNDLE_DIR; }

    void SetUp() override
    {
        if (!tvx::test::XvfbServer::is_available())
        {
            const char* ci_ptr = std::getenv("CI");
            if (ci_ptr != nullptr && std::string(ci_ptr) == "true")
            {
                FAIL() << "Xvfb is not installed (package xvfb)";
            }
            GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
        }
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        _server = std::make_unique<tvx::test::XvfbServer>("800x600x24");
        ASSERT_TRUE(_server->is_running());
        _peer = XOpenDisplay(_server->get_display().c_str());
        ASSERT_NE(_peer, nullptr);
        int ev = 0, err = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(_peer, &ev, &err, &major, &minor));
        XSelectInput(_peer, DefaultRootWindow(_peer), SubstructureNotifyMask);

        // The factory samples where an installation puts them: a preset missing its samples
        // would ask the user about them in a box of its own.
        std::filesystem::create_directories(_roots.get_library() + "/Vantrel/TessaronVX");
        std::filesystem::create_directory_symlink(
            TVX_FACTORY_SAMPLES, _roots.get_library() + "/Vantrel/TessaronVX/samples");
        std::vector<std::string> env = _roots.env();
        env.push_back("DISPLAY=" + _server->get_display());
        std::vector<std::string> argv{TVX_HOST_EXE, get_bundle_dir(), "--type", "msRT", "--window"};
        const std::vector<std::string> more = get_host_args();
        argv.insert(argv.end(), more.begin(), more.end());
        _host = std::make_unique<HostProcess>(argv, env, _roots.get_path() + "/host_err.txt");
        ASSERT_TRUE(_host->is_started());
        const std::string open = _host->read_line();
        ASSERT_EQ(open.rfind("ok open 602 x 402 window ", 0), 0u) << open << host_err();
        _win = Window(std::stoul(open.substr(open.rfind(' ') + 1)));
        sync_host();
    }

    void TearDown() override
    {
        if (_host)
        {
            // Quit with the editor open: detached, audio stopped, instance deleted, in order.
            EXPECT_EQ(_host->ask("quit").rfind("ok quit after ", 0), 0u) << host_err();
            EXPECT_EQ(_host->finish(), 0) << host_err();
            const std::string log = tvx::test::read_file(_roots.get_log_file());
            EXPECT_EQ(log.find("\tERROR\tRtasMacProcess"), std::string::npos);
            if (HasFailure())
            {
                // What the plug-in warned about, for the failure's reader.
                std::istringstream in(log);
                for (std::string line; std::getline(in, line);)
                {
                    if (line.find("\tWARNING\t") != std::string::npos ||
                        line.find("\tERROR\t") != std::string::npos)
                    {
                        std::cout << line.substr(0, 200) << "\n";
                    }
                }
            }
            _host.reset();
        }
        if (_peer != nullptr) { XCloseDisplay(_peer); }
    }

    std::string host_err() const
    {
        return "\nhost errors: " + tvx::test::read_file(_roots.get_path() + "/host_err.txt");
    }

    // Answers once the editor has had two idle passes: what the user sent before has been seen.
    void sync_host()
    {
        XSync(_peer, False);
        const std::string a = _host->ask("sync");
        ASSERT_EQ(a.rfind("ok sync ", 0), 0u) << a << host_err();
    }

    // Presses the setup button: the menu opens on the press and holds the editor's thread until
    // it closes. Answers the menu, its place and its picture; 0 when no menu came.
    Window open_setup_menu(XWindowAttributes& wa, std::vector<uint32_t>& scr)
    {
        move(293, 26);
        button(true);
        const Window menu = wait_mapped();
        button(false);
        if (menu == 0 || XGetWindowAttributes(_peer, menu, &wa) == 0) { return 0; }
        // Mapped first, drawn next: its frame shows once the toolkit has drawn it.
        for (int k = 0; k < MAX_LOOKS; ++k)
        {
            scr = screenshot(menu, wa.width, wa.height);
            if (!scr.empty() && scr[0] == pengui::X11MenuPresenter::FRAME_RGB &&
                scr[size_t(wa.width + 1)] != 0)
            {
                break;
            }
            pollfd pfd{ConnectionNumber(_peer), POLLIN, 0};
            ::poll(&pfd, 1, 50);
        }
        return menu;
    }

    // "About..." chosen in the setup menu: answers the box it opens and its place, 0 when none
    // came.
    Window open_about_box(XWindowAttributes& menu_wa, XWindowAttributes& box_wa)
    {
        std::vector<uint32_t> menu_scr;
        if (open_setup_menu(menu_wa, menu_scr) == 0) { return 0; }
        move(menu_wa.x + 30, menu_wa.y + pengui::X11MenuPresenter::BORDER +
                                 pengui::X11MenuPresenter::LINE_HEIGHT / 2);
        button(true);
        button(false);
        const Window box = wait_mapped();
        if (box == 0 || XGetWindowAttributes(_peer, box, &box_wa) == 0) { return 0; }
        return box;
    }

    std::vector<uint32_t> screenshot(Window win, int w, int h) { return screenshot(win, 0, 0, w, h); }
    std::vector<uint32_t> screenshot(Window win, int x, int y, int w, int h)
    {
        XSync(_peer, False);
        std::vector<uint32_t> rgb;
        XImage* img = XGetImage(_peer, win, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (img == nullptr) { return rgb; }
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const unsigned long p = XGetPixel(img, x, y);
                // 24-bit TrueColor: the masks are whole bytes.
                rgb.push_back(uint32_t((p & img->red_mask) >> 16) << 16 |
                              uint32_t((p & img->green_mask) >> 8) << 8 |
                              uint32_t(p & img->blue_mask));
            }
        }
        XDestroyImage(img);
        return rgb;
    }
    std::vector<uint32_t> shot() { return screenshot(_win, EDITOR_W, EDITOR_H); }

    // Kept for review, never compared: in $TVX_ARTEFACT_DIR, else in the build's artefacts/.
    static void save_png(const char* name, const std::vector<uint32_t>& rgb, int w, int h)
    {
        std::vector<uint8_t> bytes;
        for (uint32_t p : rgb)
        {
            bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
        const char*       env_ptr = std::getenv("TVX_ARTEFACT_DIR");
        const std::string dir =
            (env_ptr != nullptr && *env_ptr != '\0') ? env_ptr : TVX_ARTEFACT_DIR;
        std::filesystem::create_directories(dir);
        EXPECT_EQ(sys::write_png_rgb(dir + "/" + name, uint32_t(w), uint32_t(h), bytes.data()), 0);
    }

    // Pixels of the picture's opaque part (rows from row_beg) that differ from the screen when
    // its top-left corner lies at (x, y).
    static int count_misses(const std::vector<uint32_t>& scr, const Pic& p, int x, int y,
                            int row_beg = 0, const Rect& skip = Rect{0, 0, 0, 0})
    {
        int nbr = 0;
        for (int py = row_beg; py < p.h; ++py)
        {
            for (int px = 0; px < p.w; ++px)
            {
                if (x + px >= skip.x1 && x + px < skip.x2 && y + py >= skip.y1 && y + py < skip.y2)
                {
                    continue;
                }
                const size_t i = size_t(py * p.w + px);
                if (p.opaque[i] && scr[size_t((y + py) * EDITOR_W + x + px)] != p.rgb[i]) { ++nbr; }
            }
        }
        return nbr;
    }
    // The frame of the knob's strip closest to what the screen shows: smallest mean difference
    // over the frame's opaque pixels (the frame is drawn turned by the rest of its angle).
    int shown_knob_frame(const std::vector<uint32_t>& scr)
    {
        if (_knob_frames.empty())
        {
            for (int k = 0; k < 128; ++k) { _knob_frames.push_back(load_pic(kn_37_frame(k))); }
        }
        int    best     = -1;
        double best_err = 1e30;
        for (int k = 0; k < 128; ++k)
        {
            const Pic& p   = _knob_frames[size_t(k)];
            double     err = 0;
            int        nbr = 0;
            for (int i = 0; i < p.w * p.h; ++i)
            {
                if (!p.opaque[size_t(i)]) { continue; }
                const uint32_t s = scr[size_t((KNOB_Y + i / p.w) * EDITOR_W + KNOB_X + i % p.w)];
                const uint32_t e = p.rgb[size_t(i)];
                for (int sh = 0; sh < 24; sh += 8)
                {
                    err += std::abs(int((s >> sh) & 0xFF) - int((e >> sh) & 0xFF));
                }
                ++nbr;
            }
            err /= std::max(nbr, 1);
            if (err < best_err)
            {
                best_err = err;
                best     = k;
            }
        }
        return best;
    }
    // Syncs with the host until the screen satisfies done; false when it never does.
    bool wait_screen(const std::function<bool(const std::vector<uint32_t>&)>& done)
    {
        for (int k = 0; k < MAX_SYNCS; ++k)
        {
            if (done(shot())) { return true; }
            sync_host();
        }
        return false;
    }
    // Syncs until the rectangle's pixels stay the same over several idle passes.
    void wait_still(const Rect& r)
    {
        auto part = [&](const std::vector<uint32_t>& scr)
        {
            std::vector<uint32_t> v;
            for (int y = r.y1; y < r.y2; ++y)
            {
                v.insert(v.end(), scr.begin() + y * EDITOR_W + r.x1,
                         scr.begin() + y * EDITOR_W + r.x2);
            }
            return v;
        };
        std::vector<uint32_t> prev = part(shot());
        int                   same = 0;
        for (int k = 0; k < MAX_SYNCS && same < 8; ++k)
        {
            sync_host();
            std::vector<uint32_t> cur = part(shot());
            same                      = (cur == prev) ? same + 1 : 0;
            prev                      = std::move(cur);
        }
        EXPECT_GE(same, 8) << "the area kept changing";
    }

    struct Render
    {
        double peak = -1;
        double rms  = -1;
    };
    // render FILE SECONDS [KEY VELOCITY HOLD]: the levels the host reports.
    Render render(const std::string& args)
    {
        const std::string  a = _host->ask("render " + _roots.get_path() + "/r.wav " + args);
        Render             r;
        std::istringstream in(a.substr(a.find(" peak ") + 1));
        std::string        word;
        in >> word >> r.peak >> word >> r.rms;
        EXPECT_EQ(a.rfind("ok render ", 0), 0u) << a << host_err();
        return r;
    }

    // Renders short stretches until the output is silent: the last note's tail has ended.
    Render wait_silence()
    {
        Render r;
        for (int k = 0; k < 40; ++k)
        {
            r = render("0.25");
            if (r.peak < 1e-4) { break; }
        }
        EXPECT_LT(r.peak, 1e-4) << "the sound never ends";
        return r;
    }
    void move(int x, int y)
    {
        XTestFakeMotionEvent(_peer, -1, x, y, CurrentTime);
        XSync(_peer, False);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(_peer, 1, down ? True : False, CurrentTime);
        XSync(_peer, False);
    }

    // The next window of another client mapped on the screen; 0 when none comes.
    Window wait_mapped()
    {
        for (int k = 0; k < 100; ++k)
        {
            while (XPending(_peer) > 0)
            {
                XEvent ev{};
                XNextEvent(_peer, &ev);
                if (ev.type == MapNotify && ev.xmap.window != _win) { return ev.xmap.window; }
            }
            pollfd pfd{ConnectionNumber(_peer), POLLIN, 0};
            ::poll(&pfd, 1, 1000);
        }
        return 0;
    }
    bool wait_unmapped(Window win)
    {
        for (int k = 0; k < 100; ++k)
        {
            while (XPending(_peer) > 0)
            {
                XEvent ev{};
                XNextEvent(_peer, &ev);
                if ((ev.type == UnmapNotify && ev.xunmap.window == win) ||
                    (ev.type == DestroyNotify && ev.xdestroywindow.window == win))
                {
                    return true;
                }
            }
            pollfd pfd{ConnectionNumber(_peer), POLLIN, 0};
            ::poll(&pfd, 1, 1000);
        }
        return false;
    }

    static constexpr int KNOB_X = 421;  // kn_37 frames, 31 x 31 round (15, 15), at (436, 26)
    static constexpr int KNOB_Y = 11;

    tvx::test::RtasTestRoots               _roots;
    std::unique_ptr<tvx::test::XvfbServer> _server;
    Display*                               _peer = nullptr;
    std::unique_ptr<HostProcess>           _host;
    Window                                 _win = 0;
    std::vector<Pic>                       _knob_frames;
};

// The table above is the whole of what the editor shows: every control it builds and shows in the
// window is in it, at the table's place with the table's hit box, and nothing else. Every hit box
// lies wholly inside the window: a control is never cut by its edge.
TEST(EditorLayoutTable, ListsEveryLiveControl)
{
    tvx::test::EditorRig rig;
    ASSERT_EQ(rig.open(), 0);
    rig.run(1.0 / 30, 4);
    std::vector<LiveCtrl> live_arr;
    collect_live(rig.gui().use_gui_layout().use_cgs(0), live_arr);
    // A control parked below its pane is built but never drawn.
    live_arr.erase(std::remove_if(live_arr.begin(), live_arr.end(),
                                  [](const LiveCtrl& c)
                                  { return c.hit.y1 >= EDITOR_H || c.hit.x1 >= EDITOR_W; }),
                   live_arr.end());
    std::vector<bool> used(std::size(LAYOUT_ARR), false);
    for (const LiveCtrl& c : live_arr)
    {
        bool found = false;
        for (size_t k = 0; k < std::size(LAYOUT_ARR) && !found; ++k)
        {
            const LayoutCtrl& t = LAYOUT_ARR[k];
            const Rect        h = t.win_hit();
            if (!used[k] && t.win_x() == c.x && t.win_y() == c.y && h.x1 == c.hit.x1 &&
                h.y1 == c.hit.y1 && h.x2 == c.hit.x2 && h.y2 == c.hit.y2)
            {
                used[k] = true;
                found   = true;
            }
        }
        EXPECT_TRUE(found) << c.what << " at (" << c.x << ", " << c.y << "), hit box (" << c.hit.x1
                           << ", " << c.hit.y1 << ")-(" << c.hit.x2 << ", " << c.hit.y2
                           << ") is not where the layout puts any control";
    }
    for (size_t k = 0; k < std::size(LAYOUT_ARR); ++k)
    {
        EXPECT_TRUE(used[k]) << LAYOUT_ARR[k].what << " is not shown where the layout puts it";
        const Rect h = LAYOUT_ARR[k].win_hit();
        EXPECT_TRUE(h.x1 >= 0 && h.y1 >= 0 && h.x2 <= EDITOR_W && h.y2 <= EDITOR_H)
            << LAYOUT_ARR[k].what << ": hit box (" << h.x1 << ", " << h.y1 << ")-(" << h.x2
            << ", " << h.y2 << ") is not inside the window";
    }
}

// The four backgrounds where the layout puts them, each control's resting picture where its group,
// position and hot point put it, inside its hit box. The picture is kept for review.
TEST_F(EditorWindowConcurrency, OpenEditorShowsTheLayout)
{
    const std::vector<uint32_t> scr = shot();
    ASSERT_EQ(scr.size(), size_t(EDITOR_W * EDITOR_H));
    save_png("editor_window.png", scr, EDITOR_W, EDITOR_H);

    for (const PlacedPic& c : PLACED_ARR)
    {
        SCOPED_TRACE(c.what);
        const Pic p = load_pic(c.pic);
        EXPECT_EQ(count_misses(scr, p, c.x, c.y, c.row_beg), 0);
        // The picture lies inside the hit box, at most a pixel out on any side.
        EXPECT_LE(c.hit.x1 - 1, c.x);
        EXPECT_LE(c.hit.y1 - 1, c.y);
        EXPECT_GE(c.hit.x2 + 1, c.x + p.w);
        EXPECT_GE(c.hit.y2 + 1, c.y + p.h);
        // Every visible pixel of it lies inside the hit box, which is all a redraw repaints.
        int outside = 0;
        for (int i = 0; i < p.w * p.h; ++i)
        {
            const int x = c.x + i % p.w;
            const int y = c.y + i / p.w;
            outside += (p.visible[size_t(i)] &&
                        (x < c.hit.x1 || x >= c.hit.x2 || y < c.hit.y1 || y >= c.hit.y2))
                           ? 1
                           : 0;
        }
        EXPECT_EQ(outside, 0);
    }
    // The master volume knob shows the frame of its default value, -6 dB (0.5 as a gain), over
    // its graduation: the knob at (21, 26) in item 1, graduation 49 x 48 round (25, 22) over the
    // hit box (-25, -22, 24, 26), that is (411, 4)-(460, 52). The turned button covers its 31 x 31
    // square and may shade a pixel round it.
    const double v0 = zd_lib::ParamVolumeMixin<10>::conv_d_to_n(0.5);
    EXPECT_EQ(shown_knob_frame(scr), kn_37_frame_of(v0));
    const Pic grad = load_pic("kn_37_p");
    EXPECT_EQ(grad.w, 460 - 411);
    EXPECT_EQ(grad.h, 52 - 4);
    EXPECT_EQ(
        count_misses(scr, grad, 411, 4, 0, Rect{KNOB_X - 1, KNOB_Y - 1, KNOB_X + 32, KNOB_Y + 32}),
        0);

    // Inside every hit box the window shows what the same editor draws headless, at the same
    // place: a control drawn elsewhere, or not at all, shows there. A fresh instance plays the
    // factory bank's first program: the name box shows its name from the start.
    tvx::test::EditorRig rig;
    rig.dsp().set_program_name("Velvet Pad");
    ASSERT_EQ(rig.open(), 0);
    rig.run(1.0 / 30, 4);
    EXPECT_EQ(rig.data()._presets.use_name_tb().get_text(), "Velvet Pad");
    auto* surf_ptr = dynamic_cast<pengui::HeadlessSurface*>(rig.window().use_surface());
    ASSERT_NE(surf_ptr, nullptr);
    std::vector<bool> covered(size_t(EDITOR_W * EDITOR_H), false);
    auto              cover = [&](int x1, int y1, int x2, int y2)
    {
        for (int y = std::max(y1, 0); y < std::min(y2, EDITOR_H); ++y)
        {
            for (int x = std::max(x1, 0); x < std::min(x2, EDITOR_W); ++x)
            {
                covered[size_t(y * EDITOR_W + x)] = true;
            }
        }
    };
    for (const LayoutCtrl& c : LAYOUT_ARR)
    {
        const Rect h = c.win_hit();
        cover(h.x1, h.y1, h.x2, h.y2);
        // The browser's status lights follow the background loading, which the headless
        // editor and the window reach at different moments: placed by the table, not compared.
        if (std::string_view(c.what).rfind("browser light", 0) == 0) { continue; }
        int misses = 0;
        for (int y = std::max(h.y1, 0); y < std::min(h.y2, EDITOR_H); ++y)
        {
            for (int x = std::max(h.x1, 0); x < std::min(h.x2, EDITOR_W); ++x)
            {
                misses += (scr[size_t(y * EDITOR_W + x)] != (surf_ptr->get_rgb(x, y) & 0xFFFFFFu))
                              ? 1
                              : 0;
            }
        }
        EXPECT_EQ(misses, 0) << c.what;
    }

    // Everywhere else the backgrounds, which tile the window, show untouched.
    for (const PlacedBkg& b : BKG_ARR)
    {
        SCOPED_TRACE(b.pic);
        const Pic p      = load_pic(b.pic);
        int       misses = 0;
        for (int y = b.y; y < std::min(b.y + p.h, EDITOR_H); ++y)
        {
            for (int x = b.x; x < std::min(b.x + p.w, EDITOR_W); ++x)
            {
                const size_t i = size_t((y - b.y) * p.w + x - b.x);
                if (covered[size_t(y * EDITOR_W + x)] || !p.opaque[i]) { continue; }
                if (scr[size_t(y * EDITOR_W + x)] != p.rgb[i])
                {
                    if (misses < 10) { ADD_FAILURE() << "(" << x << ", " << y << ")"; }
                    ++misses;
                }
            }
        }
        EXPECT_EQ(misses, 0);
    }
}

// Pixels of the area on the screen that differ from the headless editor's; -1 without a picture.
int count_area_misses(tvx::test::EditorRig& rig, const std::vector<uint32_t>& scr, const Rect& r)
{
    auto* surf_ptr = dynamic_cast<pengui::HeadlessSurface*>(rig.window().use_surface());
    if (surf_ptr == nullptr || scr.size() != size_t(EDITOR_W * EDITOR_H)) { return -1; }
    int misses = 0;
    for (int y = r.y1; y < r.y2; ++y)
    {
        for (int x = r.x1; x < r.x2; ++x)
        {
            misses +=
                (scr[size_t(y * EDITOR_W + x)] != (surf_ptr->get_rgb(x, y) & 0xFFFFFFu)) ? 1 : 0;
        }
    }
    return misses;
}

// Pixels of the tempo box (322, 22)-(372, 32) on the screen that differ from the headless editor's;
// ink counts the pixels the text changed from the box's background there.
int count_tempo_box_misses(tvx::test::EditorRig& rig, const std::vector<uint32_t>& scr, int& ink)
{
    auto* surf_ptr = dynamic_cast<pengui::HeadlessSurface*>(rig.window().use_surface());
    ink            = 0;
    if (surf_ptr == nullptr) { return -1; }
    for (int y = 22; y < 32; ++y)
    {
        for (int x = 322; x < 372; ++x)
        {
            ink +=
                ((surf_ptr->get_rgb(x, y) & 0xFFFFFFu) != (surf_ptr->get_rgb(321, 27) & 0xFFFFFFu))
                    ? 1
                    : 0;
        }
    }
    return count_area_misses(rig, scr, Rect{322, 22, 372, 32});
}

// The same editor drawn headless on a host that supplies the tempo, with what the caller set in
// its DSP part: the picture the window must show.
void open_host_tempo_rig(tvx::test::EditorRig& rig, float bpm,
                         const std::function<void(tvx::test::EditorRig&)>& set = {})
{
    rig.host().set_property(mppi::prop::CAN_TEMPO, 1);
    ASSERT_EQ(rig.init(), 0);
    rig.gui().set_default_state();
    if (set) { set(rig); }
    ASSERT_EQ(rig.open(), 0);
    rig.dsp().set_tempo(bpm);
    rig.gui().set_tempo(bpm);
    rig._rig.render(64);
    rig.gui().drain_gui_updates();
    rig.run(1.0 / 30, 4);
}

// The tempo box shows "120.000": its pixels are those of the same editor drawn headless, whose box
// holds that text.
TEST_F(EditorWindowConcurrency, TempoBoxShowsTheTempo)
{
    tvx::test::EditorRig rig;
    ASSERT_EQ(rig.open(), 0);
    rig.run(1.0 / 30, 4);
    EXPECT_EQ(rig.data()._tempo.use_tb().get_text(), "120.000");
    int ink = 0;
    EXPECT_EQ(count_tempo_box_misses(rig, shot(), ink), 0);
    EXPECT_GT(ink, 20);
}

// The host plays at 100 BPM: once the audio thread took the host's tempo, the tempo box shows
// "100.000", as the same editor does headless on a host that supplies that tempo.
class EditorWindowConcurrencyHostTempo : public EditorWindowConcurrency
{
protected:
    std::vector<std::string> get_host_args() const override { return {"--tempo", "100"}; }
};

TEST_F(EditorWindowConcurrencyHostTempo, TempoBoxShowsTheHostsTempo)
{
    tvx::test::EditorRig rig(tvx::test::EditorRig::Stage_LINKED);
    open_host_tempo_rig(rig, 100);
    ASSERT_EQ(rig.data()._tempo.use_tb().get_text(), "100.000");
    int ink = 0;
    EXPECT_TRUE(wait_screen([&](const auto& s) { return count_tempo_box_misses(rig, s, ink) == 0; }))
        << count_tempo_box_misses(rig, shot(), ink) << " pixels differ";
    EXPECT_GT(ink, 20);
}

// A morph writes every parameter of the program it goes to, the tempo among them; the engine
// keeps the host's. Zone key E2 held for 3 s morphs to another program: the tempo box shows
// "100.000" throughout and after, never the program's 120.
TEST_F(EditorWindowConcurrencyHostTempo, MorphLeavesTheTempoBoxAtTheHostsTempo)
{
    tvx::test::EditorRig rig(tvx::test::EditorRig::Stage_LINKED);
    open_host_tempo_rig(rig, 100);
    ASSERT_EQ(rig.data()._tempo.use_tb().get_text(), "100.000");
    int ink = 0;
    ASSERT_TRUE(
        wait_screen([&](const auto& s) { return count_tempo_box_misses(rig, s, ink) == 0; }));
    // A note before and after: the morph changes the sound, which shows it took place. The first
    // note after loading warms the voice up: the one compared comes second.
    render("0.5 60 100 0.25");
    wait_silence();
    const Render before = render("0.5 60 100 0.25");
    wait_silence();

    std::vector<int> misses_seen;
    _host->send("render " + _roots.get_path() + "/r.wav 3 40 100 3");
    // The screen as the morph goes, until the render answers.
    std::string a;
    while (a.empty())
    {
        misses_seen.push_back(count_tempo_box_misses(rig, shot(), ink));
        pollfd pfd{_host->get_out_fd(), POLLIN, 0};
        if (::poll(&pfd, 1, 100) > 0) { a = _host->read_line(); }
    }
    EXPECT_EQ(a.rfind("ok render ", 0), 0u) << a << host_err();
    wait_silence();
    const Render after = render("0.5 60 100 0.25");
    // About 1 dB apart; two strikes of one program agree within 0.05 dB.
    EXPECT_GT(std::fabs(20 * std::log10(after.rms / before.rms)), 0.3)
        << "no morph: the note sounds as before (RMS " << before.rms << ", then " << after.rms
        << ")";
    EXPECT_EQ(count_tempo_box_misses(rig, shot(), ink), 0);
    EXPECT_EQ(std::count_if(misses_seen.begin(), misses_seen.end(), [](int m) { return m != 0; }),
              0)
        << "the tempo box left the host's tempo during the morph";
    save_png("editor_after_morph.png", shot(), EDITOR_W, EDITOR_H);
}

// The host reopens a project: the state restored (a factory program, the Malvarin zone) before
// the editor opens, at the host's tempo. The editor shows the program's name, the zone and the
// tempo from the start, as the same editor drawn headless on that state.
class EditorWindowConcurrencyRestored : public EditorWindowConcurrency
{
protected:
    std::vector<std::string> get_host_args() const override
    {
        return {"--tempo", "100", "--bank", "static_presets", "--program", "4", "--zone", "3"};
    }
};

TEST_F(EditorWindowConcurrencyRestored, EditorShowsTheRestoredProgramZoneAndTempo)
{
    const std::string err = tvx::test::read_file(_roots.get_path() + "/host_err.txt");
    EXPECT_NE(err.find("Program 4 'Harp Pluck' of static_presets\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Malvarin zone: 3, keys 24-35\n"), std::string::npos) << err;

    tvx::test::EditorRig rig(tvx::test::EditorRig::Stage_LINKED);
    open_host_tempo_rig(rig, 100,
                        [](tvx::test::EditorRig& r)
                        {
                            r.dsp().set_program_name("Harp Pluck");
                            // Zone 3: offset 2 of the notched range, 0 (off) then 0.1 a zone.
                            r.dsp().use_hp_main_mgr().set_param(mppi::hp::MALV_OFFSET, 0.3f);
                        });
    ASSERT_EQ(rig.data()._presets.use_name_tb().get_text(), "Harp Pluck");
    ASSERT_EQ(rig.data()._tempo.use_tb().get_text(), "100.000");
    ASSERT_EQ(rig.data()._effect.use_kbd().get_malvarin_offset(), 2);
    ASSERT_EQ(rig.data()._malvarin.use_offset_tb().get_text(), "3");

    // The name box, the zone's box and the keyboard with the zone's LEDs, the tempo box.
    const struct
    {
        const char* what;
        Rect        area;
    } areas[] = {
        {"preset name box", Rect{478, 152, 590, 162}},
        {"Malvarin offset box", Rect{484, 385, 514, 397}},
        {"keyboard", Rect{0, 303, EDITOR_W - 139, EDITOR_H}},
        {"tempo box", Rect{322, 22, 372, 32}},
    };
    for (const auto& a : areas)
    {
        EXPECT_TRUE(
            wait_screen([&](const auto& s) { return count_area_misses(rig, s, a.area) == 0; }))
            << a.what << ": " << count_area_misses(rig, shot(), a.area) << " pixels differ";
    }
    save_png("editor_restored.png", shot(), EDITOR_W, EDITOR_H);
}

// The window's render command names its file as --out does: a file in the bundle the session
// loads is refused and nothing is written there; another file is written.
class EditorWindowConcurrencyOwnBundle : public EditorWindowConcurrency
{
protected:
    std::string get_bundle_dir() const override
    {
        const std::string dir = _roots.get_path() + "/TessaronVX.bundle";
        std::filesystem::create_directory(dir);
        std::filesystem::create_directory_symlink(std::string(TVX_BUNDLE_DIR) + "/Contents",
                                                  dir + "/Contents");
        return dir;
    }
};

TEST_F(EditorWindowConcurrencyOwnBundle, RenderCommandNeverWritesIntoAnInput)
{
    const std::string inside = _roots.get_path() + "/TessaronVX.bundle/r.wav";
    const std::string a      = _host->ask("render " + inside + " 0.1");
    EXPECT_EQ(a.rfind("error render: ", 0), 0u) << a;
    EXPECT_NE(a.find("the bundle"), std::string::npos) << a;
    EXPECT_FALSE(std::filesystem::exists(inside));
    EXPECT_GE(render("0.1").peak, 0.0);  // the session goes on
}

// Dragging the master volume knob 32 pixels down lowers hidden parameter 1 by 32/256 of its range:
// the knob shows the new value's frame and the same note comes out quieter by the ratio of the
// two gains.
TEST_F(EditorWindowConcurrency, KnobDragScalesTheLevel)
{
    const double v0 = zd_lib::ParamVolumeMixin<10>::conv_d_to_n(0.5);
    const double v1 = v0 - 32 / KNOB_HEIGHT;
    ASSERT_TRUE(
        wait_screen([&](const auto& s) { return shown_knob_frame(s) == kn_37_frame_of(v0); }));
    // The first note after loading warms the voice up; each note is measured from silence, and
    // two in a row must agree, so that the comparison below measures the knob, not the note.
    render(NOTE);
    wait_silence();
    const Render before = render(NOTE);
    wait_silence();
    const Render before_2 = render(NOTE);
    ASSERT_GT(before.rms, 1e-4);
    EXPECT_NEAR(20 * std::log10(before_2.rms / before.rms), 0, 0.05);

    // Each step seen by the editor before the next, as a hand would; the button is held until
    // the knob has glided to the value the drag gives.
    move(436, 26);
    button(true);
    sync_host();
    move(436, 58);
    EXPECT_TRUE(
        wait_screen([&](const auto& s) { return shown_knob_frame(s) == kn_37_frame_of(v1); }))
        << "the knob shows frame " << shown_knob_frame(shot());
    wait_still(Rect{KNOB_X, KNOB_Y, KNOB_X + 31, KNOB_Y + 31});
    button(false);
    sync_host();
    EXPECT_EQ(shown_knob_frame(shot()), kn_37_frame_of(v1));

    save_png("editor_after_knob_drag.png", shot(), EDITOR_W, EDITOR_H);

    wait_silence();
    const Render after = render(NOTE);
    EXPECT_NEAR(20 * std::log10(after.rms / before.rms), gain_db(v1) - gain_db(v0), 0.2);
}

// A press on the key of note 60 draws it pressed and sounds; the release draws it up again and
// the sound ends.
TEST_F(EditorWindowConcurrency, PianoKeyPlaysUntilReleased)
{
    const Pic up   = load_pic("pb_148_0");
    const Pic down = load_pic("pb_148_1");
    EXPECT_GT(count_misses(shot(), down, 254, 319, 49), 0);
    move(258, 383);
    button(true);
    EXPECT_TRUE(
        wait_screen([&](const auto& s) { return count_misses(s, down, 254, 319, 49) == 0; }));
    const Render held = render("0.3");
    EXPECT_GT(held.rms, 1e-3);

    button(false);
    EXPECT_TRUE(wait_screen([&](const auto& s) { return count_misses(s, up, 254, 319, 49) == 0; }));
    // The release and its tail take their time: the level falls until it is gone.
    wait_silence();
}

// The setup button pops up the toolkit's menu, "About..." on its first line; a press outside
// closes it and the editor goes on.
TEST_F(EditorWindowConcurrency, SetupButtonPopsUpTheMenu)
{
    XWindowAttributes     wa{};
    std::vector<uint32_t> scr;
    const Window          menu = open_setup_menu(wa, scr);
    ASSERT_NE(menu, Window(0));
    ASSERT_EQ(scr.size(), size_t(wa.width) * size_t(wa.height)) << "the menu went away";

    // The first line as the toolkit draws "About..." alone, plain or highlighted under the pointer.
    std::unique_ptr<pengui::X11Backend> backend =
        pengui::X11Backend::open(_server->get_display().c_str());
    ASSERT_NE(backend, nullptr);
    pengui::X11MenuPresenter& pres = backend->use_x11_menu_presenter();
    pengui::PopupMenu         alone(1);
    alone.append(pengui::PopupMenu::LineType::ITEM, "About...");
    const int w = pres.get_menu_width(alone);
    ASSERT_LE(w, wa.width);
    bool found = false;
    for (int hilite = 0; hilite <= 1 && !found; ++hilite)
    {
        pengui::RenderingBufferMachO buf(pengui::Coord2D(w, pres.get_menu_height(alone)));
        pres.render(alone, hilite, buf);
        const pengui::AlphaRGB* px   = buf.get_data_ptr();
        bool                    same = true;
        for (int y = pengui::X11MenuPresenter::BORDER;
             y < pengui::X11MenuPresenter::BORDER + pengui::X11MenuPresenter::LINE_HEIGHT; ++y)
        {
            for (int x = 1; x < w - pengui::X11MenuPresenter::ARROW_WIDTH; ++x)
            {
                const pengui::AlphaRGB& p = px[y * w + x];
                same &= (scr[size_t(y * wa.width + x)] ==
                         (uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b));
            }
        }
        found = same;
    }
    EXPECT_TRUE(found) << "the menu's first line is not \"About...\"";
    save_png("setup_menu.png", scr, wa.width, wa.height);

    move(790, 590);
    button(true);
    button(false);
    EXPECT_TRUE(wait_unmapped(menu));
    sync_host();
}

// "About..." chosen in the setup menu opens a message box; while it is up, the editor's part that
// the menu covered is drawn again: no black left outside the box.
TEST_F(EditorWindowConcurrency, EditorUnderAClosedMenuIsRepaintedWhileTheBoxIsUp)
{
    const std::vector<uint32_t> before = shot();
    ASSERT_EQ(before.size(), size_t(EDITOR_W) * size_t(EDITOR_H));
    XWindowAttributes menu_wa{};
    XWindowAttributes box_wa{};
    const Window      box = open_about_box(menu_wa, box_wa);
    ASSERT_NE(box, Window(0)) << "no box came";
    const Window root = DefaultRootWindow(_peer);
    int          ex = 0, ey = 0;
    Window       child = 0;
    XTranslateCoordinates(_peer, _win, root, 0, 0, &ex, &ey, &child);

    // The screen as the user sees it: the editor and the box over it.
    XWindowAttributes root_wa{};
    ASSERT_NE(XGetWindowAttributes(_peer, root, &root_wa), 0);
    const int sx1 = std::max(0, std::min(ex, box_wa.x));
    const int sy1 = std::max(0, std::min(ey, box_wa.y));
    const int sx2 = std::min(root_wa.width, std::max(ex + EDITOR_W, box_wa.x + box_wa.width));
    const int sy2 = std::min(root_wa.height, std::max(ey + EDITOR_H, box_wa.y + box_wa.height));
    const int sw  = sx2 - sx1;
    const int sh  = sy2 - sy1;
    ASSERT_GT(sw, 0);
    ASSERT_GT(sh, 0);
    const auto inside = [](int x, int y, const XWindowAttributes& wa)
    { return x >= wa.x && x < wa.x + wa.width && y >= wa.y && y < wa.y + wa.height; };

    // Black pixels where the editor, uncovered by the closed menu, was drawn before; and in the
    // box, which is drawn too.
    struct Blacks
    {
        int editor = -1;
        int box    = -1;
    };
    const auto count_black = [&](const std::vector<uint32_t>& scr)
    {
        Blacks bl{0, 0};
        int    nbr_seen = 0;
        for (int y = sy1; y < sy2; ++y)
        {
            for (int x = sx1; x < sx2; ++x)
            {
                const bool black = scr[size_t((y - sy1) * sw + (x - sx1))] == 0;
                if (inside(x, y, box_wa))
                {
                    bl.box += black ? 1 : 0;
                    continue;
                }
                const int ux = x - ex, uy = y - ey;
                if (ux < 0 || ux >= EDITOR_W || uy < 0 || uy >= EDITOR_H || !inside(x, y, menu_wa))
                {
                    continue;
                }
                ++nbr_seen;
                bl.editor += (black && before[size_t(uy * EDITOR_W + ux)] != 0) ? 1 : 0;
            }
        }
        EXPECT_GT(nbr_seen, 1000) << "the menu and the box left nothing to look at";
        return bl;
    };
    // The box's text may be black: a box that is all black is not drawn.
    const int             box_black_max = box_wa.width * box_wa.height / 4;
    std::vector<uint32_t> scr;
    Blacks                bl;
    for (int k = 0; k < MAX_LOOKS && (bl.editor != 0 || bl.box < 0 || bl.box > box_black_max);
         ++k)
    {
        pollfd pfd{ConnectionNumber(_peer), POLLIN, 0};
        ::poll(&pfd, 1, 50);
        scr = screenshot(root, sx1, sy1, sw, sh);
        bl  = count_black(scr);
    }
    save_png("editor_with_box.png", scr, sw, sh);
    EXPECT_EQ(bl.editor, 0) << "black left where the menu was";
    EXPECT_LE(bl.box, box_black_max) << "the box is not drawn";

    // Return answers the box; the editor goes on.
    XTestFakeKeyEvent(_peer, XKeysymToKeycode(_peer, XK_Return), True, CurrentTime);
    XTestFakeKeyEvent(_peer, XKeysymToKeycode(_peer, XK_Return), False, CurrentTime);
    XSync(_peer, False);
    EXPECT_TRUE(wait_unmapped(box));
    sync_host();
}

// "About..." chosen in the setup menu opens a message box. Three clicks on the channel spin's upper
// arrow while it is up change nothing, neither while it is up nor once it is answered; the same
// click afterwards moves the channel.
TEST_F(EditorWindowConcurrency, ClicksOnTheEditorWhileTheAboutBoxIsUpChangeNothing)
{
    // The channel box, (478, 83)-(513, 93), and the spin's upper arrow.
    const Rect chn_box{478, 83, 513, 93};
    const auto part = [&](const std::vector<uint32_t>& scr)
    {
        std::vector<uint32_t> v;
        for (int y = chn_box.y1; y < chn_box.y2; ++y)
        {
            v.insert(v.end(), scr.begin() + y * EDITOR_W + chn_box.x1,
                     scr.begin() + y * EDITOR_W + chn_box.x2);
        }
        return v;
    };
    const auto click_up = [&]
    {
        move(523, 82);
        button(true);
        button(false);
    };
    const std::vector<uint32_t> whole  = shot();
    const std::vector<uint32_t> before = part(whole);

    XWindowAttributes menu_wa{};
    XWindowAttributes box_wa{};
    const Window      box = open_about_box(menu_wa, box_wa);
    ASSERT_NE(box, Window(0)) << "no box came";
    int    ex = 0, ey = 0;
    Window child = 0;
    XTranslateCoordinates(_peer, _win, DefaultRootWindow(_peer), 0, 0, &ex, &ey, &child);
    ASSERT_FALSE(523 + ex >= box_wa.x && 523 + ex < box_wa.x + box_wa.width &&
                 82 + ey >= box_wa.y && 82 + ey < box_wa.y + box_wa.height)
        << "the box hides the spin";

    for (int k = 0; k < 3; ++k) { click_up(); }
    // The closed menu left its place black until the editor draws it again, which it does while
    // the box is up: a shot taken before then shows the black, not the channel.
    const auto repainted = [&](const std::vector<uint32_t>& scr)
    {
        const auto in = [](int x, int y, const XWindowAttributes& wa)
        { return x >= wa.x && x < wa.x + wa.width && y >= wa.y && y < wa.y + wa.height; };
        for (int y = 0; y < EDITOR_H; ++y)
        {
            for (int x = 0; x < EDITOR_W; ++x)
            {
                const size_t i = size_t(y * EDITOR_W + x);
                if (in(x + ex, y + ey, menu_wa) && !in(x + ex, y + ey, box_wa) && scr[i] == 0 &&
                    whole[i] != 0)
                {
                    return false;
                }
            }
        }
        return true;
    };
    // The host answers nothing while the box holds the editor's thread: the wait is on the screen.
    for (int k = 0; k < MAX_LOOKS && !repainted(shot()); ++k)
    {
        pollfd pfd{ConnectionNumber(_peer), POLLIN, 0};
        ::poll(&pfd, 1, 50);
    }
    // Then a few of the editor's passes, a twentieth of a second each, for the clicks to come
    // through if they were going to; clicks kept for later are caught once the box is answered.
    for (int k = 0; k < 5; ++k)
    {
        pollfd pfd{ConnectionNumber(_peer), POLLIN, 0};
        ::poll(&pfd, 1, 50);
    }
    EXPECT_EQ(part(shot()), before) << "the channel moved while the box was up";

    XTestFakeKeyEvent(_peer, XKeysymToKeycode(_peer, XK_Return), True, CurrentTime);
    XTestFakeKeyEvent(_peer, XKeysymToKeycode(_peer, XK_Return), False, CurrentTime);
    XSync(_peer, False);
    EXPECT_TRUE(wait_unmapped(box));
    for (int k = 0; k < 4; ++k) { sync_host(); }
    EXPECT_EQ(part(shot()), before) << "the clicks given while the box was up came late";

    click_up();
    EXPECT_TRUE(wait_screen([&](const auto& s) { return part(s) != before; }))
        << "a click on the spin's upper arrow moves no channel";
}

// The window manager's close ends the session as quit does: the editor closed, audio stopped, the
// instance deleted, the program ended cleanly.
TEST_F(EditorWindowConcurrency, WindowManagerCloseQuits)
{
    XEvent ev               = {};
    ev.xclient.type         = ClientMessage;
    ev.xclient.window       = _win;
    ev.xclient.message_type = XInternAtom(_peer, "WM_PROTOCOLS", False);
    ev.xclient.format       = 32;
    ev.xclient.data.l[0]    = long(XInternAtom(_peer, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1]    = CurrentTime;
    XSendEvent(_peer, _win, False, NoEventMask, &ev);
    XSync(_peer, False);
    const std::string a = _host->read_line();
    EXPECT_EQ(a.rfind("ok quit after ", 0), 0u) << a << host_err();
    EXPECT_EQ(_host->finish(), 0) << host_err();
    _host.reset();
    EXPECT_TRUE(wait_unmapped(_win));
}

}  // namespace
}  // namespace editor_window_concurrency_test
