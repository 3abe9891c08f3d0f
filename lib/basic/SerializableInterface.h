#pragma once

// Objects that write themselves into a byte image and read themselves back. Images write
// multi-byte numbers big-endian, so they are the same on every processor.

namespace basic
{

class SerializableInterface
{
public:
    virtual ~SerializableInterface() = default;

    // Reads an image written by write_to_memory. len is the number of bytes available at
    // src_ptr: an image that does not fit is refused with a non-zero code, never read past.
    virtual int read_from_memory(const unsigned char* src_ptr, long len) = 0;
    // Writes get_object_size() bytes at dst_ptr; 0, or an error code.
    virtual int  write_to_memory(unsigned char* dst_ptr) const = 0;
    virtual long get_object_size() const                       = 0;
};

}  // namespace basic
