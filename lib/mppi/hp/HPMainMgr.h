#pragma once

#include "mppi/hp/HPMainMgrInterface.h"

#include <atomic>
#include <thread>

namespace mppi
{

class HPGuiUpdateInterface;

// Runs a hidden-parameter write on the caller's thread: the DSP side first (which notifies the
// parameter's listener), then the editor's list when one is attached, so its control follows.
// The editor is called directly only on the thread that attached it; a write from any other
// thread (the audio thread's MIDI control) goes to the GUI-update hook instead, or does not reach
// the editor when there is none. Until init links the DSP side, writes are dropped and the count
// is 0.
class HPMainMgr : public HPMainMgrInterface
{
public:
    void set_dsp_mgr(HPDspMgrInterface& mgr) override { _dsp_mgr_ptr = &mgr; }
    // [gui] Attaches the editor's list; the calling thread becomes the editor's thread.
    void set_gui_mgr(HPGuiMgrInterface& mgr) override;
    // [gui] Detaches it, so a closed editor is never called.
    void clear_gui_mgr() noexcept { _gui_mgr_ptr.store(nullptr, std::memory_order_release); }
    HPGuiMgrInterface* get_gui_mgr() const noexcept
    {
        return _gui_mgr_ptr.load(std::memory_order_acquire);
    }
    // [main] Set before processing starts; null removes it.
    void set_gui_update(HPGuiUpdateInterface* hook_ptr) noexcept
    {
        _gui_update_ptr.store(hook_ptr, std::memory_order_release);
    }

    void                            set_param(int index, float val) override;  // [any]
    int                             get_nbr_param() const override;
    NormalizedParamInterface&       use_param_ref(int index) override;
    const NormalizedParamInterface& use_param_ref(int index) const override;

private:
    HPDspMgrInterface*                 _dsp_mgr_ptr = nullptr;
    std::atomic<HPGuiMgrInterface*>    _gui_mgr_ptr{nullptr};
    std::atomic<std::thread::id>       _gui_thread_id{};
    std::atomic<HPGuiUpdateInterface*> _gui_update_ptr{nullptr};
};

}  // namespace mppi
