#pragma once

#include "pengui/ctrl/BoundingBoxDefaultChecker.h"
#include "pengui/pic/PicDataInterface.h"

namespace pengui
{

// A light view of picture data: a hot point (the point that lands on the drawing position), a hit
// box and a source rectangle, the only part of the data that is drawn and hit-tested.
// Drawing coordinates are the caller's, with the hot point at (0, 0). Copies share the data,
// which must outlive every picture that shows it.
class Picture : public BoundingBoxDefaultChecker
{
public:
    Picture() noexcept;
    Picture(const Picture&)            = default;
    Picture& operator=(const Picture&) = default;
    ~Picture() override                = default;

    bool check_point(const Coord2D& p) const override;

    // Hot point at the top-left corner, the whole picture as source.
    void              set_data(PicDataInterface& data) noexcept;
    void              remove_data() noexcept { _data_ptr = nullptr; }
    bool              has_data() const noexcept { return _data_ptr != nullptr; }
    PicDataInterface* get_data() const noexcept { return _data_ptr; }

    void    set_hot(const Coord2D& hot) noexcept;
    Coord2D get_hot() const noexcept;

    // Limited to the picture; a rectangle left with a negative side becomes (0, 0, 0, 0).
    void        set_src_clipper(const Rect& src) noexcept;
    const Rect& get_src_clipper() const noexcept { return _src; }

    void blit(const Rect& r, RenderingBufferInterface& buf) const;
    void multiply(const Rect& r, RenderingBufferInterface& buf) const;
    void add(const Rect& r, RenderingBufferInterface& buf) const;
    void blit_alpha(const Rect& r, RenderingBufferInterface& buf, float alpha) const;

    // (x, y): the point shown by buffer pixel (0, 0).
    void blit_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf) const;
    void multiply_subpix(float x, float y, const Coord2D& size,
                         RenderingBufferInterface& buf) const;
    void add_subpix(float x, float y, const Coord2D& size, RenderingBufferInterface& buf) const;
    void blit_subpix_alpha(float x, float y, const Coord2D& size, RenderingBufferInterface& buf,
                           float alpha) const;

    // Rotation in radians about the hot point. Only alpha pictures draw rotated.
    void blit_rotate(float x, float y, const Coord2D& size, float angle,
                     RenderingBufferInterface& buf) const;
    void blit_rotate_alpha(float x, float y, const Coord2D& size, float angle,
                           RenderingBufferInterface& buf, float alpha) const;

private:
    Coord2D get_data_size() const noexcept;
    Rect    to_data(const Rect& r) const noexcept;

    PicDataInterface* _data_ptr = nullptr;  // not owned
    Rect              _src;
};

}  // namespace pengui
