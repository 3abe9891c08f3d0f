#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sys
{

// Hands out the bytes of the bundle's read-only resources by type and name. It owns every byte
// it hands out: pointers stay valid until process exit. No lock: one thread at a time.
class ResourceManager
{
public:
    enum ResourceMethod
    {
        ResourceMethod_NONE                           = 0,
        ResourceMethod_RESOURCE_FORK                  = 1,
        ResourceMethod_BUNDLE_FILE                    = 2,
        ResourceMethod_BUNDLE_INDIVIDUAL_FILES        = 3,
        ResourceMethod_BUNDLE_SHARED_INDIVIDUAL_FILES = 4
    };

    using ByteArray   = std::vector<uint8_t>;
    using ResourceMap = std::map<std::string, ByteArray>;

    ResourceManager()                                  = default;
    virtual ~ResourceManager()                         = default;
    ResourceManager(const ResourceManager&)            = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    static ResourceManager& use_instance();

    void set_resource_method(ResourceMethod method);

    // Throws std::runtime_error when the resource is missing, unreadable or badly named.
    void get_resource(void*& data_ptr, long& size, const std::string& type,
                      const std::string& name);

    // The file get_resource reads for this resource with the individual-files methods, whether
    // it exists or not: for messages that name it.
    std::string get_file_path(const std::string& type, const std::string& name) const;

    void load_resource(ResourceMap& rsrc_map, const std::string& type);
    void read_resource(ByteArray& blob, const std::string& type);
    void read_bundle_file(ByteArray& blob, const std::string& type);

    static ResourceMap* use_bundle_shared_rsrc_map();

    // Header words to big-endian, then the palette (depth 8) or the pixels (depth 24).
    // Throws std::runtime_error when the header points outside the data.
    static void apic_little_to_big_endian(ByteArray& data);

    // Extension of an individual resource file: the lower-case type, "apic2" giving "apic" and,
    // for method 3, "wave" giving "wav".
    static std::string get_file_ext(const std::string& type_lc, ResourceMethod method);

    // Walks a blob of records (name, 0, big-endian length, data) into rsrc_map.
    static void parse_blob(ResourceMap& rsrc_map, const ByteArray& blob, const std::string& type);

private:
    std::string build_file_path(const std::string& type_lc, const std::string& name,
                                const std::string& ext) const;
    static void read_file(ByteArray& data, const std::string& path, const char* ftell_err_ptr);

    std::map<std::string, ResourceMap> _type_cache;
    ResourceMap                        _file_cache;  // method 3, one buffer per file path
    ResourceMethod                     _method = ResourceMethod_NONE;
};

// The resource's bytes, or null after logging when it cannot be had.
void* get_resource(const char* type_ptr, const char* name_ptr);
// The same, with the number of bytes (0 with null).
void* get_resource(const char* type_ptr, const char* name_ptr, long& size);

}  // namespace sys
