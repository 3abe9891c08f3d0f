#pragma once

namespace zel::conc
{

// Atomic read-modify-write operation: new = (old + d) mod m (operands never negative in use).
template <typename T> class AioAddMod
{
public:
    AioAddMod(T d, T m) noexcept : _d(d), _m(m) {}
    virtual ~AioAddMod() = default;

    T compute(T old) const noexcept { return T((old + _d) % _m); }

private:
    T _d;
    T _m;
};

}  // namespace zel::conc
