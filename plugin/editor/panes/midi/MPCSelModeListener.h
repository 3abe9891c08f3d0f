#pragma once

#include "pengui/ctrl/DefaultEventListener.h"

namespace mppi
{
class MPCSelMode;
}

// The pane's selection-mode switch: only the user's changes set the mode (the value rounded to
// the nearest whole number); automatic changes leave it alone. GUI thread only.
class MPCSelModeListener : public pengui::DefaultEventListener
{
public:
    explicit MPCSelModeListener(mppi::MPCSelMode& mode) noexcept : _mode_ptr(&mode) {}

    double change_num_val_user(double val, int priority) override;

    mppi::MPCSelMode& use_mode() const noexcept { return *_mode_ptr; }

private:
    mppi::MPCSelMode* _mode_ptr;  // not owned
};
