/*
 * Supplies neutral answers for the listener calls, so a derived class overrides just the ones it
 * cares about. Values come back unchanged and every request is granted. Final values and spied
 * messages are also passed to the side manager, once set_misc_mgr has connected one; until then
 * those calls do nothing more.
 */
#pragma once

#include "pengui/EventListenerInterface.h"
#include "pengui/MiscMgrInterface.h"

namespace pengui
{

// The pass-through listener every listener of the framework builds on: it vetoes nothing,
// changes no value and tells its side manager, when it has one, about values and messages.
class DefaultEventListener : public virtual EventListenerInterface
{
public:
    void   activate() override {}
    void   deactivate() override {}
    bool   can_num_val_be_changed(int) override { return true; }
    bool   reserve_num_val(int) override { return true; }
    void   release_num_val(int) override {}
    double change_num_val(double val, int priority) override
    {
        // The manager sees the value as it reaches this listener; listeners later in the chain may
        // still change it.
        if (_misc_mgr_ptr != nullptr) { _misc_mgr_ptr->misc_change_num_val(val, priority); }
        return val;
    }
    double change_num_val_user(double val, int) override { return val; }
    double change_num_val_auto(double val, int) override { return val; }
    void   send_custom_event(long, void*) override {}
    double convert_norm_val_to_ctrl_pos(double val) override { return val; }
    double convert_ctrl_pos_to_norm_val(double pos) override { return pos; }
    void   spy_message_pre(const MessageInterface& msg) override
    {
        if (_misc_mgr_ptr != nullptr) { _misc_mgr_ptr->misc_spy_message_pre(msg); }
    }
    void spy_message_post(const MessageInterface& msg) override
    {
        if (_misc_mgr_ptr != nullptr) { _misc_mgr_ptr->misc_spy_message_post(msg); }
    }
    // Holds one control: adding the listener to a second one replaces the first here.
    void              set_ci(ControlInterface& ctrl) override { _ctrl_ptr = &ctrl; }
    ControlInterface* use_ci() const override { return _ctrl_ptr; }

    virtual void set_misc_mgr(MiscMgrInterface& mgr)
    {
        // Stored before the manager is called, so both ends are linked when its set_listener runs.
        _misc_mgr_ptr = &mgr;
        mgr.set_listener(*this);
    }

private:
    ControlInterface* _ctrl_ptr     = nullptr;
    MiscMgrInterface* _misc_mgr_ptr = nullptr;
};

}  // namespace pengui
