#pragma once

#include "editor/GuiPart.h"

#include "pengui/ctrl/button/PushButton.h"

namespace pengui
{
class TextBox;
}

// The copy and paste buttons of the parameter editing panels and the look of the three text
// boxes that show the selected parameter's name, value and unit. The buttons are styled and
// positioned here but placed by the panels that use them, so in this edition they stay out of
// every control group. Editor thread only.
class GuiEdit : public GuiPart
{
public:
    static constexpr int COPY_CTRL_X  = 143;
    static constexpr int COPY_CTRL_Y  = 24;
    static constexpr int PASTE_CTRL_X = 143;
    static constexpr int PASTE_CTRL_Y = 42;
    static constexpr int NAME_TB_X    = 17;
    static constexpr int NAME_TB_Y    = 83;
    static constexpr int NAME_TB_W    = 165;
    static constexpr int NAME_TB_H    = 13;
    static constexpr int VAL_TB_X     = 17;
    static constexpr int VAL_TB_Y     = 96;
    static constexpr int VAL_TB_W     = 90;
    static constexpr int VAL_TB_H     = 13;
    static constexpr int UNIT_TB_X    = 107;
    static constexpr int UNIT_TB_Y    = 96;
    static constexpr int UNIT_TB_W    = 75;
    static constexpr int UNIT_TB_H    = 13;
    static constexpr int NAME_COLOR   = 1054728;
    static constexpr int VAL_COLOR    = 1054728;
    static constexpr int UNIT_COLOR   = 1054728;

    int  init(ZDMalvarinGui& gui);
    int  build();
    void restore() {}

    pengui::PushButton& use_copy_pb() noexcept { return _copy_pb; }
    pengui::PushButton& use_paste_pb() noexcept { return _paste_pb; }

    // Only the value box is editable.
    void setup_param_name_tb(pengui::TextBox& tb) const;
    void setup_param_val_tb(pengui::TextBox& tb) const;
    void setup_param_unit_tb(pengui::TextBox& tb) const;

private:
    struct TbStyle
    {
        int         x;
        int         y;
        int         w;
        int         h;
        long        color;
        bool        editable_flag;
        const char* txt_0;
    };

    void setup_tb(pengui::TextBox& tb, const TbStyle& style) const;

    pengui::PushButton _copy_pb;
    pengui::PushButton _paste_pb;
};
