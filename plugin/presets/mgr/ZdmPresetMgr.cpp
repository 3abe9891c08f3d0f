/*
 * Holds the editor's program bank and connects it with the load/store manager, the preset panel
 * and the browser. Programs enter through set_bank_from_dsp(), which fills only the editor bank,
 * or through set_bank() and load_rsrc_bank(), which also pass that bank on to the host. init()
 * wires the parts together, and a bank received before it takes the place of the resource bank.
 */
#include "presets/mgr/ZdmPresetMgr.h"

#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "sys/ResourceManager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

// A negative count becomes 0, and incoming banks are then ignored.
ZdmPresetMgr::ZdmPresetMgr(int nbr_presets, std::unique_ptr<PanePresetMgrInterface> pane_uptr,
                           std::unique_ptr<BrowserPresetMgrInterface> browser_uptr)
    : _stld_data(std::max(nbr_presets, 0)), _pane_uptr(std::move(pane_uptr)),
      _browser_uptr(std::move(browser_uptr))
{
}

int ZdmPresetMgr::init(PresetMgrGuiInterface& gui, const char* rsrc_name_0)
{
    mppi::DspInterface*     dsp_ptr  = gui.get_dsp();
    mppi::HostGuiInterface* host_ptr = gui.get_host();
    // Nothing has changed yet, so init() can be called again once both are linked.
    if (dsp_ptr == nullptr || host_ptr == nullptr) { return -1; }
    _gui_ptr = &gui;

    if (_bank.get_nbr_prog() < get_nbr_presets()) { _bank.set_nbr_prog(get_nbr_presets()); }
    _interpolator.init(*dsp_ptr, *host_ptr, gui.use_msg_handler());

    _stld_mgr.set_bank_man(_bank);
    _stld_mgr.set_dsp(*dsp_ptr);
    // Has to precede load_rsrc_bank(), which reaches the host through this manager.
    _stld_mgr.set_host(*host_ptr);
    _stld_mgr.set_interpolator(_interpolator);

    if (_pane_uptr) { _pane_uptr->init(gui, _stld_mgr, _stld_data); }
    if (_browser_uptr) { _browser_uptr->init(gui, _stld_mgr, _stld_data); }

    // A bank the DSP part reported already is the one to show; the editor bank mirrors it.
    const int ret = (rsrc_name_0 == nullptr || _dsp_bank_flag) ? 0 : load_rsrc_bank(rsrc_name_0);

    _stld_mgr.init(AUTHOR_0);
    // Set even if the bank failed to load; the caller learns of that from ret alone.
    _init_flag = true;
    return ret;
}

int ZdmPresetMgr::load_rsrc_bank(const char* rsrc_name_0)
{
    // The manager's lookup gives the size too: the reader must know where the bytes end.
    void* data_ptr = nullptr;
    long  len      = 0;
    try
    {
        sys::ResourceManager::use_instance().get_resource(data_ptr, len, RSRC_TYPE_0, rsrc_name_0);
    }
    catch (const std::runtime_error&)
    {
        return -1;
    }
    if (data_ptr == nullptr) { return -1; }

    // Read into a temporary, so a failed read leaves the editor bank as it was.
    mppi::BankManager tmp;
    const int         ret = mppi::VtpbFileOp::load_bank_mem(data_ptr, len, tmp, nullptr, false);
    if (ret != 0) { return ret; }
    set_bank_from_dsp(tmp);
    _stld_mgr.use_host().update_dsp_bank(_bank);
    return 0;
}

void ZdmPresetMgr::set_bank_from_dsp(const mppi::BankManager& bank)
{
    const int nbr = std::min(bank.get_nbr_prog(), get_nbr_presets());
    if (nbr < 1) { return; }
    // Before init the editor bank still holds its single default program.
    if (_bank.get_nbr_prog() < get_nbr_presets()) { _bank.set_nbr_prog(get_nbr_presets()); }
    // With 100 programs for 128 presets, 0 to 99 are replaced and 100 to 127 stay.
    for (int i = 0; i < nbr; ++i) { _bank[i] = bank[i]; }
    // A load from within init() sets this too, so an init() after restore() keeps the bank instead
    // of reloading it.
    if (!_init_flag) { _dsp_bank_flag = true; }
}

void ZdmPresetMgr::set_bank(const mppi::BankManager& bank)
{
    set_bank_from_dsp(bank);
    // Before init() the manager has no host to update.
    if (_gui_ptr != nullptr) { _stld_mgr.use_host().update_dsp_bank(_bank); }
}

void ZdmPresetMgr::set_bank_dir(const char* path_0)
{
    if (path_0 != nullptr && _browser_uptr) { _browser_uptr->set_bank_dir(path_0); }
}

void ZdmPresetMgr::restore()
{
    if (!_init_flag) { return; }
    _interpolator.stop_interpolation();
    if (_browser_uptr && _browser_uptr->is_init()) { _browser_uptr->save_persistent_path(); }
    _init_flag = false;
}

int ZdmPresetMgr::get_nbr_presets() const noexcept { return _stld_data.get_nbr_presets(); }
