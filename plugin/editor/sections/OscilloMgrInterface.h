#pragma once

class FullZdmParamBase;

// Chooses the synthesis parameter whose value, LFO and envelope the scopes show; null selects
// nothing. The main-parameter panels call it. Editor thread only.
class OscilloMgrInterface
{
public:
    OscilloMgrInterface()                                      = default;
    OscilloMgrInterface(const OscilloMgrInterface&)            = delete;
    OscilloMgrInterface& operator=(const OscilloMgrInterface&) = delete;
    virtual ~OscilloMgrInterface()                             = default;

    void select(FullZdmParamBase* param_ptr) { do_select(param_ptr); }
    void unselect(FullZdmParamBase* param_ptr) { do_unselect(param_ptr); }

protected:
    virtual void do_select(FullZdmParamBase* param_ptr)   = 0;
    virtual void do_unselect(FullZdmParamBase* param_ptr) = 0;
};
