/*
 * Turns a named picture resource into the drawing object for its pixel format. create opens the
 * resource as an ApicFile and passes it to create_from, which picks one of four classes by type
 * and depth and hands it the file's size and pixel pointer. Combinations without a class end in a
 * std::runtime_error carrying the name.
 */
#include "pengui/pic/PicDataFactory.h"

#include "pengui/pic/AlphaPicData24.h"
#include "pengui/pic/AlphaPicData8.h"
#include "pengui/pic/ApicFile.h"
#include "pengui/pic/PicData24.h"
#include "pengui/pic/PicData8.h"

#include <stdexcept>
#include <string>

namespace pengui
{

PicDataInterface* PicDataFactory::create(const char* name_0)
{
    const ApicFile file(name_0);
    return create_from(file, name_0);
}

PicDataInterface* PicDataFactory::create_from(const ApicFile& file, const char* name_0)
{
    // A null name becomes an empty string, since building a std::string from a null pointer is
    // undefined.
    const std::string name(name_0 == nullptr ? "" : name_0);
    const Coord2D&    size    = file.get_size();
    const uint8_t*    img_ptr = file.get_image_ptr();
    switch (file.get_type())
    {
    case ApicFile::Type_ALPHA:
        if (file.get_depth() == 8)
        {
            return new AlphaPicData8(size, reinterpret_cast<const AlphaP*>(img_ptr),
                                     file.get_palette_ptr());
        }
        if (file.get_depth() == 24)
        {
            return new AlphaPicData24(size, reinterpret_cast<const AlphaRGB*>(img_ptr));
        }
        throw std::runtime_error("Wrong depth for picture. Name = " + name);
    case ApicFile::Type_OPAQUE:
        if (file.get_depth() == 8) { return new PicData8(size, img_ptr, file.get_palette_ptr()); }
        if (file.get_depth() == 24)
        {
            return new PicData24(size, reinterpret_cast<const AlphaRGB*>(img_ptr));
        }
        throw std::runtime_error("Wrong depth for picture. Name = " + name);
    default: throw std::runtime_error("Wrong type for picture. Name = " + name);
    }
}

}  // namespace pengui
