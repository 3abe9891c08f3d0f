#pragma once

#include <cstdint>
#include <string>

namespace mppi
{

// Maker and product identity of the plug-in, one read-only record for the whole process.
class PluginInfo
{
public:
    // The unsigned 32-bit number whose most significant byte is the first character.
    static constexpr uint32_t make_fcc(const char (&txt)[5]) noexcept
    {
        return (uint32_t(uint8_t(txt[0])) << 24) | (uint32_t(uint8_t(txt[1])) << 16) |
               (uint32_t(uint8_t(txt[2])) << 8) | uint32_t(uint8_t(txt[3]));
    }

    virtual ~PluginInfo()                    = default;
    PluginInfo(const PluginInfo&)            = delete;
    PluginInfo& operator=(const PluginInfo&) = delete;

    static const PluginInfo& use_instance();  // [any]

    uint32_t           company_fcc_id() const noexcept { return _company_fcc_id; }
    uint32_t           company_fcc_id_rtas() const noexcept { return _company_fcc_id_rtas; }
    const std::string& company_name() const noexcept { return _company_name; }
    const std::string& rtas_company_name() const noexcept { return _rtas_company_name; }
    uint32_t           plugin_fcc_id() const noexcept { return _plugin_fcc_id; }
    const std::string& plugin_path() const noexcept { return _plugin_path; }
    const std::string& plugin_name() const noexcept { return _plugin_name; }
    int32_t            plugin_type() const noexcept { return _plugin_type; }
    uint32_t           version_au() const noexcept { return _version_au; }
    int32_t            version_int() const noexcept { return _version_int; }
    float              version_float() const noexcept { return _version_float; }
    bool               is_au_automation_old() const noexcept { return _is_au_automation_old; }
    bool               is_preset_shared() const noexcept { return _is_preset_shared; }
    bool               is_nrpn_erroneous() const noexcept { return _is_nrpn_erroneous; }

private:
    PluginInfo() = default;

    const uint32_t    _company_fcc_id      = make_fcc("Vntl");
    const uint32_t    _company_fcc_id_rtas = make_fcc("Vntl");
    const std::string _company_name        = "Vantrel";
    // Long and short maker name, each ended by a line feed, as the host library wants them.
    const std::string _rtas_company_name = "Vantrel\nVntl\n";
    const uint32_t    _plugin_fcc_id     = make_fcc("TSRN");
    const std::string _plugin_path       = "Vantrel/Tessaron";
    const std::string _plugin_name       = "TessaronVX";
    const int32_t     _plugin_type       = 1;
    // Major, minor and patch in the three low bytes, most significant first.
    const uint32_t _version_au           = (1u << 16) | (2u << 8) | 3u;
    const int32_t  _version_int          = 123;
    const float    _version_float        = 1.23f;
    const bool     _is_au_automation_old = true;
    const bool     _is_preset_shared     = true;
    const bool     _is_nrpn_erroneous    = false;
};

}  // namespace mppi
