// "apic2" pictures and font sheets: a damaged resource is refused with an exception; one that is
// accepted is drawn whole, and nothing reads past its bytes.
#include "pengui/pic/ApicFile.h"
#include "pengui/text/FontFactory.h"
#include "pengui/text/FontInterface.h"
#include "pengui/pic/PicDataFactory.h"
#include "pengui/pic/PicDataInterface.h"
#include "pengui/text/TextFrame.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A 40 by 24 drawing target whose pixels live on the heap, where the sanitizer can catch a write
// outside them. Nothing is ever shown, so blit has no work to do.
class FuzzBuffer : public pengui::RenderingBufferInterface
{
public:
    FuzzBuffer() : RenderingBufferInterface(pengui::Coord2D(W, H)), _pix(W * H) {}
    pengui::AlphaRGB* get_data_ptr() override { return _pix.data(); }
    void              blit(const pengui::Coord2D&, const pengui::Coord2D&) override {}

    static constexpr int W = 40;
    static constexpr int H = 24;

private:
    std::vector<pengui::AlphaRGB> _pix;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy: the sanitizer sees a read one byte past the resource.
    const std::vector<uint8_t>        bytes(data, data + size);
    const long                        len = long(size);
    std::unique_ptr<pengui::ApicFile> file_uptr;
    try
    {
        // Only runtime_error counts as a refusal, here and below; another exception type escapes
        // and ends the run as a finding. The bytes are declared before the file object and so
        // outlive it.
        file_uptr = std::make_unique<pengui::ApicFile>("fuzz", bytes.data(), len);
    }
    catch (const std::runtime_error&)
    {
        return 0;
    }
    FuzzBuffer         buf;
    const pengui::Rect whole(0, 0, FuzzBuffer::W, FuzzBuffer::H);
    // Picture and font have separate try blocks, so a resource refused as a picture is still tried
    // as a font sheet.
    try
    {
        std::unique_ptr<pengui::PicDataInterface> pic_uptr(
            pengui::PicDataFactory::create_from(*file_uptr, "fuzz"));
        const pengui::Coord2D sz = pic_uptr->get_size();
        const pengui::Rect    clip(0, 0, sz.x, sz.y);
        pic_uptr->blit(whole, buf, clip);
        pic_uptr->blit_subpix(0.5f, 0.25f, buf.get_size(), buf, clip);
        pic_uptr->blit_rotate(1.f, 2.f, buf.get_size(), 0.7f, buf, clip);
        // The product is taken in 64 bits, as 65536 by 65536 would overflow an int. The cap bounds
        // the allocation: 1024 by 1024 is copied, 1025 by 1024 is skipped.
        if (int64_t(sz.x) * sz.y <= (1 << 20))
        {
            std::vector<pengui::AlphaRGB> out(size_t(sz.x) * size_t(sz.y));
            pic_uptr->copy(out.data());
        }
    }
    catch (const std::runtime_error&)
    {
    }
    try
    {
        std::unique_ptr<pengui::FontInterface> font_uptr(
            pengui::FontFactory::create_from(*file_uptr, "fuzz"));
        std::string all_codes;
        // Code 0 is left out because it would end the C string passed to set_text.
        for (int c = 1; c < 256; ++c) { all_codes += char(c); }
        pengui::TextFrame frame;
        frame.set_text(all_codes.c_str());
        frame.set_size(pengui::Coord2D(FuzzBuffer::W, FuzzBuffer::H));
        for (int just : {0, 1, 2})
        {
            frame.set_justification(pengui::TextFrame::Justification(just));
            font_uptr->print(whole, buf, frame);
            // This frame starts 3 pixels left of the buffer and 2 above it, so the text has to be
            // clipped at those edges.
            font_uptr->print(pengui::Rect(-3, -2, FuzzBuffer::W - 3, FuzzBuffer::H - 2), buf,
                             frame);
        }
    }
    catch (const std::runtime_error&)
    {
    }
    return 0;
}
