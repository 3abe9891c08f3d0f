#pragma once

namespace mppi
{

class DspInterface;
class HPGuiCmdInterface;
class HPGuiMgrInterface;
class HPMetaControlList;
class NumParamMgrInterface2;

// What the editor's panels share about hidden parameters: the command object, the meta-controls,
// the panel manager selected last, the editor's hidden-parameter manager and the DSP part. Plain
// links, none owned, all null until set; GUI thread only.
class HPMasterMgr
{
public:
    HPMasterMgr()          = default;
    virtual ~HPMasterMgr() = default;

    void               set_cmd_ptr(HPGuiCmdInterface* ptr) noexcept { _cmd_ptr = ptr; }
    HPGuiCmdInterface* use_cmd_ptr() const noexcept { return _cmd_ptr; }
    void               set_mcl_ptr(HPMetaControlList* ptr) noexcept { _mcl_ptr = ptr; }
    HPMetaControlList* use_mcl_ptr() const noexcept { return _mcl_ptr; }
    void set_current_mgr_ptr(NumParamMgrInterface2* ptr) noexcept { _current_mgr_ptr = ptr; }
    NumParamMgrInterface2* use_current_mgr_ptr() const noexcept { return _current_mgr_ptr; }
    void                   set_mgr_ptr(HPGuiMgrInterface* ptr) noexcept { _mgr_ptr = ptr; }
    HPGuiMgrInterface*     use_mgr_ptr() const noexcept { return _mgr_ptr; }
    void                   set_dsp_ptr(DspInterface* ptr) noexcept { _dsp_ptr = ptr; }
    DspInterface*          use_dsp_ptr() const noexcept { return _dsp_ptr; }

private:
    HPGuiCmdInterface*     _cmd_ptr         = nullptr;
    HPMetaControlList*     _mcl_ptr         = nullptr;
    NumParamMgrInterface2* _current_mgr_ptr = nullptr;
    HPGuiMgrInterface*     _mgr_ptr         = nullptr;
    DspInterface*          _dsp_ptr         = nullptr;
};

}  // namespace mppi
