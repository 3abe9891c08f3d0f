#pragma once

#include "rtas/CEffectType.h"
#include "rtas/RtasTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the library keeps of a loaded plug-in. [main]
class CProcessGroupInterface
{
public:
    virtual ~CProcessGroupInterface() = default;
    virtual void Initialize()         = 0;
};

class CProcessGroup : public CProcessGroupInterface
{
public:
    // Defined by the plug-in: its group, or null when it cannot be made. Called once per load.
    static CProcessGroupInterface* CreateProcessGroup();

    // Makes the plug-in's resources current and answers the file that was current before.
    static short UseResourceFile() noexcept;
    static void  RestoreResourceFile(short prev_file) noexcept;
};

class CDSPProcessGroup : public CProcessGroup
{
public:
    // Runs CreateEffectTypes.
    void Initialize() override;

protected:
    virtual void CreateEffectTypes() {}
};

class CEffectGroup : public CDSPProcessGroup
{
public:
    CEffectGroup()                               = default;
    CEffectGroup(const CEffectGroup&)            = delete;
    CEffectGroup& operator=(const CEffectGroup&) = delete;

    // names: the same name at decreasing lengths, each followed or separated by a line feed.
    void DefinePlugInNamesAndVersion(const char* names_ptr, int32_t version);
    void DefineManufacturerNamesAndID(const char* names_ptr, OSType maker_id);
    void AddGestalt(int32_t gestalt);
    // Takes ownership; types are offered in the order added. A null type is ignored.
    void AddEffectType(CEffectType* type_ptr);

    const std::string& GetPlugInNames() const noexcept { return _names; }
    int32_t            GetVersion() const noexcept { return _version; }
    const std::string& GetManufacturerNames() const noexcept { return _maker_names; }
    OSType             GetManufacturerID() const noexcept { return _maker_id; }
    bool               HasGestalt(int32_t gestalt) const noexcept;
    int                GetNumTypes() const noexcept { return int(_type_arr.size()); }
    CEffectType*       GetType(int pos) const noexcept;  // null when out of range

    static std::string first_name(const std::string& names);

private:
    std::string                               _names;
    int32_t                                   _version = 0;
    std::string                               _maker_names;
    OSType                                    _maker_id = 0;
    std::vector<int32_t>                      _gestalt_arr;
    std::vector<std::unique_ptr<CEffectType>> _type_arr;
};

// A group whose processes take MIDI.
class CEffectGroupMIDI : public virtual CEffectGroup
{
};

namespace rtas
{
inline constexpr short HOST_RESOURCE_FILE   = 0;
inline constexpr short PLUGIN_RESOURCE_FILE = 1;
short                  get_current_resource_file() noexcept;  // for tests
}  // namespace rtas
