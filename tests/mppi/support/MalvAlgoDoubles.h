#pragma once

#include "FakeDsp.h"
#include "basic/Subset.h"
#include "mppi/core/morph/PMorpherCmdInterface.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/PresetConsistencyInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/malv/MalvLedMgrDspInterface.h"
#include "mppi/malv/MalvToolkit.h"
#include "mppi/malv/algo/MalvAlgoBase.h"
#include "mppi/malv/algo/MalvarinZoneInterface.h"
#include "mppi/param/PresetMutatorInterface.h"

#include <vector>

namespace tvx::test
{

// Morph commands as they arrive: the target program, its first value at the time, and the time.
class RecordingMorphCmd : public mppi::PMorpherCmdInterface
{
public:
    struct Call
    {
        bool                     _start_flag = false;
        const mppi::ProgramSlot* _prog_ptr   = nullptr;
        float                    _val_0      = 0;  // first value at the start
        float                    _sec        = 0;

        bool operator==(const Call&) const = default;
    };

    RecordingMorphCmd()
    {
        _call_arr.reserve(256);
        _back_arr.reserve(256);
    }

    static Call start_of(const mppi::ProgramSlot& prog, float sec)
    {
        return {true, &prog, prog.get_nbr_param() > 0 ? prog[0] : -1.f, sec};
    }
    static Call stop_call() { return {}; }

    std::vector<Call> _call_arr;

protected:
    void do_start(const mppi::ProgramSlot& prog, float sec) override
    {
        _call_arr.push_back(start_of(prog, sec));
        _morphed_flag = true;
    }
    void do_stop() override { _call_arr.push_back(stop_call()); }
    // A start too; its flag is kept apart.
    void do_start_back(const mppi::ProgramSlot& prog, float sec, bool morphed_flag) override
    {
        _call_arr.push_back(start_of(prog, sec));
        _back_arr.push_back(morphed_flag);
        _morphed_flag = true;
    }
    bool do_is_morphed() const override { return _morphed_flag; }

public:
    std::vector<bool> _back_arr;              // flags of the morphs back, in order
    bool              _morphed_flag = false;  // what is_morphed answers; a start sets it
};

// LED commands as they arrive; the list form keeps its first entry and its length.
class RecordingLedMgr : public mppi::MalvLedMgrDspInterface
{
public:
    enum Type
    {
        MORPH_KEY,
        MORPH_LIST,
        STOP
    };
    struct Call
    {
        Type  _type = STOP;
        int   _key  = -1;
        float _val  = 0;  // level of the first listed entry
        int   _nbr  = 0;  // entries listed
        float _sec  = 0;

        bool operator==(const Call&) const = default;
    };

    RecordingLedMgr() { _call_arr.reserve(256); }

    int   get_nbr_key() const override { return 12; }
    float get_key_led_value(int) const override { return 0; }
    void  activate(bool) override {}
    bool  is_active() const override { return true; }
    void  reset_async(int) override {}
    int   init() override { return 0; }
    void  restore() override {}
    void morph_to(int key, float sec) override { _call_arr.push_back({MORPH_KEY, key, 1, 1, sec}); }
    void morph_to(const LedValue val_arr[], float sec, int nbr) override
    {
        _call_arr.push_back({MORPH_LIST, val_arr[0]._key, val_arr[0]._val, nbr, sec});
    }
    void morph_back(float) override {}
    void stop() override { _call_arr.push_back({STOP, -1, 0, 0, 0}); }
    void reset(int) override {}
    void set_sample_freq(float) override {}
    void tick(int) override {}

    std::vector<Call> _call_arr;
};

// Every value becomes source + amount + 0.001 per earlier call, so each call draws anew.
class RecordingPresetMutator : public mppi::PresetMutatorInterface
{
public:
    struct Call
    {
        float _amount = 0;
        int   _first  = 0;
        int   _nbr    = 0;

        bool operator==(const Call&) const = default;
    };

    RecordingPresetMutator() { _call_arr.reserve(4096); }

    void do_mutate(mppi::ProgramSlot& dst, const mppi::ProgramSlot& src, float amount) override
    {
        do_mutate(dst, src, amount, 0, src.get_nbr_param());
        _call_arr.back()._nbr = -1;  // the whole-program form
    }
    void do_mutate(mppi::ProgramSlot& dst, const mppi::ProgramSlot& src, float amount, int first,
                   int nbr) override
    {
        const float shift = amount + 0.001f * float(_call_arr.size());
        for (int i = first; i < first + nbr; ++i) { dst[i] = src[i] + shift; }
        _call_arr.push_back({amount, first, nbr});
    }

    std::vector<Call> _call_arr;
};

// Counts its runs and stamps value 0 of the program it corrects.
class CountingConsistency : public mppi::PresetConsistencyInterface
{
public:
    int _nbr_check = 0;

protected:
    void do_check_preset(mppi::ProgramSlot& prog) override
    {
        ++_nbr_check;
        prog[0] = 0.5f;
    }
};

// Zone z holds parameters 2z + 1 and 2z + 2; zone 8 and those outside 0..8 hold none.
class PairZones : public mppi::MalvarinZoneInterface
{
public:
    mutable int _nbr_call = 0;

protected:
    void do_get_zone(int zone, basic::Subset& param_set) const override
    {
        ++_nbr_call;
        param_set.deactivate_all();
        if (zone >= 0 && zone < 8)
        {
            param_set.activate_elt(2 * zone + 1);
            param_set.activate_elt(2 * zone + 2);
        }
    }
};

// The toolkit's other ends for one algorithm: a DSP part of nbr_param parameters, a bank of
// nbr_prog programs (program k holds k / 10 + i / 1000 at value i), the morph command, the LED
// manager and the preset mutator.
struct MalvAlgoRig
{
    explicit MalvAlgoRig(int nbr_param = 24, int nbr_prog = 12) : _dsp(nbr_param), _bank(nbr_prog)
    {
        for (int k = 0; k < nbr_prog; ++k)
        {
            _bank[k].set_nbr_param(nbr_param);
            for (int i = 0; i < nbr_param; ++i) { _bank[k][i] = float(k) / 10 + float(i) / 1000; }
        }
        _toolkit.init(_dsp, _bank, _morph, _mutator, _led);
    }

    void set_dsp_values(float base)
    {
        for (int i = 0; i < _dsp.get_nbr_param(); ++i)
        {
            _dsp.get_param_ref(i).set_val(base + float(i) / 1000);
        }
    }

    void attach(mppi::MalvAlgoBase& algo, float max_time = 2.f, float sensibility = 1.f)
    {
        algo.set_toolkit(_toolkit);
        algo.set_max_morph_time(max_time);
        algo.set_sensibility(sensibility);
        algo.init();
    }

    void clear()
    {
        _morph._call_arr.clear();
        _led._call_arr.clear();
        _mutator._call_arr.clear();
    }

    FakeDsp                _dsp;
    mppi::BankManager      _bank;
    RecordingMorphCmd      _morph;
    RecordingLedMgr        _led;
    RecordingPresetMutator _mutator;
    mppi::MalvToolkit      _toolkit;
};

}  // namespace tvx::test
