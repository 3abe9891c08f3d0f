#pragma once

#include "editor/GuiPart.h"

#include "pengui/win/CtrlGroupItem.h"
#include "pengui/win/CtrlGroupSplit.h"

#include <array>
#include <cstddef>

// The control tree of the pane area: split 0 (left to right) holds item 0, where the browser
// pane places its controls; split 0 is what the pane manager hangs into the window. Split 1 and
// item 1 hang nowhere in this edition. Editor thread only.
class GuiPaneLayout : public GuiPart
{
public:
    enum CgiType : int
    {
        CgiType_BROWSER = 0,
        CgiType_SPARE   = 1
    };

    static constexpr int W_PANE = 467;

    int init(ZDMalvarinGui& gui);
    int build();

    // k is the caller's to keep in range.
    pengui::CtrlGroupSplit& use_cgs(int k) noexcept { return _cgs_arr[std::size_t(k)]; }
    pengui::CtrlGroupItem&  use_cgi(CgiType k) noexcept { return _cgi_arr[std::size_t(k)]; }

private:
    std::array<pengui::CtrlGroupSplit, 2> _cgs_arr;
    std::array<pengui::CtrlGroupItem, 2>  _cgi_arr;
};
