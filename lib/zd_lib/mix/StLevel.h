#pragma once

namespace zd_lib
{

// Gains of a mono source placed into a left and a right channel. Plain value.
struct StLevel
{
    float _l = 0.f;
    float _r = 0.f;

    bool operator==(const StLevel&) const = default;
};

}  // namespace zd_lib
