/*
 * Provides pixel memory to draw into and source pictures to draw from. The buffer puts a fixed
 * pattern on both sides of its pixels, and a test asks after drawing whether that pattern
 * survived. The pictures come from a seeded generator, and the four picture objects are views on
 * vectors held by the same set, so they are valid only as long as the set lives.
 */
#pragma once

// Buffers with guard pixels and random pictures of the four pixel formats.

#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/AlphaPicData8.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PicData8.h"
#include "pengui/win/RenderingBufferInterface.h"

#include <cstdint>
#include <random>
#include <vector>

namespace pengui::test
{

// Arguments go in blue, green, red, alpha order. The casts wrap, so 256 becomes 0.
inline AlphaRGB bgra(int b, int g, int r, int a)
{
    return AlphaRGB{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

// Rows carry no padding, so the guards sit before the first and after the last pixel; a write
// past a row's end lands in the next row, which the reference comparisons catch.
class TestBuffer : public RenderingBufferInterface
{
public:
    static constexpr int GUARD = 300;

    // A zero or negative dimension counts as 0, which leaves just the two guards. A 16 x 16 buffer
    // holds 300 + 256 + 300 = 856 pixels.
    explicit TestBuffer(const Coord2D& size, AlphaRGB fill = bgra(10, 20, 30, 40))
        : RenderingBufferInterface(size),
          _store(size_t(GUARD * 2 + std::max(size.x, 0) * std::max(size.y, 0)), GUARD_PIX)
    {
        std::fill(_store.begin() + GUARD, _store.end() - GUARD, fill);
    }

    AlphaRGB* get_data_ptr() override { return _store.data() + GUARD; }
    void      blit(const Coord2D&, const Coord2D&) override {}

    // No range check: a row is exactly the width long, so (4, 3) in a 16-wide buffer is pixel 52.
    AlphaRGB&             at(int x, int y) { return get_data_ptr()[y * get_size().x + x]; }
    std::vector<AlphaRGB> pixels() const
    {
        return std::vector<AlphaRGB>(_store.begin() + GUARD, _store.end() - GUARD);
    }
    void set_pixels(const std::vector<AlphaRGB>& pix)
    {
        // The vector must not hold more pixels than the buffer, or the copy runs into the rear
        // guard; a shorter one leaves the remaining pixels as they were.
        std::copy(pix.begin(), pix.end(), _store.begin() + GUARD);
    }
    bool guards_intact() const
    {
        // Walks inwards from both ends at once: i = 0 tests the very first and the very last pixel
        // of the store.
        for (int i = 0; i < GUARD; ++i)
        {
            if (!(_store[size_t(i)] == GUARD_PIX) ||
                !(_store[_store.size() - 1 - size_t(i)] == GUARD_PIX))
            {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr AlphaRGB GUARD_PIX{0xA5, 0x5A, 0xC3, 0x3C};
    std::vector<AlphaRGB>     _store;
};

// One random picture in the four formats. Alphas favour 0 and 255, which take their own paths.
class PicSet
{
public:
    // count() reads _size, so _size has to stay the first member declared.
    PicSet(const Coord2D& size, uint32_t seed)
        : _size(size), _pix24(count()), _idx(count()), _pal(256), _pixa8(count())
    {
        // A seed repeats its pictures within one build. The distributions and the evaluation order
        // of call arguments are up to the implementation, so compare with a reference computed in
        // the same run, not with stored pixels.
        std::mt19937                       gen(seed);
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_int_distribution<int> pick(0, 3);
        auto                               alpha = [&]
        {
            // About a quarter of the alphas are 0, a quarter 255, and the rest are drawn from the
            // full range.
            const int k = pick(gen);
            return (k == 0) ? 0 : (k == 1) ? 255 : byte(gen);
        };
        for (auto& c : _pal) { c = bgra(byte(gen), byte(gen), byte(gen), byte(gen)); }
        for (size_t i = 0; i < count(); ++i)
        {
            _pix24[i] = bgra(byte(gen), byte(gen), byte(gen), alpha());
            _idx[i]   = uint8_t(byte(gen));
            _pixa8[i] = AlphaP{uint8_t(byte(gen)), uint8_t(alpha())};
        }
    }

    const PicDataInterface& get(int kind) const
    {
        switch (kind)
        {
        case 0: return _p24;
        case 1: return _p8;
        case 2: return _a24;
        default: return _a8;
        }
    }

    static constexpr int NBR_KINDS = 4;

private:
    size_t count() const { return size_t(_size.x) * size_t(_size.y); }

    Coord2D               _size;
    std::vector<AlphaRGB> _pix24;
    std::vector<uint8_t>  _idx;
    std::vector<AlphaRGB> _pal;
    std::vector<AlphaP>   _pixa8;

public:
    // Declared after the vectors because members are initialised in declaration order and these
    // take data() pointers. The vectors must not be resized later. _p24 and _a24 read the same
    // pixels.
    PicData24      _p24{_size, _pix24.data()};
    PicData8       _p8{_size, _idx.data(), _pal.data()};
    AlphaPicData24 _a24{_size, _pix24.data()};
    AlphaPicData8  _a8{_size, _pixa8.data(), _pal.data()};
};

}  // namespace pengui::test
