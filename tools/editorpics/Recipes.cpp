// The drawing of every picture family: a dark instrument panel with light display windows for the
// text, amber for what is on or selected, cyan for highlights.
#include "editorpics/Canvas.h"
#include "editorpics/EditorArt.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace editorart
{

namespace
{

// Panel
constexpr Col PANEL_TOP  = rgb(0x30343b);
constexpr Col PANEL_BOT  = rgb(0x1d2025);
// Together with EDGE_DARK this gives the relief. panel() has the light line at the top and the
// dark one at the bottom and looks raised; lcd() and well() leave light at the right and bottom
// and look sunk. Swapping the two turns the relief inside out.
constexpr Col EDGE_LIGHT = rgb(0x4a515c);
constexpr Col EDGE_DARK  = rgb(0x0d0f12);
constexpr Col WELL       = rgb(0x15171b);
constexpr Col LABEL      = rgb(0xaab3c0);
constexpr Col LABEL_DIM  = rgb(0x717a87);
// Display windows: text 0x101808 lies on these.
constexpr Col LCD_TOP  = rgb(0xc9d5bd);
constexpr Col LCD_BOT  = rgb(0xb9c6ad);
constexpr Col LCD_EDGE = rgb(0x5d6658);
// Controls
constexpr Col CAP_LIGHT = rgb(0x5a616c);
constexpr Col CAP_DARK  = rgb(0x23272d);
constexpr Col AMBER     = rgb(0xf2a33a);
constexpr Col AMBER_DIM = rgb(0x5a3d18);
constexpr Col CYAN      = rgb(0x52c7e8);
constexpr Col KEY_WHITE = rgb(0xe9e6df);
constexpr Col KEY_SHADE = rgb(0xb9b5ac);
constexpr Col KEY_BLACK = rgb(0x1b1c1f);

constexpr float TURN = float(2.0 * M_PI);

// Largest magnitude accepted for a numeric argument, the limit itself included; arg_i and arg_f
// both enforce it.
constexpr int ARG_LIMIT = 4096;

// What a recipe gets to work with: its table row, the font, the canvas to draw on and the hot
// point. It owns none of the referenced objects, so it must not outlive the draw_picture call that
// builds it.
struct Ctx
{
    const PicRow&   row;
    const GlyphSet& font;
    Canvas&         cv;
    float           cx;  // hot point, pixel centre
    float           cy;

    // Numbers stay within a few picture sizes, so the drawing's arithmetic cannot overflow.
    int arg_i(size_t i) const
    {
        // The index is tested before the text is parsed, so a row with too few arguments fails
        // with its own name in the message instead of reading past the vector.
        if (i >= row.args.size()) { throw std::invalid_argument(row.name + ": missing argument"); }
        // std::stoi throws invalid_argument for text that is no number and out_of_range for one
        // too big for int. Both derive from std::logic_error, which draw_picture catches.
        const int v = std::stoi(row.args[i]);
        if (v < -ARG_LIMIT || v > ARG_LIMIT) { throw std::invalid_argument(row.name + ": argument out of range"); }
        return v;
    }
    float arg_f(size_t i) const
    {
        if (i >= row.args.size()) { throw std::invalid_argument(row.name + ": missing argument"); }
        const float v = std::stof(row.args[i]);
        // Written as a negated "within the limit" test so that NaN is refused too: std::stof
        // accepts "nan", and a plain greater-than comparison with NaN would be false and let it
        // through.
        if (!(std::fabs(v) <= float(ARG_LIMIT)))
        {
            throw std::invalid_argument(row.name + ": argument out of range");
        }
        return v;
    }
    const std::string& arg_s(size_t i) const
    {
        // Returns a reference into the row, so no copy is made and the result is valid as long as
        // the row is.
        if (i >= row.args.size()) { throw std::invalid_argument(row.name + ": missing argument"); }
        return row.args[i];
    }
    // The arguments from i on, joined by spaces (labels with spaces).
    std::string label_from(size_t i) const
    {
        std::string s;
        // The space goes in front of every word but the first. If i is past the last argument the
        // loop does not run and the label is empty, so a button without a caption is no error.
        for (size_t k = i; k < row.args.size(); ++k) { s += (k > i ? " " : "") + row.args[k]; }
        return s;
    }
};

// Centred in [x0, x1); the glyphs' caps stand on rows 1 to 7.
void text_c(Canvas& cv, const GlyphSet& font, float x0, float x1, int y, const std::string& s,
            const Col& col)
{
    // One column of the measured width is left out of the centring. With x0 = 0, x1 = 40 and w =
    // 20 the text starts at x = 10, leaving 10 pixels on both sides.
    const int w = font.text_width(s) - 1;
    draw_text(cv, font, int(std::lround((x0 + x1 - float(w)) * 0.5f)), y, s, col);
}

// Read from bottom to top, centred in [y0, y1) and across [x0, x1).
void text_up(Canvas& cv, const GlyphSet& font, float x0, float x1, float y0, float y1,
             const std::string& s, const Col& col)
{
    // The text is turned a quarter to the left: the glyph column gx counts upwards from by, and
    // the glyph row gy counts to the right from lx. With y0 = 0, y1 = 40 and w = 20, by is 30 and
    // the columns fill rows 30 up to 11.
    const int w  = font.text_width(s) - 1;
    const int by = int(std::lround((y0 + y1 + float(w)) * 0.5f));
    // The final minus 1 makes up for the empty glyph row above the caps. For a strip from 0 to 13,
    // (13 - 8) / 2 = 2.5 rounds to 3 and gives lx = 2, so cap rows 1 to 7 land on columns 3 to 9,
    // the exact middle.
    const int lx = int(std::lround((x0 + x1 - 8.f) * 0.5f)) - 1;
    font.each_ink(s, [&](int gx, int gy, int ink)
                  { cv.over(lx + gy, by - gx, with_alpha(col, float(ink) / 255.f)); });
}

// A display window: recessed light glass with a dark rim.
void lcd(Canvas& cv, float x0, float y0, float x1, float y1)
{
    // Order matters here: the dark shape covers the light one except for one pixel at the right
    // and bottom, and the glass then covers the inside. The rim lies one pixel outside the given
    // box on each side, so callers need that much room around it.
    cv.rrect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 3, EDGE_LIGHT);
    cv.rrect(x0 - 1, y0 - 1, x1, y1, 3, EDGE_DARK);
    cv.rrect_v(x0, y0, x1, y1, 2, LCD_TOP, LCD_BOT);
    cv.line(x0 + 2, y0 + 0.5f, x1 - 2, y0 + 0.5f, 0.5f, with_alpha(LCD_EDGE, 0.6f));
}

// A recessed well for controls.
void well(Canvas& cv, float x0, float y0, float x1, float y1, float rad)
{
    // The light shape reaches one pixel further right and down than the well drawn over it, which
    // leaves the lit lower edge. A caller that passes its full picture size has no room for that
    // edge; r_knob37_grad passes one pixel less.
    cv.rrect(x0, y0, x1 + 1, y1 + 1, rad, with_alpha(EDGE_LIGHT, 0.7f));
    cv.rrect(x0, y0, x1, y1, rad, WELL);
}

// Base layer of the backgrounds. It covers its whole rectangle, so it has to come before any text,
// window or well.
void panel(Canvas& cv, int x0, int y0, int x1, int y1)
{
    cv.fill_v(x0, y0, x1, y1, PANEL_TOP, PANEL_BOT);
    // A faint brushed grain, the same in every build.
    uint32_t seed = 0x9e3779b9u;
    for (int y = y0; y < y1; ++y)
    {
        // One pseudo-random value per row, not per pixel, is what makes the grain look brushed
        // sideways. The unsigned arithmetic wraps by definition, and the value is taken from the
        // top byte, as the low bits of such a generator repeat quickly.
        seed      = seed * 1664525u + 1013904223u;
        const float v = float(seed >> 24) / 255.f;
        for (int x = x0; x < x1; x += 1) { cv.over(x, y, with_alpha(rgb(0xffffff), 0.012f * v)); }
    }
    // The half pixel puts the line on the centre of the first pixel row; on a whole coordinate it
    // would straddle two rows and blur. The bottom line and most one-pixel lines below use the
    // same offset.
    cv.line(float(x0), float(y0) + 0.5f, float(x1), float(y0) + 0.5f, 0.5f, EDGE_LIGHT);
    cv.line(float(x0), float(y1) - 0.5f, float(x1), float(y1) - 0.5f, 0.5f, EDGE_DARK);
}

// The slot is a slanted dark line over the ball, so it must be drawn second.
void screw(Canvas& cv, float x, float y)
{
    cv.ball(x, y, 3.f, CAP_LIGHT, EDGE_DARK);
    cv.line(x - 2, y + 1.5f, x + 2, y - 1.5f, 0.5f, EDGE_DARK);
}

// ---- knobs -------------------------------------------------------------------------------

void knob_cap(Canvas& cv, float cx, float cy, float r)
{
    // Painted from back to front: a shadow shifted down and to the right, the outer cap, a dark
    // rim just inside its edge, then a flatter top of 0.72 r. For r = 13 the top has a radius of
    // 9.36. The shadow reaches beyond r, so the picture needs a margin.
    cv.disc(cx + 0.6f, cy + 1.2f, r + 0.8f, with_alpha(EDGE_DARK, 0.8f));
    cv.ball(cx, cy, r, CAP_LIGHT, CAP_DARK);
    cv.ring(cx, cy, r - 0.6f, 0.6f, with_alpha(EDGE_DARK, 0.8f));
    cv.ball(cx, cy, r * 0.72f, rgb(0x3b4048), rgb(0x2a2e35));
}

// Draws n marks over a 270-degree sweep, open at the bottom, with the two end marks bolder. n must
// be at least 2, because n - 1 is a divisor.
void ticks(Canvas& cv, float cx, float cy, float r0, float r1, int n, const Col& col)
{
    for (int i = 0; i < n; ++i)
    {
        // Mark 0 is at 0.625 turn, the lower left, and the last at -0.125, the lower right. With n
        // = 7 the step is 0.125 turn, and mark 3 comes to 0.25, straight up.
        const float t = 0.625f - 0.75f * float(i) / float(n - 1);
        cv.spoke(cx, cy, t, r0, r1, (i == 0 || i == n - 1) ? 0.8f : 0.5f, col);
    }
}

void r_knob37(Ctx& c)
{
    const int k = c.arg_i(0);
    knob_cap(c.cv, c.cx, c.cy, 13.f);
    // Follows the sweep of ticks(): frame 0 points to 0.625 turn, frame 48 to 0.625 - 48/128 =
    // 0.25, straight up, and frame 96 to -0.125, the far end. Changing the divisor would part the
    // pointer from its scale.
    c.cv.spoke(c.cx, c.cy, 0.625f - float(k) / 128.f, 4.f, 11.5f, 1.1f, AMBER);
}

void r_knob37_grad(Ctx& c)
{
    well(c.cv, 1, 1, float(c.row.width) - 1, float(c.row.height) - 1, 8);
    // The marks begin at radius 16.5, clear of the cap of radius 13 that r_knob37 draws round its
    // own hot point.
    ticks(c.cv, c.cx, c.cy, 16.5f, 20.5f, 11, LABEL);
    // Below the end ticks, clear of them.
    draw_text(c.cv, c.font, int(c.cx) - 23, int(c.cy) + 16, "0", LABEL_DIM);
    // int() cuts off the half pixel that draw_picture added, so the text is placed from the hot
    // pixel itself.
    draw_text(c.cv, c.font, int(c.cx) + 13, int(c.cy) + 16, "10", LABEL_DIM);
}

void r_knob01f_body(Ctx& c)
{
    const int   k = c.arg_i(0);
    const float r = 34.f;
    c.cv.disc(c.cx + 1, c.cy + 2, r + 1, with_alpha(EDGE_DARK, 0.7f));
    c.cv.ball(c.cx, c.cy, r, rgb(0x4d535d), rgb(0x1c1f24));
    // 32 grip ridges: a turn of 1/32 shows the same body, so four frames of 1/128 cover it.
    for (int i = 0; i < 32; ++i)
    {
        // Ridges are 1/32 = 4/128 turn apart and each frame moves them on by 1/128. Frame 3 sits
        // at 4/128 + i/32, on exact multiples of 1/32, and a frame 4 would look the same as frame
        // 0.
        const float t = (float(k) + 1.f) / 128.f + float(i) / 32.f;
        c.cv.spoke(c.cx, c.cy, t, r - 5.5f, r - 0.8f, 1.f, with_alpha(EDGE_DARK, 0.85f));
        // The light flank lies 0.006 turn beside the dark groove, about 1.1 pixels at radius 30,
        // so each ridge seems to catch light on one side.
        c.cv.spoke(c.cx, c.cy, t + 0.006f, r - 5.f, r - 1.2f, 0.5f, with_alpha(CAP_LIGHT, 0.6f));
    }
    // The smooth inner cap ends at radius 27, inside the ridges, which start at 28.5, so the two
    // do not overlap.
    c.cv.ball(c.cx, c.cy, r - 7.f, rgb(0x454b55), rgb(0x262a30));
    c.cv.ring(c.cx, c.cy, r - 7.f, 0.6f, with_alpha(EDGE_DARK, 0.9f));
}

void r_knob01f_grad(Ctx& c)
{
    // Seven modes: a tick at each notch of the 270-degree travel.
    ticks(c.cv, c.cx, c.cy, 37.5f, 41.5f, 7, AMBER);
    // Radius 36 lies between the body, whose shadow disc is 35 wide, and the ticks that start at
    // 37.5.
    c.cv.ring(c.cx, c.cy, 36.f, 0.5f, with_alpha(LABEL_DIM, 0.5f));
}

void r_spot(Ctx& c)
{
    // Arguments 0 and 1 are horizontal offsets from the hot point and argument 2 is the line's
    // thickness value, so the spot can lie well away from the hot point.
    c.cv.line(c.cx + c.arg_f(0), c.cy, c.cx + c.arg_f(1), c.cy, c.arg_f(2), AMBER);
}

void r_spot_shadow(Ctx& c)
{
    // Takes the same three arguments in the same order as r_spot, so a shadow can be given the
    // same geometry as its spot.
    c.cv.line(c.cx + c.arg_f(0), c.cy, c.cx + c.arg_f(1), c.cy, c.arg_f(2),
              with_alpha(EDGE_DARK, 0.55f));
}

void r_knob_body(Ctx& c) { knob_cap(c.cv, c.cx, c.cy, c.arg_f(0)); }

void r_knob_body_ptr(Ctx& c)
{
    knob_cap(c.cv, c.cx, c.cy, c.arg_f(0));
    // 0.25 turn is straight up. The pointer stops 1.5 pixels inside the cap's radius, so it does
    // not run over the rim.
    c.cv.spoke(c.cx, c.cy, 0.25f, 2.f, c.arg_f(0) - 1.5f, 0.9f, AMBER);
}

void r_ticks(Ctx& c)
{
    const float r = c.arg_f(0);
    // The argument is the outer radius; the marks reach 3 pixels inwards from it.
    ticks(c.cv, c.cx, c.cy, r - 3.f, r, 7, LABEL);
}

void r_ring(Ctx& c) { c.cv.ring(c.cx, c.cy, c.arg_f(0), c.arg_f(1), with_alpha(AMBER, 0.9f)); }

// A soft cyan arc below a knob whose centre is the hot point.
void r_arc_glow(Ctx& c)
{
    const float r = c.arg_f(0);
    // Three full rings on one radius, the widest and faintest first: thickness 1.8 at alpha 0.25,
    // 1.2 at 0.45, then 0.6 at 0.65. The layers add up to a bright core that fades on both sides.
    for (int i = 3; i >= 1; --i)
    {
        c.cv.ring(c.cx, c.cy, r, 0.6f * float(i), with_alpha(CYAN, 0.25f + 0.2f * float(3 - i)));
    }
}

// ---- faders, wheels -------------------------------------------------------------------------

void r_wheel(Ctx& c)
{
    const int   k = c.arg_i(0);
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    c.cv.rrect_v(1, 0, w - 1, h, 3, rgb(0x2a2d33), rgb(0x2a2d33));
    // Ribs every 5 pixels, moved by one pixel a frame.
    for (int i = -1; i < int(h) / 5 + 1; ++i)
    {
        // Starting at i = -1 keeps the top edge filled. In frame 4 that rib is at -5 + 4 + 0.5 =
        // -0.5, above the picture, but its light line at 0.5 falls on row 0. The pattern repeats
        // after five frames.
        const float y  = float(i * 5 + k) + 0.5f;
        const float yy = (y - h * 0.5f) / (h * 0.5f);
        // The light edge of a rib is strongest in the middle and fades towards both ends. The
        // clamp is needed because ribs just outside the picture would give a negative value.
        const float sh = std::clamp(1.f - yy * yy, 0.f, 1.f);
        c.cv.line(2, y, w - 2, y, 0.7f, with_alpha(EDGE_DARK, 0.9f));
        c.cv.line(2, y + 1.f, w - 2, y + 1.f, 0.5f, with_alpha(CAP_LIGHT, 0.6f * sh));
    }
    // Cylinder shading: dark at both ends.
    for (int y = 0; y < int(h); ++y)
    {
        // yy runs from about -1 at the top to about 1 at the bottom, and its square sets the
        // darkness: none in the middle, close to 0.75 at the ends. This pass comes last so that it
        // shades the ribs too.
        const float yy = (float(y) + 0.5f - h * 0.5f) / (h * 0.5f);
        c.cv.line(1, float(y) + 0.5f, w - 1, float(y) + 0.5f, 0.5f, with_alpha(EDGE_DARK, 0.75f * yy * yy));
    }
}

void r_wheel_handle(Ctx& c)
{
    const float w = float(c.row.width);
    // The bar has a fixed place, y 7 to 11, whatever the picture's height; only its width follows
    // the row.
    c.cv.rrect(1, 7, w - 1, 11, 1, AMBER);
    c.cv.line(2, 7.5f, w - 2, 7.5f, 0.4f, rgb(0xffd9a0));
}

void r_wheel_grad(Ctx& c) { well(c.cv, 0, 0, float(c.row.width), float(c.row.height), 3); }

void r_fader_handle(Ctx& c)
{
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    c.cv.rrect_v(0.5f, 0.5f, w - 0.5f, h - 0.5f, 2, CAP_LIGHT, CAP_DARK);
    // "v" stands for vertical travel and gets a line across the handle; any other word gets an
    // upright line. The line runs through the hot point, not the picture's middle, so it marks the
    // point the handle is placed by.
    if (c.arg_s(0) == "v") { c.cv.line(1.5f, c.cy, w - 1.5f, c.cy, 0.6f, AMBER); }
    else { c.cv.line(c.cx, 1.5f, c.cx, h - 1.5f, 0.6f, AMBER); }
}

// Optional arguments x0 y0: the glow starts there, where the hot point puts the control's hit
// box, and leaves the pixels before it clear.
void r_glow_box(Ctx& c)
{
    // The offsets count only as a pair: with a single argument both stay 0. The right and bottom
    // edges always come from the picture's size, so a larger offset makes the box smaller instead
    // of moving it.
    const float x0 = c.row.args.size() >= 2 ? float(c.arg_i(0)) : 0.f;
    const float y0 = c.row.args.size() >= 2 ? float(c.arg_i(1)) : 0.f;
    const float w  = float(c.row.width);
    const float h  = float(c.row.height);
    c.cv.rrect_frame(x0 + 1, y0 + 1, w - 1, h - 1, 3, 0.8f, with_alpha(CYAN, 0.8f));
    c.cv.rrect(x0 + 1, y0 + 1, w - 1, h - 1, 3, with_alpha(CYAN, 0.12f));
}

void r_sel_box(Ctx& c)
{
    // The frame alone is drawn and the inside stays clear, so what lies below a selected item can
    // be seen.
    c.cv.rrect_frame(0.8f, 0.8f, float(c.row.width) - 0.8f, float(c.row.height) - 0.8f, 2, 0.7f, AMBER);
}

void r_slot(Ctx& c)
{
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    // The groove is 3 pixels high and centred, whatever the height of the picture.
    c.cv.rrect(0, h * 0.5f - 1.5f, w, h * 0.5f + 1.5f, 1.5f, WELL);
    for (int i = 0; i <= 10; ++i)
    {
        const float x = 0.5f + (w - 1.f) * float(i) / 10.f;
        // Marks are drawn only if there is room below the groove. At h = 9 the groove spans 3 to 6
        // and the marks 6 to 8.5; at h = 6 they would run into it.
        if (h > 6) { c.cv.line(x, h - 3.f, x, h - 0.5f, 0.4f, LABEL_DIM); }
    }
}

// ---- lights ------------------------------------------------------------------------------

// A round light: level 0 (off) to 4 (fully on).
void light(Canvas& cv, float cx, float cy, float r, const Col& on, float level)
{
    // level is a fraction from 0 to 1 by the time it gets here: r_led divides its argument by 4,
    // and r_status passes 0.35 or 1. The unlit colour holds a little of the lit one, so a dark
    // lamp still shows which colour it has.
    const Col off = mix(rgb(0x2b2e33), on, 0.12f);
    cv.disc(cx, cy, r + 1.2f, with_alpha(EDGE_DARK, 0.9f));
    // The halo goes under the lamp and reaches 3.5 pixels past its radius, so the picture needs
    // that margin. At level 0 it is left out.
    if (level > 0) { cv.disc(cx, cy, r + 3.5f, with_alpha(on, 0.18f * level)); }
    cv.ball(cx, cy, r, mix(off, mix(on, rgb(0xffffff), 0.4f), level), mix(off, on, level * 0.8f));
    cv.disc(cx - r * 0.35f, cy - r * 0.4f, r * 0.3f, with_alpha(rgb(0xffffff), 0.15f + 0.35f * level));
}

void r_led(Ctx& c)
{
    // Any word but "red" gives amber.
    const Col on = c.arg_s(0) == "red" ? rgb(0xff3b30) : AMBER;
    // The second argument is a step from 0 to 4, so a light can fade over five frames; step 2
    // becomes level 0.5.
    light(c.cv, c.cx, c.cy, 4.5f, on, float(c.arg_i(1)) / 4.f);
}

void r_check(Ctx& c)
{
    // Steps 0 to 4 become 0 to 1, and the box changes from grey to amber in proportion.
    const float lv = float(c.arg_i(0)) / 4.f;
    const float x0 = c.cx - 6.f;
    const float y0 = c.cy - 5.f;
    c.cv.rrect(x0, y0, x0 + 12, y0 + 12, 2.5f, EDGE_DARK);
    c.cv.rrect_v(x0 + 1, y0 + 1, x0 + 11, y0 + 11, 2, mix(rgb(0x2c3036), rgb(0xffc870), lv),
                 mix(rgb(0x1f2226), AMBER, lv));
    // The tick appears from step 3 on, at opacity 0.75, and is full at step 4. Below that the box
    // is still too dark for a dark mark to show well.
    if (lv > 0.5f)
    {
        c.cv.line(x0 + 3.5f, y0 + 6.f, x0 + 5.5f, y0 + 8.5f, 0.9f, with_alpha(EDGE_DARK, lv));
        c.cv.line(x0 + 5.5f, y0 + 8.5f, x0 + 9.f, y0 + 3.5f, 0.9f, with_alpha(EDGE_DARK, lv));
    }
}

void r_status(Ctx& c)
{
    static const Col cols[4] = {rgb(0x8a9099), AMBER, rgb(0x46d66a), rgb(0xff3b30)};
    // The clamp keeps the index inside the four colours, so a number out of range shows the
    // nearest state.
    const int        k       = std::clamp(c.arg_i(0), 0, 3);
    light(c.cv, c.cx, c.cy, 5.f, cols[k], k == 0 ? 0.35f : 1.f);
    // The last state gets a cross as well as its red colour, so it can be told apart by shape.
    if (k == 3) { c.cv.line(c.cx - 2.5f, c.cy - 2.5f, c.cx + 2.5f, c.cy + 2.5f, 0.8f, EDGE_DARK); }
    if (k == 3) { c.cv.line(c.cx - 2.5f, c.cy + 2.5f, c.cx + 2.5f, c.cy - 2.5f, 0.8f, EDGE_DARK); }
}

void r_zone_led(Ctx& c)
{
    // A faint, larger patch under the bright core acts as its glow.
    c.cv.rrect(0.5f, 1.5f, 6.5f, 8.5f, 2, with_alpha(AMBER, 0.35f));
    c.cv.rrect_v(1.5f, 2.5f, 5.5f, 7.5f, 1.5f, rgb(0xffe0a8), AMBER);
}

// Uses the same rectangle as the core in r_zone_led, so the light does not jump when it changes
// state.
void r_zone_led_off(Ctx& c) { c.cv.rrect(1.5f, 2.5f, 5.5f, 7.5f, 1.5f, with_alpha(AMBER_DIM, 0.7f)); }

// ---- buttons ------------------------------------------------------------------------------

void button_body(Canvas& cv, float w, float h, bool pressed, float rad)
{
    cv.rrect(0, 0, w, h, rad + 1, EDGE_DARK);
    // Pressed, the gradient turns round, dark above and lighter below, and the highlight at the
    // top is left out; that makes the face look pushed in.
    if (pressed) { cv.rrect_v(1, 1, w - 1, h - 1, rad, rgb(0x1b1e22), rgb(0x2a2e34)); }
    else
    {
        cv.rrect_v(1, 1, w - 1, h - 1, rad, rgb(0x4b515b), rgb(0x2b2f36));
        cv.line(2 + rad * 0.5f, 1.5f, w - 2 - rad * 0.5f, 1.5f, 0.4f, with_alpha(rgb(0xffffff), 0.18f));
    }
}

void r_button(Ctx& c)
{
    const bool  p = c.arg_i(0) != 0;
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    button_body(c.cv, w, h, p, 2);
    // A pressed label moves down by one pixel and, through the shifted bounds below, one to the
    // right. With h = 17, (17 - 9) / 2 = 4 gives row 3 released and row 4 pressed.
    const int ty = int(std::lround((h - 9.f) * 0.5f)) + (p ? 1 : 0) - 1;
    text_c(c.cv, c.font, p ? 1.f : 0.f, w + (p ? 1.f : 0.f), ty, c.label_from(1), p ? AMBER : LABEL);
}

void r_button_v(Ctx& c)
{
    const bool  p = c.arg_i(0) != 0;
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    button_body(c.cv, w, h, p, 2);
    // Pressed, the caption moves one pixel to the right; its position along the button's height
    // stays the same.
    text_up(c.cv, c.font, p ? 1.f : 0.f, w + (p ? 1.f : 0.f), 0, h, c.label_from(1),
            p ? AMBER : LABEL);
}

void r_button_icon(Ctx& c)
{
    const bool  p = c.arg_i(0) != 0;
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    button_body(c.cv, w, h, p, 2);
    const Col   col = p ? AMBER : LABEL;
    const float o   = p ? 0.5f : 0.f;
    // A small menu triangle.
    c.cv.paint_solid(4, 4, w - 4, h - 4,
                     [&](float x, float y)
                     {
                         // A triangle with its tip down: dy counts from the top edge, and the half
                         // width falls from 4.5 at dy = 0 to nothing at dy = 5. Taking the largest
                         // of the edge distances keeps just the points that lie inside every edge.
                         const float cx = w * 0.5f + o;
                         const float dy = y - (5.f + o);
                         return std::max({-dy, dy - 5.f, std::fabs(x - cx) - (5.f - dy) * 0.9f});
                     },
                     col);
}

// Preset keys: frame 0 released, 1 on the way, 2 pressed; kind 1 the 'all' key, 2 lower row,
// 3 upper row.
void r_preset_key(Ctx& c)
{
    const int   f    = c.arg_i(0);
    // Kind 3 selects the darker face and kind 1 an amber caption; other values get the lighter
    // face and the normal caption.
    const int   kind = c.arg_i(2);
    // The key, 16 x 14, starts 17 x 15 pixels before the picture's end: the frames' hot points
    // move it by a pixel and every frame stays inside the hit box.
    const float bx0 = float(c.row.width - 17);
    // The key is anchored to the bottom right, so extra width or height in the row becomes empty
    // space at the left and top. A height of 18 puts the key's top at y = 3.
    const float by0 = float(c.row.height - 15);
    const float bx1 = bx0 + 15.5f;
    const float by1 = by0 + 13.5f;
    const float lv   = float(f) / 2.f;
    const Col   top  = kind == 3 ? rgb(0x383c43) : rgb(0x4b515b);
    const Col   bot  = kind == 3 ? rgb(0x202328) : rgb(0x2b2f36);
    c.cv.rrect(bx0, by0, bx1, by1, 3, EDGE_DARK);
    c.cv.rrect_v(bx0 + 1, by0 + 1, bx1 - 1, by1 - 1, 2.5f, mix(top, rgb(0xffc870), lv * 0.8f),
                 mix(bot, AMBER, lv * 0.9f));
    // The caption turns dark only in frame 2, where the face is bright amber. Frame 1 has lv = 0.5
    // and keeps the light caption.
    const Col tc = lv > 0.6f ? EDGE_DARK : (kind == 1 ? AMBER : LABEL);
    // The caption is a single argument, unlike the labels of r_button, because the kind follows it
    // in the row.
    text_c(c.cv, c.font, bx0, bx1, int(by0) + 2, c.arg_s(1), tc);
}

void r_piano_white(Ctx& c)
{
    const bool  p = c.arg_i(0) != 0;
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    // Starting 3 pixels above the picture puts the rounded upper corners outside it, so the key's
    // top edge is straight and just the lower corners look round.
    c.cv.rrect(0, -3, w, h, 2, rgb(0x6d6a63));
    // A released key stops 2.5 pixels short of the bottom and shows its front edge there; a
    // pressed one reaches almost to the end, so it seems to tip down.
    c.cv.rrect_v(0.5f, -3, w - 1.f, h - (p ? 0.5f : 2.5f), 1.5f, p ? rgb(0xcfcbc2) : KEY_WHITE,
                 p ? rgb(0xd9a766) : KEY_SHADE);
    if (!p) { c.cv.line(1, h - 2.f, w - 1.5f, h - 2.f, 0.6f, rgb(0x8c887f)); }
    else { c.cv.line(1, h - 6.f, w - 2.f, h - 6.f, 1.2f, with_alpha(AMBER, 0.8f)); }
}

void r_piano_black(Ctx& c)
{
    const bool  p = c.arg_i(0) != 0;
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    // As with the white keys, the rounded top lies above the picture. Released, 4 pixels at the
    // bottom remain for the lighter front face.
    c.cv.rrect(0, -3, w, h, 1.5f, EDGE_DARK);
    c.cv.rrect_v(1, -3, w - 1, h - (p ? 1.f : 4.f), 1, p ? rgb(0x2a2b2f) : rgb(0x3d3f45),
                 p ? rgb(0x6b4a20) : KEY_BLACK);
    if (!p) { c.cv.rrect(1.5f, h - 4.f, w - 1.5f, h - 1.f, 1, rgb(0x505359)); }
    else { c.cv.line(2, h - 4.f, w - 2, h - 4.f, 1.f, AMBER); }
}

void r_panic(Ctx& c)
{
    const bool  p  = c.arg_i(0) != 0;
    const float y0 = 0.f;
    const float h  = float(c.row.height);
    const float w  = float(c.row.width);
    c.cv.rrect(1, y0 + 1, w - 1, h - 1, 4, EDGE_DARK);
    c.cv.rrect_v(2, y0 + 2 + (p ? 1.f : 0.f), w - 2, h - 2, 3, p ? rgb(0xff6a5c) : rgb(0xd23a2e),
                 p ? rgb(0xa02018) : rgb(0x6e1410));
    const float cy = (y0 + h) * 0.5f + (p ? 1.f : 0.f);
    c.cv.ring(w * 0.5f, cy, 6.f, 1.1f, rgb(0xf7e6e0));
    // The gap in the ring is made by painting over its top with a tone between the face's two
    // colours. The order must stay ring, patch, bar: the patch would otherwise hide the bar or
    // leave the ring closed.
    c.cv.rrect(w * 0.5f - 2.5f, cy - 9.f, w * 0.5f + 2.5f, cy - 1.f, 1, p ? rgb(0xe04a3c) : rgb(0xb02a20));
    c.cv.line(w * 0.5f, cy - 8.f, w * 0.5f, cy - 2.f, 1.1f, rgb(0xf7e6e0));
}

void r_panic_plate(Ctx& c)
{
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    well(c.cv, 0, 0, w, h, 5);
}

void r_toggle_wide(Ctx& c)
{
    const bool  on = c.arg_i(0) != 0;
    const float w  = float(c.row.width);
    const float h  = float(c.row.height);
    c.cv.rrect(0, 0, w, h, 4, EDGE_DARK);
    c.cv.rrect_v(1, 1, w - 1, h - 1, 3, rgb(0x2b2f36), rgb(0x1d2025));
    // Two halves: the lit half is the switch's state.
    const float mid = w * 0.5f;
    const Col   lit = AMBER;
    // Off lights the left half, LOAD, and on the right half, STORE. The captions follow, dark on
    // the lit half and dim on the other, so fill and text must change sides together.
    c.cv.rrect_v(on ? mid : 2.f, 2, on ? w - 2.f : mid, h - 2, 2.5f, mix(lit, rgb(0xffffff), 0.25f), lit);
    text_c(c.cv, c.font, 2, mid, int(h) / 2 - 5, "LOAD", on ? LABEL_DIM : EDGE_DARK);
    text_c(c.cv, c.font, mid, w - 2, int(h) / 2 - 5, "STORE", on ? EDGE_DARK : LABEL_DIM);
}

void r_hold(Ctx& c)
{
    const bool  on = c.arg_i(0) != 0;
    // The button is 13 pixels wide whatever the row says; a wider picture leaves the rest clear.
    const float w  = 13.f;
    const float h  = float(c.row.height);
    button_body(c.cv, w, h, on, 2);
    text_up(c.cv, c.font, 0, w, 0, h, "HOLD", on ? AMBER : LABEL);
}

// ---- scroll bar, spin, tree ---------------------------------------------------------------

void arrow(Canvas& cv, float cx, float cy, float s, bool up, const Col& col)
{
    // y grows downwards: an up arrow has its tip above the centre.
    const float dir = up ? 1.f : -1.f;
    // The box limits the painting to s pixels round the centre, and the triangle fits in it: for s
    // = 3.5 it is 3.5 high and at most 3.15 to each side at the base.
    cv.paint_solid(cx - s, cy - s, cx + s, cy + s,
                   [=](float x, float y)
                   {
                       const float t = (y - cy) * dir;  // -s/2 at the tip, s/2 at the base
                       return std::max({t - s * 0.5f, -t - s * 0.5f,
                                        std::fabs(x - cx) - (t + s * 0.5f) * 0.9f});
                   },
                   col);
}

void r_arrow(Ctx& c)
{
    // Any word but "up" gives a down arrow.
    const bool  up = c.arg_s(0) == "up";
    const bool  p  = c.arg_i(1) != 0;
    const float w  = float(c.row.width);
    const float h  = float(c.row.height);
    button_body(c.cv, w, h, p, 1.5f);
    arrow(c.cv, w * 0.5f, h * 0.5f + (p ? 0.5f : 0.f), 3.5f, up, p ? AMBER : LABEL);
}

void r_sb_handle(Ctx& c)
{
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    c.cv.rrect(0, 0, w, h, 3, EDGE_DARK);
    c.cv.rrect_v(1, 1, w - 1, h - 1, 2.5f, rgb(0x596069), rgb(0x353a42));
    // Three grip lines, 3 pixels apart, centred on the handle at any height.
    for (int i = -1; i <= 1; ++i)
    {
        c.cv.line(3, h * 0.5f + float(i) * 3.f, w - 3, h * 0.5f + float(i) * 3.f, 0.5f, EDGE_DARK);
    }
}

void r_spin_arrow(Ctx& c)
{
    const bool  up = c.arg_s(0) == "up";
    const bool  p  = c.arg_i(1) != 0;
    const float w  = float(c.row.width);
    const float h  = float(c.row.height);
    // No button body is drawn here, so what lies behind shows through; pressing adds an amber veil
    // under the arrow.
    if (p) { c.cv.rrect(1, 0, w - 1, h, 2, with_alpha(AMBER, 0.3f)); }
    arrow(c.cv, w * 0.5f, h * 0.5f, 3.f, up, p ? rgb(0xffd9a0) : LABEL);
}

void r_spin_body(Ctx& c)
{
    const bool  p = c.arg_i(0) != 0;
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    c.cv.rrect(0, 0, w, h, 3, EDGE_DARK);
    c.cv.rrect_v(1, 1, w - 1, h - 1, 2.5f, p ? rgb(0x16181c) : rgb(0x3f444d),
                 p ? rgb(0x40454e) : rgb(0x272b31));
    // The line starts and ends 3 pixels from the sides, so at a width of 6 or less nothing would
    // be left of it.
    if (w > 6.f) { c.cv.line(3, h * 0.5f, w - 3, h * 0.5f, 0.5f, with_alpha(EDGE_DARK, 0.9f)); }
}

void r_fold(Ctx& c)
{
    const bool open = c.arg_i(0) != 0;
    c.cv.rrect(0.5f, 0.5f, 6.5f, 6.5f, 1, with_alpha(LCD_EDGE, 0.8f));
    c.cv.rrect(1.5f, 1.5f, 5.5f, 5.5f, 0.5f, LCD_TOP);
    // The bar across is drawn in both states. The upright one is added when the node is closed,
    // which turns the minus into a plus.
    c.cv.line(2, 3.5f, 5, 3.5f, 0.5f, EDGE_DARK);
    if (!open) { c.cv.line(3.5f, 2, 3.5f, 5, 0.5f, EDGE_DARK); }
}

// ---- switches -----------------------------------------------------------------------------

void r_seg(Ctx& c)
{
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    c.cv.rrect(0.5f, 0.5f, w - 0.5f, h - 0.5f, 2, with_alpha(AMBER, 0.35f));
    // The fill is slightly transparent, so the marks of a scale beneath it are not fully hidden.
    c.cv.rrect_v(1.5f, 1.5f, w - 1.5f, h - 1.5f, 1.5f, with_alpha(rgb(0xffc870), 0.85f),
                 with_alpha(AMBER, 0.85f));
}

void r_grad_row(Ctx& c)
{
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    c.cv.rrect(0, 0, w, h, 2, WELL);
    // Argument 0 is the left edge of the first cell, and the rest are cell widths. For 1 10 12 9
    // the dividers fall at x = 11 and x = 23; the last width moves x on but draws nothing.
    float x = float(c.arg_i(0));
    for (size_t i = 1; i < c.row.args.size(); ++i)
    {
        if (i > 1) { c.cv.line(x, 1.5f, x, h - 1.5f, 0.5f, EDGE_LIGHT); }
        x += float(c.arg_i(i));
    }
}

void r_grad_grid(Ctx& c)
{
    const float w    = float(c.row.width);
    const float h    = float(c.row.height);
    const int   cols = c.arg_i(0);
    const int   rows = c.arg_i(1);
    c.cv.rrect(0, 0, w, h, 2, WELL);
    // Only inner dividers are drawn, so a count of 1 or less draws none and never gets as far as
    // the division.
    for (int i = 1; i < cols; ++i)
    {
        c.cv.line(w * float(i) / float(cols), 1, w * float(i) / float(cols), h - 1, 0.5f, EDGE_LIGHT);
    }
    for (int i = 1; i < rows; ++i)
    {
        c.cv.line(1, h * float(i) / float(rows), w - 1, h * float(i) / float(rows), 0.5f, EDGE_LIGHT);
    }
}

void r_lever3(Ctx& c)
{
    const int   k = c.arg_i(0);
    const float w = float(c.row.width);
    well(c.cv, 1, c.cy - 6.f, w - 1, c.cy + 37.f, 4);
    // Position 0 is at the hot point and each step is 16 pixels down. Position 2 puts the handle's
    // lower edge at 32 + 5 = 37 below it, just where the well ends; a fourth position would need a
    // longer well.
    const float y = c.cy + float(k) * 16.f;
    c.cv.rrect_v(2, y - 5.f, w - 2, y + 5.f, 3, mix(AMBER, rgb(0xffffff), 0.3f), AMBER);
}

void r_page(Ctx& c)
{
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    c.cv.rrect(0, 0, w, h, 4, with_alpha(WELL, 0.9f));
    c.cv.rrect_frame(0.5f, 0.5f, w - 0.5f, h - 0.5f, 4, 0.5f, EDGE_LIGHT);
    // The argument counts pages from 0, the caption from 1.
    text_c(c.cv, c.font, 0, w, 4, "PAGE " + std::to_string(c.arg_i(0) + 1), LABEL);
}

void r_bend_grad(Ctx& c)
{
    const float w = float(c.row.width);
    c.cv.rrect(0, 0, w, 47, 2, WELL);
    // Positions from the top: 24, 12, 2 semitones (position 2 is at y 0).
    const char* lab[3] = {"24", "12", "2"};
    for (int i = 0; i < 3; ++i)
    {
        // Each cell is 15 pixels high, so the captions stand at y = 3, 18 and 34; the last is one
        // lower to sit better in its taller cell, which runs to 47.
        text_c(c.cv, c.font, 0, w, i * 15 + 3 + (i == 2 ? 1 : 0), lab[i], LABEL);
        if (i > 0) { c.cv.line(2, float(i) * 15.f, w - 2, float(i) * 15.f, 0.5f, EDGE_LIGHT); }
    }
}

// LFO waveforms in their value order.
float wave(int k, float t)
{
    // t is the place in the cycle from 0 to 1, and each shape returns a height between -1 and 1,
    // upwards positive.
    const float s = std::sin(TURN * t);
    switch (k)
    {
    case 0: return s;
    // The triangle's three pieces meet: at t = 0.25 both sides give 1, and at t = 0.75 both give
    // -1.
    case 1: return (t < 0.25f) ? 4 * t : (t < 0.75f) ? 2 - 4 * t : 4 * t - 4;
    case 2: return (t < 0.5f) ? 1.f : -1.f;
    case 3: return 2 * t - 1;
    // Half a cosine period, a smooth rise from -1 to 1; case 6 is its mirror image.
    case 4: return -std::cos(float(M_PI) * t);
    case 5: return 1 - 2 * t;
    case 6: return std::cos(float(M_PI) * t);
    case 7: return (t < 0.25f) ? 0.6f : (t < 0.5f) ? -0.8f : (t < 0.75f) ? 0.2f : -0.3f;
    // This shape and the default one look irregular but are sums or products of sines, so they
    // come out the same each time. The default also takes any number outside 0 to 8.
    case 8: return 0.7f * std::sin(TURN * t * 1.3f + 0.5f) * std::cos(TURN * t * 3.1f);
    default: return 0.5f * std::sin(TURN * t * 5.f) + 0.4f * std::sin(TURN * t * 11.f + 1.f);
    }
}

// Plots one cycle as 24 straight pieces inside the given box. A jump, as in the square wave,
// becomes a steep piece one step wide.
void draw_wave(Canvas& cv, int k, float x0, float y0, float w, float h, const Col& col)
{
    const int n = 24;
    float     px = 0;
    float     py = 0;
    for (int i = 0; i <= n; ++i)
    {
        const float t = float(i) / float(n);
        const float x = x0 + t * w;
        // The height is subtracted because y grows downwards. The factor 0.45 leaves a small
        // margin: in a box 6 high the curve moves 2.7 up and down. t is held just below 1 to stay
        // inside the cycle.
        const float y = y0 + h * 0.5f - wave(k, std::min(t, 0.999f)) * h * 0.45f;
        if (i > 0) { cv.line(px, py, x, y, 0.45f, col); }
        px = x;
        py = y;
    }
}

void r_wave_seg(Ctx& c)
{
    r_seg(c);
    // The insets, 2.5 and 1.5, match those in r_wave_grad, so on a 15 x 9 segment the curve covers
    // the one on the scale exactly.
    draw_wave(c.cv, c.arg_i(0), 2.5f, 1.5f, float(c.row.width) - 5.f, float(c.row.height) - 3.f,
              EDGE_DARK);
}

void r_wave_grad(Ctx& c)
{
    c.cv.rrect(0, 0, 29, 41, 2, WELL);
    for (int k = 0; k < 10; ++k)
    {
        // Even shapes go left and odd ones right, in rows 8 pixels apart. Shape 7 gets x = 14 and
        // y = 24; the last cell, at 14 and 32, ends at 29 x 41, the size of the well.
        const float x = (k % 2 == 0) ? 0.f : 14.f;
        const float y = 8.f * float(k / 2);
        draw_wave(c.cv, k, x + 2.5f, y + 1.5f, 10.f, 6.f, LABEL);
    }
}

// ---- layers, tiles, zone ------------------------------------------------------------------

void r_tile(Ctx& c)
{
    const int   k = c.arg_i(0);
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    // Five steps from cyan to amber, then again from the start: k = 4 is full amber and k = 5 cyan
    // once more.
    const Col   col = mix(CYAN, AMBER, float(k % 5) / 4.f);
    c.cv.rrect(1, 1, w - 1, h - 1, 4, with_alpha(col, 0.22f));
    c.cv.rrect_frame(1.5f, 1.5f, w - 1.5f, h - 1.5f, 4, 0.6f, with_alpha(col, 0.9f));
    text_c(c.cv, c.font, 0, w, int(h) / 2 - 5, std::to_string(k + 1), col);
}

void r_zone(Ctx& c)
{
    static const uint32_t tint[6] = {0xf2a33a, 0xf27d3a, 0x52c7e8, 0x52e8b0, 0xb07cf0, 0xf05a8c};
    // Limits the index to the six tints; a larger number gets the last one.
    const int             k       = std::clamp(c.arg_i(0), 0, 5);
    const float           w       = float(c.row.width);
    const float           h       = float(c.row.height);
    const Col             col     = rgb(tint[k]);
    c.cv.rrect(0, 0, w, h, 2, with_alpha(col, 0.18f));
    c.cv.rrect_frame(0.5f, 0.5f, w - 0.5f, h - 0.5f, 2, 0.5f, with_alpha(col, 0.85f));
    // A stronger strip along the bottom keeps the zone visible where its faint fill is hard to
    // see.
    c.cv.rrect(0.5f, h - 4.f, w - 0.5f, h - 0.5f, 1, with_alpha(col, 0.7f));
}

void r_top_layer(Ctx& c)
{
    const bool  on = c.arg_i(0) != 0;
    // The side of the square comes from the second argument, not from the picture's size, so the
    // picture may be larger than the frame.
    const float s  = float(c.arg_i(1));
    const Col   col = on ? CYAN : rgb(0xe8e0c0);
    c.cv.rrect_frame(1, 1, s - 1, s - 1, 5, on ? 1.f : 0.6f, with_alpha(col, on ? 0.95f : 0.55f));
    if (on) { c.cv.rrect(1, 1, s - 1, s - 1, 5, with_alpha(CYAN, 0.12f)); }
}

void r_rail(Ctx& c)
{
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    if (c.arg_s(0) == "h")
    {
        c.cv.rrect_v(0, 1, w, h - 1, 2, rgb(0x6ee08a), rgb(0x2f9c4c));
        // Lying, the rail is green with a red last fifth at the right. Standing, it blends from
        // red at the top to green at the bottom. In both the red end is the high one.
        c.cv.rrect(w * 0.8f, 1, w, h - 1, 2, with_alpha(rgb(0xff3b30), 0.9f));
    }
    else
    {
        c.cv.rrect_v(0, 0, w, h, 2, rgb(0xff5b40), rgb(0x2f9c4c));
    }
}

void r_screen(Ctx& c)
{
    const int w = c.row.width;
    const int h = c.row.height;
    c.cv.fill_v(0, 0, w, h, rgb(0x10261c), rgb(0x081610));
    // Grid lines come every 12 pixels from x = 9 and every 10 from y = 5. Whole steps plus half a
    // pixel keep each line on a single column or row; fitting the grid to the size would blur some
    // of them.
    for (int x = 9; x < w; x += 12) { c.cv.line(float(x) + 0.5f, 1, float(x) + 0.5f, float(h) - 1, 0.5f, with_alpha(rgb(0x3f8f64), 0.35f)); }
    for (int y = 5; y < h; y += 10) { c.cv.line(1, float(y) + 0.5f, float(w) - 1, float(y) + 0.5f, 0.5f, with_alpha(rgb(0x3f8f64), 0.35f)); }
    c.cv.line(0, float(h) * 0.5f, float(w), float(h) * 0.5f, 0.5f, with_alpha(rgb(0x5fbf8a), 0.5f));
    c.cv.rrect_frame(0.5f, 0.5f, float(w) - 0.5f, float(h) - 0.5f, 2, 0.5f, EDGE_DARK);
}

// ---- needle meters ------------------------------------------------------------------------

void r_needle(Ctx& c)
{
    c.cv.line(0.5f, 1.f, float(c.row.width) - 1.f, 1.f, 0.7f, rgb(0xff6a3a));
}

// The shape is a disc of radius 17, centred 6 pixels below the pivot and cut off flat 3 pixels
// below it, so it rises 11 above the pivot. The shading spans the same 18 pixels of height as the
// painted box.
void r_needle_cover(Ctx& c)
{
    // The hub that hides the needle's foot; the pivot is the hot point.
    c.cv.paint(c.cx - 24.f, c.cy - 14.f, c.cx + 24.f, c.cy + 4.f,
               [&](float x, float y) { return std::max(sd_disc(x, y, c.cx, c.cy + 6.f, 17.f), y - c.cy - 3.f); },
               [&](float, float y) { return mix(rgb(0x3d424a), rgb(0x1d2025), (y - c.cy + 14.f) / 18.f); });
    c.cv.ball(c.cx, c.cy, 3.f, CAP_LIGHT, EDGE_DARK);
}

void r_needle_grad(Ctx& c)
{
    const float w = float(c.row.width);
    const float h = float(c.row.height);
    c.cv.rrect(1, 1, w - 1, h - 1, 5, EDGE_DARK);
    c.cv.rrect_v(2, 2, w - 2, h - 2, 4, rgb(0xe7dcc0), rgb(0xcdbf9c));
    // Scale round the pivot (the hot point): value 0 at 0.3175 turn, 1 at 0.1825; 0 dB at 94/120.
    const float zero_db = 0.3175f - 0.135f * 94.f / 120.f;
    c.cv.paint_solid(c.cx - 52, c.cy - 52, c.cx + 52, c.cy - 30,
                     [&](float x, float y)
                     {
                         // cy - y turns the downward y axis round, so the angle grows
                         // anticlockwise with 0.25 at the top. The painted box ends 30 pixels
                         // above the pivot, which keeps clear of the place where atan2 jumps.
                         const float t = std::atan2(c.cy - y, x - c.cx) / TURN;
                         const float r = std::fabs(sd_disc(x, y, c.cx, c.cy, 45.f)) - 0.5f;
                         // The factor 300 turns an angle in turns into roughly pixels, as the
                         // circle at radius 45 is about 283 long. The arc's ends thus get edges
                         // about as soft as its sides.
                         return std::max({r, (t - 0.3175f) * 300.f, (0.1825f - t) * 300.f});
                     },
                     rgb(0x2a2620));
    c.cv.paint_solid(c.cx - 52, c.cy - 52, c.cx + 52, c.cy - 30,
                     [&](float x, float y)
                     {
                         const float t = std::atan2(c.cy - y, x - c.cx) / TURN;
                         // A band from radius 45 to 48, just outside the scale line. It starts at
                         // zero_db = 0.3175 - 0.135 * 94/120 = 0.21175 turn and runs to the end of
                         // the scale.
                         const float r = std::fabs(sd_disc(x, y, c.cx, c.cy, 46.5f)) - 1.5f;
                         return std::max({r, (t - zero_db) * 300.f, (0.1825f - t) * 300.f});
                     },
                     rgb(0xc0281c));
    for (int i = 0; i <= 12; ++i)
    {
        const float v   = float(i) / 12.f;
        const float t   = 0.3175f - 0.135f * v;
        // Uses the same limit as the red band: mark 9 has v = 0.75 and stays dark, while marks 10
        // to 12, from 0.833 on, are red.
        const bool  red = v > 94.f / 120.f;
        c.cv.spoke(c.cx, c.cy, t, 45.f, (i % 3 == 0) ? 52.f : 49.f, (i % 3 == 0) ? 0.7f : 0.5f,
                   red ? rgb(0xc0281c) : rgb(0x2a2620));
    }
    draw_text(c.cv, c.font, int(c.cx) - 2, int(c.cy) - 38, c.arg_s(0), rgb(0x4a443a));
}

// ---- backgrounds --------------------------------------------------------------------------

void label(Canvas& cv, const GlyphSet& f, float x0, float x1, int y, const std::string& s)
{
    text_c(cv, f, x0, x1, y, s, LABEL);
}

void bkg_top(Ctx& c)
{
    Canvas& cv = c.cv;
    // The backgrounds use fixed coordinates and ignore the row's size, so moving a control means
    // changing the numbers here as well.
    panel(cv, 0, 0, 602, 61);
    draw_text(cv, c.font, 14, 10, "TESSARON", rgb(0xd8dde5), 2);
    // The second word starts where the first one ends: its measured width is doubled because the
    // text is drawn at scale 2, and 6 pixels of space follow.
    draw_text(cv, c.font, 14 + c.font.text_width("TESSARON") * 2 + 6, 10, "VX", AMBER, 2);
    draw_text(cv, c.font, 15, 34, "POLYPHONIC SAMPLE SYNTHESIZER", LABEL_DIM);
    screw(cv, 6, 6);
    screw(cv, 6, 54);
    // Tempo display and the setup button's label.
    lcd(cv, 318, 19, 376, 35);
    label(cv, c.font, 318, 376, 8, "TEMPO");
    label(cv, c.font, 275, 311, 8, "MENU");
    // Master strip: volume and meters.
    cv.line(413.5f, 4, 413.5f, 57, 0.5f, EDGE_DARK);
    // A light line right beside a dark one reads as an engraved groove; bkg_side divides its
    // groups in the same way.
    cv.line(414.5f, 4, 414.5f, 57, 0.5f, EDGE_LIGHT);
    label(cv, c.font, 411, 461, 51, "VOLUME");
    well(cv, 466, 14, 600, 61, 5);
    label(cv, c.font, 516, 546, 4, "CLIP");
}

void bkg_pane(Ctx& c)
{
    Canvas& cv = c.cv;
    panel(cv, 0, 0, 467, 250);
    // Browse area with the tree lines; its right edge holds the scroll bar.
    lcd(cv, 18, 26, 318, 236);
    // Tints the last 15 pixels of the window as the scroll bar's track, so it must come after the
    // window's glass.
    cv.rrect(303, 27, 318, 235, 2, with_alpha(LCD_EDGE, 0.35f));
    lcd(cv, 17, 11, 266, 24);
    label(cv, c.font, 18, 60, 1, "BROWSER");
    // Save column and the keep switches.
    label(cv, c.font, 336, 400, 37, "KEEP");
    const char* keep[4] = {"SYNTH", "SAMPLE", "FILTER", "MIDI"};
    // The captions are 17 pixels apart, at y = 50, 67, 84 and 101; the switches beside them need
    // the same spacing.
    for (int i = 0; i < 4; ++i) { draw_text(cv, c.font, 355, 50 + 17 * i, keep[i], LABEL); }
    // Sample status lights.
    label(cv, c.font, 390, 446, 1, "SAMPLES");
    label(cv, c.font, 393, 413, 28, "1");
    label(cv, c.font, 422, 442, 28, "2");
    // Preset information.
    label(cv, c.font, 336, 400, 120, "AUTHOR");
    lcd(cv, 337, 131, 463, 145);
    label(cv, c.font, 336, 396, 147, "NOTES");
    lcd(cv, 337, 157, 463, 241);
    // Wheel captions above the keyboard panel (window y 303 and below).
    draw_text(cv, c.font, 4, 240, "MOD", LABEL_DIM);
    draw_text(cv, c.font, 24, 240, "PB", LABEL_DIM);
}

void bkg_kbd(Ctx& c)
{
    Canvas& cv = c.cv;
    panel(cv, 0, 0, 467, 91);
    // Covers the light top edge that panel() has just drawn, so the panel seems to pass beneath
    // the one above it.
    cv.line(0, 0.5f, 467, 0.5f, 0.5f, EDGE_DARK);
    well(cv, 53, 5, 466, 88, 3);
    well(cv, 5, 9, 42, 89, 3);
}

void bkg_side(Ctx& c)
{
    Canvas& cv = c.cv;
    panel(cv, 0, 0, 135, 341);
    cv.line(0.5f, 0, 0.5f, 341, 0.5f, EDGE_DARK);
    // MIDI channel and voices (configuration group at window y 61).
    // The left needle meter hangs over the top of this group, where the channel's label would go;
    // its box names the channel itself ("Omni", "CH 1" ...).
    lcd(cv, 9, 20, 49, 34);
    label(cv, c.font, 8, 48, 39, "VOICES");
    lcd(cv, 9, 48, 49, 62);
    cv.line(4, 69.5f, 131, 69.5f, 0.5f, EDGE_DARK);
    cv.line(4, 70.5f, 131, 70.5f, 0.5f, EDGE_LIGHT);
    // Presets (from y 71).
    label(cv, c.font, 4, 131, 73, "PRESETS");
    lcd(cv, 9, 89, 126, 103);
    well(cv, 6, 134, 130, 172, 4);
    cv.line(4, 176.5f, 131, 176.5f, 0.5f, EDGE_DARK);
    cv.line(4, 177.5f, 131, 177.5f, 0.5f, EDGE_LIGHT);
    // Malvarin.
    draw_text(cv, c.font, 6, 180, "MALVARIN", LABEL);
    lcd(cv, 3, 270, 130, 286);
    label(cv, c.font, 16, 50, 289, "ZONE");
    label(cv, c.font, 80, 114, 289, "TIME");
    lcd(cv, 15, 322, 129, 338);
    // Splits the window into two fields, and is half transparent so that it stays weaker than the
    // text.
    cv.line(61.5f, 323, 61.5f, 337, 0.5f, with_alpha(LCD_EDGE, 0.5f));
}

void r_bkg(Ctx& c)
{
    const int id = c.arg_i(0);
    if (id == 56) { bkg_top(c); }
    else if (id == 57) { bkg_pane(c); }
    else if (id == 58) { bkg_kbd(c); }
    else if (id == 59) { bkg_side(c); }
    else { throw std::invalid_argument(c.row.name + ": no such background"); }
}

using Recipe = void (*)(Ctx&);

// The table is built on the first call and kept. A new recipe needs an entry here under the exact
// name its rows use, or draw_picture refuses those rows.
const std::map<std::string, Recipe>& recipes()
{
    static const std::map<std::string, Recipe> m = {
        {"arc_glow", r_arc_glow},
        {"arrow", r_arrow},
        {"bend_grad", r_bend_grad},
        {"bkg", r_bkg},
        {"button", r_button},
        {"button_icon", r_button_icon},
        {"button_v", r_button_v},
        {"check", r_check},
        {"fader_handle", r_fader_handle},
        {"fold", r_fold},
        {"glow_box", r_glow_box},
        {"grad_grid", r_grad_grid},
        {"grad_row", r_grad_row},
        {"hold", r_hold},
        {"knob01f_body", r_knob01f_body},
        {"knob01f_grad", r_knob01f_grad},
        {"knob37", r_knob37},
        {"knob37_grad", r_knob37_grad},
        {"knob_body", r_knob_body},
        {"knob_body_ptr", r_knob_body_ptr},
        {"led", r_led},
        {"lever3", r_lever3},
        {"needle", r_needle},
        {"needle_cover", r_needle_cover},
        {"needle_grad", r_needle_grad},
        {"page", r_page},
        {"panic", r_panic},
        {"panic_plate", r_panic_plate},
        {"piano_black", r_piano_black},
        {"piano_white", r_piano_white},
        {"preset_key", r_preset_key},
        {"rail", r_rail},
        {"ring", r_ring},
        {"sb_handle", r_sb_handle},
        {"screen", r_screen},
        {"seg", r_seg},
        {"sel_box", r_sel_box},
        {"slot", r_slot},
        {"spin_arrow", r_spin_arrow},
        {"spin_body", r_spin_body},
        {"spot", r_spot},
        {"spot_shadow", r_spot_shadow},
        {"status", r_status},
        {"ticks", r_ticks},
        {"tile", r_tile},
        {"toggle_wide", r_toggle_wide},
        {"top_layer", r_top_layer},
        {"wave_grad", r_wave_grad},
        {"wave_seg", r_wave_seg},
        {"wheel", r_wheel},
        {"wheel_grad", r_wheel_grad},
        {"wheel_handle", r_wheel_handle},
        {"zone", r_zone},
        {"zone_led", r_zone_led},
        {"zone_led_off", r_zone_led_off},
    };
    return m;
}

}  // namespace

// Looks up the row's recipe, lets it paint on a fresh canvas of the row's size and returns the
// pixels as 8-bit RGBA. A row yields either a whole picture or an exception, not a half-drawn
// image.
Rgba8Image draw_picture(const PicRow& row, const GlyphSet& font)
{
    const auto it = recipes().find(row.recipe);
    if (it == recipes().end())
    {
        throw std::invalid_argument(row.name + ": no recipe " + row.recipe);
    }
    Canvas cv(row.width, row.height);
    // Adding 0.5 moves the hot point from the pixel's corner to its centre, so discs and spokes
    // drawn round it are symmetrical about that pixel.
    Ctx    c{row, font, cv, float(row.hot_x) + 0.5f, float(row.hot_y) + 0.5f};
    try
    {
        it->second(c);
    }
    catch (const std::logic_error& e)  // std::stoi and std::stof on a bad argument
    {
        // Whatever logic error a recipe raises leaves here as invalid_argument with the row's
        // name, so a bare "stoi" message can be traced to its row. Exceptions of other kinds pass
        // through unchanged.
        throw std::invalid_argument(row.name + ": bad argument (" + e.what() + ")");
    }
    Rgba8Image img;
    img.width  = row.width;
    img.height = row.height;
    img.rgba   = cv.to_rgba8();
    return img;
}

}  // namespace editorart
