/*
 * Answers hit tests from the custom checker when one is set, otherwise from the rectangle.
 */
#include "pengui/ctrl/BoundingBoxDefaultChecker.h"

namespace pengui
{

bool BoundingBoxDefaultChecker::check_point(const Coord2D& p) const
{
    if (_custom_ptr != nullptr) { return _custom_ptr->check_point(p); }
    return _box.contains(p);
}

void BoundingBoxDefaultChecker::set_custom_checker(BoundingBoxCustomChecker* checker_ptr) noexcept
{
    // Null brings the rectangle test back.
    _custom_ptr = checker_ptr;
    if (checker_ptr != nullptr) { checker_ptr->set_def(*this); }
}

}  // namespace pengui
