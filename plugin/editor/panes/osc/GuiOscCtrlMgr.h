#pragma once

#include "editor/panes/common/PotFadeSet.h"

#include "pengui/ctrl/MiscMgrInterface.h"

#include <cstdint>

// Draws faded the knobs of an oscillator strip whose setting has no effect; bit n of the mask
// fades pot n. GUI thread only.
class GuiOscCtrlMgr
{
public:
    enum CtrlOffset : int
    {
        CtrlOffset_SLAVE_COARSE = 0,
        CtrlOffset_SLAVE_FINE,
        CtrlOffset_MASTER_COARSE,
        CtrlOffset_MASTER_FINE,
        CtrlOffset_SYNC_SPEED,
        CtrlOffset_SYNC_POS,
        CtrlOffset_LINK_PITCH,
        CtrlOffset_LINK_SPEED,
        CtrlOffset_AUTO_GAIN,

        CtrlOffset_NBR_ELT
    };
    using Pots                         = PotFadeSet<CtrlOffset_NBR_ELT>;
    static constexpr uint32_t ALL_MASK = Pots::ALL_MASK;  // 0x1FF
    static constexpr float    FADED    = Pots::FADED;

    virtual ~GuiOscCtrlMgr() = default;

    void init(pengui::PotInterface& slave_coarse, pengui::PotInterface& slave_fine,
              pengui::PotInterface& master_coarse, pengui::PotInterface& master_fine,
              pengui::PotInterface& sync_speed, pengui::PotInterface& sync_pos,
              pengui::PotInterface& link_pitch, pengui::PotInterface& link_speed,
              pengui::PotInterface& auto_gain) noexcept;
    void set_ctrl_transparent(CtrlOffset offset, bool flag);
    // Every bit of mask at once.
    void set_ctrl_transparent(int mask, bool flag);
    void set_all_ctrl_transparent(bool flag);
    // Nothing before init.
    void update_display();

    uint32_t get_mask() const noexcept { return _mask; }

private:
    Pots     _pots;
    uint32_t _mask = 0;
};

// Fades the knobs that only act in sync playback while the oscillator's playback mode is
// "Normal" (below 0.5); the misc manager of the playback-mode listener. GUI thread only.
class PbkModeMgr : public pengui::MiscMgrInterface
{
public:
    // Slave transposition, sync speed and position, both links.
    static constexpr int SYNC_MASK = 243;

    void init(GuiOscCtrlMgr& mgr) noexcept { _ctrl_mgr_ptr = &mgr; }

    void misc_change_num_val(double val, int priority) override;
    void misc_spy_message_pre(const pengui::MessageInterface&) override {}
    void misc_spy_message_post(const pengui::MessageInterface&) override {}

    GuiOscCtrlMgr* use_ctrl_mgr() const noexcept { return _ctrl_mgr_ptr; }
    int            get_mask() const noexcept { return _mask; }

private:
    GuiOscCtrlMgr* _ctrl_mgr_ptr = nullptr;  // not owned
    int            _mask         = SYNC_MASK;
};
