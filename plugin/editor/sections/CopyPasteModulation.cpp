/*
 * Copies the control values of the LFO and ADSR slots into a buffer and writes them to whichever
 * main parameter manager is current at paste time. Copy and paste both walk the slots through
 * for_each_slot, so an entry stands for the same slot in each.
 */
#include "editor/sections/CopyPasteModulation.h"

#include "editor/panes/main/ZdmMainParamMgr.h"

#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/core/iface/WritePriority.h"

ZdmMainParamMgr* CopyPasteModulation::find_current_mgr() const
{
    if (_master_ptr == nullptr) { return nullptr; }
    // A current manager of another class gives null, which ends copy and paste with the buffer
    // unchanged.
    return dynamic_cast<ZdmMainParamMgr*>(_master_ptr->use_current_mgr_ptr());
}

template <class F> void CopyPasteModulation::for_each_slot(ZdmMainParamMgr& mgr, F&& fnc)
{
    // A listener that was never given a control counts as missing.
    auto listener_of = [](const mppi::ModParamMgr& sub) -> mppi::NumParamListenerBase*
    {
        mppi::NumParamListenerBase* l = sub.use_ctrl_listener_ptr();
        return (l != nullptr && l->has_ci()) ? l : nullptr;
    };
    // The index runs on from the first loop into the second, so the buffer needs room for both
    // slot counts together.
    int entry = 0;
    for (int slot = 0; slot < mppi::LfoParamMgr::NBR_SLOTS; ++slot, ++entry)
    {
        fnc(_data_arr[size_t(entry)], listener_of(mgr.use_lfo_mgr().use_sub_mgr(slot)));
    }
    for (int slot = 0; slot < mppi::AdsrParamMgr::NBR_SLOTS; ++slot, ++entry)
    {
        fnc(_data_arr[size_t(entry)], listener_of(mgr.use_adsr_mgr().use_sub_mgr(slot)));
    }
}

void CopyPasteModulation::copy()
{
    ZdmMainParamMgr* mgr_ptr = find_current_mgr();
    if (mgr_ptr == nullptr) { return; }
    for_each_slot(*mgr_ptr,
                  [](CopyData& data, mppi::NumParamListenerBase* listener_ptr)
                  {
                      // A missing listener clears the flag, so paste skips the entry instead of
                      // using a value from an earlier copy.
                      data.valid_flag = (listener_ptr != nullptr);
                      if (data.valid_flag) { data.value = float(listener_ptr->use_ci().get_val()); }
                  });
}

void CopyPasteModulation::paste()
{
    ZdmMainParamMgr* mgr_ptr = find_current_mgr();
    if (mgr_ptr == nullptr) { return; }
    for_each_slot(*mgr_ptr,
                  [](const CopyData& data, mppi::NumParamListenerBase* listener_ptr)
                  {
                      if (listener_ptr == nullptr || !data.valid_flag) { return; }
                      listener_ptr->use_ci().set_val_user(data.value, mppi::prio::USER_EDIT);
                  });
}
