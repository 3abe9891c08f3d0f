/*
 * Places picture data around a hot point and forwards hit tests and drawing in the data's own
 * coordinates. The box's top-left corner holds the negated hot point, so subtracting that corner
 * turns caller coordinates into data coordinates. set_data() resets both the box and the source
 * rectangle, so set_hot() and set_src_clipper() have to come after it. Without data the drawing
 * methods do nothing.
 */
#include "pengui/pic/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pengui
{

namespace
{

// In radians; an angle smaller than this, of either sign, is drawn as no rotation.
constexpr double ROTATION_THRESHOLD = 1e-9;

}  // namespace

Picture::Picture() noexcept : BoundingBoxDefaultChecker(Rect(0, 0, 0, 0)) {}

// The box test comes first; the point is then moved into data coordinates to test the source
// rectangle. With the hot point at (10, 5), the caller's (0, 0) is tested as (10, 5).
bool Picture::check_point(const Coord2D& p) const
{
    if (!BoundingBoxDefaultChecker::check_point(p)) { return false; }
    const Rect& box = get_box();
    return _src.contains(p - box.get_top_left());
}

void Picture::set_data(PicDataInterface& data) noexcept
{
    _data_ptr = &data;
    const Rect whole(Coord2D(0, 0), data.get_size());
    set_box(whole);
    _src = whole;
}

Coord2D Picture::get_data_size() const noexcept
{
    return (_data_ptr != nullptr) ? _data_ptr->get_size() : Coord2D(0, 0);
}

// The box takes its size from the data, so without data it is empty. A 40 x 20 picture with its
// hot point at (10, 5) gets the box (-10, -5, 30, 15).
void Picture::set_hot(const Coord2D& hot) noexcept
{
    const Coord2D size = get_data_size();
    set_box(Rect(-hot.x, -hot.y, size.x - hot.x, size.y - hot.y));
}

Coord2D Picture::get_hot() const noexcept { return Coord2D(-get_box().x1, -get_box().y1); }

void Picture::set_src_clipper(const Rect& src) noexcept
{
    const Coord2D size = get_data_size();
    // On a 40 x 20 picture, (-5, 3, 60, 10) becomes (0, 3, 40, 10).
    _src               = Rect(std::max(src.x1, 0), std::max(src.y1, 0), std::min(src.x2, size.x),
                              std::min(src.y2, size.y));
    // A rectangle wholly outside turns inside out when clamped: columns 50 to 60 of a 40-wide
    // picture become 50 to 40.
    if (_src.x2 < _src.x1 || _src.y2 < _src.y1) { _src = Rect(0, 0, 0, 0); }
}

Rect Picture::to_data(const Rect& r) const noexcept { return r - get_box().get_top_left(); }

void Picture::blit(const Rect& r, RenderingBufferInterface& buf) const
{
    if (_data_ptr != nullptr) { _data_ptr->blit(to_data(r), buf, _src); }
}

void Picture::multiply(const Rect& r, RenderingBufferInterface& buf) const
{
    if (_data_ptr != nullptr) { _data_ptr->multiply(to_data(r), buf, _src); }
}

void Picture::add(const Rect& r, RenderingBufferInterface& buf) const
{
    if (_data_ptr != nullptr) { _data_ptr->add(to_data(r), buf, _src); }
}

void Picture::blit_alpha(const Rect& r, RenderingBufferInterface& buf, float alpha) const
{
    if (_data_ptr == nullptr) { return; }
    const Rect d = to_data(r);
    // The whole-pixel position goes through the subpixel routine, with the window's size taken
    // from r because that routine wants a start point and a size.
    _data_ptr->do_blit_subpix_alpha(float(d.x1), float(d.y1), Coord2D(r.x2 - r.x1, r.y2 - r.y1),
                                    buf, _src, alpha);
}

void Picture::blit_subpix(float x, float y, const Coord2D& size,
                          RenderingBufferInterface& buf) const
{
    if (_data_ptr == nullptr) { return; }
    _data_ptr->blit_subpix(x - float(get_box().x1), y - float(get_box().y1), size, buf, _src);
}

void Picture::multiply_subpix(float x, float y, const Coord2D& size,
                              RenderingBufferInterface& buf) const
{
    if (_data_ptr == nullptr) { return; }
    _data_ptr->multiply_subpix(x - float(get_box().x1), y - float(get_box().y1), size, buf, _src);
}

void Picture::add_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf) const
{
    if (_data_ptr == nullptr) { return; }
    _data_ptr->add_subpix(x - float(get_box().x1), y - float(get_box().y1), size, buf, _src);
}

void Picture::blit_subpix_alpha(float x, float y, const Coord2D& size,
                                RenderingBufferInterface& buf, float alpha) const
{
    if (_data_ptr == nullptr) { return; }
    _data_ptr->do_blit_subpix_alpha(x - float(get_box().x1), y - float(get_box().y1), size, buf,
                                    _src, alpha);
}

void Picture::blit_rotate(float x, float y, const Coord2D& size, float angle,
                          RenderingBufferInterface& buf) const
{
    if (_data_ptr == nullptr) { return; }
    // Rotated drawing works for alpha pictures only, so this branch also lets the other kinds draw
    // at a zero angle.
    if (std::fabs(double(angle)) < ROTATION_THRESHOLD)
    {
        blit_subpix(x, y, size, buf);
        return;
    }
    // Only the start point is turned here, about the hot point, and then shifted into data
    // coordinates; the angle is passed on for the other pixels. At a quarter turn (c = 0, s = 1)
    // with the hot point at (4, 4), (10, 0) turns to (0, 10) and becomes (4, 14).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    _data_ptr->blit_rotate(c * x - s * y - float(get_box().x1), s * x + c * y - float(get_box().y1),
                           size, angle, buf, _src);
}

void Picture::blit_rotate_alpha(float x, float y, const Coord2D& size, float angle,
                                RenderingBufferInterface& buf, float alpha) const
{
    if (_data_ptr == nullptr) { return; }
    if (std::fabs(double(angle)) < ROTATION_THRESHOLD)
    {
        blit_subpix_alpha(x, y, size, buf, alpha);
        return;
    }
    // Same start point as in blit_rotate(), before the shift by the box corner.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    _data_ptr->blit_rotate_alpha(c * x - s * y - float(get_box().x1),
                                 s * x + c * y - float(get_box().y1), size, angle, buf, _src,
                                 alpha);
}

}  // namespace pengui
