#pragma once

#include "dsp/fft/ConvolverFFT.h"

#include <array>
#include <cstdint>
#include <vector>

namespace dsp
{

// Fills the mip levels of a sample: level k + 1 is level k through a 129-tap half-band low-pass,
// decimated by 2. The source is read once, sequentially, from well before index 0 to well past
// the end, and each level is produced while the one above streams through eight cascaded FFT
// convolvers, so what the source returns outside 0 .. len - 1 fills the guard zones. Lives for
// one load on the background thread.
template <class SD> class SampleMipMapper
{
public:
    using DataType = typename SD::DataType;

    // The sample source. Results: 0, or a negative error code that ends the build.
    class SampleProviderInterface
    {
    public:
        // Next get_block() starts at this index; any index, also before 0 and past the end.
        virtual int restart(long pos)                        = 0;
        virtual int get_block(float dst_ptr[], long nbr_spl) = 0;
        // Converts to the table format (store_block_16() for 16-bit tables).
        virtual int store_block(DataType dst_ptr[], const float src_ptr[], long nbr_spl) = 0;
        virtual int stop()                 = 0;  // once, at the end of every build
        virtual ~SampleProviderInterface() = default;
    };

    static constexpr int  NBR_TAPS  = 129;
    static constexpr long START_POS = -593 * 128;  // warm-up of the eight stages

    // floor(x * 32768 + 0.5), clamped to 16 bits; NaN (a damaged file) becomes 0.
    static void store_block_16(short dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;

    void make_filter();
    // Builds the filter first if make_filter() was not called.
    int build_mipmaps(SD& data, SampleProviderInterface& provider);

    long get_block_len() const noexcept { return _block_len; }

private:
    // Windows seen lately by each convolver and their outputs. An output depends on its
    // window alone, and a looped source repeats whole windows (a short cycle after a few
    // blocks), so a window seen again costs a comparison instead of the transforms.
    static constexpr int MEMO_SIZE = 8;

    struct Stage
    {
        ConvolverFFT       conv;
        long               pos  = 0;  // level index of the first sample of the held block
        long               fill = 0;  // samples in that block so far
        long               lo   = 0;  // stored indices: lo .. hi - 1
        long               hi   = 0;
        std::vector<float> memo_win;  // MEMO_SIZE windows of the FFT length
        std::vector<float> memo_out;  // MEMO_SIZE outputs of half a block
        int                memo_nbr  = 0;
        int                memo_next = 0;
    };

    long prepare_buffers();
    // The stage's block through its filter, every other output into dst.
    void filter_block(Stage& s, float dst_ptr[]);
    void store_data_into_tables(int stage);
    int  end_build(int ret);

    SD*                               _data_ptr     = nullptr;
    SampleProviderInterface*          _provider_ptr = nullptr;
    std::array<Stage, SD::NBR_LEVELS> _stage_arr;
    long                              _block_len = 0;
};

// The provider of a sample loader: it also learns the path and channel of the file to read.
template <class SD>
class SplLoadMonoSpInterface : public SampleMipMapper<SD>::SampleProviderInterface
{
public:
    void set_info(const char* path_0, int chn) { do_set_info(path_0, chn); }

protected:
    virtual void do_set_info(const char* path_0, int chn) = 0;
};

}  // namespace dsp
