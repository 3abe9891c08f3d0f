// Node files of the persistent key store: counts and lengths from the file are checked against
// what is there; a damaged file is dropped without reading past its end.
#include "InputFile.h"
#include "ScratchDir.h"
#include "sys/RegistryKeyManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const std::string& node_dir()
{
    static const ScratchDir dir("tvx_fuzz_keys");
    return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = node_dir() + "/" + sys::RegistryKeyManager::_registry_key_file_name_0;
    if (!write_input_file(path, data, size)) { return 0; }

    sys::RegistryKeyManager::KeyMap key_map;
    sys::RegistryKeyManager::use_instance().read_node_key_map(zel::sys::FSRef{node_dir()}, key_map);
    std::remove(path.c_str());
    return 0;
}
