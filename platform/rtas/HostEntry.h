#pragma once

#include "rtas/RtasHostApi.h"

class CEffectProcess;

namespace rtas
{

// The table behind the bundle's one exported entry; bundle_id is the identifier the build gave the
// bundle. Null when the host speaks another version of the table.
const RtasEntryTable* get_entry_table(uint32_t    host_api_version,
                                      const char* bundle_id_ptr) noexcept;

// The library process behind an instance of the table, for a program that links the plug-in's
// code and looks into its state (benchmarks checking their set-up); null for null.
CEffectProcess* get_process(RtasInstance* inst_ptr) noexcept;

}  // namespace rtas
