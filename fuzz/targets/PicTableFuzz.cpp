// The editor's picture table and its drawing: any text either gives a clear error and no rows, or
// rows within their bounds; drawing a small row gives its picture or std::invalid_argument.
#include "apic/ApicWriter.h"
#include "editorpics/EditorArt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const editorart::GlyphSet font = []
    {
        editorart::GlyphSet g;
        std::string         err;
        if (!g.load("height 3\nspacing 1\nblank 0 31\nchar 32\n.\n.\n.\nchar 33\n#\n#\n.\n", err))
        {
            std::abort();
        }
        return g;
    }();
    const std::string              text(reinterpret_cast<const char*>(data), size);
    std::vector<editorart::PicRow> rows;
    std::string                    err;
    if (!editorart::read_pic_table(text, rows, err))
    {
        if (!rows.empty() || (err.rfind("line ", 0) != 0 && err != "no picture given")) { std::abort(); }
        return 0;
    }
    int drawn = 0;
    for (const editorart::PicRow& row : rows)
    {
        if (row.width < 1 || row.height < 1 || row.width > 1024 || row.height > 1024) { std::abort(); }
        if (row.width * row.height > 4096 || ++drawn > 8) { continue; }
        try
        {
            const editorart::Rgba8Image img = editorart::draw_picture(row, font);
            if (img.rgba.size() != size_t(row.width) * size_t(row.height) * 4) { std::abort(); }
            (void)apicgen::build_apic(editorart::to_apic(row, img));
        }
        catch (const std::invalid_argument&)
        {
        }
    }
    return 0;
}
