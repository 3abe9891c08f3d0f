#pragma once

#include "Questrel3/Platform.h"

#include <memory>
#include <string>

// Finds and reads the installer's resource files in its own bundle: texts used exactly as
// stored, and PNG pictures. No state. Every failure is fatal (LogManager::log_fatal).
class ResourceManager
{
public:
    static constexpr size_t MAX_PATH_LEN = 1024;
    // Sides of a picture beyond this are refused.
    static constexpr int MAX_PIC_SIDE = 8192;

    static std::string                                   get_text(const std::string& name);
    static std::unique_ptr<installer::platform::Image>    get_picture(const std::string& name);
    static std::string                                   get_resource_path();
    static void get_window_size(int& w, int& h);
    static void get_button_properties(int& x, int& y, int& w, int& h, std::string& image_0,
                                      std::string& image_1, std::string& image_2,
                                      const std::string& name);
    static void get_button_properties(int& x, int& y, int& w, int& h, std::string& image_0,
                                      std::string& image_1, const std::string& name);
    static void get_button_properties(int& x, int& y, int& w, int& h, std::string& image_0,
                                      const std::string& name);

    // Reads a text without failing through the log: 0, or a negative code. For the log itself
    // and the unexpected-error texts, whose failure must not come back to log_fatal.
    static int read_text(const std::string& name, std::string& txt);

    // The parsers, on a text already read (name is only for the messages).
    static void parse_window_size(const std::string& txt, int& w, int& h);
    // nbr_pic 1 to 3; unused picture names are left alone.
    static void parse_button_properties(const std::string& txt, const std::string& name,
                                        int nbr_pic, int& x, int& y, int& w, int& h,
                                        std::string* image_arr[3]);
    // Decodes PNG bytes; null for damaged data or sides beyond MAX_PIC_SIDE.
    static std::unique_ptr<installer::platform::Image> decode_png(const unsigned char* data_ptr,
                                                                  size_t len);
    // The C library's atoi, held to the int range instead of overflowing.
    static int read_int(const char* txt_0) noexcept;

private:
    enum class Lookup
    {
        OK,
        NO_BUNDLE,
        BAD_NAME,
        NOT_FOUND,
        NOT_A_FILE,
        PATH_TOO_LONG
    };
    static Lookup find(const std::string& name, std::string& path);
};
