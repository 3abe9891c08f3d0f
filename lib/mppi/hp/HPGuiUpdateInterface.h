#pragma once

namespace mppi
{

// Where hidden-parameter writes made off the editor's thread go, so the editor learns of them in
// its own idle pass instead of being called from the writer's thread. The DSP object implements
// it with a record of its GUI-update ring.
class HPGuiUpdateInterface
{
public:
    virtual ~HPGuiUpdateInterface() = default;

    // [audio] Must not lock, allocate or wait; a record that does not fit may be dropped as long
    // as the editor is told to refresh everything.
    virtual void push_hp_update(int index, float val) noexcept = 0;
};

}  // namespace mppi
