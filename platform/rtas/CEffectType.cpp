/*
 * Describes one plug-in configuration and creates its processes. Setters fill in names, stem
 * formats, gestalts and the creator; the getters and CreateProcess then read them, without any
 * locking.
 */
#include "rtas/CEffectType.h"

#include <algorithm>
#include <cstring>

CEffectType::CEffectType(OSType type_id, OSType product_id, uint32_t category)
    : _type_id(type_id), _product_id(product_id), _category(category)
{
}

void CEffectType::DefineTypeNames(const char* names_ptr)
{
    // A null pointer counts as no names, since a std::string cannot be built from null.
    _names = (names_ptr != nullptr) ? names_ptr : "";
}

void CEffectType::DefineStemFormats(int32_t input_format, int32_t output_format,
                                    int32_t third_format) noexcept
{
    _input_format  = input_format;
    _output_format = output_format;
    _third_format  = third_format;
}

void CEffectType::AttachEffectProcessCreator(EffectProcessCreator creator,
                                             void*                context_ptr) noexcept
{
    // The creator takes no arguments, so the context is only kept for GetCreatorContext.
    _creator             = creator;
    _creator_context_ptr = context_ptr;
}

void CEffectType::AddGestalt(int32_t gestalt) { _gestalt_arr.push_back(gestalt); }

bool CEffectType::HasGestalt(int32_t gestalt) const noexcept
{
    return std::find(_gestalt_arr.begin(), _gestalt_arr.end(), gestalt) != _gestalt_arr.end();
}

void CEffectType::GetProcessTypeName(int32_t max_len, unsigned char* name_ptr) const noexcept
{
    if (name_ptr == nullptr) { return; }
    // Names are separated by newlines; without one, find gives npos and the minimum is the whole
    // length. "Gain\nGn" with max_len 3 yields the length byte 3 and then "Gai", with no
    // terminating zero.
    size_t len  = std::min(_names.find('\n'), _names.size());
    len         = std::min(len, size_t(MAX_TYPE_NAME_LEN));
    // Raised to 0 before the cast, as a negative max_len would turn into a huge size.
    len         = std::min(len, size_t(std::max(max_len, int32_t(0))));
    name_ptr[0] = static_cast<unsigned char>(len);
    std::memcpy(name_ptr + 1, _names.data(), len);
}

CEffectProcess* CEffectType::CreateProcess() const
{
    return (_creator != nullptr) ? _creator() : nullptr;
}

int32_t CEffectType::channels_of(int32_t stem_format) noexcept
{
    switch (stem_format)
    {
    case ePlugIn_StemFormat_Mono: return 1;
    case ePlugIn_StemFormat_Stereo: return 2;
    default: return 0;
    }
}
