#pragma once

// Types and codes shared by the plug-in library and the plug-ins built on it.

#include <cstddef>
#include <cstdint>

using OSType          = uint32_t;  // four-character code, first character in the top byte
using ComponentResult = int32_t;

inline constexpr OSType make_os_type(const char (&txt)[5]) noexcept
{
    return (OSType(uint8_t(txt[0])) << 24) | (OSType(uint8_t(txt[1])) << 16) |
           (OSType(uint8_t(txt[2])) << 8) | OSType(uint8_t(txt[3]));
}

namespace rtas
{

inline constexpr ComponentResult NO_ERR = 0;
// Answer of the default chunk operations to a chunk the process did not handle.
inline constexpr ComponentResult ERR_CHUNK_NOT_FOUND = -20002;
inline constexpr ComponentResult ERR_BAD_PARAM       = -20003;
// The host's view of a record the process answered but could not read (set_chunk).
inline constexpr ComponentResult ERR_CHUNK_REFUSED = -20004;
inline constexpr ComponentResult ERR_MIDI_LOG_IN     = -20010;
inline constexpr ComponentResult ERR_INIT_FAILED     = -20020;
inline constexpr ComponentResult ERR_EXCEPTION       = -20030;  // something escaped the plug-in
// The process cannot say (get_missing_samples): not the same as nothing to say.
inline constexpr ComponentResult ERR_NOT_TOLD = -20040;

// The Library folder and the audio components folder of the local domain.
inline constexpr short  LOCAL_DOMAIN           = -32765;
inline constexpr OSType FOLDER_LIBRARY         = make_os_type("dlib");
inline constexpr OSType FOLDER_AUDIO_COMPONENT = make_os_type("acmp");
inline constexpr int    ERR_FOLDER_NOT_FOUND   = -43;

inline constexpr int CHUNK_HEADER_SIZE = 56;

}  // namespace rtas

enum EPlugIn_StemFormat : int32_t
{
    ePlugIn_StemFormat_Mono   = 0,
    ePlugIn_StemFormat_Stereo = 1
};

// A point in a plug-in view, vertical coordinate first.
struct Point
{
    short v;
    short h;
};

// One MIDI message from the host: a system-exclusive message longer than the byte array comes as
// several packets, the first beginning with 0xF0.
struct DirectMidiPacket
{
    static constexpr uint32_t MAX_BYTES = 256;

    uint32_t      mTimestamp       = 0;  // sample offset into the next rendered block
    uint32_t      mLength          = 0;  // bytes used in mData
    unsigned char mData[MAX_BYTES] = {};
};

// A chunk record as the host stores it: a 56-byte header, then the process's bytes.
struct SFicPlugInChunk
{
    int32_t       fSize;  // header and data, in bytes, host byte order
    int32_t       fVersion;
    uint32_t      fManufacturerID;
    uint32_t      fProductID;
    uint32_t      fTypeID;
    uint32_t      fChunkID;
    char          fName[32];
    unsigned char fData[1];  // the process's bytes start here
};
static_assert(offsetof(SFicPlugInChunk, fSize) == 0);
static_assert(offsetof(SFicPlugInChunk, fData) == rtas::CHUNK_HEADER_SIZE);

// Copies a length-prefixed text into a zero-terminated one; dst may be src.
char* p2cstrcpy(char* dst_ptr, const unsigned char* src_ptr) noexcept;
