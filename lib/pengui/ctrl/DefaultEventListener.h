#pragma once

#include "pengui/ctrl/EventListenerInterface.h"

namespace pengui
{

class MiscMgrInterface;

// Pass-through listener: allows every request and returns values unchanged; the base of the
// framework's listeners. An optional side manager sees value changes and messages.
class DefaultEventListener : public EventListenerInterface
{
public:
    void   activate() override {}
    void   deactivate() override {}
    bool   can_num_val_be_changed(int) override { return true; }
    bool   reserve_num_val(int) override { return true; }
    void   release_num_val(int) override {}
    double change_num_val(double val, int priority) override;
    double change_num_val_user(double val, int) override { return val; }
    double change_num_val_auto(double val, int) override { return val; }
    void   send_custom_event(long, void*) override {}
    double convert_norm_val_to_ctrl_pos(double val) override { return val; }
    double convert_ctrl_pos_to_norm_val(double pos) override { return pos; }
    void   spy_message_pre(const MessageInterface& msg) override;
    void   spy_message_post(const MessageInterface& msg) override;
    void   set_ci(ControlInterface& ctrl) override { _ci_ptr = &ctrl; }
    // Only once a control has been set.
    ControlInterface& use_ci() const override { return *_ci_ptr; }
    bool              has_ci() const noexcept { return _ci_ptr != nullptr; }

    // Stores the manager and attaches it to this listener.
    virtual void set_misc_mgr(MiscMgrInterface& mgr);

    MiscMgrInterface* get_misc_mgr() const noexcept { return _misc_mgr_ptr; }

private:
    ControlInterface* _ci_ptr       = nullptr;  // not owned
    MiscMgrInterface* _misc_mgr_ptr = nullptr;  // not owned
};

}  // namespace pengui
