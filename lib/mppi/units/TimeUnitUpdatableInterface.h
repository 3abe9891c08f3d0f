#pragma once

#include "mppi/units/TimeUnitSensitiveInterface.h"

namespace pengui
{
class TextBox;
}  // namespace pengui

namespace mppi
{

// A time-unit-sensitive object that also shows its parameter's unit text in a text box.
class TimeUnitUpdatableInterface : public TimeUnitSensitiveInterface
{
public:
    pengui::TextBox& use_unit_text_box() { return do_use_unit_text_box(); }  // [gui]

protected:
    virtual pengui::TextBox& do_use_unit_text_box() = 0;
};

}  // namespace mppi
