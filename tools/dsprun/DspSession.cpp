/*
 * Runs one DSP object outside a plug-in host. A session ties the object, its background part and a
 * small host adapter together; start() comes before notes and blocks, since it initialises the
 * object and gives it its rate and state. Notes are handed over with a frame offset and belong to
 * the block of the following render() call. The scratch folder has to be made before the session
 * starts, and a sample computed in memory can take the place of one read from disk.
 */
#include "dsprun/DspSession.h"

#include "engine/CpuOpt.h"

#include "dsp/osc/SampleData.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "sys/FileOp.h"
#include "sys/ResourceManager.h"
#include "sys/VarMac.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <system_error>

namespace dsprun
{

double DspRunHost::get_property(const char* name_0) const
{
    return (std::strcmp(name_0, mppi::prop::CAN_TEMPO) == 0) ? 1.0 : 0.0;
}

bool DspRunHost::set_param(int index, float val, int priority)
{
    return set_param_pi_only(index, val, priority);
}

bool DspRunHost::set_param_pi_only(int index, float val, int)
{
    // An index outside the parameter range is refused with false and nothing is written; the
    // priority plays no part.
    if (index < 0 || index >= _dsp.get_nbr_param()) { return false; }
    _dsp.get_param_ref(index).set_val(val);
    return true;
}

void DspRunHost::set_program(const mppi::ProgramSlot& prog, int) { _dsp.set_program(prog); }

DspSession::DspSession(const std::string& bundle_dir, float sample_freq)
    : _sample_freq(sample_freq), _dsp_uptr(std::make_unique<ZDMalvarinDsp>()),
      _host(*_dsp_uptr, bundle_dir)
{
    CpuOpt::setup();
    sys::VarMac::use_instance().set_plugin_path(bundle_dir);
    sys::ResourceManager::use_instance().set_resource_method(
        sys::ResourceManager::ResourceMethod_BUNDLE_INDIVIDUAL_FILES);
    _dsp_uptr->set_host(_host);
    _dsp_uptr->set_bkg(_bkg);
    _bkg.set_dsp(*_dsp_uptr);
}

DspSession::~DspSession()
{
    // restore() runs even when init() failed, since start() sets the flag before it looks at the
    // code. The host is released here because _host, declared after the DSP object, is destroyed
    // before it.
    if (_started_flag) { _dsp_uptr->restore(); }
    _dsp_uptr->release_host();
}

int DspSession::start()
{
    const int ret = _dsp_uptr->init();
    _started_flag = true;
    if (ret != 0) { return ret; }
    // The flag is already set, so this call applies the stored path instead of only keeping it.
    if (!_factory_spl_dir.empty()) { set_factory_sample_dir(_factory_spl_dir); }
    _dsp_uptr->set_sample_freq(_sample_freq);
    _dsp_uptr->set_default_state();
    std::vector<float> l(64), r(64);
    render(l.data(), r.data(), 64);
    return 0;
}

bool print_help(const std::vector<std::string>& args, const char* usage_0)
{
    if (args.empty() || (args[0] != "--help" && args[0] != "-h")) { return false; }
    std::fputs(usage_0, stdout);
    return true;
}

ScratchPrefs::ScratchPrefs(const std::string& tool_name)
{
    const char* tmp_0 = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, so tmpl holds the real
    // folder name afterwards.
    std::string tmpl  = std::string((tmp_0 != nullptr && *tmp_0 != '\0') ? tmp_0 : "/tmp") + "/" +
                       tool_name + ".XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr)
    {
        throw std::runtime_error("cannot make a scratch folder " + tmpl + ": " +
                                 std::strerror(errno));
    }
    _path = tmpl;
    for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    {
        ::setenv(name_0, _path.c_str(), 1);
    }
}

ScratchPrefs::~ScratchPrefs()
{
    // With an error code passed in, a file system error is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

std::string DspSession::check_bundle(const std::string& bundle_dir)
{
    struct stat st
    {
    };
    if (::stat(bundle_dir.c_str(), &st) != 0)
    {
        return "bundle " + bundle_dir + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) { return "bundle " + bundle_dir + " is not a folder"; }
    const std::string bank = bundle_dir + "/Contents/Resources/vtpb/default_preset_bank.vtpb";
    if (::stat(bank.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        return "bundle " + bundle_dir + " holds no default bank (" + bank + ")";
    }
    return {};
}

void DspSession::set_factory_sample_dir(const std::string& dir)
{
    _factory_spl_dir = dir;
    if (!_started_flag) { return; }
    SplGuiBkgInterface& gui = _bkg;
    gui.set_preset_path(ZDMalvarinBkg::PresetDirLookup_FACTORY,
                        sys::FileOp::conv_path_sys_to_port(dir).c_str());
}

void DspSession::note_on(long stamp, int chn, int note, float velo)
{
    _dsp_uptr->set_time_stamp(stamp);
    _dsp_uptr->send_midi_note_on(chn, note, float(note), 0.f, velo, true);
}

void DspSession::note_off(long stamp, int chn, int note)
{
    _dsp_uptr->set_time_stamp(stamp);
    _dsp_uptr->send_midi_note_off(chn, note, 1.f);
}

void DspSession::render(float* left_ptr, float* right_ptr, long n)
{
    float* out[2] = {left_ptr, right_ptr};
    _dsp_uptr->process_replacing(out, nullptr, n, false);
}

SynthSample::NoTweaker SynthSample::_tweaker;

const dsp::SplLoadObjInfo& SynthSample::use_info()
{
    // Static, since the base constructor takes it before the sample's own members exist.
    static const dsp::SplLoadObjInfo info;
    return info;
}

SynthSample::SynthSample(long len, float fs, double period, double amp)
    : SampleLoadObj(use_info(), _tweaker)
{
    _sample_freq = fs;
    _sample_data.init(len);
    const dsp::SampleDataMip& d = use_sample_data();
    for (int k = 0; k < dsp::SampleDataMip::NBR_LEVELS; ++k)
    {
        // The guard frames on both sides continue the same wave, so reading a little past either
        // end meets no jump. One frame at level k spans 2^k frames of level 0: a period of 168.5
        // becomes 84.25 at level 1.
        for (long i = -dsp::SampleDataMip::GUARD_BEFORE;
             i < d.get_len(k) + dsp::SampleDataMip::GUARD_AFTER; ++i)
        {
            // Fundamental and two overtones, thinned per mip level like the real mip maps.
            const double x    = 2 * std::numbers::pi * double(i) * double(1L << k) / period;
            const double v    = std::sin(x) + 0.4 * std::sin(2 * x) + 0.2 * std::sin(3 * x);
            // The three partials together reach at most 1.6 times amp, so 2500 stays within 4000,
            // and an amp up to 20479 is sure to fit a short.
            d.use_table(k)[i] = static_cast<short>(std::lround(amp * v));
        }
    }
}

}  // namespace dsprun
