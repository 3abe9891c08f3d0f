#pragma once

#include "mppi/core/prog/PresetListenerBase.h"

namespace sys
{
class FileSelector;
}

// The preset browser's Save As button: writes the editor's whole bank, unfiltered, into a file
// the user names, asking before it replaces one, then rescans the tree so that a file below the
// root shows up. Editor thread only; the dialog and boxes are modal.
class PresetSaveAsListener : public mppi::PresetListenerBase
{
public:
    static constexpr char TITLE_0[]          = "Save preset bank";
    static constexpr char CONFLICT_TITLE_0[] = "Conflict";
    // The path is an argument of the format, never part of it.
    static constexpr char CONFLICT_FORMAT_0[] = "%1%\nalready exists. Overwrite ?";

    explicit PresetSaveAsListener(sys::FileSelector& dialog) noexcept : _dialog(dialog) {}

    void send_custom_event(long event, void* data_ptr) override;

private:
    void save_as();

    sys::FileSelector& _dialog;
};
