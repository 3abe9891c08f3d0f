// tvx-fontgen <glyph text> [--apic <file>] [--cpp <file> <namespace> <symbol>]: makes a mask font
// sheet from its glyph text, as an "apic2" resource file and/or as C++ source that builds it into
// a library.
#include "apic/ApicWriter.h"
#include "fonts/FontSource.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace
{

const char USAGE[] = "usage: tvx-fontgen <glyph text> [--apic <file>] "
                     "[--cpp <file> <namespace> <symbol>]\n"
                     "Makes a mask font sheet from its glyph text, as an \"apic2\" resource file\n"
                     "and/or as C++ source that builds it into a library.\n";

// Returns 2, which main passes on, so a script can tell a bad command line from a file or font
// that failed, which ends with 1.
int usage()
{
    std::fputs(USAGE, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Tested before anything else, so that a request for help goes to standard output with status
    // 0 and is not taken for a file name.
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc < 2) { return usage(); }
    const std::string src_path = argv[1];
    std::string       apic_path;
    std::string       cpp_path;
    std::string       ns;
    std::string       symbol;
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option is taken only when all its values follow it inside argv. With "font.txt --cpp
        // a.cpp ns", argc is 5 and i is 2, so 2 + 3 < 5 fails and the usage is shown.
        if (arg == "--apic" && i + 1 < argc) { apic_path = argv[++i]; }
        else if (arg == "--cpp" && i + 3 < argc)
        {
            cpp_path = argv[++i];
            ns       = argv[++i];
            symbol   = argv[++i];
        }
        else { return usage(); }
    }

    std::string text;
    if (!apicgen::read_text_file(src_path, text))
    {
        std::fprintf(stderr, "tvx-fontgen: cannot read %s\n", src_path.c_str());
        return 1;
    }
    fontgen::FontSheet sheet;
    std::string        err;
    if (!fontgen::read_font_source(text, sheet, err))
    {
        std::fprintf(stderr, "tvx-fontgen: %s: %s\n", src_path.c_str(), err.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    // build_apic can report by exception, while the steps around it return false and fill err.
    try
    {
        bytes = apicgen::build_apic(fontgen::make_mask_image(sheet));
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "tvx-fontgen: %s: %s\n", src_path.c_str(), e.what());
        return 1;
    }
    // Both outputs are optional. With neither, the glyph text is still read, checked and reported
    // by its sheet size.
    if (!apic_path.empty() && !apicgen::write_file_atomic(apic_path, bytes, err))
    {
        std::fprintf(stderr, "tvx-fontgen: %s\n", err.c_str());
        return 1;
    }
    if (!cpp_path.empty())
    {
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
        // the name.
        const std::string    name = src_path.substr(src_path.find_last_of('/') + 1);
        const std::string    src  = apicgen::make_cpp_source(bytes, ns, symbol, name);
        std::vector<uint8_t> src_bytes(src.begin(), src.end());
        if (!apicgen::write_file_atomic(cpp_path, src_bytes, err))
        {
            std::fprintf(stderr, "tvx-fontgen: %s\n", err.c_str());
            return 1;
        }
    }
    std::printf("tvx-fontgen: %s, sheet %d x %d\n", src_path.c_str(), int(sheet.width),
                int(sheet.height));
    return 0;
}
