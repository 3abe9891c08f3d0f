#pragma once

#include "mppi/gui/listen/MCListenerBase.h"
#include "mppi/mpc/MPCMidiSrcType.h"
#include "pengui/menu/MenuDelimiter.h"
#include "pengui/menu/MenuItem.h"
#include "pengui/menu/MenuList.h"
#include "pengui/menu/MenuListenerInterface.h"

class MPCSrcCtrlListener;

// One line of the source menu: choosing it selects its source.
class MPCSrcMenuListener : public pengui::MenuListenerInterface
{
public:
    void init(MPCSrcCtrlListener& owner, mppi::MPCMidiSrcType::SrcType src) noexcept
    {
        _owner_ptr = &owner;
        _src       = src;
    }
    MPCSrcCtrlListener*           use_owner() const noexcept { return _owner_ptr; }
    mppi::MPCMidiSrcType::SrcType get_src() const noexcept { return _src; }

protected:
    int do_act() override;  // 0

private:
    MPCSrcCtrlListener*           _owner_ptr = nullptr;  // not owned
    mppi::MPCMidiSrcType::SrcType _src       = mppi::MPCMidiSrcType::SrcType(-1);
};

// The source button of one MIDI-control group: its menu lists "< None >" and the 21 sources in
// menu order; a choice writes the slot's source parameter through the command sink. Every change
// of that parameter, whoever made it, moves the check mark, shows the source's name in the
// slot's display and makes the group re-check its parameter's highlight. The slot's display is
// a text box. GUI thread only.
class MPCSrcCtrlListener : public mppi::MCListenerBase
{
public:
    static constexpr int NBR_ENTRIES = mppi::MPCMidiSrcType::SrcType_NBR_ELT + 1;

    MPCSrcCtrlListener();
    MPCSrcCtrlListener(const MPCSrcCtrlListener&)            = delete;
    MPCSrcCtrlListener& operator=(const MPCSrcCtrlListener&) = delete;

    // The long name of a source, "Not connected" for -1 (and anything else outside 0 to 20).
    static const char* get_src_name(int src) noexcept;

    void   build_menu();
    void   open_menu();
    void   send_custom_event(long event, void* data_ptr) override;  // 0: opens the menu
    void   select_src(mppi::MPCMidiSrcType::SrcType src);
    double change_num_val(double val, int priority) override;
    void   refresh_menu(int src);
    void   update_text(int src);

    pengui::MenuList&       use_menu() noexcept { return _menu; }
    const pengui::MenuItem& use_entry(int pos) const noexcept { return _entry_arr[pos]._item; }

private:
    struct ItemBundle
    {
        pengui::MenuItem   _item;
        MPCSrcMenuListener _listener;
    };

    pengui::MenuList      _menu;
    pengui::MenuDelimiter _title;
    ItemBundle            _entry_arr[NBR_ENTRIES];  // menu order, "< None >" first
    pengui::MenuDelimiter _separator;               // before "Pitch Wheel"
};
