#pragma once

#include <cstdint>

namespace zel::sys
{

class ThreadMgr
{
public:
    static void yield() noexcept;
    // seconds * 1e6 microseconds, clamped to 0 .. 4294967295 and truncated.
    static void     sleep(double seconds) noexcept;
    static uint32_t conv_sleep_time(double seconds) noexcept;
    // Non-zero and distinct per live thread (the kernel's thread id).
    static uint32_t get_current_thread_id() noexcept;
    static uint32_t get_invalid_thread_id() noexcept { return 0; }
};

}  // namespace zel::sys
