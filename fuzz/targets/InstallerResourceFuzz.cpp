// Installer resource texts and pictures: the window size, the control placements with one to
// three pictures, and PNG decoding, on arbitrary bytes. A malformed text ends in the installer's
// own fatal exception, never in a read past the text.
#include "Questrel3/FatalException.h"
#include "Questrel3/ResourceManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string txt(reinterpret_cast<const char*>(data), size);
    try
    {
        int w = 0, h = 0;
        ResourceManager::parse_window_size(txt, w, h);
    }
    catch (const FatalException&)
    {
    }
    for (int nbr_pic = 1; nbr_pic <= 3; ++nbr_pic)
    {
        try
        {
            int          x = 0, y = 0, w = 0, h = 0;
            std::string  i0, i1, i2;
            std::string* image_arr[3] = {&i0, &i1, &i2};
            ResourceManager::parse_button_properties(txt, "fuzz.txt", nbr_pic, x, y, w, h, image_arr);
        }
        catch (const FatalException&)
        {
        }
    }
    auto img = ResourceManager::decode_png(data, size);
    if (img != nullptr && img->rgba.size() != size_t(img->width) * size_t(img->height) * 4)
    {
        __builtin_trap();
    }
    return 0;
}
