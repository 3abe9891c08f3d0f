#pragma once

#include "pengui/text/FontInterface.h"

#include <cstdint>

namespace pengui
{

// The toolkit's own font, built into the library from the glyph text in resources/fonts, so that
// edit fields, pop-up menus and message boxes draw text without a bundle. The bundle holds the
// same sheet as the "apic2" resource NAME.
class DefaultFont
{
public:
    static constexpr const char* NAME = "font_ui";

    // Made on first use from the built-in bytes, validated like any resource. Main thread only.
    static const FontInterface& use_instance();

    static const uint8_t* get_apic_ptr() noexcept;
    static long           get_apic_size() noexcept;
};

}  // namespace pengui
