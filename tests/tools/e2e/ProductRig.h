#pragma once

// The built product bundle loaded through its entry table as tvx-host loads it, every folder
// root in a temporary folder (the factory samples of the build tree linked into its local
// Library), and instances played through the host's render loop.
#include "HostSession.h"
#include "RenderLoop.h"
#include "SmfReader.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tvx::test
{

constexpr int32_t E2E_RATE  = 44100;
constexpr int32_t E2E_BLOCK = 256;
constexpr int32_t E2E_TYPE  = 1;  // 'msRT': mono in, stereo out

// Every output frame of both channels, in room reserved beforehand so that taking them
// allocates nothing.
class StereoTake : public host::BlockClient
{
public:
    explicit StereoTake(size_t room)
    {
        _l.reserve(room);
        _r.reserve(room);
    }
    void take_output(const float* const* chn_arr, int nbr_chn, int64_t, int32_t len) override
    {
        if (_l.size() + size_t(len) > _l.capacity()) { return; }  // never grows
        _l.insert(_l.end(), chn_arr[0], chn_arr[0] + len);
        _r.insert(_r.end(), chn_arr[nbr_chn > 1 ? 1 : 0], chn_arr[nbr_chn > 1 ? 1 : 0] + len);
    }
    std::vector<float> _l;
    std::vector<float> _r;
};

// Peak of both channels over [from, to).
inline float peak_of(const StereoTake& t, size_t from, size_t to)
{
    float p = 0.f;
    for (size_t i = from; i < to && i < t._l.size(); ++i)
    {
        p = std::max({p, std::fabs(t._l[i]), std::fabs(t._r[i])});
    }
    return p;
}

inline int64_t frames(double s) { return std::llround(s * E2E_RATE); }

// Largest difference between neighbouring samples of either channel over [from, to).
inline float max_step(const StereoTake& t, size_t from, size_t to)
{
    float m = 0.f;
    for (size_t i = std::max<size_t>(from, 1); i < to && i < t._l.size(); ++i)
    {
        m = std::max({m, std::fabs(t._l[i] - t._l[i - 1]), std::fabs(t._r[i] - t._r[i - 1])});
    }
    return m;
}

// RMS of both channels over [from, to), in dBFS.
inline double rms_db(const StereoTake& t, size_t from, size_t to)
{
    double sum = 0;
    size_t n   = 0;
    for (size_t i = from; i < to && i < t._l.size(); ++i, n += 2)
    {
        sum += double(t._l[i]) * t._l[i] + double(t._r[i]) * t._r[i];
    }
    return (n == 0 || sum == 0) ? -400.0 : 10.0 * std::log10(sum / double(n));
}

// First frame from `from` whose level passes threshold; -1: none.
inline int64_t first_above(const StereoTake& t, size_t from, float threshold)
{
    for (size_t i = from; i < t._l.size(); ++i)
    {
        if (std::fabs(t._l[i]) > threshold || std::fabs(t._r[i]) > threshold) { return int64_t(i); }
    }
    return -1;
}

inline std::vector<host::MidiEvent> read_phrase()
{
    const std::vector<uint8_t> smf = host::read_whole_file(TVX_PHRASE_MID, 1 << 20);
    return host::SmfReader::read(smf.data(), smf.size());
}

class ProductRig
{
public:
    ProductRig() : ProductRig(nullptr) {}
    // The factory samples folder holds only these files of the build's.
    explicit ProductRig(const std::vector<std::string>& only_samples) : ProductRig(&only_samples) {}

    // The variables that point the plug-in at the rig's folders, as NAME=value.
    std::vector<std::string> get_env() const
    {
        std::vector<std::string> env;
        for (const auto& [name, val] : env_vars()) { env.push_back(std::string(name) + "=" + val); }
        return env;
    }
    const std::string& get_path() const { return _dir.get_path(); }

private:
    std::vector<std::pair<const char*, std::string>> env_vars() const
    {
        const std::string& base = _dir.get_path();
        return {{"XDG_STATE_HOME", base + "/state"},  {"XDG_CONFIG_HOME", base + "/config"},
                {"XDG_CACHE_HOME", base + "/cache"},  {"HOME", base + "/home"},
                {"TVX_LOCAL_LIBRARY", base + "/lib"}, {"TVX_LOCAL_PLUGINS", base + "/plugins"}};
    }

    explicit ProductRig(const std::vector<std::string>* only_ptr)
    {
        const std::string& base = _dir.get_path();
        for (const char* sub : {"/state", "/state/log", "/config", "/cache", "/home", "/lib",
                                "/lib/Vantrel", "/lib/Vantrel/TessaronVX", "/plugins"})
        {
            ::mkdir((base + sub).c_str(), 0700);
        }
        const std::string spl_dir = base + "/lib/Vantrel/TessaronVX/samples";
        if (only_ptr == nullptr) { EXPECT_EQ(::symlink(TVX_LOCAL_SAMPLE_DIR, spl_dir.c_str()), 0); }
        else
        {
            ::mkdir(spl_dir.c_str(), 0700);
            for (const std::string& name : *only_ptr)
            {
                const std::string src = std::string(TVX_LOCAL_SAMPLE_DIR) + "/" + name;
                EXPECT_EQ(::symlink(src.c_str(), (spl_dir + "/" + name).c_str()), 0) << name;
            }
        }
        for (const auto& [name, val] : env_vars())
        {
            const char* old_ptr = std::getenv(name);
            _old.push_back({name, old_ptr != nullptr, old_ptr != nullptr ? old_ptr : ""});
            ::setenv(name, val.c_str(), 1);
        }
        _module_uptr = std::make_unique<host::PlugInModule>(TVX_BUNDLE_DIR);
        host::RenderLoop::reset_clock();
        EXPECT_EQ(api().set_time_source(host::RenderLoop::get_time_source()), 0);
        EXPECT_EQ(api().load(&_group_ptr), 0);
    }

public:
    ~ProductRig()
    {
        _loop_arr.clear();
        for (RtasInstance* inst_ptr : _inst_arr) { api().destroy_instance(inst_ptr); }
        if (_group_ptr != nullptr) { api().unload(_group_ptr); }
        api().set_time_source(nullptr);
        _module_uptr.reset();
        for (const Old& o : _old)
        {
            if (o.set_flag) { ::setenv(o.name, o.val.c_str(), 1); }
            else { ::unsetenv(o.name); }
        }
    }
    ProductRig(const ProductRig&)            = delete;
    ProductRig& operator=(const ProductRig&) = delete;

    const RtasEntryTable& api() const { return _module_uptr->api(); }
    RtasPlugIn*           group() const { return _group_ptr; }

    RtasInstance* make_instance()
    {
        RtasInstance* inst_ptr = nullptr;
        EXPECT_EQ(api().create_instance(_group_ptr, E2E_TYPE, E2E_RATE, nullptr, &inst_ptr), 0);
        if (inst_ptr != nullptr) { _inst_arr.push_back(inst_ptr); }
        return inst_ptr;
    }

    // A loop on a fresh instance after the pre-roll ticks that load the factory samples (or as
    // many as asked for).
    host::RenderLoop& make_loop(int32_t max_block = E2E_BLOCK, int nbr_ticks = PREROLL_TICKS)
    {
        return make_loop_on(make_instance(), max_block, nbr_ticks);
    }
    host::RenderLoop& make_loop_on(RtasInstance* inst_ptr, int32_t max_block = E2E_BLOCK,
                                   int nbr_ticks = PREROLL_TICKS)
    {
        _loop_arr.push_back(std::make_unique<host::RenderLoop>(
            api(), inst_ptr, host::RenderLoop::Format{E2E_RATE, 1, 2, max_block}));
        _loop_inst_arr.push_back(inst_ptr);
        host::RenderLoop& loop = *_loop_arr.back();
        for (int i = 0; i < nbr_ticks; ++i) { loop.tick(); }
        return loop;
    }

    // Ends a loop made here and destroys its instance, as a host closes a plug-in: a table of
    // fresh instances holds one at a time rather than all of them until the rig ends.
    void close_loop(host::RenderLoop& loop)
    {
        for (size_t i = 0; i < _loop_arr.size(); ++i)
        {
            if (_loop_arr[i].get() != &loop) { continue; }
            RtasInstance* inst_ptr = _loop_inst_arr[i];
            _loop_arr.erase(_loop_arr.begin() + long(i));
            _loop_inst_arr.erase(_loop_inst_arr.begin() + long(i));
            const auto it = std::find(_inst_arr.begin(), _inst_arr.end(), inst_ptr);
            if (it != _inst_arr.end())
            {
                _inst_arr.erase(it);
                api().destroy_instance(inst_ptr);
            }
            return;
        }
        ADD_FAILURE() << "close_loop: not a loop of this rig";
    }

    static constexpr int PREROLL_TICKS = 30;

private:
    struct Old
    {
        const char* name;
        bool        set_flag;
        std::string val;
    };

    TempDir                                        _dir{"tvx_e2e"};
    std::vector<Old>                               _old;
    std::unique_ptr<host::PlugInModule>            _module_uptr;
    RtasPlugIn*                                    _group_ptr = nullptr;
    std::vector<RtasInstance*>                     _inst_arr;
    std::vector<std::unique_ptr<host::RenderLoop>> _loop_arr;
    std::vector<RtasInstance*>                     _loop_inst_arr;  // each loop's
};

}  // namespace tvx::test
