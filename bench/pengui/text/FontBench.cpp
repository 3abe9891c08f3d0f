// Printing one line of 40 characters with the toolkit's own font into a 256 x 256 tile, in
// characters per second; centred text measures the line first.

#include "pengui/text/DefaultFont.h"
#include "pengui/text/TextFrame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace pengui;

class Tile : public RenderingBufferInterface
{
public:
    Tile() : RenderingBufferInterface(Coord2D(256, 256)), _pix(256 * 256, AlphaRGB{9, 9, 9, 0}) {}
    AlphaRGB* get_data_ptr() override { return _pix.data(); }
    void      blit(const Coord2D&, const Coord2D&) override {}

private:
    std::vector<AlphaRGB> _pix;
};

void BM_PrintLine(benchmark::State& state)
{
    const FontInterface& font = DefaultFont::use_instance();
    TextFrame            frame;
    frame.set_text("Cutoff 1234.5 Hz - Resonance 0.72 (Band)");
    frame.set_size(Coord2D(250, 14));
    frame.set_justification(TextFrame::Justification(state.range(0)));
    frame.set_font_color(0xE0C080);
    frame.get_mapped_text();
    Tile tile;
    for (auto _ : state)
    {
        font.print(Rect(-3, -100, 253, 156), tile, frame);
        benchmark::DoNotOptimize(tile.get_data_ptr());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(frame.get_text().size()));
}
BENCHMARK(BM_PrintLine)->ArgName("justification")->Arg(0)->Arg(1);

}  // namespace
