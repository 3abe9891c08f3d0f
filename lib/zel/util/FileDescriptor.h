/*
 * Holds the description of one item as plain values that are set by the constructor and read
 * through getters. Attributes arrive as one combined word but are stored as separate booleans.
 */
#pragma once

#include "zel/sys/UtcTime.h"

#include <string>

namespace zel::util
{

// Name, dates, length and flags of one folder entry or referenced item.
class FileDescriptor
{
public:
    // Each value is a single bit, so flags can be combined with | and tested with &. A new flag
    // needs the next free power of two, plus a line in both the constructor and make_flags().
    enum Flag : long
    {
        Flag_DIRECTORY = 1,
        Flag_READ_ONLY = 2,
        Flag_HIDDEN    = 4,
        Flag_SYSTEM    = 8
    };

    FileDescriptor(const std::string& name, const sys::UtcTime& creation,
                   const sys::UtcTime& modification, long long length, long flags);
    FileDescriptor(const FileDescriptor& other)            = default;
    FileDescriptor& operator=(const FileDescriptor& other) = default;
    virtual ~FileDescriptor()                              = default;

    std::string         get_name() const { return _name; }
    // The two date getters refer to members, so the result is valid only while this object lives;
    // get_name() returns a copy.
    const sys::UtcTime& get_creation_date() const noexcept { return _creation; }
    const sys::UtcTime& get_modification_date() const noexcept { return _modification; }
    long long           get_length() const noexcept { return _length; }
    bool                is_directory() const noexcept { return _directory_flag; }
    bool                is_read_only() const noexcept { return _read_only_flag; }
    bool                is_hidden() const noexcept { return _hidden_flag; }
    bool                is_system() const noexcept { return _system_flag; }

    static long make_flags(bool directory, bool read_only, bool hidden, bool system) noexcept;

private:
    std::string  _name;
    sys::UtcTime _creation;
    sys::UtcTime _modification;
    long long    _length         = 0;
    bool         _directory_flag = false;
    bool         _read_only_flag = false;
    bool         _hidden_flag    = false;
    bool         _system_flag    = false;
};

}  // namespace zel::util
