#pragma once

#include "pengui/ctrl/MiscMgrInterface.h"

namespace pengui
{
class PicLayer;
}

// Drives the mixer display: one picture per cell of the 4 x 4 mix matrix, picture 4 s + b for
// source s (first oscillator, second oscillator, sub oscillator, ring modulation) and band b,
// its opacity the cell's gain. GUI thread only.
class GuiPaneMixPlMgr
{
public:
    virtual ~GuiPaneMixPlMgr() = default;

    void init(pengui::PicLayer& pl) noexcept { _pl_ptr = &pl; }

    void set_mix(int pic, float alpha);
    void set_sgo_mix(int band, int row, float alpha) { set_mix(band + 4 * row, alpha); }
    void set_sub_mix(int band, float alpha) { set_mix(band + 8, alpha); }
    void set_rm_mix(int band, float alpha) { set_mix(band + 12, alpha); }
    void update_disp();

    pengui::PicLayer* use_pl() const noexcept { return _pl_ptr; }

private:
    pengui::PicLayer* _pl_ptr = nullptr;  // not owned
};

// Follows one matrix fader into its cell of the mixer display.
class GuiPaneMixMiscMgr : public pengui::MiscMgrInterface
{
public:
    void init(GuiPaneMixPlMgr& mgr, int pic) noexcept
    {
        _pl_mgr_ptr = &mgr;
        _pic        = pic;
    }

    void misc_change_num_val(double val, int) override;
    void misc_spy_message_pre(const pengui::MessageInterface&) override {}
    void misc_spy_message_post(const pengui::MessageInterface&) override {}

    GuiPaneMixPlMgr* use_pl_mgr() const noexcept { return _pl_mgr_ptr; }
    int              get_pic() const noexcept { return _pic; }

private:
    GuiPaneMixPlMgr* _pl_mgr_ptr = nullptr;  // not owned
    int              _pic        = -1;
};
