#pragma once

#include "pengui/ctrl/BoundingBoxCustomChecker.h"
#include "pengui/geom/Rect.h"

#include <climits>

// Rectangular hit zone: x1 <= x < x2 and y1 <= y < y2. Contains no point until set.
class CustomChecker : public pengui::BoundingBoxCustomChecker
{
public:
    void set_check_rect(const pengui::Rect& rect) noexcept { _rect = rect; }
    bool check_point(const pengui::Coord2D& p) const override
    {
        return _rect.x1 <= p.x && p.x < _rect.x2 && _rect.y1 <= p.y && p.y < _rect.y2;
    }

private:
    pengui::Rect _rect{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
};
