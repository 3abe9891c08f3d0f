// The process's main-thread idle work besides the background step: the host's tempo and the
// release of touched host controls.
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "rtas/CEffectMIDI.h"

namespace mppi
{

namespace
{
constexpr double DEFAULT_TEMPO     = 120.0;
constexpr int    TEMPO_QUERY_VERSION = 2;  // the first interface version that answers the tempo
}  // namespace

void RtasMacProcess::follow_host_tempo()
{
    double tempo = DEFAULT_TEMPO;
    if (const CEffectMIDIDirectInterface* direct_ptr = GetMIDIWorld()->GetDirectMidiInterface();
        direct_ptr != nullptr && direct_ptr->GetVersion() >= TEMPO_QUERY_VERSION)
    {
        tempo = direct_ptr->GetCurrentTempo();
    }
    // A NaN counts as a change. _tempo moves only once the DSP part took the tempo, so a part
    // that throws is asked again at the next tick.
    if (!(tempo == _tempo))
    {
        if (_dsp_ptr != nullptr) { _dsp_ptr->set_tempo(float(tempo)); }
        _tempo_gui_flag = true;
        _tempo          = tempo;
    }
    if (_tempo_gui_flag)
    {
        if (_gui_ptr != nullptr) { _gui_ptr->set_tempo(float(_tempo)); }
        _tempo_gui_flag = false;
    }
}

void RtasMacProcess::set_tempo_gui(double bpm)
{
    _tempo          = bpm;
    _tempo_gui_flag = true;
}

}  // namespace mppi
