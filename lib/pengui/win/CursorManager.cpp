/*
 * Tracks the pointer for drags and keeps the user's mouse mode. Each mouse event first stores its
 * position, which also yields the movement; a relative drag then reads that movement, and the read
 * warps the pointer back to where the capture began. Releasing undoes the hiding and the grab. The
 * settings half caches one integer from the key store and falls back to the enhanced mode.
 */
#include "pengui/win/CursorManager.h"

#include "pengui/win/BackendInterface.h"
#include "sys/PersistentKeyList.h"

#include <cstdio>
#include <exception>

namespace pengui
{

// Linux sends pointer events right after a warp: nothing like the Mac's suppression interval to
// turn off.
CursorManager::CursorManager(BackendInterface& backend) noexcept : _backend(backend) {}

CursorManager::~CursorManager()
{
    if (_captured_flag) { release(); }
}

void CursorManager::set_mouse_location(const Coord2D& pos) noexcept
{
    // Must precede the assignment. The first call measures from UNKNOWN_POS: x 200 gives a delta
    // of 1200.
    _delta    = pos - _location;
    _location = pos;
}

void CursorManager::capture(MouseCapture::TrackingType type)
{
    _tracking_type = type;
    if (type == MouseCapture::RELATIVE) { _saved_location = _location; }
    if (type == MouseCapture::ABSOLUTE_HIDDEN || type == MouseCapture::RELATIVE) { hide_mouse(); }
    // A second capture without a release changes the type but does not grab again.
    if (!_captured_flag) { _backend.grab_pointer(true); }
    _captured_flag = true;
}

const Coord2D& CursorManager::get_delta_mouse_move()
{
    // Resets the location but not the delta: saved x 100 and an event at 103 answer 3, and the
    // next movement counts from 100 again.
    restore_mouse_location();
    return _delta;
}

void CursorManager::release()
{
    // The warp comes before the cursor is shown, so it reappears at the saved place.
    if (_tracking_type == MouseCapture::RELATIVE) { restore_mouse_location(); }
    if (_tracking_type == MouseCapture::ABSOLUTE_HIDDEN || _tracking_type == MouseCapture::RELATIVE)
    {
        show_mouse();
    }
    if (_captured_flag) { _backend.grab_pointer(false); }
    _captured_flag = false;
}

void CursorManager::release(const Coord2D& pos)
{
    // The plain release then warps to pos; with other tracking types pos is ignored.
    if (_tracking_type == MouseCapture::RELATIVE) { _saved_location = pos; }
    release();
}

void CursorManager::restore_mouse_location()
{
    _backend.warp_cursor(_saved_location);
    _location = _saved_location;
}

void CursorManager::show_mouse()
{
    _backend.show_cursor();
    _hidden_flag = false;
}

void CursorManager::hide_mouse()
{
    _backend.hide_cursor();
    _hidden_flag = true;
}

PersistentMouseSettings& PersistentMouseSettings::get_instance()
{
    static PersistentMouseSettings instance;
    return instance;
}

void PersistentMouseSettings::set_base_path(const char* path_ptr)
{
    _base_path = (path_ptr != nullptr) ? path_ptr : "";
}

PersistentMouseSettings::MouseBehaviour PersistentMouseSettings::get_mouse_behaviour()
{
    if (_behaviour == NOT_READ) { fetch_mouse_behavior(); }
    return _behaviour;
}

PersistentMouseSettings::MouseBehaviour PersistentMouseSettings::update_mouse_behaviour()
{
    fetch_mouse_behavior();
    return _behaviour;
}

void PersistentMouseSettings::set_mouse_behaviour(MouseBehaviour behaviour)
{
    _behaviour = behaviour;
    try
    {
        char txt[32];
        std::snprintf(txt, sizeof(txt), "%d", behaviour);
        sys::PersistentKeyList keys(_base_path, true);
        keys.set_key(KEY_NAME, txt);
    }
    catch (const std::exception&)
    {
        // The choice still holds until the plug-in is unloaded.
    }
}

void PersistentMouseSettings::fetch_mouse_behavior()
{
    bool ok_flag = false;
    int  val     = 0;
    try
    {
        sys::PersistentKeyList keys(_base_path, true);
        std::string            txt;
        if (keys.get_key(KEY_NAME, txt) >= 0)
        {
            // One decimal integer and nothing after it.
            char extra = 0;
            // "1" converts one item and passes; "1x" converts two and fails, as does text without
            // a leading number.
            ok_flag    = (std::sscanf(txt.c_str(), "%d%c", &val, &extra) == 1);
        }
    }
    catch (const std::exception&)
    {
        ok_flag = false;
    }
    // A missing, malformed or unknown value is replaced by ENHANCED in memory and, if possible, in
    // the store.
    if (ok_flag && (val == ENHANCED || val == COMPATIBLE)) { _behaviour = val; }
    else { set_mouse_behaviour(ENHANCED); }
}

}  // namespace pengui
