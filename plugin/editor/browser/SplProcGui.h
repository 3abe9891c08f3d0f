#pragma once

#include "editor/GuiPart.h"
#include "presets/samples/SplProcGuiInterface.h"

#include "mppi/core/iface/NotificationFlag.h"
#include "pengui/win/MessageHandlerInterface.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class SplGuiProcInterface;

// The editor's end of the sample link: records the sample path and load state of each
// oscillator as the DSP side reports them, shows the states on the browser pane's status lights
// at each tick of the editor's slow timer, and when a sample that was loading fails, asks the
// user to locate the file.
//
// Threads: the three reports arrive on the audio thread (or on the thread that applies a program
// while no block runs): they only store into atomics and raise the notification flag, never
// lock, allocate or wait. A path crosses as a sequence-counted copy that the editor thread
// re-reads until it is whole. Everything else runs on the editor thread. One report thread at a
// time.
class SplProcGui : public GuiPart,
                   public SplProcGuiInterface,
                   public pengui::MessageHandlerInterface
{
public:
    static constexpr int NBR_OSC   = 2;
    static constexpr int PATH_SIZE = 1024;  // 1023 characters and the terminating zero

    SplProcGui() = default;

    // Joins the editor's slow timer.
    int init(ZDMalvarinGui& gui);

    // The slow timer's tick; always handled.
    int send_message(pengui::MessageInterface& msg) override;

    void fix_sample_osc_user(int osc);
    // path in system form.
    void fix_sample_osc(int osc, const std::string& path);
    void prompt_for_full_rescan();
    void rescan_all_now();

    // The question of fix_sample_osc_user, osc counted from 0; name is never used as a format.
    static std::string format_missing_question(int osc, const std::string& name);

    // The records as the editor thread sees them. [gui]
    SplStatus            get_osc_status(int osc) const noexcept;
    long                 get_osc_key(int osc) const noexcept;
    std::string          get_osc_path(int osc) const;
    GlobStatus           get_global_status() const noexcept;
    int                  get_pending_osc() const noexcept;
    bool                 is_notified() const noexcept { return _notify_flag(); }
    SplGuiProcInterface* use_proc() const noexcept { return _proc_ptr; }

protected:
    // SplProcGuiInterface [audio]
    void do_report_global_sample_status(GlobStatus status) override;
    void do_report_osc_sample_status(int osc, long key, SplStatus status) override;
    void do_set_osc_sample(int osc, long key, const char* path_0) override;
    void do_connect_gui_to_proc_interface(SplGuiProcInterface& proc) override;  // [gui]

private:
    struct OscRecord
    {
        std::atomic<long> _key{0};
        std::atomic<int>  _status{SplStatus_MISSING};
        // Odd while the path is being written.
        std::atomic<std::uint32_t>               _seq{0};
        std::array<std::atomic<char>, PATH_SIZE> _path_arr{};
    };

    static bool is_osc(int osc) noexcept { return osc >= 0 && osc < NBR_OSC; }
    static void write_path(OscRecord& rec, const char* path_0) noexcept;  // [audio]
    void        refresh_lights();
    void        process_tick();

    SplGuiProcInterface*                     _proc_ptr = nullptr;  // not owned
    std::atomic<int>                         _glob_status{GlobStatus_OK};
    std::array<OscRecord, NBR_OSC>           _osc_arr;
    mppi::NotificationFlag                   _notify_flag;
    std::atomic<int>                         _pending_osc{-1};
    mutable std::array<std::string, NBR_OSC> _path_cache_arr;  // last whole copy [gui]
};
