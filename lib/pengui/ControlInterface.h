#pragma once

#include "pengui/EventListenerInterface.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace pengui
{

// Base of every control: a normalised value with a neutral (reset) value and a chain of
// listeners that can veto and filter value changes. GUI thread only. While a value change or an
// event runs through the chain, the chain must not change: doing so from inside a listener
// throws.
class ControlInterface
{
public:
    ControlInterface()                                   = default;
    ControlInterface(const ControlInterface&)            = delete;
    ControlInterface& operator=(const ControlInterface&) = delete;
    virtual ~ControlInterface()                          = default;

    double get_val() const noexcept { return _val; }
    // A change made by the user: listeners may veto, then change_num_val_user and change_num_val
    // filter the value in list order. False when vetoed.
    bool set_val_user(double val, int priority) { return set_val(val, priority, true); }
    // A change made by the program, through change_num_val_auto; always redraws.
    bool   set_val_auto(double val, int priority) { return set_val(val, priority, false); }
    bool   reset_to_neutral(int priority) { return set_val_user(_neutral_val, priority); }
    void   set_neutral_val(double val) noexcept { _neutral_val = val; }
    double get_neutral_val() const noexcept { return _neutral_val; }
    void   need_auto_update(bool flag) noexcept { _auto_update_flag = flag; }

    virtual void refresh_display() {}   // redraws the control
    virtual void stop_user_action() {}  // ends drags, animations and timers

    // Replaces the chain by this one listener (none when null).
    void set_listener(EventListenerInterface* listener_ptr)
    {
        check_not_dispatching("pengui::ControlInterface::set_listener() : Recursive call.");
        _listener_arr.clear();
        add(listener_ptr);
    }
    void push_back_listener(EventListenerInterface* listener_ptr)
    {
        check_not_dispatching("pengui::ControlInterface::push_back_listener() : Recursive call.");
        add(listener_ptr);
    }
    void remove_listener(EventListenerInterface* listener_ptr)
    {
        check_not_dispatching("pengui::ControlInterface::remove_listener() : Recursive call.");
        std::erase(_listener_arr, listener_ptr);
    }
    EventListenerInterface* get_listener() const noexcept
    {
        return _listener_arr.empty() ? nullptr : _listener_arr.front();
    }
    EventListenerInterface* get_listener(int index) const noexcept
    {
        return _listener_arr[size_t(index)];
    }
    int get_nbr_listener() const noexcept { return int(_listener_arr.size()); }

private:
    // Saves and restores the guard, so dispatches may nest.
    class Dispatching
    {
    public:
        explicit Dispatching(bool& flag) noexcept : _flag(flag), _old(flag) { _flag = true; }
        ~Dispatching() { _flag = _old; }

    private:
        bool& _flag;
        bool  _old;
    };

    bool set_val(double val, int priority, bool user_flag)
    {
        Dispatching guard(_dispatching_flag);
        for (EventListenerInterface* l_ptr : _listener_arr)
        {
            if (!l_ptr->can_num_val_be_changed(priority)) { return false; }
        }
        for (EventListenerInterface* l_ptr : _listener_arr)
        {
            val = user_flag ? l_ptr->change_num_val_user(val, priority)
                            : l_ptr->change_num_val_auto(val, priority);
        }
        for (EventListenerInterface* l_ptr : _listener_arr)
        {
            val = l_ptr->change_num_val(val, priority);
        }
        _val = val;
        if (!user_flag || _auto_update_flag) { refresh_display(); }
        return true;
    }

    void add(EventListenerInterface* listener_ptr)
    {
        if (listener_ptr == nullptr) { return; }
        _listener_arr.push_back(listener_ptr);
        listener_ptr->set_ci(*this);
    }

    void check_not_dispatching(const char* txt_0) const
    {
        if (_dispatching_flag) { throw std::runtime_error(txt_0); }
    }

    double                               _val         = 0;
    double                               _neutral_val = 0.5;
    std::vector<EventListenerInterface*> _listener_arr;  // not owned
    bool                                 _auto_update_flag = true;
    bool                                 _dispatching_flag = false;
};

}  // namespace pengui
