// Settings text from files: the reader must return a code or a tree, never crash; a tree it
// accepts is written back and must read again as the same tree. A quoted empty name ("" = 1) is
// a valid key in memory that the writer refuses, so the writer may throw here.
#include "basic/conf/ConfKeyFactory.h"
#include "basic/conf/ConfKeyInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string                        txt(reinterpret_cast<const char*>(data), size);
    basic::ConfKeyFactory                    reader;
    std::unique_ptr<basic::ConfKeyInterface> key;
    try
    {
        key.reset(reader.create_key(txt));
    }
    catch (const std::runtime_error&)
    {
        return 0;  // a key name holding a path delimiter
    }
    if (key && reader.get_last_error() == 0)
    {
        std::string out;
        try
        {
            key->write_to_string(out);
        }
        catch (const std::runtime_error&)
        {
            return 0;
        }
        // What the writer makes reads back whole and writes the same text again.
        std::unique_ptr<basic::ConfKeyInterface> again(reader.create_key(out));
        if (!again || reader.get_last_error() != 0) { std::abort(); }
        std::string out_again;
        again->write_to_string(out_again);
        if (out_again != out) { std::abort(); }
    }
    return 0;
}
