// tvx-msgboxpics <folder>: draws the simple message box's pictures into the folder.
#include "msgbox/MsgBoxArt.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    const char usage[] = "usage: tvx-msgboxpics <folder>\n"
                         "Draws the simple message box's pictures into the folder, making it.\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2)
    {
        std::fputs(usage, stderr);
        return 2;
    }
    std::error_code ec;
    // A folder that already exists is no error, so the tool can be run again on the same one.
    std::filesystem::create_directories(argv[1], ec);
    std::string err;
    // The folder error is tested first, so nothing is drawn without a folder. The message below
    // follows the same order, since err is still empty when ec is set.
    if (ec || !msgboxart::write_msgbox_pictures(argv[1], err))
    {
        std::fprintf(stderr, "tvx-msgboxpics: %s\n", ec ? ec.message().c_str() : err.c_str());
        return 1;
    }
    return 0;
}
