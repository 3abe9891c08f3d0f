#pragma once

#include "rtas/CEffectMIDI.h"
#include "rtas/CPluginControl.h"
#include "rtas/RtasHostApi.h"
#include "rtas/RtasTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CEffectType;
class CPlugInView;
struct OpaqueGrafPtr;

// One plug-in instance as the host sees it: sample rate, controls numbered from 1 in the order
// added, and what it reports back to the host about them.
class CProcess
{
public:
    CProcess();
    virtual ~CProcess();
    CProcess(const CProcess&)            = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Set by the host before EffectInit.
    void    SetSampleRate(int32_t rate) noexcept { _sample_rate = rate; }
    int32_t GetSampleRate() const noexcept { return _sample_rate; }

    // Takes ownership and answers the control's index: 1 for the first. A null control is
    // refused with 0.
    int32_t         AddControl(CPluginControl* ctrl_ptr);
    CPluginControl* GetControl(int32_t index) const noexcept;  // null when there is none
    int32_t         GetNumControls() const noexcept { return int32_t(_ctrl_arr.size()); }
    void    DefineMasterBypassControlIndex(int32_t index) noexcept { _bypass_index = index; }
    int32_t GetMasterBypassControlIndex() const noexcept { return _bypass_index; }

    // The plug-in's own changes, reported to the host. ERR_BAD_PARAM for an unknown index.
    // [any, audio included]
    ComponentResult TouchControl(int32_t index) noexcept;
    ComponentResult SetControlValue(int32_t index, int32_t value) noexcept;
    ComponentResult ReleaseControl(int32_t index) noexcept;

    // The host changed control index; the control holds the new value.
    virtual void UpdateControlValueInAlgorithm(int32_t index);
    // The text of a value of control index, at most len - 1 characters and a terminating zero:
    // by default the control's own (its on/off text, a discrete number, a continuous value).
    // ERR_BAD_PARAM for an unknown index or no room.
    virtual ComponentResult MapControlValToString(int32_t index, int32_t value, char* txt_0,
                                                  int32_t len);
    // The control under a point of the plug-in's view: by default none (0).
    virtual ComponentResult ChooseControl(Point pt, int32_t* index_ptr);
    // The host highlights control index, or stops; colour: the host's colour code. By default
    // nothing is shown.
    virtual ComponentResult SetControlHighliteInfo(int32_t index, short highlighted, short colour);
    // Called once after the sample rate is set. A process that cannot work throws or calls
    // ReportEffectInitError; the host then refuses the instance.
    virtual void EffectInit() {}
    virtual void DoTokenIdle() {}

    // The editor view the host shows for the process; null when it has none. The host owns it.
    virtual CPlugInView* CreateCPlugInView() { return nullptr; }
    // The host window's port when the view opens, null when it closes.
    virtual void SetViewPort(OpaqueGrafPtr* port) { _port_ptr = port; }
    OpaqueGrafPtr* GetViewPort() const noexcept { return _port_ptr; }
    // The host changed the value shown by control index.
    virtual ComponentResult UpdateControlGraphic(long index, long value);

    struct MissingSample
    {
        int32_t     oscillator = 0;  // from 1; 0 when not known
        std::string name;
    };
    // The samples the process had to play without while it rendered. By default it cannot say:
    // ERR_NOT_TOLD. [main, no render running]
    virtual ComponentResult GetMissingSamples(std::vector<MissingSample>& list);
    // Whether samples the process asked for, or will ask for at its next block, are still
    // loading: a host that can wait before its first block does so while they are. By default it
    // cannot say: ERR_NOT_TOLD. [main]
    virtual ComponentResult GetSamplesLoading(bool& loading_flag);

    ComponentResult GetEffectInitError() const noexcept { return _init_err; }
    // Why the process refused to work, for the host to show with the code; may be empty.
    const std::string& GetEffectInitText() const noexcept { return _init_text; }
    void            SetHostCallbacks(const RtasHostCallbacks* cb_ptr) noexcept;

protected:
    void ReportEffectInitError(ComponentResult err) noexcept { _init_err = err; }
    void ReportEffectInitError(ComponentResult err, std::string text) noexcept
    {
        _init_err  = err;
        _init_text = std::move(text);
    }

private:
    int32_t                                      _sample_rate  = 0;
    int32_t                                      _bypass_index = 0;
    ComponentResult                              _init_err     = rtas::NO_ERR;
    std::string                                  _init_text;
    std::vector<std::unique_ptr<CPluginControl>> _ctrl_arr;
    RtasHostCallbacks                            _cb{};
    OpaqueGrafPtr*                               _port_ptr = nullptr;
};

class CDSPProcess : public virtual CProcess
{
};

// A process of an effect type, with the chunks it declares.
class CEffectProcess : public CDSPProcess
{
public:
    struct ChunkDecl
    {
        OSType      id;
        std::string name;
        int32_t     flags;
    };

    // Set by the library when it makes the process from a type; null for a process made apart.
    void         SetProcessType(CEffectType* type_ptr) noexcept { _type_ptr = type_ptr; }
    CEffectType* GetProcessType() const noexcept { return _type_ptr; }
    int32_t      GetNumInputs() const noexcept;   // 0 without type
    int32_t      GetNumOutputs() const noexcept;  // 0 without type

    void                          AddChunk(OSType chunk_id, const char* name_ptr, int32_t flags);
    const std::vector<ChunkDecl>& GetChunkList() const noexcept { return _chunk_arr; }

    // The default answers: no chunk is known here.
    virtual ComponentResult GetChunkSize(OSType chunk_id, int32_t* size_ptr);
    virtual ComponentResult GetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr);
    virtual ComponentResult SetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr);

    // A process whose SetChunk answers success for a record it could not read tells the host
    // here, from within SetChunk; the library reads and clears it around the call.
    void NoteChunkRefused() noexcept { _chunk_refused_flag = true; }
    bool TakeChunkRefused() noexcept { return std::exchange(_chunk_refused_flag, false); }

private:
    CEffectType*           _type_ptr = nullptr;
    std::vector<ChunkDecl> _chunk_arr;
    bool                   _chunk_refused_flag = false;
};

// A process that takes MIDI from the host.
class CEffectProcessMIDI : public virtual CEffectProcess
{
public:
    CEffectProcessMIDI();
    ~CEffectProcessMIDI() override;

    // 0, or rtas::ERR_MIDI_LOG_IN when the host refuses.
    ComponentResult   MIDILogIn();
    ComponentResult   MIDILogOut();  // 0; no node is called once it returned
    CEffectMIDIWorld* GetMIDIWorld() noexcept { return &_world; }

    ComponentResult GetChunkSize(OSType chunk_id, int32_t* size_ptr) override;
    ComponentResult GetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr) override;
    ComponentResult SetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr) override;

private:
    CEffectMIDIWorld _world;
};

// A process that renders one block per call on the host's audio thread.
class CEffectProcessRTAS : public virtual CEffectProcess
{
public:
    // One buffer per input and output channel; every output must hold nbr_spl new samples.
    virtual void RenderAudio(float** in_arr, float** out_arr, int32_t nbr_spl) = 0;  // [audio]

    // The library's own record of the master bypass, kept as the host changes that control.
    void SetBypassed(bool flag) noexcept { _bypass_flag.store(flag, std::memory_order_relaxed); }
    bool IsBypassed() const noexcept { return _bypass_flag.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> _bypass_flag{false};
};
