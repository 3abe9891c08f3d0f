/*
 * Orders folder entries through their indexes in a list, for use as a sort predicate, and compares
 * names without regard to case, one decoded character at a time.
 */
#include "mppi/core/prog/FileNamePredicateCi.h"

#include "zel/txt/unicode/CharData.h"
#include "zel/txt/utf8/Codec8.h"

namespace mppi
{

namespace
{

// Next character in upper case; 0 at the end. pos moves past it.
zel::txt::unicode::Char next_upper(const std::string& name, size_t& pos)
{
    if (pos >= name.size()) { return 0; }
    zel::txt::unicode::Char c   = 0;
    int                     len = 0;
    if (zel::txt::utf8::Codec8::decode_char(c, name.c_str() + pos, len) != 0 || len <= 0)
    {
        // A byte that does not decode counts as one character of its own value, so pos still
        // advances and the comparison loop ends.
        c   = zel::txt::unicode::Char(static_cast<unsigned char>(name[pos]));
        len = 1;
    }
    pos += size_t(len);
    return zel::txt::unicode::CharData::to_upper(c);
}

}  // namespace

int FileNamePredicateCi::compare_ci(const std::string& name_1, const std::string& name_2)
{
    size_t pos_1 = 0;
    size_t pos_2 = 0;
    while (true)
    {
        const zel::txt::unicode::Char c_1 = next_upper(name_1, pos_1);
        const zel::txt::unicode::Char c_2 = next_upper(name_2, pos_2);
        // The end of a name yields 0, below other characters, so "ab" sorts before "abc".
        if (c_1 != c_2) { return (c_1 < c_2) ? -1 : 1; }
        if (c_1 == 0) { return 0; }
    }
}

bool FileNamePredicateCi::operator()(long idx_1, long idx_2) const
{
    const zel::util::FileDescriptor& fd_1 = _list[size_t(idx_1)];
    const zel::util::FileDescriptor& fd_2 = _list[size_t(idx_2)];
    if (fd_1.is_directory() != fd_2.is_directory()) { return !fd_1.is_directory(); }
    const std::string name_1 = fd_1.get_name();
    const std::string name_2 = fd_2.get_name();
    const int         cmp    = compare_ci(name_1, name_2);
    if (cmp != 0) { return cmp < 0; }
    // "A.x" and "a.x" tie above; their first bytes, 0x41 and 0x61, put "A.x" first.
    return name_1 < name_2;
}

}  // namespace mppi
