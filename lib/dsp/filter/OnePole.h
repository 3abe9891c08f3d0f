#pragma once

namespace dsp
{

// First-order recursive filter, direct form I: y = (b0 x + b1 x1) - a1 y1.
// Users write the normalised coefficients directly (a0 is kept but treated as 1); the filter
// designs nothing and knows no sample rate. Source and destination may be the same buffer.
class OnePole
{
public:
    void process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    void process_block(float buf_ptr[], long nbr_spl) noexcept
    {
        process_block(buf_ptr, buf_ptr, nbr_spl);
    }
    // Adds ANTI_DENORMAL to every output sample, so the recursion carries it too.
    void process_block_nd(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    void process_block_nd(float buf_ptr[], long nbr_spl) noexcept
    {
        process_block_nd(buf_ptr, buf_ptr, nbr_spl);
    }

    // Coefficients and memory in locals, for loops that run the filter beside other work;
    // step() is process_block() on one sample.
    struct Regs
    {
        float b0, b1, a1, x1, y1;
        explicit Regs(const OnePole& f) noexcept
            : b0(f._b[0]), b1(f._b[1]), a1(f._a[1]), x1(f._mem_x), y1(f._mem_y)
        {
        }
        float step(float x) noexcept
        {
            const float y = (b0 * x + b1 * x1) - a1 * y1;
            x1            = x;
            y1            = y;
            return y;
        }
        void store(OnePole& f) const noexcept
        {
            f._mem_x = x1;
            f._mem_y = y1;
        }
    };

    // process_block(buf_a) on a and process_block(buf_b) on b, with the same results, in one
    // loop: the two recursions overlap instead of waiting on each other.
    static void process_block_pair(OnePole& a, float buf_a_ptr[], OnePole& b, float buf_b_ptr[],
                                   long nbr_spl) noexcept;

    void clear_buffers() noexcept;
    void set_mem_dc(float val) noexcept { _mem_x = val; }
    void clip_memory(float lim) noexcept;
    bool check_denormal() const noexcept;
    void kill_denormal() noexcept;

    float _b[2]  = {1.f, 0.f};  // b0, b1
    float _a[2]  = {1.f, 0.f};  // a0 (unused, taken as 1), a1
    float _mem_x = 0.f;         // previous input
    float _mem_y = 0.f;         // previous output
};

}  // namespace dsp
