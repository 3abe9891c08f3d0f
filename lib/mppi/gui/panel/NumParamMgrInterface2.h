#pragma once

namespace mppi
{

// A panel manager of the editor: selecting it shows its parameter in the shared panel slots.
class NumParamMgrInterface2
{
public:
    virtual ~NumParamMgrInterface2() = default;

    virtual void select()   = 0;
    virtual void deselect() = 0;
};

}  // namespace mppi
