#pragma once

#include "basic/SerializableInterface.h"

class StateChunkOwnerInterface;

// Writes and reads the plug-in state image for its owner, the DSP part. The image is always
// get_object_size() bytes: the chunks, then zeros, so a reader never finds stale bytes as
// chunks. Reading is bounded by the length given (and the maximum size) and by each chunk.
// [main]
class StateChunkSerializer : public basic::SerializableInterface
{
public:
    // write_to_memory result besides the image writers' codes
    static constexpr int ERR_TOO_LARGE = -5;  // a program or bank too large for the image

    explicit StateChunkSerializer(StateChunkOwnerInterface& owner) noexcept : _owner(owner) {}

    // 0, the parser's code, -1 for a missing "Bank" or "Malv" chunk, the bank reader's code,
    // or the program reader's code once the bank and settings are applied.
    int  read_from_memory(const unsigned char* src_ptr, long len) override;
    int  write_to_memory(unsigned char* dst_ptr) const override;
    long get_object_size() const override;

private:
    void read_malv(const unsigned char* data_ptr);

    StateChunkOwnerInterface& _owner;
};
