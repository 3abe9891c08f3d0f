#pragma once

#include "rtas/RtasHostApi.h"

namespace rtas
{

// The table behind the bundle's one exported entry; bundle_id is the identifier the build gave the
// bundle. Null when the host speaks another version of the table.
const RtasEntryTable* get_entry_table(uint32_t    host_api_version,
                                      const char* bundle_id_ptr) noexcept;

}  // namespace rtas
