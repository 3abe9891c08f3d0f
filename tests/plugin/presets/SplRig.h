#pragma once

#include "engine/AudioBus.h"
#include "engine/CpuOpt.h"
#include "engine/voice/param/ParamTempo.h"
#include "engine/voice/SynthCore.h"
#include "presets/samples/SampleBanker.h"
#include "presets/samples/SplDsp.h"
#include "presets/samples/SplDspOwnerInterface.h"
#include "presets/samples/SplProcBkgInterface.h"
#include "presets/samples/SplProcGuiInterface.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/units/FreqUnit.h"

#include "ZdmDspDouble.h"
#include "support/MpcFakes.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace tvx::test
{

// One line of what the sample side said to its neighbours, formatted into a fixed buffer so that
// recording allocates nothing while the log has room.
struct SplEvent
{
    char _txt[96];
};

class SplEventLog
{
public:
    SplEventLog() { _arr.reserve(8192); }

    template <typename... Args> void add(const char* fmt, Args... args)
    {
        SplEvent e;
        // A line without arguments is text, not a format.
        if constexpr (sizeof...(Args) == 0) { std::snprintf(e._txt, sizeof(e._txt), "%s", fmt); }
        else { std::snprintf(e._txt, sizeof(e._txt), fmt, args...); }
        _arr.push_back(e);
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const SplEvent& e : _arr) { out.emplace_back(e._txt); }
        return out;
    }
    size_t count(const std::string& line) const
    {
        size_t n = 0;
        for (const SplEvent& e : _arr) { n += (line == e._txt) ? 1 : 0; }
        return n;
    }
    void clear() { _arr.clear(); }

private:
    std::vector<SplEvent> _arr;
};

// The editor's end: records every call in the shared log.
class RecordingSplGui : public SplProcGuiInterface
{
public:
    explicit RecordingSplGui(SplEventLog& log) : _log(log) {}

    SplGuiProcInterface* _proc_ptr = nullptr;

protected:
    void do_report_global_sample_status(GlobStatus status) override
    {
        _log.add("glob %d", int(status));
    }
    void do_report_osc_sample_status(int osc, long id, SplStatus status) override
    {
        _log.add("osc %d %ld %d", osc, id, int(status));
    }
    void do_set_osc_sample(int osc, long id, const char* path_0) override
    {
        _log.add("set_osc %d %ld %s", osc, id, (path_0 != nullptr) ? path_0 : "null");
    }
    void do_connect_gui_to_proc_interface(SplGuiProcInterface& proc) override { _proc_ptr = &proc; }

private:
    SplEventLog& _log;
};

// The background part's end: records requests and hands back scripted replies at check_events.
// Like the real one, it reuses its descriptions: here a single one for every load.
class ScriptedSplBkg : public SplProcBkgInterface
{
public:
    explicit ScriptedSplBkg(SplEventLog& log) : _log(log) { _reply_arr.reserve(256); }

    void reply(long id, SplStatus status, SampleLoadObj* obj_ptr = nullptr)
    {
        _reply_arr.push_back({id, status, obj_ptr});
    }

    SplBkgProcInterface* _proc_ptr       = nullptr;
    bool                 _log_check_flag = true;

protected:
    const dsp::SplLoadObjInfo* do_load(long id, const char* path_0, int chn) override
    {
        _log.add("load %ld %s %d", id, path_0, chn);
        _info.set_info(id, path_0, chn);
        return &_info;
    }
    void do_dispose(long id) override { _log.add("dispose %ld", id); }
    void do_check_events() override
    {
        if (_log_check_flag) { _log.add("check"); }
        for (const Reply& r : _reply_arr)
        {
            if (_proc_ptr != nullptr)
            {
                _proc_ptr->report_sample_status(r.id, r.status, r.obj_ptr);
            }
        }
        _reply_arr.clear();
    }
    void do_connect_bkg_to_proc_interface(SplBkgProcInterface& proc) override { _proc_ptr = &proc; }

private:
    struct Reply
    {
        long           id;
        SplStatus      status;
        SampleLoadObj* obj_ptr;
    };

    SplEventLog&        _log;
    std::vector<Reply>  _reply_arr;
    dsp::SplLoadObjInfo _info;
};

// The real synth core with its 32 voice slots, owned the way the DSP object owns it.
class SynthCoreRig : public SplDspOwnerInterface
{
public:
    SynthCoreRig()
    {
        CpuOpt::setup();
        auto* tempo = new ParamTempo;
        tempo->init(120.0, 0, _pi.get_time_unit());
        _pi.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(tempo));
        _core.init(_trig, _hp);
    }

    // The level-0 length every voice slot's oscillator holds, -1 for none, -2 when the slots
    // disagree.
    int slot_len(int osc)
    {
        const int len = _core.use_voice(0).use_osc(osc).get_len();
        for (int v = 1; v < SynthCore::NBR_VOICES; ++v)
        {
            if (_core.use_voice(v).use_osc(osc).get_len() != len) { return -2; }
        }
        return len;
    }

    ZdmDspDouble     _pi;
    HiddenParamsFake _hp;
    mppi::FreqUnit   _freq;
    mppi::ModChannel _trig;
    AudioBusStore    _store = create_audio_bus_store();
    SynthCore        _core{_pi, _freq, _store[0]};

protected:
    SynthCore& do_use_synth_core() noexcept override { return _core; }
};

// The sample side wired as the DSP object wires it, around a scripted background part.
class SplRig : public SynthCoreRig
{
public:
    SplRig()
    {
        _banker.set_dsp(_spl);
        connect();
    }

    void connect()
    {
        _spl.connect_proc_to_bkg_interface(_bkg);
        _bkg.connect_bkg_to_proc_interface(_spl);
        _spl.connect_proc_to_gui_interface(_gui);
        _gui.connect_gui_to_proc_interface(_spl);
    }
    void state_to_log()
    {
        _log.add("table %d", _spl.get_nbr_samples());
        _log.add("slots %d %d", slot_len(0), slot_len(1));
    }

    SplEventLog     _log;
    RecordingSplGui _gui{_log};
    ScriptedSplBkg  _bkg{_log};
    SampleBanker    _banker;
    SplDsp          _spl{*this, _banker};
};

// Chunk data naming up to two samples, written by the product's codec. An empty name leaves
// the slot inactive.
inline void set_program_samples(mppi::ProgramSlot& prog, long id_0, const char* name_0, long id_1,
                                const char* name_1)
{
    ZdmPreset      preset;
    ZdmPresetCodec codec;
    const long     id_arr[]   = {id_0, id_1};
    const char*    name_arr[] = {name_0, name_1};
    for (int k = 0; k < 2; ++k)
    {
        ZdmPresetSampleSet& set = preset.get_spl_set(k);
        set.set_activity(name_arr[k][0] != '\0');
        set.set_id(id_arr[k]);
        set.set_name(name_arr[k]);
    }
    codec.zdm_preset_to_program_slot(preset, prog);
}

struct ProgSamples
{
    long        id_0;
    const char* name_0;
    long        id_1;
    const char* name_1;
};

inline mppi::BankManager make_bank(const std::vector<ProgSamples>& prog_arr)
{
    mppi::BankManager bank(int(prog_arr.size()));
    for (size_t p = 0; p < prog_arr.size(); ++p)
    {
        const ProgSamples& s = prog_arr[p];
        set_program_samples(bank[int(p)], s.id_0, s.name_0, s.id_1, s.name_1);
    }
    return bank;
}

}  // namespace tvx::test
