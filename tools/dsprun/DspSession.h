#pragma once

#include "engine/ZDMalvarinDsp.h"
#include "presets/samples/SampleLoadObj.h"
#include "presets/samples/SplPathTweakerInterface.h"
#include "presets/samples/ZDMalvarinBkg.h"

#include "dsp/osc/SplLoadObjInfo.h"
#include "mppi/core/iface/HostDspInterface.h"

#include <memory>
#include <string>
#include <vector>

namespace dsprun
{

// The host services a DSP object needs to run outside a host: no MIDI manager unless one is
// given, no background thread, parameter writes granted and applied at once, a stereo output.
class DspRunHost : public mppi::HostDspInterface
{
public:
    DspRunHost(mppi::DspInterface& dsp, std::string plugin_dir)
        : _dsp(dsp), _plugin_dir(std::move(plugin_dir))
    {
    }

    int            init() override { return 0; }
    double         get_property(const char* name_0) const override;
    void           get_time_info(mppi::TimeInfo&) const override {}
    bool           is_input_connected(int, int) const override { return false; }
    bool           is_output_connected(int, int) const override { return true; }
    mppi::MidiMgr* use_midi_interface() override { return _midi_mgr_ptr; }
    bool           is_param_free(int, int) override { return true; }
    bool           reserve_param(int, int) override { return true; }
    void           release_param(int, int) override {}
    bool           set_param(int index, float val, int priority) override;
    void           set_param_host_only(int, float, int) override {}
    bool           set_param_pi_only(int index, float val, int priority) override;
    void           set_program(const mppi::ProgramSlot& prog, int priority) override;
    const int*     use_param_reorder() override { return nullptr; }
    void           update_bank(const mppi::BankManager&) override {}
    // The MIDI manager the DSP object binds its controllers in; none by default.
    void set_midi_mgr(mppi::MidiMgr* mgr_ptr) noexcept { _midi_mgr_ptr = mgr_ptr; }

protected:
    int         do_start_bkg_thread() override { return 0; }
    void        do_stop_bkg_thread() override {}
    std::string do_get_plugin_dir() override { return _plugin_dir; }

private:
    mppi::DspInterface& _dsp;
    std::string         _plugin_dir;
    mppi::MidiMgr*      _midi_mgr_ptr = nullptr;
};

// A sample made in memory: a bright periodic wave of `period` frames at rate fs, amp
// the fundamental's height in 16-bit steps.
class SynthSample : public SampleLoadObj
{
public:
    SynthSample(long len, float fs, double period, double amp = 3000);

private:
    class NoTweaker : public SplPathTweakerInterface
    {
    protected:
        bool do_tweak_path(std::string&, const int&) override { return false; }
    };
    static const dsp::SplLoadObjInfo& use_info();
    static NoTweaker                  _tweaker;
};

// Prints the usage on stdout when the first argument asks for help (--help, -h); true then.
bool print_help(const std::vector<std::string>& args, const char* usage_0);

// A private folder for the preferences, logs and caches a DSP object writes, made under the
// system's temporary folder (never beside a tool's output) and removed with everything in it
// when the object goes; the XDG folder variables point at it meanwhile. Throws
// std::runtime_error when no folder can be made.
class ScratchPrefs
{
public:
    explicit ScratchPrefs(const std::string& tool_name);
    ~ScratchPrefs();
    ScratchPrefs(const ScratchPrefs&)            = delete;
    ScratchPrefs& operator=(const ScratchPrefs&) = delete;

    const std::string& get_path() const noexcept { return _path; }

private:
    std::string _path;
};

// One DSP object with its background part and host services, bound to a bundle folder whose
// resources it reads. Preference folders should point somewhere harmless before it starts.
class DspSession
{
public:
    explicit DspSession(const std::string& bundle_dir, float sample_freq = 44100.f);
    ~DspSession();
    DspSession(const DspSession&)            = delete;
    DspSession& operator=(const DspSession&) = delete;

    // init, sample rate, default state and one block that takes the defaults in. 0 or init's code.
    int start();
    // Empty when bundle_dir is a folder holding the default bank the object starts from;
    // otherwise one line saying what is wrong.
    static std::string check_bundle(const std::string& bundle_dir);

    ZDMalvarinDsp& use_dsp() noexcept { return *_dsp_uptr; }
    DspRunHost&    use_host() noexcept { return _host; }
    // A MIDI manager for the object, before start() (see HostMidiPort).
    void           set_midi_mgr(mppi::MidiMgr* mgr_ptr) noexcept { _host.set_midi_mgr(mgr_ptr); }
    float          get_sample_freq() const noexcept { return _sample_freq; }

    void note_on(long stamp, int chn, int note, float velo);
    void note_off(long stamp, int chn, int note);
    // One host block of n samples into left and right.
    void render(float* left_ptr, float* right_ptr, long n);
    // One idle tick of the background part, as a host's main thread gives it.
    void pump_bkg() { _bkg.process(); }
    // Points lookup folder 1 (the factory samples) at dir, in system form. Before start() it is
    // kept and applied once the object has started, as init points that folder at its own place.
    void set_factory_sample_dir(const std::string& dir);

private:
    float                          _sample_freq;
    std::unique_ptr<ZDMalvarinDsp> _dsp_uptr;
    ZDMalvarinBkg                  _bkg;
    DspRunHost                     _host;
    bool                           _started_flag = false;
    std::string                    _factory_spl_dir;  // empty: the object's own
};

}  // namespace dsprun
