#pragma once

namespace pengui
{
class DefaultEventListener;
class TextBox;
}  // namespace pengui

namespace mppi
{

class NormalizedParamInterface;

// Value typed into a panel's value text box. The text must read as a finite natural value of
// param; its normalised value is clamped to [0, 1], so no typed text can hand the control, the
// DSP part or the saved state a value outside the parameter's range.
bool scan_typed_norm_val(const NormalizedParamInterface& param, const char* txt_0,
                         float& norm_val) noexcept;

// Moves the control of ctrl_listener to the value typed into tb as a user edit at priority 200,
// after stopping any drag on it. A refused text is replaced by the parameter's own printing of its
// value when restore_flag is set, else left in the box. True when the text was accepted.
bool apply_typed_val(pengui::TextBox& tb, pengui::DefaultEventListener& ctrl_listener,
                     const NormalizedParamInterface& param, bool restore_flag);

}  // namespace mppi
