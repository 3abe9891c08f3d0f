#pragma once

#include "editor/GuiPart.h"

#include "pengui/text/TextFrame.h"

namespace pengui
{
class Knob;
class TextBox;
}  // namespace pengui

// What the LFO and ADSR panels share: their text colour and how a row of their tables styles a
// text box or a knob. The panels own no control; they style the ones the editor's per-parameter
// set-up makes. The styling reaches the editor's font and control styles, so the part must have
// its editor (init) first; without it, or without the editor's font 1, an operation throws
// std::runtime_error naming itself. Editor thread only.
class GuiModPanel : public GuiPart
{
public:
    static constexpr long TEXT_COLOR = 16768056;  // red 255, green 220, blue 56

    int  init(ZDMalvarinGui& gui);
    int  build() { return 0; }
    void restore() {}

protected:
    struct TbStyle
    {
        const char*                      op_0;
        int                              x;
        int                              y;
        int                              w;
        int                              h;
        pengui::TextFrame::Justification just;
        const char*                      legend_0;
        bool                             editable_flag;
    };

    // Font 1 of the editor, text hot point (0, 0), optionally editable, text "1234567".
    void setup_tb_common(pengui::TextBox& tb, bool editable_flag, const char* op_0) const;
    // The common set-up (editable as the part's own setup_tb makes it), then justification,
    // legend, position, frame, colour, hit box and the row's editable flag.
    void style_tb(pengui::TextBox& tb, const TbStyle& row, bool common_editable_flag) const;
    // The editor's kn_49 knob style, then the position.
    void style_knob(pengui::Knob& knob, int x, int y, const char* op_0) const;

    ZDMalvarinGui& use_gui_checked(const char* op_0) const;
};
