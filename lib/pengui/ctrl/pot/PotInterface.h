#pragma once

#include "pengui/ctrl/ControlInterface.h"
#include "pengui/ctrl/HighlightInterface.h"

#include <vector>

namespace pengui
{

class Picture;

// A control whose value the user sets by dragging: the knob and the fader.
class PotInterface : public ControlInterface, public virtual HighlightInterface
{
public:
    virtual void set_graduation_pic(const Picture& pic) = 0;
    virtual void remove_graduation_pic()                = 0;
    virtual void set_mask_pic(const Picture& pic)       = 0;
    virtual void remove_mask_pic()                      = 0;
    virtual void set_selection_pic(const Picture& pic)  = 0;
    virtual void remove_selection_pic()                 = 0;
    // The pot keeps a pointer: the list must outlive its use.
    virtual void set_notch_list(std::vector<double>& notch_list) = 0;
    virtual void remove_notch_list()                             = 0;
    virtual void set_notch_hardness(double hardness)             = 0;
    virtual void set_transparency(float transparency)            = 0;

protected:
    using ControlInterface::ControlInterface;
};

}  // namespace pengui
