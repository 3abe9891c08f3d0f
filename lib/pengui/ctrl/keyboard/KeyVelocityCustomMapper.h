#pragma once

#include "pengui/geom/Coord2D.h"

namespace pengui
{

class KeyVelocityDefaultMapper;

// A velocity curve of the owner's own for the keys of a keyboard. It reads the key's box through
// the default mapper that installed it.
class KeyVelocityCustomMapper
{
public:
    virtual ~KeyVelocityCustomMapper() = default;

    // p in the key's own coordinates; 1.0 is MIDI velocity 64, 2.0 is 128.
    virtual float map_velocity(const Coord2D& p) const = 0;

    void set_def(const KeyVelocityDefaultMapper& def) { _def_ptr = &def; }
    const KeyVelocityDefaultMapper* get_def() const noexcept { return _def_ptr; }

private:
    const KeyVelocityDefaultMapper* _def_ptr = nullptr;  // not owned
};

}  // namespace pengui
