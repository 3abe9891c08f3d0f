#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The installer's own platform layer. The installer links nothing from the product's libraries,
// so what it needs of the system (its bundle, the Logs folder, alerts, the folder choice, a clock)
// comes through here, with a headless back end for tests and an X11 one for real use.
namespace installer::platform
{

// Decoded picture: rows top to bottom, 4 bytes a pixel (R, G, B, A), straight alpha.
struct Image
{
    int                  width  = 0;
    int                  height = 0;
    std::vector<uint8_t> rgba;
};

enum class AlertKind
{
    STOP,
    NOTE,
    CAUTION
};

enum class WindowClass
{
    SIMPLE,
    OVERLAY
};

// One window event, positions in content pixels from the top-left corner, y downward.
struct Event
{
    enum Kind
    {
        MOUSE_DOWN    = 1,
        MOUSE_UP      = 2,
        MOUSE_MOVED   = 5,
        MOUSE_DRAGGED = 6,
        COMMAND       = 100,
        DRAW          = 101
    };
    Kind  kind = MOUSE_MOVED;
    float x    = 0;
    float y    = 0;
    // The location could not be read (the position is then the last known one).
    bool no_location = false;
};

// What the window draws with: a transform (translate, scale), a rectangular clip and pictures.
// Coordinates are in the current user space; the device space has its origin at the top-left
// corner, y downward. A picture fills its rectangle with its first row at the rectangle's edge
// of larger user y, so it shows upright once the y axis points up.
class Canvas
{
public:
    virtual ~Canvas() = default;
    virtual void save()                                                 = 0;
    virtual void restore()                                              = 0;
    virtual void translate(double dx, double dy)                        = 0;
    virtual void scale(double sx, double sy)                            = 0;
    virtual void clip_rect(double x, double y, double w, double h)      = 0;
    virtual void draw_image(const Image& img, double x, double y, double w, double h) = 0;
};

// Receives a window's events, draw requests and timer ticks.
class WindowHandler
{
public:
    virtual ~WindowHandler() = default;
    virtual void on_event(const Event& ev) = 0;
    virtual void on_draw(Canvas& canvas)   = 0;
    virtual void on_tick()                 = 0;
};

// A frameless window of the back end. Each set-up step answers 0 or the platform's error code.
class NativeWindow
{
public:
    virtual ~NativeWindow() = default;
    virtual int  set_activation_scope()            = 0;
    virtual int  activate()                        = 0;
    virtual int  set_document_group()              = 0;
    virtual int  center()                          = 0;
    virtual int  create_root_view()                = 0;
    virtual int  set_root_frame(int w, int h)      = 0;
    virtual bool has_window_root()                 = 0;
    virtual int  embed_root_view()                 = 0;
    virtual int  install_control_handler(WindowHandler& handler) = 0;
    virtual int  install_window_handler(WindowHandler& handler)  = 0;
    virtual int  install_timer(double period)      = 0;
    virtual int  show_root_view()                  = 0;
    virtual void show_and_select()                 = 0;
    virtual int  invalidate()                      = 0;
    // Drops a pending invalidation: the window keeps the picture it shows (a failed phase's
    // controls are gone, but its page stays behind the alert).
    virtual void keep_picture() {}
    virtual int  remove_control_handler()          = 0;
    virtual int  remove_window_handler()           = 0;
    virtual int  remove_timer()                    = 0;
    // Runs the event loop until quit_loop.
    virtual void run_loop()                        = 0;
    virtual void quit_loop()                       = 0;
};

// What a window system does for the installer. One back end is current at a time.
class Backend
{
public:
    virtual ~Backend() = default;

    // Text as the alert shows it; false when the text cannot be shown.
    virtual bool make_display_text(const std::string& txt, std::string& display) = 0;
    // Shows a modal alert with one to three buttons (the first is the default) and answers the
    // button pressed, 1 to 3; a negative code when no alert could be created.
    virtual int show_alert(AlertKind kind, const std::string& message,
                           const std::string& informative, const std::vector<std::string>& buttons) = 0;
    // Lets the user choose a folder; false when cancelled.
    virtual bool choose_folder(const std::string& prompt, std::string& path) = 0;
    virtual void bring_to_front() = 0;
    // A new window of the content size; null with err set when it cannot be made.
    virtual std::unique_ptr<NativeWindow> create_window(int w, int h, WindowClass cls, int& err) = 0;
    // Ends the process at once with the status.
    virtual void terminate(int status) = 0;
};

// What must not outlive the process (a running command, a temporary folder): done by a back end
// before it ends the process at once (terminate). One hook; null removes it.
void set_ending_hook(void (*hook_ptr)()) noexcept;
void run_ending_hook();

// The current back end: the headless one unless another was installed.
Backend& use_backend();
// Installs a back end (not owned; null goes back to the headless one).
void set_backend(Backend* backend_ptr) noexcept;

// The running application bundle: the folder ending in ".app" above the executable
// (/proc/self/exe), or the executable's folder when there is none; empty when unknown.
std::string get_bundle_path();
// Its resource folder, "<bundle>/Contents/Resources", without a trailing slash; empty when unknown.
std::string get_resource_folder();
// Tests move the bundle; empty goes back to the executable's.
void set_bundle_path(const std::string& path);

// The user's Logs folder, ending in "/": $TVX_INSTALLER_LOGS when it names an absolute folder
// (runs that must keep their log elsewhere, such as tests as root); else, when running as root,
// a root-owned folder ("/var/log/"), since the user's folders are the user's to replace; else
// $XDG_STATE_HOME/log/ (an absolute root only), else $HOME/.local/state/log/. make_flag tells
// whether the log may make the folder when it is missing: a fresh account has none. The system's
// folder and a folder set by set_user_logs_folder are never made.
std::string get_user_logs_folder(bool* make_flag_ptr = nullptr);
// Tests move it; empty goes back to the mapping above.
void set_user_logs_folder(const std::string& path);
// Makes the missing folders of an absolute path, each with the mode given; true when the path is
// a folder in the end.
bool make_folders(const std::string& path, unsigned mode);

// Values printed in the log header, by their four-character codes ('sysv', 'cput', ...) or the
// attribute bit numbers 12 (HFS+ programming interfaces) and 14 (POSIX paths); 0 for what Linux
// cannot tell.
uint32_t get_system_value(uint32_t selector);

// Monotonic clock in seconds; tests install their own source (null restores the system's).
double get_time();
void   set_time_source(double (*source_ptr)());

}  // namespace installer::platform
