#pragma once

#include "pengui/ctrl/BoundingBoxCustomChecker.h"
#include "pengui/geom/Coord2D.h"
#include "pengui/geom/Rect.h"

#include <climits>

namespace pengui
{

// Hit box shared by controls and pictures: a rectangle, or an optional custom checker that
// answers in its place.
class BoundingBoxDefaultChecker
{
public:
    BoundingBoxDefaultChecker() noexcept = default;
    explicit BoundingBoxDefaultChecker(const Rect& box) noexcept : _box(box) {}
    explicit BoundingBoxDefaultChecker(const Coord2D& size) noexcept : _box(0, 0, size.x, size.y) {}
    BoundingBoxDefaultChecker(const BoundingBoxDefaultChecker&)            = default;
    BoundingBoxDefaultChecker& operator=(const BoundingBoxDefaultChecker&) = default;
    virtual ~BoundingBoxDefaultChecker()                                   = default;

    virtual bool check_point(const Coord2D& p) const;

    const Rect& get_box() const noexcept { return _box; }
    void        set_box(const Rect& box) noexcept { _box = box; }

    // The checker is not owned; it gets this box as its back pointer.
    void                      set_custom_checker(BoundingBoxCustomChecker* checker_ptr) noexcept;
    BoundingBoxCustomChecker* get_custom_checker() const noexcept { return _custom_ptr; }

private:
    // The default box hits nothing: x2 and y2 can never exceed a coordinate.
    Rect                      _box{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    BoundingBoxCustomChecker* _custom_ptr = nullptr;
};

}  // namespace pengui
