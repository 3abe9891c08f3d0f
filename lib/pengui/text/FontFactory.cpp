/*
 * Turns an apic sheet into the font class that fits its type and depth. create() loads the
 * resource by name and hands it to create_from(), which does the checks before anything is
 * allocated.
 */
#include "pengui/text/FontFactory.h"

#include "pengui/pic/ApicFile.h"
#include "pengui/text/MulticolorFont.h"
#include "pengui/text/UnicolorFont.h"

#include <stdexcept>
#include <string>

namespace pengui
{

FontInterface* FontFactory::create(const char* name_0)
{
    const ApicFile file(name_0);
    return create_from(file, name_0);
}

FontInterface* FontFactory::create_from(const ApicFile& file, const char* name_0)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty name.
    const std::string name(name_0 == nullptr ? "" : name_0);
    const bool multi_flag = (file.get_type() == ApicFile::Type_ALPHA && file.get_depth() == 8);
    const bool uni_flag   = (file.get_type() == ApicFile::Type_MASK && file.get_depth() == 0);
    if (!multi_flag && !uni_flag)
    {
        throw std::runtime_error("Wrong apic type & depth for font. Name = " + name);
    }
    // The glyph table is read from the last row: a sheet without rows has none.
    if (file.get_size().y < 1)
    {
        throw std::runtime_error("Font sheet has no marker row. Name = " + name);
    }
    if (multi_flag)
    {
        // The 8-bit alpha image is read as AlphaP pixels, an alpha and a palette index each, hence
        // the palette argument that a mask sheet does without.
        return new MulticolorFont(file.get_size(),
                                  reinterpret_cast<const AlphaP*>(file.get_image_ptr()),
                                  file.get_palette_ptr());
    }
    return new UnicolorFont(file.get_size(), file.get_image_ptr());
}

}  // namespace pengui
