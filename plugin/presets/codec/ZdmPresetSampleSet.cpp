/*
 * Bounded copies into and out of the fixed name buffer, where a null name is stored as an empty
 * one.
 */
#include "presets/codec/ZdmPresetSampleSet.h"

#include "basic/fnc.h"

#include <cstring>

void ZdmPresetSampleSet::get_name(char* txt_0, long len) const noexcept
{
    basic::strncpy_0(txt_0, _name_0, len);
}

void ZdmPresetSampleSet::set_name(const char* name_0) noexcept
{
    basic::strncpy_0(_name_0, (name_0 != nullptr) ? name_0 : "", NAME_SIZE);
}

long ZdmPresetSampleSet::get_name_len() const noexcept { return long(std::strlen(_name_0)); }
