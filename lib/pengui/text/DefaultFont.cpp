/*
 * Builds the built-in font once from bytes linked into the library, and exposes those bytes. It
 * calls FontFactory::create_from() directly, so an installed factory has no effect here.
 */
#include "pengui/text/DefaultFont.h"

#include "pengui/pic/ApicFile.h"
#include "pengui/text/FontFactory.h"

#include <memory>

namespace pengui
{

// Defined by the source that the build makes from resources/fonts/font_ui.txt.
extern const unsigned char default_font_apic_arr[];
extern const long          default_font_apic_size;

const FontInterface& DefaultFont::use_instance()
{
    // If creation throws, the static stays uninitialised and the next call tries again.
    static const std::unique_ptr<const FontInterface> font_uptr(FontFactory::create_from(
        ApicFile(NAME, default_font_apic_arr, default_font_apic_size), NAME));
    return *font_uptr;
}

const uint8_t* DefaultFont::get_apic_ptr() noexcept { return default_font_apic_arr; }

long DefaultFont::get_apic_size() noexcept { return default_font_apic_size; }

}  // namespace pengui
