#pragma once

#include "basic/DynArray.h"
#include "pengui/ctrl/BoundingBoxDefaultChecker.h"
#include "pengui/ctrl/button/ButtonFrame.h"
#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/keyboard/KeyVelocityDefaultMapper.h"
#include "pengui/pic/Picture.h"

namespace pengui
{

class RenderingBufferInterface;

// On-screen keyboard made of free-standing picture keys. Each key names one of 36 button
// descriptions (frames, hit box, velocity mapping), so any key layout fits. Presses and releases
// go to the listeners as custom events carrying a KeyEvent; its user flag tells mouse changes
// from notes shown from outside, so that a shown note is never sent back. GUI thread only.
class PianoKeyboard : public ControlInterface
{
public:
    using ButtonFrame = pengui::ButtonFrame;

    static constexpr int NBR_BUTTON_DESC = 36;

    enum Event : long
    {
        Event_NOTE_ON  = 1,  // data: KeyEvent
        Event_NOTE_OFF = 2   // data: KeyEvent, velocity 1.0
    };

    // Data of the custom events; valid during the call only.
    struct KeyEvent
    {
        int   note_code = 0;
        bool  user_flag = false;  // the mouse made the change
        float velo      = 1.f;    // 1.0 is MIDI velocity 64
    };

    struct ButtonDesc
    {
        ButtonDesc();

        int                       nbr_frames = 2;  // frame 0 up, the last one down
        ButtonFrameArray          frame_arr;
        BoundingBoxDefaultChecker hit_box;  // key coordinates; the default box hits nothing
        KeyVelocityDefaultMapper  velo_mapper;
    };

    struct KeyInfo
    {
        int    button_type       = 0;
        int    overlay_type      = -1;  // description drawn over the key, -1 for none
        int    note_code         = 0;
        float  overlay_intensity = 0;
        bool   pressed_flag      = false;
        int    x                 = 0;  // relative to the control
        int    y                 = 0;
        double key_val           = 0;  // 0 up, 1.0 down: picks the frame
    };

    PianoKeyboard() = default;
    PianoKeyboard(const Coord2D& rel_coord, EventListenerInterface* listener_ptr, double val,
                  const Coord2D& size);
    ~PianoKeyboard() override;

    // Keys, in list order: earlier keys lie on top and are hit first.
    void  set_nbr_keys(int nbr);
    int   get_nbr_keys() const noexcept { return int(_key_arr.size()); }
    void  set_key_info(int key, int button_type, int overlay_type, int note_code, int x, int y);
    void  change_type(int key, int button_type, int overlay_type);
    void  set_overlay_intensity(int key, float intensity);
    float get_overlay_intensity(int key) const;
    int   find_index_by_code(int note_code) const;
    const KeyInfo& use_key_info(int key) const { return _key_arr[key]; }

    // Descriptions: set the frame count before the pictures, it discards them when it changes.
    void              set_key_nbr_frames(int desc, int nbr);
    void              set_key_pic(int desc, int frame, const Picture& pic);
    void              remove_key_pic(int desc, int frame);
    void              set_key_hit_box(int desc, const BoundingBoxDefaultChecker& box);
    void              set_velocity_mapper(int desc, const KeyVelocityDefaultMapper& mapper);
    const ButtonDesc& use_button_desc(int desc) const { return _desc_arr[desc]; }

    void set_mask_pic(const Picture& pic) { _mask = pic; }
    void remove_mask_pic() noexcept { _mask.remove_data(); }

    // Latched keys stay down when the mode is left; the owner releases them.
    void set_toggle_mode(bool flag) noexcept { _toggle_mode_flag = flag; }
    bool is_toggle_mode() const noexcept { return _toggle_mode_flag; }

    // Note changes. Indices out of range are ignored.
    void set_note_on(int key, float velo, bool user_flag);
    void set_note_off(int key, bool user_flag);
    // From outside (user flag false), for the first key with that code; nothing when none.
    void set_note_on_code(int note_code);
    void set_note_off_code(int note_code);
    void set_note_on_off_code(int note_code, bool on_flag);
    void set_all_notes_off();
    bool release_all_keys(bool user_flag);
    bool release_latest_pressed_key();
    int  get_latest_pressed_key() const noexcept { return _latest_pressed_key; }
    bool is_mouse_captured() const noexcept { return _mouse_captured_flag; }

    // p in window coordinates.
    void hit_key(const Coord2D& p);
    void draw_key(const Rect& r, RenderingBufferInterface& buf, double val, int desc,
                  float alpha) const;

    void stop_user_action() override;
    void do_activate(bool) override { invalidate_all(); }
    int  redraw(Redraw& msg) override;
    int  mouse_capture_lost(MouseCaptureLost& msg) override;
    int  mouse_move(MouseMove& msg) override;
    int  mouse_click(MouseClick& msg) override;

private:
    bool        is_key(int key) const noexcept { return key >= 0 && key < get_nbr_keys(); }
    static bool is_desc(int desc) noexcept { return desc >= 0 && desc < NBR_BUTTON_DESC; }
    void        send_key_event(Event event, int key, bool user_flag, float velo);
    void        release_latest(bool user_flag);

    ButtonDesc               _desc_arr[NBR_BUTTON_DESC];
    basic::DynArray<KeyInfo> _key_arr;
    Picture                  _mask;
    int                      _latest_pressed_key  = -1;  // held by the mouse, momentary mode
    bool                     _mouse_captured_flag = false;
    bool                     _toggle_mode_flag    = false;
};

}  // namespace pengui
