#pragma once

#include <atomic>
#include <string>

namespace mppi
{

// MIDI options that outlive the plug-in instance, kept in the persistent key store. The values
// are written on the main thread and read by the MIDI input on the audio thread.
class PersistentMidiSettings
{
public:
    enum NrpnCompatibility
    {
        NrpnCompatibility_OLD      = 0,  // MSB and LSB of controllers 98 to 101 swapped
        NrpnCompatibility_STANDARD = 1
    };

    enum AutobindMode
    {
        AutobindMode_ONCE     = 0,  // a learned binding ends learning
        AutobindMode_CONTINUE = 1   // learning stays armed
    };

    static constexpr const char* _key_nrpn_compat = "NRPN Compatibility";
    static constexpr const char* _key_autobind    = "Autobind Mode";

    PersistentMidiSettings();
    virtual ~PersistentMidiSettings() = default;

    static void               set_base_path(const char* path_0);
    static const std::string& get_base_path();
    static void               set_default_compatibility(NrpnCompatibility compat);

    void init(const char* name_0);  // [main]
    bool init_check() const { return _init_flag; }
    void restore() { _init_flag = false; }

    NrpnCompatibility get_nrpn_compatibility() const  // [any]
    {
        return NrpnCompatibility(_nrpn_compat.load(std::memory_order_relaxed));
    }
    AutobindMode get_autobind_mode() const  // [any]
    {
        return AutobindMode(_autobind_mode.load(std::memory_order_relaxed));
    }

    // [main] Write the key, then adopt the value only when the write succeeded.
    void set_nrpn_compatibility(NrpnCompatibility compat) { do_set_nrpn_compatibility(compat); }
    void set_autobind_mode(AutobindMode mode) { do_set_autobind_mode(mode); }

    void init_nrpn_compatibility(const char* name_0);
    void init_autobind_mode();

protected:
    virtual void do_set_nrpn_compatibility(NrpnCompatibility compat);
    virtual void do_set_autobind_mode(AutobindMode mode);

private:
    // 0 or 1 when the key holds "0" or "1", -1 when missing, unreadable or anything else.
    static int  read_flag_key(const std::string& path, const char* key_0);
    static bool write_flag_key(const std::string& path, const char* key_0, int val);

    std::atomic<int> _nrpn_compat;
    std::atomic<int> _autobind_mode{AutobindMode_CONTINUE};
    bool             _init_flag = false;
    std::string      _path;  // of the NRPN compatibility key
};

}  // namespace mppi
