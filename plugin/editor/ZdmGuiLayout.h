#pragma once

#include "editor/GuiPart.h"

#include "pengui/win/BackgroundItem.h"
#include "pengui/win/BackgroundSplit.h"
#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/CtrlGroupSplit.h"

#include <array>

// The editor window cut into background pictures and control-group areas. Background split 0
// and control-group split 0 are the window's roots; parts place their controls in control-group
// item k with coordinates relative to it. Control-group item 5 is in neither tree: whatever it
// holds stays out of the window. Editor thread only.
class ZdmGuiLayout : public GuiPart
{
public:
    static constexpr int NBR_BKS = 4;
    static constexpr int NBR_BKI = 4;
    static constexpr int NBR_CGS = 6;
    static constexpr int NBR_CGI = 6;

    int init(ZDMalvarinGui& gui);
    // Background pictures by name from the editor's table, then both trees. Once.
    int build();

    // k is the caller's to keep in range.
    pengui::BackgroundSplit& use_bks(int k) noexcept { return _bks_arr[size_t(k)]; }
    pengui::BackgroundItem&  use_bki(int k) noexcept { return _bki_arr[size_t(k)]; }
    pengui::CtrlGroupSplit&  use_cgs(int k) noexcept { return _cgs_arr[size_t(k)]; }
    pengui::CtrlGroupItem&   use_cgi(int k) noexcept { return _cgi_arr[size_t(k)]; }

private:
    std::array<pengui::BackgroundSplit, NBR_BKS> _bks_arr;
    std::array<pengui::BackgroundItem, NBR_BKI>  _bki_arr;
    std::array<pengui::CtrlGroupSplit, NBR_CGS>  _cgs_arr;
    std::array<pengui::CtrlGroupItem, NBR_CGI>   _cgi_arr;
};
