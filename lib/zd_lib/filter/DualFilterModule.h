#pragma once

#include "zd_lib/filter/FilterType.h"

namespace zd_lib
{

// Two filter modules; a type change cross-fades from the one heard to the other over XFADE_LEN
// samples, so it never clicks. Each dual module has its own cross-fade scratch, so modules on
// different threads do not meet. Audio thread, except construction and set_sample_freq.
template <class FM> class DualFilterModule
{
public:
    static constexpr int XFADE_LEN = 128;  // samples

    DualFilterModule()                                   = default;
    virtual ~DualFilterModule()                          = default;
    DualFilterModule(const DualFilterModule&)            = delete;
    DualFilterModule& operator=(const DualFilterModule&) = delete;

    void set_sample_freq(float fs);
    void set_freq(float freq) noexcept;
    void set_reso(float reso) noexcept;
    void set_fatness(float fatness) noexcept;
    // Compared with the type heard once any running cross-fade has ended; that type itself
    // drops a waiting request.
    void set_type(FilterType type) noexcept;
    void update_filter() noexcept;
    void clear_buffers() noexcept;  // the cross-fade state is kept
    // Ends a cross-fade and takes a waiting type at once, from cleared memory: after a reset
    // there is no sound to fade from.
    void settle_type() noexcept;
    // dst may be src; any block length.
    void process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    // One stretch of the cross-fade, nbr_spl <= XFADE_LEN - position.
    void process_block_xfade(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;

    const FM&  use_module(int idx) const noexcept { return _module_arr[idx]; }
    int        get_cur_index() const noexcept { return _cur; }
    bool       is_change_pending() const noexcept { return _change_pending_flag; }
    FilterType get_requested_type() const noexcept { return _requested_type; }
    bool       is_xfading() const noexcept { return _xfade_flag; }
    int        get_xfade_pos() const noexcept { return _xfade_pos; }

private:
    FM         _module_arr[2];
    bool       _change_pending_flag          = false;
    FilterType _requested_type               = -1;
    bool       _xfade_flag                   = false;
    int        _xfade_pos                    = XFADE_LEN;  // samples done
    int        _cur                          = 0;          // module heard
    int        _other                        = 1;          // always 1 - _cur
    alignas(16) float _buf_arr[2][XFADE_LEN] = {};
};

}  // namespace zd_lib
