#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace zd_lib
{

class FilterTypeCtrl;

// Common part of the selector's sub-switch listeners: pressing a sub-switch activates the
// listener of the whole selector, and a user change becomes one choice of the selector.
class FilterSubCtrlListenerBase : public pengui::DefaultEventListener
{
public:
    void init(FilterTypeCtrl& ctrl) noexcept { _ctrl_ptr = &ctrl; }
    void activate() override;
    void deactivate() override;
    double change_num_val_user(double val, int priority) override;

protected:
    virtual void choose(FilterTypeCtrl& ctrl, double val) = 0;

private:
    FilterTypeCtrl* _ctrl_ptr = nullptr;  // not owned
};

// Main-type switch: eight families at k/7.
class FilterMainTypeListener : public FilterSubCtrlListenerBase
{
protected:
    void choose(FilterTypeCtrl& ctrl, double val) override;
};

// Biquad sub-type switch: button 0 standard, button 1 state-variable.
class FilterBqSubTypeListener : public FilterSubCtrlListenerBase
{
protected:
    void choose(FilterTypeCtrl& ctrl, double val) override;
};

// Comb sub-type switch: button 0 positive, button 1 negative comb.
class FilterCbSubTypeListener : public FilterSubCtrlListenerBase
{
protected:
    void choose(FilterTypeCtrl& ctrl, double val) override;
};

// Slope switch 6/12/24/36: slope k at button k.
class FilterSlope6122436Listener : public FilterSubCtrlListenerBase
{
protected:
    void choose(FilterTypeCtrl& ctrl, double val) override;
};

// Slope switches 12/24/36 and 6/12/18: slope k+1 at button k.
class FilterSlope122436Listener : public FilterSubCtrlListenerBase
{
protected:
    void choose(FilterTypeCtrl& ctrl, double val) override;
};

// Slope switch 2-pole/4-pole: slope k+1 at button k.
class FilterSlope1224Listener : public FilterSubCtrlListenerBase
{
protected:
    void choose(FilterTypeCtrl& ctrl, double val) override;
};

}  // namespace zd_lib
