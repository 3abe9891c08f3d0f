#pragma once

#include <atomic>

// Switch between the engine's fast loops and the plain forms they replaced. Both compute the
// same samples (or stay within the tolerance their tests state); the plain forms stay callable
// so that benchmarks and checks can compare both in one process. Read with a relaxed load where
// a block starts; change it only while no audio runs.
class FastLoops
{
public:
    static bool is_on() noexcept { return _on_flag.load(std::memory_order_relaxed); }
    static void set_on(bool flag) noexcept { _on_flag.store(flag, std::memory_order_relaxed); }

    // Sets the switch for a scope and puts it back afterwards.
    class Scope
    {
    public:
        explicit Scope(bool flag) noexcept : _old_flag(is_on()) { set_on(flag); }
        ~Scope() { set_on(_old_flag); }
        Scope(const Scope&)            = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool _old_flag;
    };

private:
    static inline std::atomic<bool> _on_flag{true};
};
