// Settings files: a damaged file gives a code, never an exception or a partial tree handed to
// a client as if it were complete.
#include "basic/ConfKeyMulti.h"
#include "basic/SettingClientInterface.h"
#include "basic/SettingMgrInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{

class Client : public basic::SettingClientInterface
{
public:
    int save_settings(basic::ConfKeyMulti&) override { return 0; }
    int load_settings(const basic::ConfKeyMulti& root) override
    {
        _nbr_keys += root.get_nbr_keys();
        return 0;
    }
    long _nbr_keys = 0;
};

const std::string& file_path()
{
    static const std::string path =
        "/tmp/tvx_fuzz_settings_" + std::to_string(::getpid()) + "_cfg.txt";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(file_path().c_str(), "wb");
    if (f == nullptr) { return 0; }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    basic::SettingMgrInterface mgr;
    Client                     client;
    mgr.register_client(client);
    mgr.load_settings(file_path());
    mgr.unregister_all_clients();
    std::remove(file_path().c_str());
    return 0;
}
