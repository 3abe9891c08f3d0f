/*
 * Provides a recording command receiver and two case tables for checking a pair of DSP and GUI
 * host services. A case's call runs one operation on the pair, and the line that RecordingCmd then
 * logs can be compared with the expected text; the property table gives the answers of both sides
 * for one name. The tables are built on first use and returned by reference, so callers share one
 * copy.
 */
#pragma once

// What every host-services pair must answer, shared by the test host's tests and the RTAS
// adapter's: the command each service maps onto, and the capability vocabulary.

#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/iface/PluginCmdInterface.h"
#include "mppi/core/prog/ProgramSlot.h"

#include <functional>
#include <string>
#include <vector>

namespace tvx::test
{

// Writes every command it receives as text and answers with _grant_flag.
class RecordingCmd : public mppi::PluginCmdInterface
{
public:
    // The methods pass index and priority before the value, so a line reads operation, index,
    // priority and then value; the result of log is dropped where the command returns nothing.
    bool is_param_free(int i, int p) override { return log("is_param_free", i, p); }
    bool reserve_param(int i, int p) override { return log("reserve_param", i, p); }
    void release_param(int i, int p) override { log("release_param", i, p); }
    bool set_param_pi(long i, float v, int p) override { return log("set_param_pi", i, p, v); }
    void set_param_host(long i, float v, int p) override { log("set_param_host", i, p, v); }
    bool set_param_pi_and_host(long i, float v, int p) override
    {
        return log("set_param_pi_and_host", i, p, v);
    }
    // Logs the priority and both flags as words; the program's content is not recorded.
    void set_program_pi_and_host(const mppi::ProgramSlot&, int p, bool f1, bool f2) override
    {
        _log.push_back("set_program_pi_and_host " + std::to_string(p) + (f1 ? " true" : " false") +
                       (f2 ? " true" : " false"));
    }

    // A negative v means that there is no value to write, while 0 is still written. std::to_string
    // prints six decimals, so set_param_pi with index 3, value 0.25 and priority 180 gives
    // "set_param_pi 3 180 0.250000".
    bool log(const char* op, long i, int p, float v = -1)
    {
        std::string line = std::string(op) + " " + std::to_string(i) + " " + std::to_string(p);
        if (v >= 0) { line.append(" ").append(std::to_string(v)); }
        _log.push_back(line);
        return _grant_flag;
    }

    std::vector<std::string> _log;
    // Set to false, it makes the commands refuse, which shows whether a service passes the answer
    // on.
    bool                     _grant_flag = true;
};

struct MappingCase
{
    const char* name;
    // Calls one host service operation; returns its grant where it has one.
    std::function<bool(mppi::HostDspInterface&, mppi::HostGuiInterface&)> call;
    const char*                                                           expected;
    // False where the operation returns nothing: the call then gives a fixed true that says
    // nothing about _grant_flag.
    bool                                                                  has_grant;
};

inline const std::vector<MappingCase>& host_services_mapping_cases()
{
    // A static object can be used in the lambdas below without a capture.
    static const mppi::ProgramSlot        the_prog;
    static const std::vector<MappingCase> cases = {
        {"DspSetParam", [](auto& d, auto&) { return d.set_param(3, 0.25f, 180); },
         "set_param_pi_and_host 3 180 0.250000", true},
        {"DspSetParamHostOnly",
         [](auto& d, auto&)
         {
             d.set_param_host_only(3, 0.25f, 160);
             return true;
         },
         "set_param_host 3 160 0.250000", false},
        {"DspSetParamPiOnly", [](auto& d, auto&) { return d.set_param_pi_only(3, 0.25f, 180); },
         "set_param_pi 3 180 0.250000", true},
        {"DspSetProgram",
         [](auto& d, auto&)
         {
             d.set_program(the_prog, 125);
             return true;
         },
         "set_program_pi_and_host 125 false true", false},
        {"DspIsParamFree", [](auto& d, auto&) { return d.is_param_free(4, 100); },
         "is_param_free 4 100", true},
        {"DspReserveParam", [](auto& d, auto&) { return d.reserve_param(4, 100); },
         "reserve_param 4 100", true},
        {"DspReleaseParam",
         [](auto& d, auto&)
         {
             d.release_param(4, 100);
             return true;
         },
         "release_param 4 100", false},
        {"GuiSetParam", [](auto&, auto& g) { return g.set_param(7, 0.5f, 200); },
         "set_param_pi_and_host 7 200 0.500000", true},
        {"GuiSetProgram",
         [](auto&, auto& g)
         {
             // The GUI side sends false for both flags, while the DSP side sends true for the
             // second.
             g.set_program(the_prog, 140);
             return true;
         },
         "set_program_pi_and_host 140 false false", false},
        {"GuiIsParamFree", [](auto&, auto& g) { return g.is_param_free(1, 200); },
         "is_param_free 1 200", true},
        {"GuiReserveParam", [](auto&, auto& g) { return g.reserve_param(1, 200); },
         "reserve_param 1 200", true},
        {"GuiReleaseParam",
         [](auto&, auto& g)
         {
             g.release_param(1, 200);
             return true;
         },
         "release_param 1 200", false},
    };
    return cases;
}

// Expected answers for one property name: a number from each side, and a text from the GUI side.
struct PropCase
{
    const char* name;
    const char* prop;
    double      dsp_host;
    double      gui_host;
    const char* gui_text;
};

// Names are compared exactly, case included.
inline const std::vector<PropCase>& host_property_cases()
{
    static const std::vector<PropCase> cases = {
        {"CanTempo", "can_tempo", 1.0, 0.0, ""},
        {"CanTempoOtherCase", "Can_Tempo", 0.0, 0.0, ""},
        {"CanTempoUpperCase", "CAN_TEMPO", 0.0, 0.0, ""},
        {"ParamQuantization", "param_quantization", 0.0, 0.0, ""},
        {"CanResizeWindow", "can_resize_window", 0.0, 0.0, ""},
        {"InterfaceStandard", "interface_standard", 0.0, 0.0, "RTAS"},
        {"InterfaceInfo", "interface_info", 0.0, 0.0, ""},
        {"Unknown", "no_such_name", 0.0, 0.0, ""},
    };
    return cases;
}

}  // namespace tvx::test
