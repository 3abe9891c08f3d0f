#pragma once

#include "pengui/pic/AlphaRGB.h"
#include "pengui/geom/Coord2D.h"
#include "pengui/win/RenderingBufferInterface.h"

#include "basic/fnc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pengui
{

// Light curve of the traces: 256 x (i / 256)^0.7, one table for every renderer, built once.
class OscilloGamma
{
public:
    static constexpr int  SIZE = 256;
    static const uint8_t* use_table() noexcept;
};

// Blends a colour into an opaque picture: blue, green and red move towards the colour by
// weight / 256; the fourth byte is left alone.
struct PixBlenderOpaque
{
    static void blend(AlphaRGB& dst, const AlphaRGB& color, int weight) noexcept
    {
        dst.b = uint8_t(dst.b + (((int(color.b) - int(dst.b)) * weight) >> 8));
        dst.g = uint8_t(dst.g + (((int(color.g) - int(dst.g)) * weight) >> 8));
        dst.r = uint8_t(dst.r + (((int(color.r) - int(dst.r)) * weight) >> 8));
    }
};

// One column of a trace: the unit-wide trapezoid between an upper edge from f0 (left) to f1
// (right) and a lower edge from s0 to s1, rows growing downward, drawn with the exact area it
// covers in each pixel. R provides the gamma table (R::use_gamma_table()).
template <class B, class R> class TrapezSubPixColRenderer
{
public:
    // Rows from pos.y on of column pos.x, limited to rows 0 to height - 1 of the column and to
    // the buffer. The colour's fourth byte is the light of a fully covered pixel. Edges that
    // are not finite numbers draw nothing.
    static void render_column(RenderingBufferInterface& buf, const Coord2D& pos,
                              const AlphaRGB& color, const R& renderer, int height, float f0,
                              float s0, float f1, float s1) noexcept
    {
        if (!(std::isfinite(f0) && std::isfinite(s0) && std::isfinite(f1) && std::isfinite(s1)))
        {
            return;
        }
        const Coord2D size = buf.get_size();
        if (pos.x < 0 || pos.x >= size.x) { return; }
        // Cut in floating point first, so that far edges never reach an int conversion.
        const double lim_end = std::min(double(height), double(size.y) - pos.y);
        const double beg = std::max({std::floor(double(std::min(f0, f1))), 0.0, -double(pos.y)});
        const double end = std::min(std::ceil(double(std::max(s0, s1))), lim_end);
        if (!(beg < end)) { return; }

        const uint8_t* gamma_ptr = renderer.use_gamma_table();
        AlphaRGB*      col_ptr   = buf.get_data_ptr() + std::ptrdiff_t(pos.y) * size.x + pos.x;
        for (int y = int(beg); y < int(end); ++y)
        {
            const double cover = coverage(y, f0, s0, f1, s1);
            // Edges that cross give a negative cover; a pixel outside the table is never read.
            const int index = std::clamp(basic::round_int(cover * color.a), 0, 255);
            B::blend(col_ptr[std::ptrdiff_t(y) * size.x], color, gamma_ptr[index]);
        }
    }

    // Fraction of row y's unit square between the two edges: the area above the lower edge
    // minus the area above the upper edge.
    static double coverage(int y, float f0, float s0, float f1, float s1) noexcept
    {
        return area_above(double(s0) - y, double(s1) - y) -
               area_above(double(f0) - y, double(f1) - y);
    }

private:
    // Area of the unit square lying above an edge running from p (left) to q (right), both
    // measured from the square's top: the mean of the edge clamped to [0, 1].
    static double area_above(double p, double q) noexcept
    {
        if (p <= 0 && q <= 0) { return 0; }
        if (p >= 1 && q >= 1) { return 1; }
        if (p == q) { return p; }
        return (prim(q) - prim(p)) / (q - p);
    }
    // Primitive of the clamp to [0, 1].
    static double prim(double u) noexcept
    {
        if (u <= 0) { return 0; }
        if (u >= 1) { return u - 0.5; }
        return u * u * 0.5;
    }
};

}  // namespace pengui
