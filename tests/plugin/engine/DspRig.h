#pragma once

#include "engine/CpuOpt.h"
#include "engine/ZDMalvarinDsp.h"
#include "engine/voice/SynthCore.h"
#include "presets/samples/TotalSampleObject.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/support/TestHost.h"
#include "support/TempDir.h"
#include "sys/FileOp.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test
{

// Keeps an environment variable for the rig's lifetime.
class EnvSetting
{
public:
    EnvSetting(const char* name_0, const std::string& val) : _name(name_0)
    {
        if (const char* old_0 = std::getenv(name_0)) { _old = old_0, _had_flag = true; }
        ::setenv(name_0, val.c_str(), 1);
    }
    ~EnvSetting()
    {
        if (_had_flag) { ::setenv(_name.c_str(), _old.c_str(), 1); }
        else { ::unsetenv(_name.c_str()); }
    }
    EnvSetting(const EnvSetting&)            = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    std::string _name;
    std::string _old;
    bool        _had_flag = false;
};

// A bank of nbr_prog programs of 1216 values, program k holding k / 100 + 0.001 i at value i
// (wrapped into [0, 1)).
inline mppi::BankManager make_bank(int nbr_prog, int nbr_param = 1216)
{
    mppi::BankManager bank(nbr_prog);
    for (int k = 0; k < nbr_prog; ++k)
    {
        bank[k].set_nbr_param(nbr_param);
        for (int i = 0; i < nbr_param; ++i)
        {
            const float v = float(k) / 100.f + 0.001f * float(i);
            bank[k][i]    = v - float(int(v));
        }
        bank[k].set_name("Prog " + std::to_string(k));
    }
    return bank;
}

// The DSP object as the host adapter wires it: a test host with a MIDI manager, the background
// part, and a bundle in a temporary folder that holds the default bank (unless told not to).
// Preference and library folders point into the temporary folder too.
struct DspRig
{
    static constexpr float FS = 44100.f;

    TempDir                        _dir;
    EnvSetting                     _config{"XDG_CONFIG_HOME", _dir.get_path() + "/config"};
    EnvSetting                     _state{"XDG_STATE_HOME", _dir.get_path() + "/state"};
    EnvSetting                     _cache{"XDG_CACHE_HOME", _dir.get_path() + "/cache"};
    EnvSetting                     _library{"TVX_LOCAL_LIBRARY", _dir.get_path() + "/library/"};
    std::unique_ptr<ZDMalvarinDsp> _dsp_uptr;
    ZDMalvarinDsp*                 _dsp_ptr = nullptr;
    ZDMalvarinBkg                  _bkg;
    mppi::MidiMgr                  _midi;
    std::unique_ptr<TestHost>      _host_uptr;
    std::vector<float>             _left;
    std::vector<float>             _right;
    int                            _init_ret = -100;

    explicit DspRig(bool bank_flag = true, bool init_flag = true)
    {
        CpuOpt::setup();
        std::filesystem::create_directories(_dir.get_path() + "/config");
        const std::string bundle = _dir.get_path() + "/T.bundle";
        std::filesystem::create_directories(bundle + "/Contents/Resources/vtpb");
        sys::VarMac::use_instance().set_plugin_path(bundle);
        // The individual-file cache is shared by the process: a rig without the bank asks the
        // shared cache, which no rig fills with the bank.
        sys::ResourceManager::use_instance().set_resource_method(
            bank_flag ? sys::ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES
                      : sys::ResourceManager::ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
        if (bank_flag)
        {
            mppi::VtpbFileOp::save_bank(
                (bundle + "/Contents/Resources/vtpb/default_preset_bank.vtpb").c_str(),
                make_bank(12));
        }
        _dsp_uptr  = std::make_unique<ZDMalvarinDsp>();
        _dsp_ptr   = _dsp_uptr.get();
        _host_uptr = std::make_unique<TestHost>(*_dsp_ptr);
        _host_uptr->set_midi_mgr(&_midi);
        _dsp_ptr->set_bkg(_bkg);
        _bkg.set_dsp(*_dsp_ptr);
        if (init_flag) { start(); }
    }

    ~DspRig()
    {
        if (_init_ret != -100) { _dsp_ptr->restore(); }
        _dsp_ptr->release_host();
        _dsp_uptr.reset();
    }

    DspRig(const DspRig&)            = delete;
    DspRig& operator=(const DspRig&) = delete;

    void start()
    {
        _init_ret = _dsp_ptr->init();
        if (_init_ret == 0)
        {
            _dsp_ptr->set_sample_freq(FS);
            _dsp_ptr->set_default_state();
            // As the adapter starts its hand-over with the factory bank: here the bank the DSP
            // part loaded, which the first host block installs again.
            _host_uptr->load_factory_bank(_dsp_ptr->use_bank());
            // The first block takes the default polyphony, which resets the voices.
            render(64);
        }
    }

    ZDMalvarinDsp& dsp() { return *_dsp_ptr; }
    TestHost&      host() { return *_host_uptr; }

    // One host block into _left and _right (filled with fill first).
    void render(long n, bool mix_flag = false, float fill = 0.f)
    {
        _left.assign(size_t(n) + 1, fill);
        _right.assign(size_t(n) + 1, fill);
        float* out[2] = {_left.data(), _right.data()};
        if (mix_flag) { _dsp_ptr->process_mix(out, nullptr, n, false); }
        else { _dsp_ptr->process_replacing(out, nullptr, n, false); }
    }

    void note_on(int chn, int note, long stamp = 0, float velo = 1.f)
    {
        _dsp_ptr->set_time_stamp(stamp);
        _dsp_ptr->send_midi_note_on(chn, note, float(note), 0.f, velo, true);
    }
    void note_off(int chn, int note, long stamp = 0)
    {
        _dsp_ptr->set_time_stamp(stamp);
        _dsp_ptr->send_midi_note_off(chn, note, 1.f);
    }

    int nbr_active_voices()
    {
        int nbr = 0;
        for (int i = 0; i < SynthCore::NBR_VOICES; ++i)
        {
            nbr += _dsp_ptr->use_synth_core()->use_voice(i).is_active() ? 1 : 0;
        }
        return nbr;
    }
};

}  // namespace tvx::test
