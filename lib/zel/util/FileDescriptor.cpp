/*
 * Splits a flag word into separate booleans when a descriptor is built, and make_flags() packs
 * such booleans back into a word.
 */
#include "zel/util/FileDescriptor.h"

namespace zel::util
{

FileDescriptor::FileDescriptor(const std::string& name, const sys::UtcTime& creation,
                               const sys::UtcTime& modification, long long length, long flags)
    : _name(name), _creation(creation), _modification(modification), _length(length),
      _directory_flag((flags & Flag_DIRECTORY) != 0),
      _read_only_flag((flags & Flag_READ_ONLY) != 0), _hidden_flag((flags & Flag_HIDDEN) != 0),
      _system_flag((flags & Flag_SYSTEM) != 0)
{
}

// Undoes the split done by the constructor: a read-only directory gives 1 | 2 = 3. Bits other than
// the four known ones are dropped on such a round trip.
long FileDescriptor::make_flags(bool directory, bool read_only, bool hidden, bool system) noexcept
{
    return (directory ? long(Flag_DIRECTORY) : 0L) | (read_only ? long(Flag_READ_ONLY) : 0L) |
           (hidden ? long(Flag_HIDDEN) : 0L) | (system ? long(Flag_SYSTEM) : 0L);
}

}  // namespace zel::util
