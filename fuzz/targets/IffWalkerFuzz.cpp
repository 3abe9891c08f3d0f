// Chunk images from files and host state: a walk must stay inside the buffer whatever the sizes
// say. Every byte of every chunk handed out is read, so an overrun shows under the sanitizer.
#include "basic/IffChunk.h"

#include <cstddef>
#include <cstdint>

namespace
{

unsigned walk(basic::IffWalker walker, int depth)
{
    unsigned sum = 0;
    for (; !walker.is_end(); walker.next())
    {
        const basic::IffChunk* chunk_ptr = walker.get_chunk();
        if (chunk_ptr == nullptr) { break; }
        const unsigned char* data_ptr = chunk_ptr->get_data();
        for (std::size_t k = 0; k < walker.get_data_len(); ++k) sum += data_ptr[k];
        if (depth < 8) { sum += walk(walker.enter(), depth + 1); }
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    volatile unsigned sink = walk(basic::IffWalker(data, size), 0);
    basic::IffWalker  finder(data, size);
    sink = sink + (finder.find("Bank") != nullptr ? 1u : 0u);
    (void)sink;
    return 0;
}
