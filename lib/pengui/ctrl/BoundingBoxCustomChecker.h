#pragma once

#include "pengui/geom/Coord2D.h"

namespace pengui
{

class BoundingBoxDefaultChecker;

// Replaces the rectangle test of a hit box (shaped controls, controls that must never be hit).
class BoundingBoxCustomChecker
{
public:
    virtual ~BoundingBoxCustomChecker()              = default;
    virtual bool check_point(const Coord2D& p) const = 0;

    const BoundingBoxDefaultChecker* get_def() const noexcept { return _def_ptr; }
    void set_def(const BoundingBoxDefaultChecker& def) noexcept { _def_ptr = &def; }

private:
    const BoundingBoxDefaultChecker* _def_ptr = nullptr;  // not owned
};

}  // namespace pengui
