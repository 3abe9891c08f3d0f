/*
 * Records what a plug-in declares about itself and tracks which resource file is current.
 * Initialize runs the plug-in's CreateEffectTypes, which can fill the group through AddEffectType.
 * The current file is one process-wide value, so each UseResourceFile should be paired with
 * RestoreResourceFile, given the number it returned.
 */
#include "rtas/CProcessGroup.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<short> current_resource_file{rtas::HOST_RESOURCE_FILE};
}

short rtas::get_current_resource_file() noexcept { return current_resource_file.load(); }

short CProcessGroup::UseResourceFile() noexcept
{
    // Swapping in one atomic step returns exactly the value replaced; nested uses unwind correctly
    // if restored in reverse order.
    return current_resource_file.exchange(rtas::PLUGIN_RESOURCE_FILE);
}

void CProcessGroup::RestoreResourceFile(short prev_file) noexcept
{
    current_resource_file.store(prev_file);
}

// A second call would run CreateEffectTypes again, and AddEffectType does not look for duplicates.
void CDSPProcessGroup::Initialize() { CreateEffectTypes(); }

void CEffectGroup::DefinePlugInNamesAndVersion(const char* names_ptr, int32_t version)
{
    _names   = (names_ptr != nullptr) ? names_ptr : "";
    _version = version;
}

void CEffectGroup::DefineManufacturerNamesAndID(const char* names_ptr, OSType maker_id)
{
    _maker_names = (names_ptr != nullptr) ? names_ptr : "";
    _maker_id    = maker_id;
}

void CEffectGroup::AddGestalt(int32_t gestalt) { _gestalt_arr.push_back(gestalt); }

bool CEffectGroup::HasGestalt(int32_t gestalt) const noexcept
{
    return std::find(_gestalt_arr.begin(), _gestalt_arr.end(), gestalt) != _gestalt_arr.end();
}

void CEffectGroup::AddEffectType(CEffectType* type_ptr)
{
    if (type_ptr == nullptr) { return; }
    std::unique_ptr<CEffectType> owned(type_ptr);
    _type_arr.push_back(std::move(owned));
}

CEffectType* CEffectGroup::GetType(int pos) const noexcept
{
    return (pos >= 0 && pos < GetNumTypes()) ? _type_arr[size_t(pos)].get() : nullptr;
}

std::string CEffectGroup::first_name(const std::string& names)
{
    // "Long name\nLong" gives "Long name"; an empty string stays empty.
    return names.substr(0, names.find('\n'));
}
