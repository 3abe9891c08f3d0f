/*
 * Turns presses and drags on picture keys into note events, shows notes set by other code and
 * draws the keys by their state. mouse_click and mouse_move pass window points to hit_key, which
 * finds the key and calls set_note_on or set_note_off; these update the key, send the event and
 * ask for a redraw. In momentary mode the mouse holds one key at a time, kept in
 * _latest_pressed_key, and the capture lets a drag carry the note from key to key. In toggle mode
 * a press flips the key and takes no capture.
 */
#include "pengui/ctrl/keyboard/PianoKeyboard.h"

#include "basic/fnc.h"
#include "pengui/win/GraphicMessage.h"
#include "pengui/ctrl/keyboard/KeyVelocityCustomMapper.h"

#include <algorithm>

namespace pengui
{

PianoKeyboard::ButtonDesc::ButtonDesc() { button::resize_frames(frame_arr, nbr_frames); }

PianoKeyboard::PianoKeyboard(const Coord2D& rel_coord, EventListenerInterface* listener_ptr,
                             double val, const Coord2D& size)
    : ControlInterface(rel_coord, listener_ptr, val, size)
{
}

PianoKeyboard::~PianoKeyboard() { stop_user_action(); }

void PianoKeyboard::set_nbr_keys(int nbr)
{
    // A negative count becomes 0; cast directly to unsigned, it would ask for a huge array.
    _key_arr.resize_no_loss((unsigned long)(std::max(nbr, 0)));
}

void PianoKeyboard::set_key_info(int key, int button_type, int overlay_type, int note_code, int x,
                                 int y)
{
    if (!is_key(key)) { return; }
    KeyInfo& info     = _key_arr[key];
    info.button_type  = button_type;
    info.overlay_type = overlay_type;
    info.note_code    = note_code;
    info.x            = x;
    info.y            = y;
}

// Changes the look, and with button_type also the hit box and velocity mapping; note code,
// position and pressed state stay.
void PianoKeyboard::change_type(int key, int button_type, int overlay_type)
{
    if (!is_key(key)) { return; }
    _key_arr[key].button_type  = button_type;
    _key_arr[key].overlay_type = overlay_type;
}

void PianoKeyboard::set_overlay_intensity(int key, float intensity)
{
    if (is_key(key)) { _key_arr[key].overlay_intensity = intensity; }
}

float PianoKeyboard::get_overlay_intensity(int key) const
{
    return is_key(key) ? _key_arr[key].overlay_intensity : 0.f;
}

int PianoKeyboard::find_index_by_code(int note_code) const
{
    for (int key = 0; key < get_nbr_keys(); ++key)
    {
        if (_key_arr[key].note_code == note_code) { return key; }
    }
    return -1;
}

void PianoKeyboard::set_key_nbr_frames(int desc, int nbr)
{
    if (!is_desc(desc)) { return; }
    _desc_arr[desc].nbr_frames = nbr;
    button::resize_frames(_desc_arr[desc].frame_arr, nbr);
}

void PianoKeyboard::set_key_pic(int desc, int frame, const Picture& pic)
{
    if (is_desc(desc)) { button::set_frame_pic(_desc_arr[desc].frame_arr, frame, pic); }
}

void PianoKeyboard::remove_key_pic(int desc, int frame)
{
    if (!is_desc(desc)) { return; }
    ButtonFrameArray& frame_arr = _desc_arr[desc].frame_arr;
    if (frame < 0 || frame >= frame_arr.size()) { return; }
    frame_arr[frame] = ButtonFrame();
}

void PianoKeyboard::set_key_hit_box(int desc, const BoundingBoxDefaultChecker& box)
{
    if (is_desc(desc)) { _desc_arr[desc].hit_box = box; }
}

void PianoKeyboard::set_velocity_mapper(int desc, const KeyVelocityDefaultMapper& mapper)
{
    if (!is_desc(desc)) { return; }
    // The copy brings the custom mapper's pointer along. A custom mapper holds one way back to a
    // box, so if several descriptions share it, it reads the box of the one set last.
    KeyVelocityDefaultMapper& own = _desc_arr[desc].velo_mapper;
    own                           = mapper;
    // The caller's mapper may be a temporary: the custom mapper reads the box through our copy.
    if (KeyVelocityCustomMapper* custom_ptr = own.get_custom_mapper()) { custom_ptr->set_def(own); }
}

void PianoKeyboard::send_key_event(Event event, int key, bool user_flag, float velo)
{
    KeyEvent data;
    data.note_code = _key_arr[key].note_code;
    data.user_flag = user_flag;
    data.velo      = velo;
    send_custom_event(event, &data);
}

// Does not test whether the key is already down, and would send a second event; hit_key checks
// pressed_flag before calling.
void PianoKeyboard::set_note_on(int key, float velo, bool user_flag)
{
    if (!is_key(key)) { return; }
    _key_arr[key].pressed_flag = true;
    send_key_event(Event_NOTE_ON, key, user_flag, velo);
    _key_arr[key].key_val = 1.0;
    invalidate_all();
}

void PianoKeyboard::set_note_off(int key, bool user_flag)
{
    if (!is_key(key)) { return; }
    _key_arr[key].pressed_flag = false;
    send_key_event(Event_NOTE_OFF, key, user_flag, 1.f);
    _key_arr[key].key_val = 0;
    invalidate_all();
}

void PianoKeyboard::set_note_on_code(int note_code)
{
    const int key = find_index_by_code(note_code);
    if (key >= 0) { set_note_on(key, 1.f, false); }
}

void PianoKeyboard::set_note_off_code(int note_code)
{
    const int key = find_index_by_code(note_code);
    if (key >= 0) { set_note_off(key, false); }
}

void PianoKeyboard::set_note_on_off_code(int note_code, bool on_flag)
{
    if (on_flag) { set_note_on_code(note_code); }
    else { set_note_off_code(note_code); }
}

void PianoKeyboard::set_all_notes_off()
{
    // The key held by the mouse stays the latest pressed key: its release sends nothing new.
    for (int key = 0; key < get_nbr_keys(); ++key)
    {
        if (_key_arr[key].pressed_flag) { set_note_off(key, false); }
    }
    invalidate_all();
}

bool PianoKeyboard::release_all_keys(bool user_flag)
{
    bool released_flag = false;
    for (int key = 0; key < get_nbr_keys(); ++key)
    {
        if (_key_arr[key].pressed_flag)
        {
            set_note_off(key, user_flag);
            released_flag = true;
        }
    }
    invalidate_all();
    return released_flag;
}

void PianoKeyboard::release_latest(bool user_flag)
{
    // If the key list was shortened meanwhile, set_note_off ignores the stale index, and the reset
    // to -1 still ends the hold.
    set_note_off(_latest_pressed_key, user_flag);
    _latest_pressed_key = -1;
    invalidate_all();
}

bool PianoKeyboard::release_latest_pressed_key()
{
    if (_latest_pressed_key < 0) { return false; }
    release_latest(true);
    return true;
}

// A point that hits no key changes nothing: a note dragged off the keys stays on until another key
// is hit or the gesture ends.
void PianoKeyboard::hit_key(const Coord2D& p)
{
    for (int key = 0; key < get_nbr_keys(); ++key)
    {
        const KeyInfo& info = _key_arr[key];
        if (!is_desc(info.button_type)) { continue; }
        const ButtonDesc& desc  = _desc_arr[info.button_type];
        // From window to control to key coordinates: a click at (130, 45), with the control at
        // (100, 20) and the key at (10, 5), gives (20, 20).
        const Coord2D     p_key = p - get_coord() - Coord2D(info.x, info.y);
        if (!desc.hit_box.check_point(p_key)) { continue; }

        const float velo = desc.velo_mapper.map_velocity(p_key);
        if (_toggle_mode_flag)
        {
            if (info.pressed_flag) { set_note_off(key, true); }
            else { set_note_on(key, velo, true); }
        }
        else
        {
            // The old key goes up before the new one goes down. Dragging from key 3 to key 4 sends
            // off for 3, then on for 4; staying on key 3 sends nothing.
            if (_latest_pressed_key >= 0 && _latest_pressed_key != key) { release_latest(true); }
            // A key already down (shown from outside, or the one held) sounds no second note.
            if (!_key_arr[key].pressed_flag) { set_note_on(key, velo, true); }
            _latest_pressed_key = key;
        }
        return;
    }
}

void PianoKeyboard::draw_key(const Rect& r, RenderingBufferInterface& buf, double val, int desc,
                             float alpha) const
{
    if (!is_desc(desc)) { return; }
    const ButtonDesc& d     = _desc_arr[desc];
    // Spreads the value over the frames: of 3 frames, 0 picks frame 0 and 1.0 picks frame 2. A
    // count of 0 gives -1 at 1.0, which the range test below turns away.
    const int         frame = basic::round_int((d.nbr_frames - 1) * val);
    if (frame < 0 || frame >= d.frame_arr.size()) { return; }
    const ButtonFrame& f = d.frame_arr[frame];
    if (!f.present_flag) { return; }
    if (alpha >= 0.99f) { f.pic.blit(r, buf); }
    else { f.pic.blit_alpha(r, buf, alpha); }
}

int PianoKeyboard::redraw(Redraw& msg)
{
    const Rect                r   = msg.get_dest_rect() - get_coord();
    RenderingBufferInterface& buf = msg.get_rend_buf_ref();
    // Last key first, so that the keys earlier in the list, which are hit first, lie on top.
    for (int key = get_nbr_keys() - 1; key >= 0; --key)
    {
        const KeyInfo& info = _key_arr[key];
        // The same shift as in hit_key, so that a key is drawn where it is hit.
        const Rect     rk   = r - Coord2D(info.x, info.y);
        draw_key(rk, buf, info.key_val, info.button_type, 1.f);
        if (info.overlay_type >= 0)
        {
            // The overlay follows the key's value too, so its description needs an up and a down
            // frame of its own.
            draw_key(rk, buf, info.key_val, info.overlay_type, info.overlay_intensity);
        }
    }
    // Drawn last, over the keys and their overlays.
    if (_mask.has_data()) { _mask.blit(r, buf); }
    return 0;
}

int PianoKeyboard::mouse_click(MouseClick& msg)
{
    if (_toggle_mode_flag)
    {
        if (msg.get_state() == MouseMessage::RELEASED) { return 0; }
        // Drops a capture left from momentary mode, if the mode changed during a press.
        stop_user_action();
        hit_key(msg.get_pos());
        return 0;
    }

    // Runs for presses as well as releases, so that a second press with no release in between
    // cannot leave the earlier key held.
    if (_latest_pressed_key >= 0) { release_latest(true); }
    stop_user_action();
    if (msg.get_state() == MouseMessage::RELEASED) { return 0; }
    MouseCapture capture(*this, MouseCapture::ABSOLUTE);
    mouse_capture(capture);
    // mouse_move follows a drag only while this is set.
    _mouse_captured_flag = true;  // whatever the window answered
    hit_key(msg.get_pos());
    return 0;
}

int PianoKeyboard::mouse_move(MouseMove& msg)
{
    if (_mouse_captured_flag && !_toggle_mode_flag) { hit_key(msg.get_pos()); }
    return 0;
}

int PianoKeyboard::mouse_capture_lost(MouseCaptureLost&)
{
    // Cleared before the note is released: the capture is already gone, and stop_user_action must
    // find nothing left to give back.
    _mouse_captured_flag = false;
    if (!_toggle_mode_flag && _latest_pressed_key >= 0) { release_latest(true); }
    return 0;
}

void PianoKeyboard::stop_user_action()
{
    if (!_mouse_captured_flag) { return; }
    MouseRelease release(*this);
    mouse_release(release);
    _mouse_captured_flag = false;
}

}  // namespace pengui
