/*
 * Implements a plug-in instance: it owns the controls, tells the host of the plug-in's own
 * changes, turns values into text and gives default answers for chunks and samples. Controls are
 * looked up through GetControl, which does the index check the other methods rely on. Derived
 * processes override the virtual defaults for what they support. Host callbacks are optional, and
 * each is tested before its call.
 */
#include "rtas/CProcess.h"

#include "rtas/CEffectType.h"

#include "basic/LocaleC.h"

#include <algorithm>
#include <cstring>
#include <string>

CProcess::CProcess()  = default;
CProcess::~CProcess() = default;

int32_t CProcess::AddControl(CPluginControl* ctrl_ptr)
{
    if (ctrl_ptr == nullptr) { return 0; }
    // Owned before the array grows, so a failed allocation deletes the control instead of leaking
    // it.
    std::unique_ptr<CPluginControl> owned(ctrl_ptr);
    _ctrl_arr.push_back(std::move(owned));
    return GetNumControls();
}

CPluginControl* CProcess::GetControl(int32_t index) const noexcept
{
    // Indices start at 1, so index 1 is array position 0, and 0 can mean no control.
    if (index < 1 || index > GetNumControls()) { return nullptr; }
    return _ctrl_arr[size_t(index - 1)].get();
}

void CProcess::SetHostCallbacks(const RtasHostCallbacks* cb_ptr) noexcept
{
    // The structure is copied, so the caller's own need not outlive this call. Null puts back an
    // empty set.
    _cb = (cb_ptr != nullptr) ? *cb_ptr : RtasHostCallbacks{};
}

ComponentResult CProcess::TouchControl(int32_t index) noexcept
{
    if (GetControl(index) == nullptr) { return rtas::ERR_BAD_PARAM; }
    if (_cb.control_touched != nullptr) { _cb.control_touched(_cb.host_data, index); }
    return rtas::NO_ERR;
}

ComponentResult CProcess::SetControlValue(int32_t index, int32_t value) noexcept
{
    CPluginControl* ctrl_ptr = GetControl(index);
    if (ctrl_ptr == nullptr) { return rtas::ERR_BAD_PARAM; }
    ctrl_ptr->SetValue(value);
    if (_cb.control_value != nullptr)
    {
        // Sends the stored value, not the requested one: asking for 5 on an on/off control reports
        // 1. The control already holds it when the host is called.
        _cb.control_value(_cb.host_data, index, ctrl_ptr->GetValue());
    }
    return rtas::NO_ERR;
}

ComponentResult CProcess::ReleaseControl(int32_t index) noexcept
{
    if (GetControl(index) == nullptr) { return rtas::ERR_BAD_PARAM; }
    if (_cb.control_released != nullptr) { _cb.control_released(_cb.host_data, index); }
    return rtas::NO_ERR;
}

void CProcess::UpdateControlValueInAlgorithm(int32_t /*index*/) {}

ComponentResult CProcess::MapControlValToString(int32_t index, int32_t value, char* txt_0,
                                                int32_t len)
{
    const CPluginControl* ctrl_ptr = GetControl(index);
    if (ctrl_ptr == nullptr || txt_0 == nullptr || len < 1) { return rtas::ERR_BAD_PARAM; }
    std::string txt;
    // Formats the value passed in, leaving the control's current value alone. The on/off test
    // comes first because such a control is also a discrete one, which would otherwise print as a
    // plain number in the last branch.
    if (const auto* on_off_ptr = dynamic_cast<const CPluginControl_OnOff*>(ctrl_ptr))
    {
        txt = on_off_ptr->GetValueText(value != 0);
    }
    else if (const auto* cont_ptr = dynamic_cast<const CPluginControl_Continuous*>(ctrl_ptr))
    {
        char buf[32];
        // %g keeps six significant digits, so even a long exponent fits the 32 characters.
        basic::snprintf_c(buf, sizeof(buf), "%g", cont_ptr->ConvertControlToContinuous(value));
        txt = buf;
    }
    else { txt = std::to_string(value); }
    // The check above ensures len is at least 1, so the subtraction cannot wrap. With len 4,
    // "1000" is cut to "100" and the zero goes in the last place.
    const size_t nbr = std::min(txt.size(), size_t(len) - 1);
    std::memcpy(txt_0, txt.data(), nbr);
    txt_0[nbr] = '\0';
    return rtas::NO_ERR;
}

ComponentResult CProcess::ChooseControl(Point /*pt*/, int32_t* index_ptr)
{
    if (index_ptr != nullptr) { *index_ptr = 0; }
    return rtas::NO_ERR;
}

ComponentResult CProcess::SetControlHighliteInfo(int32_t /*index*/, short /*highlighted*/,
                                                 short /*colour*/)
{
    return rtas::NO_ERR;
}

int32_t CEffectProcess::GetNumInputs() const noexcept
{
    return (_type_ptr != nullptr) ? _type_ptr->GetNumInputs() : 0;
}

int32_t CEffectProcess::GetNumOutputs() const noexcept
{
    return (_type_ptr != nullptr) ? _type_ptr->GetNumOutputs() : 0;
}

void CEffectProcess::AddChunk(OSType chunk_id, const char* name_ptr, int32_t flags)
{
    _chunk_arr.push_back(ChunkDecl{chunk_id, (name_ptr != nullptr) ? name_ptr : "", flags});
}

ComponentResult CEffectProcess::GetChunkSize(OSType /*chunk_id*/, int32_t* /*size_ptr*/)
{
    // The size is left unwritten, so a caller must look at the result code first.
    return rtas::ERR_CHUNK_NOT_FOUND;
}

ComponentResult CEffectProcess::GetChunk(OSType /*chunk_id*/, SFicPlugInChunk* /*chunk_ptr*/)
{
    return rtas::ERR_CHUNK_NOT_FOUND;
}

ComponentResult CEffectProcess::SetChunk(OSType /*chunk_id*/, SFicPlugInChunk* /*chunk_ptr*/)
{
    return rtas::ERR_CHUNK_NOT_FOUND;
}

CEffectProcessMIDI::CEffectProcessMIDI() = default;

// Logs out even if MIDILogOut was never called, and again if it was, so log_out has to accept both
// cases.
CEffectProcessMIDI::~CEffectProcessMIDI() { _world.log_out(); }

ComponentResult CEffectProcessMIDI::MIDILogIn()
{
    // Tested before the world is touched, so a refused log-in leaves its state as it was.
    if (rtas::get_midi_log_in_fails()) { return rtas::ERR_MIDI_LOG_IN; }
    _world.log_in();
    return rtas::NO_ERR;
}

ComponentResult CEffectProcessMIDI::MIDILogOut()
{
    _world.log_out();
    return rtas::NO_ERR;
}

// CEffectProcess is a virtual base, so in a class that also derives from CEffectProcessRTAS this
// override serves both sides without ambiguity.
ComponentResult CEffectProcessMIDI::GetChunkSize(OSType chunk_id, int32_t* size_ptr)
{
    return CEffectProcess::GetChunkSize(chunk_id, size_ptr);
}

ComponentResult CEffectProcessMIDI::GetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr)
{
    return CEffectProcess::GetChunk(chunk_id, chunk_ptr);
}

ComponentResult CEffectProcessMIDI::SetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr)
{
    return CEffectProcess::SetChunk(chunk_id, chunk_ptr);
}

ComponentResult CProcess::UpdateControlGraphic(long index, long)
{
    // Checks only that the control exists; the value is ignored and nothing is drawn.
    return (GetControl(int32_t(index)) != nullptr) ? rtas::NO_ERR : rtas::ERR_BAD_PARAM;
}

ComponentResult CProcess::GetMissingSamples(std::vector<MissingSample>& list)
{
    // Emptied even though the answer is an error, so a list the caller reuses does not keep old
    // entries.
    list.clear();
    return rtas::ERR_NOT_TOLD;
}

ComponentResult CProcess::GetSamplesLoading(bool& loading_flag)
{
    loading_flag = false;
    return rtas::ERR_NOT_TOLD;
}
