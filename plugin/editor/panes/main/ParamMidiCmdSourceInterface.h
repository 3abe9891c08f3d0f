#pragma once

#include "basic/SharedPtr.h"
#include "mppi/gui/panel/NumParamMgrInterface2.h"

// Makes the MIDI command panel of a main parameter or of a modulation sub-parameter by index; the
// MIDI-mapping pane is the one. The index must be one the source knows. Editor thread only.
class ParamMidiCmdSourceInterface
{
public:
    ParamMidiCmdSourceInterface()                                              = default;
    ParamMidiCmdSourceInterface(const ParamMidiCmdSourceInterface&)            = delete;
    ParamMidiCmdSourceInterface& operator=(const ParamMidiCmdSourceInterface&) = delete;
    virtual ~ParamMidiCmdSourceInterface()                                     = default;

    virtual basic::SharedPtr<mppi::NumParamMgrInterface2> create_cmd_for_main_param(int index) = 0;
    virtual basic::SharedPtr<mppi::NumParamMgrInterface2> create_cmd_for_mod_param(int index)  = 0;
};
