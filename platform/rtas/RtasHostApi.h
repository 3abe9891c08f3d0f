#pragma once

// The one door between a host program and a plug-in built on this library: the plug-in's shared
// object exports only NewMachOPlugIn, which hands out this table. Everything crosses as plain C
// data, so host and plug-in share no C++ object. Every call answers 0 or a negative code and never
// lets an exception out.

#include "rtas/RtasTypes.h"

#include <cstdint>

extern "C"
{

    inline constexpr uint32_t RTAS_HOST_API_VERSION = 1;
#define RTAS_ENTRY_NAME "NewMachOPlugIn"

    struct RtasPlugIn;    // the loaded group
    struct RtasInstance;  // one process

    struct RtasGroupInfo
    {
        char     name[64];  // first of the group's names
        int32_t  version;
        char     maker[64];  // first of the maker's names
        uint32_t maker_id;
        int32_t  type_count;
    };

    struct RtasTypeInfo
    {
        uint32_t type_id;
        uint32_t product_id;
        uint32_t category;
        int32_t  sample_rate_support;
        int32_t  inputs;  // channels: 1 mono, 2 stereo, 0 for a format the library does not know
        int32_t  outputs;
        char     name[64];
    };

    struct RtasControlInfo
    {
        int32_t  continuous;     // 1 continuous, 0 discrete
        int32_t  master_bypass;  // 1 for the control named as master bypass
        uint32_t id;
        int32_t  value;             // current control value
        double   value_continuous;  // the same as a continuous value (discrete: the value)
        char     name[64];          // first of the control's names
    };

    struct RtasChunkInfo
    {
        uint32_t id;
        char     name[64];
    };

    // What the process reports back about its controls; each may be null. Called on the thread that
    // made the process write the control, which may be the audio thread.
    struct RtasHostCallbacks
    {
        void* host_data;
        void (*control_touched)(void* host_data, int32_t index);
        void (*control_value)(void* host_data, int32_t index, int32_t value);
        void (*control_released)(void* host_data, int32_t index);
    };

    // The host window an editor view is attached to: its drawable area on the screen and its X11
    // window, 0 for a window the plug-in opens itself.
    struct RtasViewPort
    {
        int32_t  left;
        int32_t  top;
        int32_t  right;
        int32_t  bottom;
        uint64_t native_window;
    };

    // One event of the host window, as the plug-in's window layer reads it (pengui::PlatformEvent).
    struct RtasViewEvent
    {
        uint32_t ev_class;
        uint32_t kind;
        float    x;  // screen position
        float    y;
        uint32_t modifiers;
        int32_t  button;
        int32_t  click_count;
        int32_t  wheel_axis;
        int32_t  wheel_delta;
        int32_t  character;
        uint32_t key_code;
    };

    // A sample the instance had to play without.
    struct RtasSampleInfo
    {
        int32_t oscillator;  // from 1; 0 when not known
        char    name[1024];  // the file as the plug-in knows it, cut when longer
    };

    using RtasTimeSource = uint64_t (*)();  // nanoseconds

    struct RtasEntryTable
    {
        uint32_t api_version;
        uint32_t table_size;

        // Host settings, before load. The clock drives timers and every time stamp of the plug-in;
        // null restores the system clock. A tempo that is not finite and above 0 is refused.
        int32_t (*set_time_source)(RtasTimeSource fnc_ptr);
        int32_t (*set_host_tempo)(double bpm);
        int32_t (*set_direct_midi_version)(int32_t version);  // 0: no direct-MIDI interface at all
        int32_t (*set_midi_log_in_fails)(int32_t flag);

        // Main thread.
        int32_t (*load)(RtasPlugIn** group_out);
        int32_t (*unload)(RtasPlugIn* group_ptr);
        int32_t (*get_group_info)(RtasPlugIn* group_ptr, RtasGroupInfo* info_ptr);
        int32_t (*get_type_info)(RtasPlugIn* group_ptr, int32_t type_index, RtasTypeInfo* info_ptr);
        int32_t (*create_instance)(RtasPlugIn* group_ptr, int32_t type_index, int32_t sample_rate,
                                   const RtasHostCallbacks* cb_ptr, RtasInstance** inst_out);
        int32_t (*destroy_instance)(RtasInstance* inst_ptr);
        int32_t (*get_control_count)(RtasInstance* inst_ptr, int32_t* count_ptr);
        int32_t (*get_control_info)(RtasInstance* inst_ptr, int32_t index,
                                    RtasControlInfo* info_ptr);
        int32_t (*get_chunk_count)(RtasInstance* inst_ptr, int32_t* count_ptr);
        int32_t (*get_chunk_info)(RtasInstance* inst_ptr, int32_t pos, RtasChunkInfo* info_ptr);
        int32_t (*get_chunk_size)(RtasInstance* inst_ptr, uint32_t chunk_id, int32_t* size_ptr);
        // buf_ptr holds buf_size bytes; the record's size field tells what was written.
        int32_t (*get_chunk)(RtasInstance* inst_ptr, uint32_t chunk_id, void* buf_ptr,
                             int32_t buf_size);
        // A record whose size field disagrees with size is refused before the process sees it;
        // ERR_CHUNK_REFUSED when the process answered success but could not read it.
        int32_t (*set_chunk)(RtasInstance* inst_ptr, uint32_t chunk_id, const void* rec_ptr,
                             int32_t size);
        int32_t (*pump_event_loop)();  // fires the timers that are due; answers how many fired
        int32_t (*idle)(RtasInstance* inst_ptr);

        // Host control change: a continuous value for a continuous control, the value itself for a
        // discrete one. Any thread the host likes, not at the same time as render.
        int32_t (*set_control)(RtasInstance* inst_ptr, int32_t index, double value);

        // Audio thread. One buffer pointer per input and output channel.
        int32_t (*render)(RtasInstance* inst_ptr, float* const* in_arr, float* const* out_arr,
                          int32_t nbr_spl);

        // MIDI thread. The packet's time stamp is its sample offset into the next rendered block.
        int32_t (*deliver_midi)(RtasInstance* inst_ptr, const DirectMidiPacket* packet_ptr);

        // Main thread. The text of a value of control index into txt_0 (len bytes, zero
        // included); the control under a point of the plug-in's view (0: none); the host's
        // highlight of control index with its colour code.
        int32_t (*map_control_value)(RtasInstance* inst_ptr, int32_t index, int32_t value,
                                     char* txt_0, int32_t len);
        int32_t (*choose_control)(RtasInstance* inst_ptr, int32_t h, int32_t v, int32_t* index_ptr);
        int32_t (*set_control_highlight)(RtasInstance* inst_ptr, int32_t index, int32_t highlighted,
                                         int32_t colour);
        // Main thread. The process's editor view, made at the first attach, attached to the host
        // window; its size goes to width and height (each may be null). A port without area gets
        // the view's size. ERR_BAD_PARAM when the process has no view.
        int32_t (*attach_view)(RtasInstance* inst_ptr, const RtasViewPort* port_ptr,
                               int32_t* width_ptr, int32_t* height_ptr);
        // The window's answer goes to status: 0 handled, -9874 not.
        int32_t (*send_view_event)(RtasInstance* inst_ptr, const RtasViewEvent* evt_ptr,
                                   int32_t* status_ptr);
        int32_t (*detach_view)(RtasInstance* inst_ptr);  // also when not attached

        // Main thread. Why the group's last create_instance was refused, as the plug-in put it,
        // into txt_0 (len bytes, zero included, cut when longer); empty when it gave no reason
        // or the last instance was made.
        int32_t (*get_refusal_text)(RtasPlugIn* group_ptr, char* txt_0, int32_t len);

        // Main thread, while no render runs. The samples the instance had to play without while
        // it rendered: how many into count_ptr, the first max of them into arr_ptr (null when max
        // is 0). ERR_NOT_TOLD when the plug-in cannot say. A table shorter than this call (see
        // table_size) comes from a plug-in that cannot say either.
        int32_t (*get_missing_samples)(RtasInstance* inst_ptr, RtasSampleInfo* arr_ptr, int32_t max,
                                       int32_t* count_ptr);

        // Main thread. 1 into loading_ptr while samples the instance asked for (or will ask for
        // at its next block) are still loading, else 0: a host's pre-roll gives idle ticks until
        // they are loaded. ERR_NOT_TOLD when the plug-in cannot say; a table shorter than this
        // call (see table_size) comes from a plug-in that cannot say either.
        int32_t (*get_samples_loading)(RtasInstance* inst_ptr, int32_t* loading_ptr);
    };

    using RtasEntryFnc = const RtasEntryTable* (*)(uint32_t host_api_version);

}  // extern "C"
