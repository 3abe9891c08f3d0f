/*
 * Paints anti-aliased shapes into a float RGBA buffer. Most shape methods supply a bounding box, a
 * signed distance function and a colour; paint walks the box, turns the distance at a pixel's
 * centre into coverage, scales the alpha with it and passes the result to over, which composes it
 * onto what is already there. The order of calls is therefore the stacking order, later shapes
 * covering earlier ones. to_rgba8 converts the finished buffer to bytes and leaves it unchanged.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace editorart
{

struct Col
{
    float r = 0;  // 0..1, not premultiplied
    float g = 0;
    float b = 0;
    float a = 1;
};

// Takes 0xRRGGBB; the masks drop the bits above, so alpha comes only from the second argument.
// 0xff8000 gives r = 1, g = 128 / 255 = 0.502, b = 0.
constexpr Col rgb(uint32_t c, float a = 1.f)
{
    return Col{float((c >> 16) & 255) / 255.f, float((c >> 8) & 255) / 255.f,
               float(c & 255) / 255.f, a};
}

// w is not clamped: 0 gives x, 1 gives y, and values outside that range extrapolate, which is why
// ball and rrect_v clamp before calling.
inline Col mix(const Col& x, const Col& y, float w)
{
    return Col{x.r + (y.r - x.r) * w, x.g + (y.g - x.g) * w, x.b + (y.b - x.b) * w,
               x.a + (y.a - x.a) * w};
}

inline Col with_alpha(Col c, float a)
{
    c.a = a;
    return c;
}

// Signed distances (negative inside), in pixels; pixel (x, y) covers [x, x + 1) x [y, y + 1).
inline float sd_disc(float px, float py, float cx, float cy, float r)
{
    return std::hypot(px - cx, py - cy) - r;
}

inline float sd_rrect(float px, float py, float x0, float y0, float x1, float y1, float rad)
{
    const float cx = (x0 + x1) * 0.5f;
    const float cy = (y0 + y1) * 0.5f;
    // The box is shrunk by rad on each side, and the distance to this inner box less rad rounds
    // the corners. rad should not exceed half the shorter side, or hx or hy turns negative. Box
    // 0..10 both ways, rad 2: hx = hy = 3, so the point (10, 5) has qx = 2, qy = -3 and distance 2
    // - 2 = 0, while the corner (10, 10) has 2.83 - 2 = 0.83 and lies outside.
    const float hx = (x1 - x0) * 0.5f - rad;
    const float hy = (y1 - y0) * 0.5f - rad;
    const float qx = std::fabs(px - cx) - hx;
    const float qy = std::fabs(py - cy) - hy;
    const float out = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    // out is 0 within the inner box and the min term is 0 outside it, so at most one of them
    // contributes.
    return out + std::min(std::max(qx, qy), 0.f) - rad;
}

inline float sd_segment(float px, float py, float ax, float ay, float bx, float by, float half_w)
{
    const float vx = bx - ax;
    const float vy = by - ay;
    const float l2 = vx * vx + vy * vy;
    // t is the projection onto the segment, 0 at a and 1 at b; clamping it gives the line round
    // ends. A segment of no length would divide by zero, so it takes t = 0 and becomes a disc of
    // radius half_w.
    const float t  = (l2 > 0) ? std::clamp(((px - ax) * vx + (py - ay) * vy) / l2, 0.f, 1.f) : 0.f;
    return std::hypot(px - ax - t * vx, py - ay - t * vy) - half_w;
}

// Straight-alpha float canvas with anti-aliased painting through signed distances.
class Canvas
{
public:
    // A default Col is opaque black, so the buffer is refilled with alpha 0; otherwise unpainted
    // pixels would come out opaque.
    Canvas(int w, int h) : _w(w), _h(h), _px(size_t(w) * size_t(h)) { _px.assign(_px.size(), Col{0, 0, 0, 0}); }

    int width() const noexcept { return _w; }
    int height() const noexcept { return _h; }

    // Paints colour col(x, y) with coverage from the distance function over the bounding box.
    template <class Dist, class Shade>
    void paint(float x0, float y0, float x1, float y1, Dist dist, Shade shade)
    {
        // Clamped before the conversion, so far-away or broken coordinates cannot overflow it.
        auto      lim = [this](float v) { return std::isfinite(v) ? std::clamp(v, -2.f, float(std::max(_w, _h)) + 2.f) : 0.f; };
        // The extra pixel on each side catches edge pixels whose centre is just outside the box
        // but still partly covered. A box wholly off the canvas leaves an empty range.
        const int ix0 = std::max(0, int(std::floor(lim(x0))) - 1);
        const int iy0 = std::max(0, int(std::floor(lim(y0))) - 1);
        const int ix1 = std::min(_w, int(std::ceil(lim(x1))) + 1);
        const int iy1 = std::min(_h, int(std::ceil(lim(y1))) + 1);
        for (int y = iy0; y < iy1; ++y)
        {
            for (int x = ix0; x < ix1; ++x)
            {
                const float px  = float(x) + 0.5f;
                const float py  = float(y) + 0.5f;
                // Coverage is a ramp one pixel wide centred on the edge: a distance of -0.5 or
                // less gives 1, 0 gives 0.5, and 0.5 or more gives 0.
                const float cov = std::clamp(0.5f - dist(px, py), 0.f, 1.f);
                if (cov <= 0) { continue; }
                Col c = shade(px, py);
                c.a *= cov;
                over(x, y, c);
            }
        }
    }
    template <class Dist>
    void paint_solid(float x0, float y0, float x1, float y1, Dist dist, const Col& col)
    {
        paint(x0, y0, x1, y1, dist, [&](float, float) { return col; });
    }

    void disc(float cx, float cy, float r, const Col& col)
    {
        paint_solid(cx - r, cy - r, cx + r, cy + r,
                    [=](float x, float y) { return sd_disc(x, y, cx, cy, r); }, col);
    }
    // A disc lit from the top left: light at the top, dark at the bottom.
    void ball(float cx, float cy, float r, const Col& light, const Col& dark)
    {
        paint(cx - r, cy - r, cx + r, cy + r,
              [=](float x, float y) { return sd_disc(x, y, cx, cy, r); },
              [=](float x, float y)
              {
                  // t is 0 at the top of the disc, 0.5 at the centre and 1 at the bottom. The x
                  // term tilts the gradient: the leftmost point gets 0.5 - 0.175 = 0.325, the
                  // rightmost 0.675.
                  const float t = std::clamp(0.5f + ((x - cx) * 0.35f + (y - cy)) / (2.f * r), 0.f, 1.f);
                  return mix(light, dark, t);
              });
    }
    void ring(float cx, float cy, float r, float half_w, const Col& col)
    {
        // The band runs from r - half_w to r + half_w, so the box must reach the outer edge.
        const float o = r + half_w;
        paint_solid(cx - o, cy - o, cx + o, cy + o,
                    [=](float x, float y) { return std::fabs(sd_disc(x, y, cx, cy, r)) - half_w; },
                    col);
    }
    void rrect(float x0, float y0, float x1, float y1, float rad, const Col& col)
    {
        paint_solid(x0, y0, x1, y1,
                    [=](float x, float y) { return sd_rrect(x, y, x0, y0, x1, y1, rad); }, col);
    }
    // Rounded rectangle shaded from top to bottom.
    void rrect_v(float x0, float y0, float x1, float y1, float rad, const Col& top, const Col& bot)
    {
        // Shading is taken at pixel centres, so a box 10 high runs from 0.05 to 0.95. The max
        // avoids a division by zero for a flat box.
        paint(x0, y0, x1, y1, [=](float x, float y) { return sd_rrect(x, y, x0, y0, x1, y1, rad); },
              [=](float, float y)
              { return mix(top, bot, std::clamp((y - y0) / std::max(1.f, y1 - y0), 0.f, 1.f)); });
    }
    void rrect_frame(float x0, float y0, float x1, float y1, float rad, float half_w, const Col& col)
    {
        paint_solid(x0 - half_w, y0 - half_w, x1 + half_w, y1 + half_w,
                    [=](float x, float y)
                    { return std::fabs(sd_rrect(x, y, x0, y0, x1, y1, rad)) - half_w; },
                    col);
    }
    void line(float ax, float ay, float bx, float by, float half_w, const Col& col)
    {
        paint_solid(std::min(ax, bx) - half_w, std::min(ay, by) - half_w,
                    std::max(ax, bx) + half_w, std::max(ay, by) + half_w,
                    [=](float x, float y) { return sd_segment(x, y, ax, ay, bx, by, half_w); }, col);
    }
    // A line from the angle (turns, counter-clockwise from the right) between two radii.
    void spoke(float cx, float cy, float turns, float r0, float r1, float half_w, const Col& col)
    {
        const float a  = float(2.0 * M_PI) * turns;
        const float dx = std::cos(a);
        // Canvas y points down, hence the minus: a quarter turn gives dy = -1, straight up.
        const float dy = -std::sin(a);
        line(cx + dx * r0, cy + dy * r0, cx + dx * r1, cy + dy * r1, half_w, col);
    }
    // Whole canvas from one colour at the top to another at the bottom, opaque.
    void fill_v(int x0, int y0, int x1, int y1, const Col& top, const Col& bot)
    {
        for (int y = std::max(0, y0); y < std::min(_h, y1); ++y)
        {
            // Dividing by the row count less one puts the last row exactly on bot: five rows get
            // 0, 0.25, 0.5, 0.75 and 1, and a single row gets top. The unclipped y0 is used, so
            // clipping at the canvas edge does not shift the gradient.
            const Col c = mix(top, bot, float(y - y0) / float(std::max(1, y1 - y0 - 1)));
            for (int x = std::max(0, x0); x < std::min(_w, x1); ++x) { over(x, y, c); }
        }
    }

    void over(int x, int y, const Col& s)
    {
        if (x < 0 || y < 0 || x >= _w || y >= _h || s.a <= 0) { return; }
        Col&        d  = _px[size_t(y) * size_t(_w) + size_t(x)];
        // Source-over for straight alpha: colours are weighted by alpha, summed, then divided by
        // the resulting alpha. Half-transparent white on half-transparent black gives oa = 0.75
        // and a grey of 0.5 / 0.75 = 0.667.
        const float oa = s.a + d.a * (1.f - s.a);
        if (oa <= 0) { return; }
        const float k = d.a * (1.f - s.a);
        d.r           = (s.r * s.a + d.r * k) / oa;
        d.g           = (s.g * s.a + d.g * k) / oa;
        d.b           = (s.b * s.a + d.b * k) / oa;
        d.a           = oa;
    }
    // Unlike over, this does no range check; x and y must lie on the canvas.
    const Col& at(int x, int y) const { return _px[size_t(y) * size_t(_w) + size_t(x)]; }

    // 8-bit straight RGBA, rounded.
    std::vector<uint8_t> to_rgba8() const
    {
        std::vector<uint8_t> out(_px.size() * 4);
        auto q = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        for (size_t i = 0; i < _px.size(); ++i)
        {
            const Col& c   = _px[i];
            // A pixel whose alpha rounds to 0 is written as four zero bytes, whatever faint colour
            // it held.
            const bool off = q(c.a) == 0;
            out[i * 4 + 0] = off ? 0 : q(c.r);
            out[i * 4 + 1] = off ? 0 : q(c.g);
            out[i * 4 + 2] = off ? 0 : q(c.b);
            out[i * 4 + 3] = q(c.a);
        }
        return out;
    }

private:
    int              _w;
    int              _h;
    // Row by row from the top, _w entries a row.
    std::vector<Col> _px;
};

}  // namespace editorart
