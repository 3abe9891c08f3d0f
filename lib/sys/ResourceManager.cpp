/*
 * Finds named binary resources in the plug-in's bundle and hands out pointers to bytes that stay
 * owned by caches. The chosen method decides the route: a resource is either a file of its own,
 * read at first use, or one entry of a blob per type, which is parsed whole at first use. Later
 * requests are served from memory, so a cached entry must not be changed or dropped while a caller
 * may still hold its pointer. The class reports failures by exceptions; the free functions at the
 * end turn std::runtime_error into a null pointer.
 */
#include "sys/ResourceManager.h"

#include "basic/fnc.h"
#include "sys/FileOp.h"
#include "sys/SharedResourceManager.h"
#include "sys/VarMac.h"
#include "zel/zdbg/LogCall.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace sys
{

namespace
{

// Types and names become file and folder names: they stay inside Contents/Resources.
void check_name(const std::string& txt, const char* what_ptr)
{
    // The explicit length of 2 makes the zero byte part of the search set; the plain literal would
    // end at the slash. A zero inside a name would cut the path short when it reaches fopen as a C
    // string.
    if (txt.empty() || txt == "." || txt == ".." ||
        txt.find_first_of(std::string("/\0", 2)) != std::string::npos)
    {
        throw std::runtime_error(std::string("Invalid resource ") + what_ptr + " '" + txt + "'");
    }
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen doesn't lead to
// fclose.
struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reverses one 4-byte word in place: 01 02 03 04 becomes 04 03 02 01.
void swap_word(uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// Built byte by byte, so neither host byte order nor alignment matters: 2C 01 00 00 gives 300. The
// casts come before the shifts because a plain byte would be promoted to signed int, where a shift
// by 24 can reach the sign bit.
uint32_t read_le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

ResourceManager& ResourceManager::use_instance()
{
    static ResourceManager instance;
    return instance;
}

// Steers later lookups only. The caches are left alone, and with them the pointers already handed
// out.
void ResourceManager::set_resource_method(ResourceMethod method)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "ResourceManager::set_resource_method #%1%", int(method));
    _method = method;
}

// Expects type_lc in lower case. "apic2" files end in ".apic" though their folder stays "apic2";
// "wave" files end in ".wav" as individual files but keep ".wave" with the shared method.
std::string ResourceManager::get_file_ext(const std::string& type_lc, ResourceMethod method)
{
    if (type_lc == "apic2") { return "apic"; }
    if (type_lc == "wave" && method == ResourceMethod_BUNDLE_INDIVIDUAL_FILES) { return "wav"; }
    return type_lc;
}

// For type "wave" and name "kick" as individual files, wave/kick.wav is looked for first, then
// kick.wav directly in Resources is answered. That second path is not checked; read_file throws if
// nothing is there.
std::string ResourceManager::build_file_path(const std::string& type_lc, const std::string& name,
                                             const std::string& ext) const
{
    const std::string folder    = VarMac::use_instance().get_plugin_path() + "/Contents/Resources/";
    const std::string type_path = folder + type_lc + "/" + name + "." + ext;
    if (FileOp::is_existing(type_path)) { return type_path; }
    return folder + name + "." + ext;
}

std::string ResourceManager::get_file_path(const std::string& type, const std::string& name) const
{
    // A file in neither place is named where it belongs: in its type's folder.
    const std::string type_lc = basic::to_lcase(type);
    const std::string ext     = get_file_ext(type_lc, _method);
    const std::string folder  = VarMac::use_instance().get_plugin_path() + "/Contents/Resources/";
    const std::string path    = build_file_path(type_lc, name, ext);
    // build_file_path answers its fallback unchecked, so a second look is needed to tell a found
    // file from a missing one.
    return FileOp::is_existing(path) ? path : folder + type_lc + "/" + name + "." + ext;
}

// Reads into a buffer of its own and swaps it in last, so data keeps its old content if a step
// throws. ftell_err_ptr is the message used when the size can't be found.
void ResourceManager::read_file(ByteArray& data, const std::string& path, const char* ftell_err_ptr)
{
    // The "e" asks for close-on-exec, so a program started meanwhile doesn't inherit the
    // descriptor.
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rbe"));
    struct stat                            st
    {
    };
    // A folder of that name would report a size no read can meet.
    if (!f || ::fstat(::fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode))
    {
        throw std::runtime_error("Can't find file " + path);
    }
    // Starting at -1 lets one test cover a failed seek and a failed ftell. The second seek goes
    // back to the start, without which fread would find nothing.
    long size = -1;
    if (std::fseek(f.get(), 0, SEEK_END) == 0) { size = std::ftell(f.get()); }
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
    {
        throw std::runtime_error(ftell_err_ptr);
    }
    ByteArray buf(size_t(size), 0);
    // An empty file is accepted and gives an empty array. Fewer bytes than announced are an error,
    // so no zero-filled tail is passed off as data.
    if (size > 0 && std::fread(buf.data(), 1, buf.size(), f.get()) != buf.size())
    {
        throw std::runtime_error("Can't read file " + path);
    }
    data.swap(buf);
}

// The caller gets a view into a cache and must not free it. Both out parameters are set at the
// very end, so they are unchanged when this throws.
void ResourceManager::get_resource(void*& data_ptr, long& size, const std::string& type,
                                   const std::string& name)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                         "ResourceManager::get_resource type = %1%, name = %2%...", type.c_str(),
                         name.c_str());
    const ByteArray* data_arr_ptr = nullptr;
    if (_method == ResourceMethod_BUNDLE_INDIVIDUAL_FILES ||
        _method == ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES)
    {
        const bool shared_flag = (_method == ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES);
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_INFO,
            shared_flag
                ? "ResourceManager::get_resource ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES..."
                : "ResourceManager::get_resource ResourceMethod_BUNDLE_INDIVIDUAL_FILES...");
        // Types are matched in lower case, names exactly as given. Both are checked before a path
        // is built from them.
        const std::string type_lc = basic::to_lcase(type);
        check_name(type_lc, "type");
        check_name(name, "name");
        const std::string ext = get_file_ext(type_lc, _method);

        // Each file is read once and served from memory after, for either method. Individual
        // files are kept by path: a bundle found elsewhere later is read afresh, and the bytes
        // handed out before stay valid.
        ResourceMap&      cache = shared_flag ? *use_bundle_shared_rsrc_map() : _file_cache;
        const std::string path  = build_file_path(type_lc, name, ext);
        // A shared entry goes by file name alone, such as "logo.png", an individual one by its
        // full path.
        const std::string key   = shared_flag ? name + "." + ext : path;
        auto              it    = cache.find(key);
        if (it == cache.end())
        {
            if (shared_flag)
            {
                zel::zdbg::log_write(
                    zel::zdbg::Debugger::Level_INFO,
                    "ResourceManager::get_resource : resource '%1%' not loaded ; load now",
                    key.c_str());
            }
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                                 "ResourceManager::get_resource opening file path = %1%...",
                                 path.c_str());
            ByteArray data;
            read_file(data, path, "ftell failed.");
            // Swapped before the data enters the cache, so it happens once per loaded file. If
            // reading or swapping throws, nothing is cached and the next call tries again.
            if constexpr (std::endian::native == std::endian::big)
            {
                if (ext == "apic") { apic_little_to_big_endian(data); }
            }
            it = cache.emplace(key, std::move(data)).first;
        }
        data_arr_ptr = &it->second;
        zel::zdbg::log_write(
            zel::zdbg::Debugger::Level_INFO,
            shared_flag
                ? "ResourceManager::get_resource ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES OK."
                : "ResourceManager::get_resource ResourceMethod_BUNDLE_INDIVIDUAL_FILES OK.");
    }
    else
    {
        auto type_it = _type_cache.find(type);
        if (type_it == _type_cache.end())
        {
            zel::zdbg::log_write(
                zel::zdbg::Debugger::Level_INFO,
                "ResourceManager::get_resource : resource '%1%' '%2%' not loaded ; load now",
                type.c_str(), name.c_str());
            // Filled aside first: if load_resource throws, no half-parsed type enters the cache,
            // and the next request loads it again.
            ResourceMap rsrc_map;
            load_resource(rsrc_map, type);
            type_it = _type_cache.emplace(type, std::move(rsrc_map)).first;
            zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO,
                                 "ResourceManager::get_resource : resource inserted");
        }
        const auto it = type_it->second.find(name);
        if (it == type_it->second.end())
        {
            throw std::runtime_error("Resource not found. Type = " + type + " Name = " + name);
        }
        data_arr_ptr = &it->second;
    }
    // The cast only serves the void* of the signature. Writing through the pointer would change
    // what later callers receive.
    data_ptr = const_cast<uint8_t*>(data_arr_ptr->data());
    size     = long(data_arr_ptr->size());
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "ResourceManager::get_resource OK.");
}

// Serves the two methods that keep a type's resources in one blob; get_resource handles individual
// files itself, so other values are refused.
void ResourceManager::load_resource(ResourceMap& rsrc_map, const std::string& type)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "ResourceManager::load_resource...");
    ByteArray blob;
    if (_method == ResourceMethod_RESOURCE_FORK) { read_resource(blob, type); }
    else if (_method == ResourceMethod_BUNDLE_FILE) { read_bundle_file(blob, type); }
    else { throw std::runtime_error("Unexpected resource method"); }
    parse_blob(rsrc_map, blob, type);
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "ResourceManager::load_resource OK.");
}

// The blob is a run of entries: name, zero byte, 4-byte big-endian length, data. With "a", 0, 00
// 00 00 02 and two data bytes, pos goes from 0 to 2, 6 and 8, where the loop ends. An empty blob
// adds nothing; a cut-off entry throws, with earlier ones already in rsrc_map.
void ResourceManager::parse_blob(ResourceMap& rsrc_map, const ByteArray& blob,
                                 const std::string& type)
{
    size_t pos = 0;
    while (pos < blob.size())
    {
        size_t end = pos;
        while (end < blob.size() && blob[end] != 0) { ++end; }
        if (end >= blob.size())
        {
            throw std::runtime_error("Unexpected EOR while reading rsrc name. Type = " + type);
        }
        const std::string name(reinterpret_cast<const char*>(blob.data() + pos), end - pos);
        pos = end + 1;
        // end lies inside the blob, so pos is at most blob.size() and the subtraction can't wrap.
        if (blob.size() - pos < 4)
        {
            throw std::runtime_error("Unexpected EOR while reading rsrc size. Type = " + type);
        }
        const uint64_t len = (uint64_t(blob[pos]) << 24) | (uint64_t(blob[pos + 1]) << 16) |
                             (uint64_t(blob[pos + 2]) << 8) | uint64_t(blob[pos + 3]);
        pos += 4;
        // Tested before iterators are formed, as going beyond the end would be undefined
        // behaviour. A length that fits exactly passes.
        if (len > blob.size() - pos)
        {
            throw std::runtime_error("Unexpected EOR while reading rsrc data. Type = " + type);
        }
        // A name that occurs twice keeps the later data.
        rsrc_map[name].assign(blob.begin() + long(pos), blob.begin() + long(pos + len));
        pos += size_t(len);
    }
}

void ResourceManager::read_resource(ByteArray& blob, const std::string& type)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "ResourceManager::read_resource...");
    if (type.size() >= 256) { throw std::runtime_error("rsrc type name > 255. Type = " + type); }
    // This platform has no resource files.
    (void)blob;
    throw std::runtime_error("Can't find rsrc 'RSRC' name = " + type);
}

// One file holds the whole type and is named after it in lower case, without an extension: type
// "WAVE" reads Contents/Resources/wave.
void ResourceManager::read_bundle_file(ByteArray& blob, const std::string& type)
{
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "ResourceManager::read_bundle_file...");
    const std::string type_lc = basic::to_lcase(type);
    check_name(type_lc, "type");
    const std::string path =
        VarMac::use_instance().get_plugin_path() + "/Contents/Resources/" + type_lc;
    // The temporary message string lives until the end of this statement, so the pointer stays
    // valid throughout the call.
    read_file(blob, path, ("ftell failed. Type = " + type).c_str());
    zel::zdbg::log_write(zel::zdbg::Debugger::Level_INFO, "ResourceManager::read_bundle_file OK.");
}

// Uses a map already published under "ResourceMap" if there is one, and otherwise publishes its
// own. The result is therefore not null.
ResourceManager::ResourceMap* ResourceManager::use_bundle_shared_rsrc_map()
{
    SharedResourceManager& shared  = SharedResourceManager::use_instance();
    ResourceMap*           map_ptr = shared.get<ResourceMap>("ResourceMap");
    if (map_ptr == nullptr)
    {
        // Built after the shared table, so it goes first at exit and takes its entry with it.
        struct Owner
        {
            ResourceMap _map;
            ~Owner()
            {
                SharedResourceManager::KeyPtrMap& key_map =
                    *SharedResourceManager::use_instance().use_key_ptr_map();
                const auto it = key_map.find("ResourceMap");
                // An entry that by now points to another map is left in place.
                if (it != key_map.end() && it->second == &_map) { key_map.erase(it); }
            }
        };
        // Built once. If the entry has gone from the table by a later call, the same map is
        // published again with what it has loaded.
        static Owner owner;
        map_ptr                                    = &owner._map;
        (*shared.use_key_ptr_map())["ResourceMap"] = map_ptr;
    }
    return map_ptr;
}

// Converts the nine header words and one table of 4-byte entries: the palette at depth 8, the
// pixels at depth 24. At other depths nbr stays 0 and only the header changes. The checks come
// before the first change, so data is intact when this throws.
void ResourceManager::apic_little_to_big_endian(ByteArray& data)
{
    constexpr size_t HEADER_LEN = 9 * 4;
    if (data.size() < HEADER_LEN)
    {
        throw std::runtime_error("ResourceManager::apic_little_to_big_endian : Data too short.");
    }
    // These fields must be read before the swap below, since read_le32 expects the bytes in their
    // little-endian order.
    const uint8_t* h       = data.data();
    const uint64_t depth   = read_le32(h + 3 * 4);
    const uint64_t width   = read_le32(h + 4 * 4);
    const uint64_t height  = read_le32(h + 5 * 4);
    const uint64_t nbr_col = read_le32(h + 6 * 4);
    const uint64_t pix_pos = read_le32(h + 7 * 4);
    const uint64_t pal_pos = read_le32(h + 8 * 4);
    uint64_t       pos = 0, nbr = 0;
    // With 256 colours and a palette at 36, the table covers bytes 36 to 1059, so data needs at
    // least 1060 bytes.
    if (depth == 8) { pos = pal_pos, nbr = nbr_col; }
    else if (depth == 24) { pos = pix_pos, nbr = width * height; }
    // Compared by division: width * height may already fill 64 bits, so nbr * 4 could wrap.
    if (pos > data.size() || nbr > (data.size() - pos) / 4)
    {
        throw std::runtime_error("ResourceManager::apic_little_to_big_endian : Data out of range.");
    }
    // The first word is zeroed, not swapped, so the loop below starts at word 1.
    std::fill(data.begin(), data.begin() + 4, uint8_t(0));
    for (size_t w = 1; w < 9; ++w) { swap_word(data.data() + w * 4); }
    for (uint64_t i = 0; i < nbr; ++i) { swap_word(data.data() + pos + i * 4); }
}

void* get_resource(const char* type_ptr, const char* name_ptr)
{
    long size = 0;
    return get_resource(type_ptr, name_ptr, size);
}

// Logs a std::runtime_error and answers null with size 0; other exceptions, such as
// std::bad_alloc, pass through. As with the class method, the bytes belong to the cache.
void* get_resource(const char* type_ptr, const char* name_ptr, long& size)
{
    size = 0;
    // Tested first because building a std::string from a null pointer is undefined.
    if (type_ptr == nullptr || name_ptr == nullptr) { return nullptr; }
    try
    {
        void* data_ptr = nullptr;
        ResourceManager::use_instance().get_resource(data_ptr, size, type_ptr, name_ptr);
        if (data_ptr == nullptr) { size = 0; }
        return data_ptr;
    }
    catch (const std::runtime_error& e)
    {
        size = 0;
        zel::zdbg::log_write(zel::zdbg::Debugger::Level_ERROR, "sys::get_resource : %1%", e.what());
    }
    return nullptr;
}

}  // namespace sys
