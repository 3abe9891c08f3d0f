/*
 * Keeps two MIDI options in memory in step with a persistent key store. init() reads each key; a
 * missing or unusable one is replaced by writing out the value currently held. Setters go through
 * the same write path, and the atomic changes only once the key is stored. The NRPN option lives
 * under the base path plus the name given to init(), while the autobind mode sits directly under
 * the base path and is thus shared by all names.
 */
#include "mppi/midi/PersistentMidiSettings.h"

#include "basic/fnc.h"
#include "sys/PersistentKeyList.h"

#include <stdexcept>

namespace mppi
{

namespace
{

// Process-wide values; nothing in this product changes them, and they are read at construction.
std::string& base_path()
{
    static std::string path = "Vantrel";
    return path;
}

// Consulted only by the constructor, so a new default leaves existing objects as they are.
std::atomic<int>& default_compat()
{
    static std::atomic<int> compat{PersistentMidiSettings::NrpnCompatibility_STANDARD};
    return compat;
}

}  // namespace

PersistentMidiSettings::PersistentMidiSettings()
    : _nrpn_compat(default_compat().load(std::memory_order_relaxed))
{
}

void PersistentMidiSettings::set_base_path(const char* path_0)
{
    // A null path leaves the current base path in place.
    if (path_0 != nullptr) { base_path() = path_0; }
}

const std::string& PersistentMidiSettings::get_base_path() { return base_path(); }

void PersistentMidiSettings::set_default_compatibility(NrpnCompatibility compat)
{
    default_compat().store(compat, std::memory_order_relaxed);
}

void PersistentMidiSettings::init(const char* name_0)
{
    init_nrpn_compatibility(name_0);
    init_autobind_mode();
    _init_flag = true;
}

void PersistentMidiSettings::init_nrpn_compatibility(const char* name_0)
{
    // Set before anything else because do_set_nrpn_compatibility() writes to _path. With base path
    // "A" and name "B" the key goes under "A/B"; a null name gives "A/".
    _path         = base_path() + "/" + ((name_0 != nullptr) ? name_0 : "");
    const int val = read_flag_key(_path, _key_nrpn_compat);
    if (val >= 0) { _nrpn_compat.store(val, std::memory_order_relaxed); }
    else { do_set_nrpn_compatibility(get_nrpn_compatibility()); }
}

void PersistentMidiSettings::init_autobind_mode()
{
    const int val = read_flag_key(base_path(), _key_autobind);
    // The value goes straight to the atomic here: passing it through the setter would write back
    // what was just read.
    if (val >= 0) { _autobind_mode.store(val, std::memory_order_relaxed); }
    else { do_set_autobind_mode(get_autobind_mode()); }
}

void PersistentMidiSettings::do_set_nrpn_compatibility(NrpnCompatibility compat)
{
    if (write_flag_key(_path, _key_nrpn_compat, compat))
    {
        _nrpn_compat.store(compat, std::memory_order_relaxed);
    }
}

void PersistentMidiSettings::do_set_autobind_mode(AutobindMode mode)
{
    if (write_flag_key(base_path(), _key_autobind, mode))
    {
        _autobind_mode.store(mode, std::memory_order_relaxed);
    }
}

int PersistentMidiSettings::read_flag_key(const std::string& path, const char* key_0)
{
    std::string val;
    try
    {
        // An exception from opening the store or from the lookup ends up as -1, as does a negative
        // result from get_key().
        sys::PersistentKeyList keys(path, true);
        if (keys.get_key(key_0, val) < 0) { return -1; }
    }
    catch (const std::runtime_error&)
    {
        return -1;  // treated as missing: the current value is written back
    }
    // strcmp_ci() is true when the strings match, the reverse of strcmp().
    if (basic::strcmp_ci(val.c_str(), "0")) { return 0; }
    if (basic::strcmp_ci(val.c_str(), "1")) { return 1; }
    return -1;
}

bool PersistentMidiSettings::write_flag_key(const std::string& path, const char* key_0, int val)
{
    try
    {
        sys::PersistentKeyList keys(path, true);
        return keys.set_key(key_0, (val != 0) ? "1" : "0") >= 0;
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
}

}  // namespace mppi
