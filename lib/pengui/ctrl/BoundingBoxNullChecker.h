#pragma once

#include "pengui/ctrl/BoundingBoxCustomChecker.h"

namespace pengui
{

// Makes its owner impossible to hit, whatever its box.
class BoundingBoxNullChecker : public BoundingBoxCustomChecker
{
public:
    bool check_point(const Coord2D&) const override { return false; }
};

}  // namespace pengui
