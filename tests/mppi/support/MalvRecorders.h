#pragma once

#include "mppi/malv/algo/MalvAlgoBase.h"
#include "mppi/malv/MalvAlgoMgrMixin.h"
#include "mppi/malv/MalvAlgoMgrMultiInterface.h"
#include "mppi/malv/MalvLedMgrInterface.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::test
{

// An algorithm that records what reaches it. Reserve _event_arr before code that must not
// allocate.
class RecordingAlgo : public mppi::MalvAlgoBase
{
public:
    enum Type
    {
        KEY_DOWN,
        KEY_UP,
        MODIFIER,
        RESET,
        TICK,
        ACTIVATE,
        DEACTIVATE,
        SAMPLE_FREQ,
        INIT,
        RESTORE
    };
    struct Event
    {
        Type  _type = KEY_DOWN;
        int   _key  = -1;  // key index, or samples of a tick
        float _val  = 0;   // velocity, wheel or sample rate

        bool operator==(const Event&) const = default;
    };

    explicit RecordingAlgo(int key_range = 12) : _key_range(key_range) { _event_arr.reserve(256); }

    int count(Type type) const
    {
        int nbr = 0;
        for (const Event& e : _event_arr) { nbr += (e._type == type) ? 1 : 0; }
        return nbr;
    }

    std::vector<Event> _event_arr;
    int                _key_range;
    bool               _capture_flag = false;
    // Takes the wheel from the synth from its first move on.
    bool _capture_on_move_flag = false;

protected:
    void do_set_sample_freq(float f) override { _event_arr.push_back({SAMPLE_FREQ, -1, f}); }
    void do_tick(long nbr_spl) override { _event_arr.push_back({TICK, int(nbr_spl), 0}); }
    void do_send_key_down(int key, float velo) override
    {
        _event_arr.push_back({KEY_DOWN, key, velo});
    }
    void do_send_key_up(int key, float velo) override { _event_arr.push_back({KEY_UP, key, velo}); }
    void do_send_modifier(float val) override
    {
        _event_arr.push_back({MODIFIER, -1, val});
        if (_capture_on_move_flag) { _capture_flag = true; }
    }
    void do_reset() override { _event_arr.push_back({RESET, -1, 0}); }
    bool do_is_capturing_modifier() const override { return _capture_flag; }
    int  do_get_key_range() const override { return _key_range; }
    void do_activate(bool active_flag) override
    {
        _event_arr.push_back({active_flag ? ACTIVATE : DEACTIVATE, -1, 0});
    }
    void do_init() override { _event_arr.push_back({INIT, -1, 0}); }
    void do_restore() override { _event_arr.push_back({RESTORE, -1, 0}); }
};

// A Malvarin manager over the shared mixin with one recording algorithm per mode; its mode switch
// is the framework's. The first two algorithms take the sensitivity, all of them the maximum
// morph time, as the product's manager does.
class RecordingMalvMgr : public virtual mppi::MalvAlgoMgrMultiInterface,
                         public virtual mppi::MalvAlgoMgrMixin
{
public:
    explicit RecordingMalvMgr(int nbr_modes = 7)
    {
        for (int m = 0; m < nbr_modes; ++m)
        {
            _algo_arr.push_back(std::make_unique<RecordingAlgo>());
        }
    }

    // Mode 1 current without an LED reset, as the product's init leaves it.
    void init()
    {
        _mode = 1;
        change_algo(*_algo_arr[1], nullptr);
    }

    RecordingAlgo& algo(int mode) { return *_algo_arr[size_t(mode)]; }

    std::vector<std::unique_ptr<RecordingAlgo>> _algo_arr;
    mppi::MalvLedMgrInterface*                  _led_ptr         = nullptr;
    int                                         _mode            = -1;
    int                                         _nbr_update      = 0;  // max-morph-time sets
    bool                                        _throw_name_flag = false;

protected:
    void do_set_sample_freq(float f) override
    {
        for (auto& algo_uptr : _algo_arr) { algo_uptr->set_sample_freq(f); }
    }
    void do_set_mode(int mode) override
    {
        if (mode == _mode) { return; }
        _mode = mode;
        if (mode < 0 || mode >= int(_algo_arr.size())) { return; }
        change_algo(*_algo_arr[size_t(mode)], _led_ptr);
    }
    int do_get_mode() const override { return _mode; }
    int do_get_nbr_modes() const override { return int(_algo_arr.size()); }
    int do_get_mode_name(int mode, char* txt_0, int max_len) const override
    {
        if (_throw_name_flag) { throw std::runtime_error("no names"); }
        const std::string name = "Mode " + std::to_string(mode);
        std::strncpy(txt_0, name.c_str(), size_t(max_len));
        txt_0[max_len - 1] = '\0';
        return 0;
    }
    void do_set_sensitivity(float sensitivity) override
    {
        MalvAlgoMgrMixin::do_set_sensitivity(sensitivity);
        for (size_t m = 0; m < 2 && m < _algo_arr.size(); ++m)
        {
            _algo_arr[m]->set_sensibility(sensitivity);
        }
    }
    void do_set_max_morph_time(float sec) override
    {
        MalvAlgoMgrMixin::do_set_max_morph_time(sec);
        for (auto& algo_uptr : _algo_arr) { algo_uptr->set_max_morph_time(sec); }
        ++_nbr_update;
    }
};

}  // namespace tvx::test
