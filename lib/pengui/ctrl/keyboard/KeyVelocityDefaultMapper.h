#pragma once

#include "pengui/geom/Coord2D.h"
#include "pengui/geom/Rect.h"

#include <climits>

namespace pengui
{

class KeyVelocityCustomMapper;

// Turns the height of a click inside a key into a velocity: the top of the box gives 0, its
// middle 1.0 (MIDI velocity 64) and its bottom 2.0. A custom mapper, when set, answers instead.
class KeyVelocityDefaultMapper
{
public:
    KeyVelocityDefaultMapper() noexcept = default;
    explicit KeyVelocityDefaultMapper(const Coord2D& size) noexcept : _box(0, 0, size.x, size.y) {}
    explicit KeyVelocityDefaultMapper(const Rect& box) noexcept : _box(box) {}
    KeyVelocityDefaultMapper(const KeyVelocityDefaultMapper&)            = default;
    KeyVelocityDefaultMapper& operator=(const KeyVelocityDefaultMapper&) = default;
    virtual ~KeyVelocityDefaultMapper()                                  = default;

    void        set_box(const Rect& box) noexcept { _box = box; }
    const Rect& get_box() const noexcept { return _box; }

    // Not owned; the custom mapper gets this mapper as its way to the box.
    void                     set_custom_mapper(KeyVelocityCustomMapper& mapper);
    KeyVelocityCustomMapper* get_custom_mapper() const noexcept { return _custom_ptr; }

    // p in the key's own coordinates. 1.0 for a box of no height, else 0 to 2.0.
    float map_velocity(const Coord2D& p) const;

private:
    // The default box has no height, so that every click sounds at velocity 1.0.
    Rect                     _box{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    KeyVelocityCustomMapper* _custom_ptr = nullptr;
};

}  // namespace pengui
