#pragma once

// What the Malvarin section's adapters and the hold switch may change on the keyboard panel.
// Editor thread only.
class GuiKeyboardInterface
{
public:
    virtual ~GuiKeyboardInterface() = default;

    void set_malvarin_mode(int mode) { do_set_malvarin_mode(mode); }
    void set_malvarin_offset(int offset) { do_set_malvarin_offset(offset); }
    void set_toggle_mode(bool flag) { do_set_toggle_mode(flag); }

protected:
    virtual void do_set_malvarin_mode(int mode)     = 0;  // 0..6
    virtual void do_set_malvarin_offset(int offset) = 0;  // -1 (no zone) .. 9
    virtual void do_set_toggle_mode(bool flag)      = 0;
};
