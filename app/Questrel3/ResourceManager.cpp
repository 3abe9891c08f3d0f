/*
 * Finds the installer's files in the bundle's resource folder and turns them into texts, decoded
 * pictures, window sizes and control placements. Each named lookup goes through find, which limits
 * a name to a single regular file directly in that folder; the bytes are then read whole and
 * parsed or decoded. Failures travel upward as codes as far as the public getters, which pass them
 * to LogManager::log_fatal, and that throws. A getter that returns has therefore delivered its
 * result, while read_text and decode_png leave the failure to their caller.
 */
#include "Questrel3/ResourceManager.h"

#include "Questrel3/LogManager.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// One code for each step that can fail, so that get_text can log which one it was.
enum ReadCode : int
{
    ReadCode_OK         = 0,
    ReadCode_NO_BUNDLE  = -1,
    ReadCode_NAME_CONV  = -2,
    ReadCode_NOT_FOUND  = -3,
    ReadCode_NOT_A_FILE = -4,
    ReadCode_PATH       = -5,
    ReadCode_FOPEN      = -6,
    ReadCode_EMPTY      = -7,
    ReadCode_FREAD      = -8
};

// Error code of a path longer than the installer's paths may be.
constexpr int PATH_TOO_LONG_ERR = ENAMETOOLONG;

// Whole file; a size below one byte or a short read fails.
int read_whole_file(const std::string& path, std::string& content)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) { return ReadCode_FOPEN; }
    long size = -1;
    // The size stays -1 when seeking fails, and ftell answers -1 on its own failure, so the test
    // below catches both together with an empty file.
    if (std::fseek(f, 0, SEEK_END) == 0) { size = std::ftell(f); }
    if (size < 1 || std::fseek(f, 0, SEEK_SET) != 0)
    {
        std::fclose(f);
        return ReadCode_EMPTY;
    }
    std::string buf(size_t(size), '\0');
    const size_t got = std::fread(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    if (got != buf.size()) { return ReadCode_FREAD; }
    // The caller's string is replaced only here, after a full read; on a failure it keeps what it
    // had.
    content = std::move(buf);
    return ReadCode_OK;
}

}  // namespace

// The path is filled in before the file is checked, so it may be set even when the answer is not
// OK; use it only after Lookup::OK.
ResourceManager::Lookup ResourceManager::find(const std::string& name, std::string& path)
{
    const std::string folder = installer::platform::get_resource_folder();
    if (folder.empty()) { return Lookup::NO_BUNDLE; }
    // stat and fopen stop at the first zero byte, so a name with one inside would silently open
    // the file named by its front part.
    if (name.find('\0') != std::string::npos) { return Lookup::BAD_NAME; }
    // A name is one file of the resource folder: nothing above or below it.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    {
        return Lookup::NOT_FOUND;
    }
    path = folder + "/" + name;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) { return Lookup::NOT_FOUND; }
    // stat follows symbolic links, so a link to a regular file passes and one to a folder does
    // not.
    if (!S_ISREG(st.st_mode)) { return Lookup::NOT_A_FILE; }
    // Checked last: a path that is both too long and missing is reported as not found.
    if (path.size() > MAX_PATH_LEN) { return Lookup::PATH_TOO_LONG; }
    return Lookup::OK;
}

// Answers a code instead of throwing, for callers that want to handle a missing text themselves.
// The text is left as it was on a failure.
int ResourceManager::read_text(const std::string& name, std::string& txt)
{
    std::string path;
    switch (find(name, path))
    {
    case Lookup::NO_BUNDLE: return ReadCode_NO_BUNDLE;
    case Lookup::BAD_NAME: return ReadCode_NAME_CONV;
    case Lookup::NOT_FOUND: return ReadCode_NOT_FOUND;
    case Lookup::NOT_A_FILE: return ReadCode_NOT_A_FILE;
    case Lookup::PATH_TOO_LONG: return ReadCode_PATH;
    case Lookup::OK: break;
    }
    return read_whole_file(path, txt);
}

std::string ResourceManager::get_text(const std::string& name)
{
    std::string txt;
    // The cases need no break: log_fatal never returns, so none runs into the next. A short read,
    // ReadCode_FREAD, is handled by the default.
    switch (read_text(name, txt))
    {
    case ReadCode_OK: return txt;
    case ReadCode_NO_BUNDLE: LogManager::log_fatal("ResourceManager::get_text : CFBundleGetMainBundle failed");
    case ReadCode_NAME_CONV:
        LogManager::log_fatal("ResourceManager::get_text : CFStringCreateWithCString failed");
    case ReadCode_NOT_FOUND:
        LogManager::log_fatal("ResourceManager::get_text : CFBundleCopyResourceURL for %s failed",
                              name.c_str());
    case ReadCode_NOT_A_FILE: LogManager::log_fatal("ResourceManager::get_text : CFURLGetFSRef failed");
    case ReadCode_PATH:
        LogManager::log_fatal("ResourceManager::get_text : FSRefMakePath failed with error %d",
                              PATH_TOO_LONG_ERR);
    case ReadCode_FOPEN: LogManager::log_fatal("ResourceManager::get_text : fopen failed");
    case ReadCode_EMPTY: LogManager::log_fatal("ResourceManager::get_text : ftell failed");
    default: LogManager::log_fatal("ResourceManager::get_text : fread failed");
    }
}

// Answers null for data that cannot be decoded or for a picture whose side is outside 1 to
// MAX_PIC_SIDE; it logs nothing, so the caller has to report it.
std::unique_ptr<installer::platform::Image> ResourceManager::decode_png(const unsigned char* data_ptr,
                                                                       size_t len)
{
    if (data_ptr == nullptr || len == 0) { return nullptr; }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data_ptr, len) == 0) { return nullptr; }
    // The header alone is known at this point. Checking it first keeps a huge declared size from
    // reaching the allocation below.
    if (png.width < 1 || png.height < 1 || png.width > unsigned(MAX_PIC_SIDE) ||
        png.height > unsigned(MAX_PIC_SIDE))
    {
        // The begin call left libpng's reading state attached to png. The finish call would
        // release it, so leaving before that has to do it here.
        png_image_free(&png);
        return nullptr;
    }
    // Asks libpng to convert whatever the file holds, such as grey or palette pixels, to 4 bytes a
    // pixel. A picture of 100 by 50 then needs 20000 bytes. It must be set before PNG_IMAGE_SIZE,
    // which computes from it.
    png.format = PNG_FORMAT_RGBA;
    auto img    = std::make_unique<installer::platform::Image>();
    img->width  = int(png.width);
    img->height = int(png.height);
    img->rgba.resize(size_t(PNG_IMAGE_SIZE(png)));
    // A row stride of 0 means tightly packed rows, top row first, which is the layout Image
    // promises.
    if (png_image_finish_read(&png, nullptr, img->rgba.data(), 0, nullptr) == 0)
    {
        png_image_free(&png);
        return nullptr;
    }
    return img;
}

// Returns a picture owned by the caller, never null: each failure ends in log_fatal. A missing
// file, a folder and an overlong path share one message here, unlike in get_text.
std::unique_ptr<installer::platform::Image> ResourceManager::get_picture(const std::string& name)
{
    std::string path;
    switch (find(name, path))
    {
    case Lookup::OK: break;
    case Lookup::NO_BUNDLE:
        LogManager::log_fatal("ResourceManager::get_picture : CFBundleGetMainBundle failed");
    case Lookup::BAD_NAME:
        LogManager::log_fatal("ResourceManager::get_picture : CFStringCreateWithCString failed");
    default: LogManager::log_fatal("ResourceManager::get_picture : CFBundleCopyResourceURL failed");
    }
    std::string bytes;
    if (read_whole_file(path, bytes) != ReadCode_OK)
    {
        LogManager::log_fatal("ResourceManager::get_picture : CGDataProviderCreateWithURL failed");
    }
    auto img = decode_png(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (img == nullptr)
    {
        LogManager::log_fatal("ResourceManager::get_picture : CGImageCreateWithPNGDataProvider failed");
    }
    return img;
}

std::string ResourceManager::get_resource_path()
{
    // Tested first because the folder is empty too when the bundle is unknown, and the stat below
    // would then blame the folder.
    if (installer::platform::get_bundle_path().empty())
    {
        LogManager::log_fatal("ResourceManager::get_resource_path : CFBundleGetMainBundle failed");
    }
    const std::string folder = installer::platform::get_resource_folder();
    struct stat       st{};
    if (::stat(folder.c_str(), &st) != 0)
    {
        LogManager::log_fatal("ResourceManager::get_resource_path : CFBundleCopyResourceURL failed");
    }
    if (!S_ISDIR(st.st_mode))
    {
        LogManager::log_fatal("ResourceManager::get_resource_path : CFURLGetFSRef failed");
    }
    if (folder.size() > MAX_PATH_LEN)
    {
        LogManager::log_fatal("ResourceManager::get_resource_path : FSRefMakePath failed with error %d",
                              PATH_TOO_LONG_ERR);
    }
    return folder;
}

// Reads leading blanks, one optional sign and the digits up to the first other character: "12px"
// gives 12, while an empty text or one without digits gives 0. It cannot report an error, so a
// malformed number looks like a real one. The pointer must not be null.
int ResourceManager::read_int(const char* txt_0) noexcept
{
    const char* p = txt_0;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) { ++p; }
    bool neg = false;
    if (*p == '+' || *p == '-') { neg = (*p++ == '-'); }
    long long v = 0;
    while (*p >= '0' && *p <= '9')
    {
        v = v * 10 + (*p++ - '0');
        // Holding the value at 2147483648 keeps long digit strings from overflowing and still lets
        // a negative number reach INT_MIN. Thus "99999999999" ends as 2147483647 after the last
        // check, and "-99999999999" as -2147483648.
        if (v > (long long)(INT_MAX) + 1) { v = (long long)(INT_MAX) + 1; }
    }
    if (neg) { v = -v; }
    if (v > INT_MAX) { v = INT_MAX; }
    return int(v);
}

// Expects "W H" with one blank between: in "640 480" the blank is at 3, so the height is read from
// position 4. A text without a blank is fatal.
void ResourceManager::parse_window_size(const std::string& txt, int& w, int& h)
{
    const size_t pos = txt.find(' ');
    if (pos == std::string::npos)
    {
        LogManager::log_fatal("ResourceManager::get_window_size : '%s' ill formed while fetching w",
                              txt.c_str());
    }
    // Each number is read from its own field only.
    w = read_int(txt.substr(0, pos).c_str());
    // The height takes the rest of the text; a line end after the digits simply stops the reading.
    h = read_int(txt.c_str() + pos + 1);
    LogManager::log("ResourceManager::get_window_size : window size w=%d h=%d", w, h);
}

void ResourceManager::get_window_size(int& w, int& h)
{
    parse_window_size(get_text("window.txt"), w, h);
}

// Splits "x y w h picture..." at single blanks. With two pictures, "10 20 80 24 a.png b.png" has 5
// blanks: the first five fields each end at one and the last runs to the end of the text. Two
// blanks in a row make an empty field and shift the rest by one. The last name is taken as it
// stands, so a line end after it would become part of the file name and the lookup would fail.
void ResourceManager::parse_button_properties(const std::string& txt, const std::string& name,
                                              int nbr_pic, int& x, int& y, int& w, int& h,
                                              std::string* image_arr[3])
{
    // Six names are enough for seven fields, as the last field needs no blank after it and so
    // cannot be reported here.
    static const char* const field_0_arr[] = {"x", "y", "w", "h", "image_0", "image_1"};
    // Blanks end x, y, w, h and every picture but the last.
    const int nbr_blanks = 3 + nbr_pic;
    size_t    start_arr[7]{};
    size_t    end_arr[7]{};
    size_t    pos = 0;
    for (int f = 0; f < nbr_blanks; ++f)
    {
        const size_t blank = txt.find(' ', pos);
        if (blank == std::string::npos)
        {
            LogManager::log_fatal(
                "ResourceManager::get_button_properties : '%s' ill formed while fetching %s",
                txt.c_str(), field_0_arr[f]);
        }
        start_arr[f] = pos;
        end_arr[f]   = blank;
        pos          = blank + 1;
    }
    // When the text ends in a blank, this start equals the text's size; substr accepts that and
    // gives an empty name, which find later answers with NOT_FOUND.
    start_arr[nbr_blanks] = pos;
    end_arr[nbr_blanks]   = txt.size();

    // Each number is read from its own field only: an empty field reads as 0.
    auto field_int = [&](int f) { return read_int(txt.substr(start_arr[f], end_arr[f] - start_arr[f]).c_str()); };
    x = field_int(0);
    y = field_int(1);
    w = field_int(2);
    h = field_int(3);
    // Only the first nbr_pic pointers are followed; the callers with fewer pictures pass null for
    // the rest.
    for (int k = 0; k < nbr_pic; ++k)
    {
        *image_arr[k] = txt.substr(start_arr[4 + k], end_arr[4 + k] - start_arr[4 + k]);
    }
    // One call for each count, because the unused pointers are null and must not be read for the
    // log line.
    if (nbr_pic == 1)
    {
        LogManager::log("ResourceManager::get_button_properties : '%s' properties x=%d y=%d w=%d "
                        "h=%d image_0=%s",
                        name.c_str(), x, y, w, h, image_arr[0]->c_str());
    }
    else if (nbr_pic == 2)
    {
        LogManager::log("ResourceManager::get_button_properties : '%s' properties x=%d y=%d w=%d "
                        "h=%d image_0=%s image_1=%s",
                        name.c_str(), x, y, w, h, image_arr[0]->c_str(), image_arr[1]->c_str());
    }
    else
    {
        LogManager::log("ResourceManager::get_button_properties : '%s' properties x=%d y=%d w=%d "
                        "h=%d image_0=%s image_1=%s image_2=%s",
                        name.c_str(), x, y, w, h, image_arr[0]->c_str(), image_arr[1]->c_str(),
                        image_arr[2]->c_str());
    }
}

// The overloads differ only in their number of strings, and the last one is the resource's name,
// so one argument more or less selects another layout of the text.
void ResourceManager::get_button_properties(int& x, int& y, int& w, int& h, std::string& image_0,
                                            std::string& image_1, std::string& image_2,
                                            const std::string& name)
{
    std::string* image_arr[3] = {&image_0, &image_1, &image_2};
    parse_button_properties(get_text(name), name, 3, x, y, w, h, image_arr);
}

void ResourceManager::get_button_properties(int& x, int& y, int& w, int& h, std::string& image_0,
                                            std::string& image_1, const std::string& name)
{
    std::string* image_arr[3] = {&image_0, &image_1, nullptr};
    parse_button_properties(get_text(name), name, 2, x, y, w, h, image_arr);
}

void ResourceManager::get_button_properties(int& x, int& y, int& w, int& h, std::string& image_0,
                                            const std::string& name)
{
    std::string* image_arr[3] = {&image_0, nullptr, nullptr};
    parse_button_properties(get_text(name), name, 1, x, y, w, h, image_arr);
}
