#pragma once

#include "editorpics/EditorArt.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace installerart
{

// One picture of the installer's resource folder: opaque 8-bit RGB, rows top to bottom.
struct Picture
{
    std::string          name;  // file name, ".png" included
    int                  width  = 0;
    int                  height = 0;
    std::vector<uint8_t> rgb;
};

// Everything the installer reads from its resource folder but the script: texts as stored (no
// trailing line break) and pictures.
struct Resources
{
    std::vector<std::pair<std::string, std::string>> texts;  // file name, content
    std::vector<Picture>                             pictures;
};

// Reads the description (resources/installer/installer.txt, its syntax in its header) and draws
// every picture it names; read_source reads the text files it names (the licence) by their name.
// False with a message naming the line when the description is wrong.
using SourceReader = std::function<bool(const std::string& name, std::string& text)>;
bool make_resources(const std::string& description, const SourceReader& read_source,
                    const editorart::GlyphSet& font, Resources& out, std::string& err);

// The words of a text set in lines no wider than width pixels; blank lines end paragraphs and
// stay as empty lines. A word wider than the width stands alone on its line.
std::vector<std::string> wrap_text(const std::string& text, const editorart::GlyphSet& font,
                                   int width);

}  // namespace installerart
