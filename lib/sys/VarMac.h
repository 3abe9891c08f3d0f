#pragma once

#include <string>

namespace sys
{

// Where the plug-in bundle lives, set once at load before other threads use it.
class VarMac
{
public:
    VarMac()                         = default;
    virtual ~VarMac()                = default;
    VarMac(const VarMac&)            = delete;
    VarMac& operator=(const VarMac&) = delete;

    static VarMac& use_instance();  // [any]

    // The bundle that holds the shared object at so_path
    // (<bundle>/Contents/<platform>/<name>.so) and the folder that holds the bundle.
    static bool find_bundle_of_module(std::string& bundle_path, std::string& bundle_dir,
                                      const std::string& so_path);
    // The same for the shared object that contains addr_ptr (one of its functions).
    static bool find_bundle_of_address(std::string& bundle_path, std::string& bundle_dir,
                                       const void* addr_ptr);

    void        set_plugin_path(const std::string& path);
    void        set_plugin_dir(const std::string& dir);
    std::string get_plugin_path() const;  // throws std::runtime_error before it was set
    std::string get_plugin_dir() const;   // throws std::runtime_error before it was set

    // False while a file dialog is open. [gui]
    void set_redraw_flag(bool flag) noexcept { _redraw_flag = flag; }
    bool get_redraw_flag() const noexcept { return _redraw_flag; }

private:
    bool        _path_set_flag = false;
    std::string _plugin_path;
    bool        _dir_set_flag = false;
    std::string _plugin_dir;
    bool        _redraw_flag = true;
};

}  // namespace sys
