/*
 * Gives MPC tests small in-memory doubles to work against. The hidden-parameter double keeps what
 * is registered in a vector whose positions serve as the indices for later reads and writes. The
 * channel double ties each channel to its own source, and send() pushes a value in by that route.
 * The parameter double maps values one to one and prints only its empty unit.
 */
#pragma once

// Stand-ins for the DSP part's hidden-parameter list and for the MPC source container, and a
// plain MIDI-modulated parameter, for the MPC tests.

#include "basic/SharedPtr.h"
#include "basic/fnc.h"
#include "mppi/hp/HPDspCmdInterface.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModChannelContainerInterface.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <vector>

namespace tvx::test
{

// Hidden parameters in registration order; writes go to the parameter (which notifies its
// listener) and are logged by index.
class HiddenParamsFake : public mppi::HPDspMgrInterface, public mppi::HPDspCmdInterface
{
public:
    void register_param(basic::SharedPtr<mppi::NormalizedParamInterface> param_sptr) override
    {
        _param_arr.push_back(param_sptr);
    }
    mppi::NormalizedParamInterface& use_param_ref(int index) override
    {
        // at() throws std::out_of_range for an index that was not registered; a negative one turns
        // into a huge size_t and throws as well.
        return *_param_arr.at(std::size_t(index));
    }
    const mppi::NormalizedParamInterface& use_param_ref(int index) const override
    {
        return *_param_arr.at(std::size_t(index));
    }
    void set_param(int index, float val) override
    {
        // Logged before the checked access, so a bad index leaves its entry in the log although
        // the call then throws.
        _write_log.push_back(index);
        _param_arr.at(std::size_t(index))->set_val(val);
    }
    int get_nbr_param() const override { return int(_param_arr.size()); }

    std::vector<basic::SharedPtr<mppi::NormalizedParamInterface>> _param_arr;
    std::vector<int>                                              _write_log;
};

// 21 channels, each with its own source.
class ChannelsFake : public mppi::ModChannelContainerInterface
{
public:
    static constexpr int NBR = 21;

    ChannelsFake()
    {
        for (int k = 0; k < NBR; ++k)
        {
            // These pointers lead into this object, so it must stay in place while the channels
            // use them.
            _chn_arr[k].set_source(&_src_arr[k]);
            _chn_arr[k].set_container(this);
            _chn_arr[k].reserve_nbr_dest(64);
        }
    }
    ~ChannelsFake() override
    {
        // Done in the destructor body, while the sources and the channels all still exist.
        for (auto& chn : _chn_arr) { chn.restore(); }
    }

    int                     get_nbr_chn() override { return NBR; }
    // Not range-checked, unlike the hidden parameters: index must be 0 to 20.
    const mppi::ModChannel& use_channel(int index) const override { return _chn_arr[index]; }
    mppi::ModChannel&       use_channel(int index) override { return _chn_arr[index]; }
    void                    channel_status_changed() override {}

    void send(int index, float val)
    {
        // value_changed() takes no value, so the new one must be in the source before the call.
        _src_arr[index].set_val(val);
        _chn_arr[index].value_changed();
    }

    // Declared before the channels and therefore destroyed after them, so no channel outlives its
    // source.
    mppi::ModSrc     _src_arr[NBR];
    mppi::ModChannel _chn_arr[NBR];
};

// Natural value equals the normalised one.
class ModParamFake : public mppi::MidiModParam
{
public:
    void get_name(char* txt_0, long max_len) const override
    {
        basic::strncpy_0(txt_0, "Fake", max_len);
    }
    void get_unit(char* txt_0, long max_len) const override
    {
        basic::strncpy_0(txt_0, "", max_len);
    }
    double denormalize_val(float val) const override { return val; }
    float  normalize_val(double val) const override { return float(val); }

protected:
    void do_print_val(char* txt_0, long max_len, double) const override
    {
        get_unit(txt_0, max_len);
    }
    // Leaves the bool argument as the caller set it.
    double do_scan_val(const char*, bool&) const override { return 0; }
};

}  // namespace tvx::test
