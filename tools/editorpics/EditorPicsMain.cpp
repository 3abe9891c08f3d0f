// tvx-editorpics <picture table> <glyph text> <apic folder> <pic-ref rows> [--preview <folder>]:
// draws every picture of the editor's table into the folder as "apic2" resources, writes the
// rows of the editor's picture-reference array for the editor's source to include and, on request, the preview sheets as PNG.
#include "apic/ApicWriter.h"
#include "editorpics/EditorArt.h"
#include "sys/PngWriter.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace
{

// Gives back the exit status, so main can report and leave in one statement; wrong usage exits
// with 2 instead.
int fail(const std::string& msg)
{
    std::fprintf(stderr, "tvx-editorpics: %s\n", msg.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // argc counts the program name, so four arguments make 5, and the option with its folder makes
    // 7. The option is accepted only after the four paths.
    if (argc != 5 && !(argc == 7 && std::string(argv[5]) == "--preview"))
    {
        std::fprintf(stderr, "usage: tvx-editorpics <picture table> <glyph text> <apic folder> "
                             "<pic-ref rows> [--preview <folder>]\n");
        return 2;
    }
    const std::string table_path = argv[1];
    std::string       table_text;
    std::string       glyph_text;
    // Both inputs are read and parsed before anything is written, so a bad table or glyph text
    // leaves existing output untouched.
    if (!apicgen::read_text_file(table_path, table_text)) { return fail("cannot read " + table_path); }
    if (!apicgen::read_text_file(argv[2], glyph_text)) { return fail(std::string("cannot read ") + argv[2]); }

    std::string                       err;
    std::vector<editorart::PicRow>    rows;
    editorart::GlyphSet               font;
    if (!editorart::read_pic_table(table_text, rows, err)) { return fail(table_path + ": " + err); }
    if (!font.load(glyph_text, err)) { return fail(std::string(argv[2]) + ": " + err); }

    std::error_code ec;
    // An existing folder is no error. Failures arrive through ec rather than as an exception,
    // since this call stands outside the try block.
    std::filesystem::create_directories(argv[3], ec);
    if (ec) { return fail(ec.message()); }
    // Kept parallel to rows, pics[i] being the picture of rows[i]; the preview functions index
    // both with the same i.
    std::vector<editorart::Rgba8Image> pics;
    pics.reserve(rows.size());
    try
    {
        // The first failure ends the run. Resources written before it stay in the folder, but the
        // reference rows, written after the loop, are not updated.
        for (const editorart::PicRow& row : rows)
        {
            pics.push_back(editorart::draw_picture(row, font));
            const std::vector<uint8_t> bytes =
                apicgen::build_apic(editorart::to_apic(row, pics.back()));
            const std::string path = std::string(argv[3]) + "/" + row.name + ".apic";
            if (!apicgen::write_file_atomic(path, bytes, err)) { return fail(err); }
        }
    }
    catch (const std::exception& e)
    {
        return fail(e.what());
    }

    const std::string src = editorart::make_pic_ref_rows(rows, "resources/editor/pictures.txt");
    if (!apicgen::write_file_atomic(argv[4], std::vector<uint8_t>(src.begin(), src.end()), err))
    {
        return fail(err);
    }

    if (argc == 7)
    {
        const std::string dir = argv[6];
        std::filesystem::create_directories(dir, ec);
        if (ec) { return fail(ec.message()); }
        int                        w     = 0;
        int                        h     = 0;
        // make_sheet sets w and h, so it must run before the sheet is written.
        const std::vector<uint8_t> sheet = editorart::make_sheet(rows, pics, font, w, h);
        const std::vector<uint8_t> win   = editorart::make_window(rows, pics, font);
        // The window's 602 x 402 must match the size make_window builds, as the returned bytes
        // carry no dimensions.
        if (sys::write_png_rgb(dir + "/editor_pictures.png", uint32_t(w), uint32_t(h), sheet.data()) != 0 ||
            sys::write_png_rgb(dir + "/editor_window.png", 602, 402, win.data()) != 0)
        {
            return fail("cannot write the preview into " + dir);
        }
    }
    return 0;
}
