/*
 * Turns balance and spread into four picture opacities and hands them to the picture layer. Each
 * small manager at the end passes its control's value to the shared GuiPaneOscPlMgr, which stores
 * it and recomputes. The bases depend on the balance alone, so a spread change can reuse them as
 * they are.
 */
#include "editor/panes/osc/GuiPaneOscPlMgr.h"

#include "pengui/pic/PicLayer.h"

#include <algorithm>

namespace
{

// Picture shown by each opacity.
constexpr int PIC_OF_ALPHA[GuiPaneOscPlMgr::NBR_PIC] = {1, 3, 0, 2};

}  // namespace

void GuiPaneOscPlMgr::init(pengui::PicLayer& pl) noexcept
{
    _pl_ptr                    = &pl;
    const float start[NBR_PIC] = {1, 0, 0, 1};
    std::copy(start, start + NBR_PIC, _base_arr);
    std::copy(start, start + NBR_PIC, _alpha_arr);
}

// The bases add up to 2, and both branches meet at (1, 0, 0, 1) for v = 0. For example, 0.5 gives
// (0.5, 0.5, 0, 1) and -0.5 gives (1, 0, 0.5, 0.5). Nothing is redrawn until update_osc_bal().
void GuiPaneOscPlMgr::set_osc_bal_bases(float v) noexcept
{
    if (v >= 0)
    {
        _base_arr[0] = 1 - v;
        _base_arr[1] = v;
        _base_arr[2] = 0;
        _base_arr[3] = 1;
    }
    else
    {
        _base_arr[0] = 1;
        _base_arr[1] = 0;
        _base_arr[2] = -v;
        _base_arr[3] = 1 + v;
    }
}

void GuiPaneOscPlMgr::set_osc_bal(double v)
{
    set_osc_bal_bases(float(v));
    update_osc_bal();
}

void GuiPaneOscPlMgr::set_osc_spread(double s)
{
    _spread = s;
    update_osc_bal();
}

void GuiPaneOscPlMgr::update_osc_bal()
{
    // Spread moves opacity 0 towards base 2 and opacity 1 towards base 3, and the reverse, keeping
    // each pair's sum; at 1 the pairs are swapped. Bases (0.5, 0.5, 0, 1) with spread 0.5 give
    // (0.25, 0.75, 0.25, 0.75).
    const float t0         = float(double(_base_arr[2] - _base_arr[0]) * _spread);
    const float t1         = float(double(_base_arr[3] - _base_arr[1]) * _spread);
    const float a[NBR_PIC] = {_base_arr[0] + t0, _base_arr[1] + t1, _base_arr[2] - t0,
                              _base_arr[3] - t1};
    std::copy(a, a + NBR_PIC, _alpha_arr);
    if (std::equal(a, a + NBR_PIC, _last_arr)) { return; }
    std::copy(a, a + NBR_PIC, _last_arr);
    update_disp();
}

void GuiPaneOscPlMgr::set_noise_bal(double v)
{
    _noise_bal = float(v);
    update_noise_bal();
}

void GuiPaneOscPlMgr::set_noise_gain(double v)
{
    _noise_gain = float(2 * v);
    update_noise_bal();
}

void GuiPaneOscPlMgr::update_noise_bal()
{
    // Each side is capped at half the gain, so moving off centre only lowers the far side: balance
    // 0.25 at gain 1 gives 0.5 left and 0.25 right.
    const float l = std::clamp(1 - _noise_bal, 0.f, 0.5f) * _noise_gain;
    const float r = _noise_gain * std::clamp(_noise_bal, 0.f, 0.5f);
    if (l == _noise_alpha_l && r == _noise_alpha_r) { return; }
    _noise_alpha_l = l;
    _noise_alpha_r = r;
    update_disp();
}

void GuiPaneOscPlMgr::set_sub_gain(float g)
{
    _sub_gain = g;
    update_disp();
}

void GuiPaneOscPlMgr::update_disp()
{
    if (_pl_ptr == nullptr) { return; }
    for (int k = 0; k < NBR_PIC; ++k) { _pl_ptr->set_alpha(PIC_OF_ALPHA[k], _alpha_arr[k]); }
    _pl_ptr->refresh_display();
}

void GuiPaneOscBalMgr::misc_change_num_val(double val, int)
{
    if (_pl_mgr_ptr == nullptr) { return; }
    // A control value of 0.75 becomes balance 0.5.
    _pl_mgr_ptr->set_osc_bal_bases(2.f * float(val) - 1.f);
    _pl_mgr_ptr->update_osc_bal();
}

void GuiPaneOscSpreadMgr::misc_change_num_val(double val, int)
{
    if (_pl_mgr_ptr != nullptr) { _pl_mgr_ptr->set_osc_spread(float(val)); }
}

void GuiPaneOscSubGainMgr::misc_change_num_val(double val, int)
{
    if (_pl_mgr_ptr != nullptr) { _pl_mgr_ptr->set_sub_gain(float(val)); }
}

void GuiPaneOscNoiseBalMgr::misc_change_num_val(double val, int)
{
    if (_pl_mgr_ptr != nullptr) { _pl_mgr_ptr->set_noise_bal(val); }
}

void GuiPaneOscNoiseGainMgr::misc_change_num_val(double val, int)
{
    if (_pl_mgr_ptr != nullptr) { _pl_mgr_ptr->set_noise_gain(val); }
}
