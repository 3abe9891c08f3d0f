#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/win/MouseMessage.h"

#include <string>

namespace pengui
{

class BackendInterface;

// Hides, shows and holds the pointer during drags and gives the pointer's movement to drags
// that hold it in place (tracking type 2). Owned by the window. GUI thread only.
class CursorManager
{
public:
    static constexpr int UNKNOWN_POS = -1000;

    explicit CursorManager(BackendInterface& backend) noexcept;
    CursorManager(const CursorManager&)            = delete;
    CursorManager& operator=(const CursorManager&) = delete;
    // A running capture is released, so the pointer never stays hidden.
    virtual ~CursorManager();

    const Coord2D&             get_mouse_location() const noexcept { return _location; }
    bool                       is_mouse_captured() const noexcept { return _captured_flag; }
    bool                       is_hidden() const noexcept { return _hidden_flag; }
    const Coord2D&             get_saved_location() const noexcept { return _saved_location; }
    MouseCapture::TrackingType get_tracking_type() const noexcept { return _tracking_type; }

    // The pointer's screen position at every mouse event.
    void set_mouse_location(const Coord2D& pos) noexcept;
    void capture(MouseCapture::TrackingType type);
    // Puts the pointer back at the saved place and answers its movement since it was last there.
    const Coord2D& get_delta_mouse_move();
    void           release();
    // A held pointer (type 2) reappears at pos (screen coordinates).
    void release(const Coord2D& pos);
    void restore_mouse_location();
    void show_mouse();
    void hide_mouse();

private:
    BackendInterface&          _backend;
    Coord2D                    _location{UNKNOWN_POS, UNKNOWN_POS};
    Coord2D                    _delta{UNKNOWN_POS, UNKNOWN_POS};
    Coord2D                    _saved_location{UNKNOWN_POS, UNKNOWN_POS};
    bool                       _captured_flag = false;
    MouseCapture::TrackingType _tracking_type = MouseCapture::ABSOLUTE;
    bool                       _hidden_flag   = false;
};

// The user's choice between the enhanced mouse mode (0: pointer hidden and held during drags)
// and the compatible one (1), kept in the key store. One per process. GUI thread only.
class PersistentMouseSettings
{
public:
    using MouseBehaviour = int;

    static constexpr MouseBehaviour NOT_READ          = -1;
    static constexpr MouseBehaviour ENHANCED          = 0;
    static constexpr MouseBehaviour COMPATIBLE        = 1;
    static constexpr const char*    KEY_NAME          = "MouseCompatibility";
    static constexpr const char*    DEFAULT_BASE_PATH = "Vantrel";

    static PersistentMouseSettings& get_instance();

    void set_base_path(const char* path_ptr);
    // Reads the key only the first time.
    MouseBehaviour get_mouse_behaviour();
    // Reads the key again.
    MouseBehaviour update_mouse_behaviour();
    // Kept in memory even when the key cannot be written.
    void set_mouse_behaviour(MouseBehaviour behaviour);

    // Forgets what was read, as at load time; for tests.
    void reset() noexcept { _behaviour = NOT_READ; }

private:
    PersistentMouseSettings() = default;
    void fetch_mouse_behavior();

    std::string    _base_path = DEFAULT_BASE_PATH;
    MouseBehaviour _behaviour = NOT_READ;
};

}  // namespace pengui
