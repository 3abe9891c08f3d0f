#pragma once

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/DefaultEventListener.h"

#include <vector>

namespace tvx::test
{

// A control that counts its redraws and stop requests.
class RecordingControl : public pengui::ControlInterface
{
public:
    void refresh_display() override { ++_nbr_refresh; }
    void stop_user_action() override { ++_nbr_stop; }

    int _nbr_refresh = 0;
    int _nbr_stop    = 0;
};

// A listener that records the automatic and user changes it sees, with their flags.
class SpyListener : public pengui::DefaultEventListener
{
public:
    struct Change
    {
        double _val;
        int    _flag;
        bool   _user_flag;
        bool   operator==(const Change&) const = default;
    };

    double change_num_val_user(double val, int flag) override
    {
        _change_arr.push_back({val, flag, true});
        return val;
    }
    double change_num_val_auto(double val, int flag) override
    {
        _change_arr.push_back({val, flag, false});
        return val;
    }
    bool can_num_val_be_changed(int) override { return _allow_flag; }

    std::vector<Change> _change_arr;
    bool                _allow_flag = true;
};

}  // namespace tvx::test
