#pragma once

#include "mppi/mod/ModBase.h"

namespace mppi
{

class ModChannel;

// A modulation source: its owner writes the value and voice, then tells the channel
// (value_changed). Audio thread only once the graph is built.
class ModSrc : public ModBase
{
public:
    using ModBase::ModBase;

    ModChannel* get_channel() const noexcept { return _channel_ptr; }
    void        set_channel(ModChannel* channel_ptr) noexcept { _channel_ptr = channel_ptr; }

    float get_val() const noexcept { return _val; }
    void  set_val(float val) noexcept { _val = val; }
    // Voice (note slot) the value belongs to; -1 when it is not tied to one voice.
    int  get_voice() const noexcept { return _voice; }
    void set_voice(int voice) noexcept { _voice = voice; }
    bool is_active() const noexcept { return _active_flag; }
    void set_active(bool active_flag) noexcept { _active_flag = active_flag; }

private:
    ModChannel* _channel_ptr = nullptr;
    float       _val         = 0.f;
    int         _voice       = -1;
    bool        _active_flag = true;
};

}  // namespace mppi
