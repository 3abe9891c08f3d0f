#pragma once

namespace mppi
{

class DspInterface;
class HostGuiInterface;
class MetaControlList;

// What the editor's panels share about host parameters: the meta-controls, the host services,
// the DSP part and the panel manager (of type M) selected last. Plain links, none owned, all null
// until set; GUI thread only.
template <typename M> class MasterMgrTpl
{
public:
    MasterMgrTpl() = default;
    MasterMgrTpl(MetaControlList* mcl_ptr, HostGuiInterface* host_gui_ptr, DspInterface* dsp_ptr)
        : _host_gui_ptr(host_gui_ptr), _mcl_ptr(mcl_ptr), _dsp_ptr(dsp_ptr)
    {
    }
    virtual ~MasterMgrTpl() = default;

    void              set_host_gui_ptr(HostGuiInterface* ptr) noexcept { _host_gui_ptr = ptr; }
    HostGuiInterface* use_host_gui_ptr() const noexcept { return _host_gui_ptr; }
    void              set_mcl_ptr(MetaControlList* ptr) noexcept { _mcl_ptr = ptr; }
    MetaControlList*  use_mcl_ptr() const noexcept { return _mcl_ptr; }
    // A manager being selected reads the previous one here, then stores itself.
    void          set_current_mgr_ptr(M* ptr) noexcept { _current_mgr_ptr = ptr; }
    M*            use_current_mgr_ptr() const noexcept { return _current_mgr_ptr; }
    void          set_dsp(DspInterface* ptr) noexcept { _dsp_ptr = ptr; }
    DspInterface* use_dsp() const noexcept { return _dsp_ptr; }

private:
    HostGuiInterface* _host_gui_ptr    = nullptr;
    MetaControlList*  _mcl_ptr         = nullptr;
    M*                _current_mgr_ptr = nullptr;
    DspInterface*     _dsp_ptr         = nullptr;
};

}  // namespace mppi
