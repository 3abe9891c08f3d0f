#pragma once

// Set of element indices 0..n-1, one bit per element (least significant bit first), with a
// cursor that visits the active elements in ascending order:
//     s.start(); while (s.end()) { use(s.get_cur_pos()); s.next(); }
// end() is the condition to go on. Indices and ranges are not checked.

#include <cstddef>
#include <vector>

namespace basic
{

class Subset
{
public:
    virtual ~Subset() = default;

    void set_nbr_elt(long n);  // all elements inactive; the cursor stays
    long get_nbr_elt() const noexcept { return _nbr_elt; }

    bool is_active(long idx) const noexcept
    {
        return ((_bit_arr[std::size_t(idx >> 3)] >> (idx & 7)) & 1) != 0;
    }
    void activate_elt(long idx) noexcept { set_elt(idx, true); }
    void deactivate_elt(long idx) noexcept { set_elt(idx, false); }
    void set_elt(long idx, bool active_flag) noexcept;

    void activate_range(long first, long nbr) noexcept { set_range(first, nbr, true); }
    void deactivate_range(long first, long nbr) noexcept { set_range(first, nbr, false); }
    void set_range(long first, long nbr, bool active_flag) noexcept;

    // Whole bytes, so the spare bits of the last byte follow; they never count as elements.
    void activate_all() noexcept { set_all(true); }
    void deactivate_all() noexcept { set_all(false); }
    void set_all(bool active_flag) noexcept;

    void start() noexcept { search_from(0); }
    void next() noexcept { search_from(_cur_pos + 1); }
    bool end() const noexcept { return _cur_pos >= 0; }
    long get_cur_pos() const noexcept { return _cur_pos; }

private:
    void search_from(long pos) noexcept;

    std::vector<unsigned char> _bit_arr;
    long                       _nbr_elt = 0;
    long                       _cur_pos = -1;
};

}  // namespace basic
