// Drawing a 64 x 64 picture into a 256 x 256 tile, in pixels drawn per second.

#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/PicData24.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

using namespace pengui;

// A render target in plain memory: blit does nothing, so only the drawing into the pixels is
// timed, without any transfer to a screen.
class Tile : public RenderingBufferInterface
{
public:
    Tile() : RenderingBufferInterface(Coord2D(256, 256)), _pix(256 * 256, AlphaRGB{9, 9, 9, 0}) {}
    AlphaRGB* get_data_ptr() override { return _pix.data(); }
    void      blit(const Coord2D&, const Coord2D&) override {}

private:
    std::vector<AlphaRGB> _pix;
};

std::vector<AlphaRGB> make_pixels()
{
    // The fixed seed gives every benchmark the same pixels, so their timings differ by the drawing
    // method and not by the data.
    std::mt19937                       gen(1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<AlphaRGB>              pix(64 * 64);
    for (auto& p : pix)
    {
        // Braces evaluate left to right, which fixes the order of the four draws. The last
        // component is random too, so the pictures mix many alpha values.
        p = AlphaRGB{uint8_t(byte(gen)), uint8_t(byte(gen)), uint8_t(byte(gen)),
                     uint8_t(byte(gen))};
    }
    return pix;
}

const Rect    CLIP(0, 0, 64, 64);
const Coord2D TILE(256, 256);

// One tile serves all iterations and is not cleared between them, so blended drawing lands on the
// result of the previous pass.
template <class F> void run(benchmark::State& state, F&& draw)
{
    Tile tile;
    for (auto _ : state)
    {
        draw(tile);
        benchmark::DoNotOptimize(tile.get_data_ptr());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 64 * 64);
}

void BM_BlitOpaque(benchmark::State& state)
{
    // Declared before the picture built from its data, so the pixels outlive it.
    const auto pix = make_pixels();
    PicData24  pic(Coord2D(64, 64), pix.data());
    // The rectangle is 256 x 256 like the tile (-100 to 156, -90 to 166) and contains all of CLIP,
    // so the whole picture is drawn.
    run(state, [&](Tile& t) { pic.blit(Rect(-100, -90, 156, 166), t, CLIP); });
}

void BM_BlitAlpha(benchmark::State& state)
{
    const auto     pix = make_pixels();
    AlphaPicData24 pic(Coord2D(64, 64), pix.data());
    run(state, [&](Tile& t) { pic.blit(Rect(-100, -90, 156, 166), t, CLIP); });
}

void BM_BlitFractionalAlpha(benchmark::State& state)
{
    const auto     pix = make_pixels();
    AlphaPicData24 pic(Coord2D(64, 64), pix.data());
    // The offsets have fractional parts, so picture pixels fall between tile pixels, unlike in the
    // whole-pixel blits above.
    run(state, [&](Tile& t) { pic.do_blit_subpix_alpha(-100.3f, -90.6f, TILE, t, CLIP, 0.8f); });
}

void BM_BlitRotatedAlpha(benchmark::State& state)
{
    const auto     pix = make_pixels();
    AlphaPicData24 pic(Coord2D(64, 64), pix.data());
    run(state, [&](Tile& t) { pic.blit_rotate_alpha(-100.f, -90.f, TILE, 0.4f, t, CLIP, 0.8f); });
}

BENCHMARK(BM_BlitOpaque);
BENCHMARK(BM_BlitAlpha);
BENCHMARK(BM_BlitFractionalAlpha);
BENCHMARK(BM_BlitRotatedAlpha);

}  // namespace
