#pragma once

namespace zel::conc
{

// Atomic read-modify-write operation: new = old + d.
template <typename T> class AioAdd
{
public:
    explicit AioAdd(T d) noexcept : _d(d) {}
    virtual ~AioAdd() = default;

    T compute(T old) const noexcept { return T(old + _d); }

private:
    T _d;
};

}  // namespace zel::conc
