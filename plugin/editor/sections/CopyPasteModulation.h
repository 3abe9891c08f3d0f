#pragma once

#include "mppi/core/iface/CopyPasteInterface.h"

#include <array>
#include <cstddef>

namespace mppi
{
class MasterMgr2;
class NumParamListenerBase;
}  // namespace mppi
class ZdmMainParamMgr;

// Copies the LFO and envelope settings of the selected main parameter and pastes them onto the
// selected one later, through the controls of its LFO and envelope panels, so that a paste is
// what the user moving each control would do. Entries 0 to 8 are the LFO panel's slots, 9 to 16
// the envelope panel's, each in slot order. Without a master, or with no main-parameter panel
// selected, nothing happens. Editor thread only.
class CopyPasteModulation : public mppi::CopyPasteInterface
{
public:
    static constexpr int NBR_ENTRIES = 20;  // the last three are not used

    struct CopyData
    {
        float value      = 0.f;    // normalised control value
        bool  valid_flag = false;  // copied from a control that exists
    };

    void set_master_mgr(mppi::MasterMgr2& master) noexcept { _master_ptr = &master; }

    // Every slot with a listener and a control gives its value; the others become invalid.
    void copy() override;
    // Each valid entry whose slot has a listener and a control moves that control as a user edit.
    void paste() override;

    const CopyData& get_entry(int index) const noexcept { return _data_arr[std::size_t(index)]; }

private:
    ZdmMainParamMgr* find_current_mgr() const;
    // fnc(entry, listener or null for a slot without a control), over the 17 slots in order.
    template <class F> void for_each_slot(ZdmMainParamMgr& mgr, F&& fnc);

    mppi::MasterMgr2*                 _master_ptr = nullptr;  // not owned
    std::array<CopyData, NBR_ENTRIES> _data_arr{};
};
