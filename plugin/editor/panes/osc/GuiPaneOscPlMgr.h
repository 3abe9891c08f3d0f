#pragma once

#include "pengui/ctrl/MiscMgrInterface.h"

namespace pengui
{
class PicLayer;
}

// Drives the oscillator balance display: four pictures cross-faded by the oscillator balance and
// spread. The noise weights and the sub gain are kept and redraw, but the layer only shows the
// balance pictures. Redraws only when a shown opacity changes. GUI thread only.
class GuiPaneOscPlMgr
{
public:
    static constexpr int NBR_PIC = 4;

    virtual ~GuiPaneOscPlMgr() = default;

    // Bases and shown opacities start at (1, 0, 0, 1); nothing is drawn yet.
    void init(pengui::PicLayer& pl) noexcept;

    // v in -1..1, positive towards the second oscillator.
    void set_osc_bal(double v);
    void set_osc_bal_bases(float v) noexcept;
    void set_osc_spread(double s);
    void update_osc_bal();
    void set_noise_bal(double v);
    // The control's 0..1 gives a gain of 0..2.
    void set_noise_gain(double v);
    void update_noise_bal();
    void set_sub_gain(float g);
    void update_disp();

    double get_osc_spread() const noexcept { return _spread; }
    float  get_base(int k) const noexcept { return _base_arr[k]; }
    float  get_alpha(int k) const noexcept { return _alpha_arr[k]; }
    float  get_noise_bal() const noexcept { return _noise_bal; }
    float  get_noise_gain() const noexcept { return _noise_gain; }
    float  get_noise_alpha_l() const noexcept { return _noise_alpha_l; }
    float  get_noise_alpha_r() const noexcept { return _noise_alpha_r; }
    float  get_sub_gain() const noexcept { return _sub_gain; }

private:
    pengui::PicLayer* _pl_ptr = nullptr;  // not owned
    double            _spread = 0;
    float             _base_arr[NBR_PIC]{};
    float             _alpha_arr[NBR_PIC]{};
    // Set apart from any opacity, so that the first computed set always draws.
    float _last_arr[NBR_PIC]{-1.f, -1.f, -1.f, -1.f};
    float _noise_bal     = 0;
    float _noise_gain    = 0;
    float _noise_alpha_l = 0;
    float _noise_alpha_r = 0;
    float _sub_gain      = 0;
};

// Base of the display managers that follow one control into the balance display.
class GuiPaneOscPlMiscMgr : public pengui::MiscMgrInterface
{
public:
    void             init(GuiPaneOscPlMgr& mgr) noexcept { _pl_mgr_ptr = &mgr; }
    void             misc_spy_message_pre(const pengui::MessageInterface&) override {}
    void             misc_spy_message_post(const pengui::MessageInterface&) override {}
    GuiPaneOscPlMgr* use_pl_mgr() const noexcept { return _pl_mgr_ptr; }

protected:
    GuiPaneOscPlMgr* _pl_mgr_ptr = nullptr;  // not owned
};

// Oscillator balance: the control's 0..1 is the balance -1..1.
class GuiPaneOscBalMgr : public GuiPaneOscPlMiscMgr
{
public:
    void misc_change_num_val(double val, int) override;
};

class GuiPaneOscSpreadMgr : public GuiPaneOscPlMiscMgr
{
public:
    void misc_change_num_val(double val, int) override;
};

class GuiPaneOscSubGainMgr : public GuiPaneOscPlMiscMgr
{
public:
    void misc_change_num_val(double val, int) override;
};

class GuiPaneOscNoiseBalMgr : public GuiPaneOscPlMiscMgr
{
public:
    void misc_change_num_val(double val, int) override;
};

class GuiPaneOscNoiseGainMgr : public GuiPaneOscPlMiscMgr
{
public:
    void misc_change_num_val(double val, int) override;
};
