#pragma once

namespace mppi
{

// The MIDI sources of the MPC. The index is what source parameters hold and presets store, so the
// order is fixed.
class MPCMidiSrcType
{
public:
    // int underneath: -1 (no source) is a value menus and listeners pass around.
    enum SrcType : int
    {
        SrcType_PITCH = 0,
        SrcType_LOW_PITCH,
        SrcType_HI_PITCH,
        SrcType_VELO,
        SrcType_AFTERTOUCH,
        SrcType_CH_PRESSURE,
        SrcType_MOD_WHEEL,
        SrcType_BREATH,
        SrcType_FOOT_PEDAL,
        SrcType_PORTAMENTO,
        SrcType_VOLUME,
        SrcType_BALANCE,
        SrcType_FX_CTRL_1,
        SrcType_FX_CTRL_2,
        SrcType_SND_VAR,
        SrcType_TIMBRE,
        SrcType_ATTACK,
        SrcType_RELEASE,
        SrcType_BRIGHTNESS,
        SrcType_TREMOLO,
        SrcType_PITCH_WHEEL,

        SrcType_NBR_ELT
    };

    static const char* const _short_name_0_arr[SrcType_NBR_ELT];
    static const char* const _long_name_0_arr[SrcType_NBR_ELT];

    // Menu order: "none" (-1), then the key sources, the pitch wheel, then the controllers.
    static const int _order_list[SrcType_NBR_ELT + 1];
    static const int _order_list_size;
};

}  // namespace mppi
