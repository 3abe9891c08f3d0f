// tvx-installerpics <description> <glyph text> <folder>: writes every text and draws every picture
// of the installer's resource folder that the description names into the folder. Texts and
// pictures left there by an earlier run and no longer described are removed.
#include "apic/ApicWriter.h"
#include "installerpics/InstallerArt.h"
#include "sys/PngWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

// Goes to stdout for a help request and to stderr for a wrong argument count, so the text must
// suit both.
const char USAGE[] = "usage: tvx-installerpics <description> <glyph text> <folder>\n";

// Hands back exit code 1 so that a caller can report and leave in one return statement; code 2 is
// kept for wrong usage.
int fail(const std::string& msg)
{
    std::fprintf(stderr, "tvx-installerpics: %s\n", msg.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc != 4)
    {
        std::fputs(USAGE, stderr);
        return 2;
    }
    namespace fs                = std::filesystem;
    const std::string desc_path = argv[1];
    // For a bare file name the parent is empty, and joining a source name to an empty path gives
    // that name alone, so sources are then found in the current folder.
    const fs::path    src_dir   = fs::path(desc_path).parent_path();
    std::string       desc;
    std::string       glyphs;
    std::string       err;
    if (!apicgen::read_text_file(desc_path, desc)) { return fail("cannot read " + desc_path); }
    if (!apicgen::read_text_file(argv[2], glyphs))
    {
        return fail(std::string("cannot read ") + argv[2]);
    }
    editorart::GlyphSet font;
    if (!font.load(glyphs, err)) { return fail(std::string(argv[2]) + ": " + err); }

    // Sources are plain file names beside the description.
    auto read_source = [&](const std::string& name, std::string& text)
    {
        return name.find('/') == std::string::npos &&
               apicgen::read_text_file((src_dir / name).string(), text);
    };
    installerart::Resources res;
    // Everything is read, parsed and drawn in memory before the output folder is touched, so an
    // error in the description or the glyph text leaves the earlier run's files in place.
    if (!installerart::make_resources(desc, read_source, font, res, err))
    {
        return fail(desc_path + ": " + err);
    }

    const fs::path  out = argv[3];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) { return fail(ec.message()); }
    for (const fs::directory_entry& e : fs::directory_iterator(out, ec))
    {
        const std::string ext = e.path().extension().string();
        // Only regular files directly in the folder with exactly these extensions go; subfolders
        // and other files stay. This has to run before the writing below, or it would delete the
        // new files.
        if (e.is_regular_file() && (ext == ".txt" || ext == ".png")) { fs::remove(e.path(), ec); }
    }
    for (const auto& [name, content] : res.texts)
    {
        if (!apicgen::write_file_atomic((out / name).string(),
                                        std::vector<uint8_t>(content.begin(), content.end()), err))
        {
            return fail(err);
        }
    }
    for (const installerart::Picture& p : res.pictures)
    {
        // The writer reports success as 0 and gives no reason otherwise, so the message is built
        // from the path.
        if (sys::write_png_rgb((out / p.name).string(), uint32_t(p.width), uint32_t(p.height),
                               p.rgb.data()) != 0)
        {
            return fail("cannot write " + (out / p.name).string());
        }
    }
    return 0;
}
