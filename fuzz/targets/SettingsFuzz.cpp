// Settings files: a damaged file gives a code, never an exception or a partial tree handed to
// a client as if it were complete. The same bytes, taken as values (and one key name) of two
// clients, must save with 0 and load back unchanged.
#include "InputFile.h"
#include "basic/conf/ConfKeyMulti.h"
#include "basic/conf/SettingClientInterface.h"
#include "basic/conf/SettingMgrInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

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

// Stores its values under its block and, on load, checks that each one came back.
class ValueClient : public basic::SettingClientInterface
{
public:
    ValueClient(std::string block, std::vector<std::string> val_arr, std::string name)
        : _block(std::move(block)), _val_arr(std::move(val_arr)), _name(std::move(name))
    {
    }
    int save_settings(basic::ConfKeyMulti& root) override
    {
        for (size_t i = 0; i < _val_arr.size(); ++i)
        {
            root.set_key_str(_block + "/v" + std::to_string(i), _val_arr[i]);
        }
        if (!_name.empty()) { root.set_key_str(_block + "/" + _name, "named"); }
        return 0;
    }
    int load_settings(const basic::ConfKeyMulti& root) override
    {
        for (size_t i = 0; i < _val_arr.size(); ++i)
        {
            if (root.get_key_str(_block + "/v" + std::to_string(i)) != _val_arr[i])
            {
                std::abort();
            }
        }
        if (!_name.empty() && root.get_key_str(_block + "/" + _name) != "named") { std::abort(); }
        ++_nbr_loads;
        return 0;
    }
    int _nbr_loads = 0;

private:
    std::string              _block;
    std::vector<std::string> _val_arr;
    std::string              _name;
};

const std::string& file_path()
{
    static const std::string path =
        "/tmp/tvx_fuzz_settings_" + std::to_string(::getpid()) + "_cfg.txt";
    return path;
}

void load_raw(const std::uint8_t* data, std::size_t size)
{
    if (!write_input_file(file_path(), data, size)) { return; }

    basic::SettingMgrInterface mgr;
    Client                     client;
    mgr.register_client(client);
    mgr.load_settings(file_path());
    mgr.unregister_all_clients();
}

// Values are the input cut at 0xFF bytes; the first one is also a key name when it can be one
// (not empty, no path delimiter, not a name the values use).
void round_trip(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> val_arr(1);
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0xFF) { val_arr.emplace_back(); }
        else { val_arr.back() += char(data[i]); }
    }
    const std::string& first = val_arr.front();
    const bool         name_ok =
        !first.empty() && first.find_first_of("/\\") == std::string::npos && first[0] != 'v';
    ValueClient a("first", val_arr, name_ok ? first : std::string());
    ValueClient b("second", std::vector<std::string>(val_arr.rbegin(), val_arr.rend()), "");

    basic::SettingMgrInterface mgr;
    mgr.register_client(a);
    mgr.register_client(b);
    if (mgr.save_settings(file_path()) != 0) { std::abort(); }
    if (mgr.load_settings(file_path()) != 0) { std::abort(); }
    if (a._nbr_loads != 1 || b._nbr_loads != 1) { std::abort(); }
    mgr.unregister_all_clients();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    load_raw(data, size);
    round_trip(data, size);
    std::remove(file_path().c_str());
    return 0;
}
