/*
 * Fixes the editor's geometry as two tilings of the same 602 by 402 window, one for the
 * backgrounds and one for the controls, so a change to one size has to be balanced in its
 * neighbour.
 */
#pragma once

// Sizes of the editor window and of its areas, in pixels.
struct GuiConstants
{
    static constexpr int W_TOTAL = 602;
    static constexpr int H_TOTAL = 402;

    // Background rows and columns.
    static constexpr int BS_H_TOP       = 61;
    // Heights add up to 61 + 341 = 402 and widths to 467 + 135 = 602; the left column splits again
    // into 250 + 91 = 341.
    static constexpr int BS_H_BTM       = 341;
    static constexpr int BS_W_BTM_LEFT  = 467;
    static constexpr int BS_W_BTM_RIGHT = 135;
    static constexpr int BS_H_BRWSR     = 250;
    static constexpr int BS_H_KBD       = 91;

    // Control rows and the control-group items.
    static constexpr int CG_H_ROOT_TOP     = 61;
    static constexpr int CG_H_ROOT_BTM     = 341;
    static constexpr int CG_W_TEMPO        = 415;
    static constexpr int CG_H_TEMPO        = 61;
    static constexpr int CG_W_MASTER       = 187;
    static constexpr int CG_H_MASTER       = 61;
    static constexpr int CG_W_CONFIG       = 135;
    static constexpr int CG_H_CONFIG       = 71;
    static constexpr int CG_W_MALVARIN     = 135;
    static constexpr int CG_H_MALVARIN     = 270;
    static constexpr int CG_W_KBD          = 467;
    // Here 242 + 99 = 341, so the controls split 8 pixels higher than the backgrounds do.
    static constexpr int CG_H_KBD          = 99;
    static constexpr int CG_W_BROWSER_PANE = 467;
    static constexpr int CG_H_BROWSER_PANE = 242;

    static constexpr int DEFAULT_FONT       = 1;
    static constexpr int BROWSER_FONT       = 1;
    static constexpr int DEFAULT_FONT_COLOR = 0x101808;

    // The pane shown first.
    static constexpr int _first_open_panel = 0;
};
