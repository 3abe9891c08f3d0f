#include "dsp/osc/SampleMipMapper.h"

#include "dsp/fft/Float4Io.h"
#include "dsp/fft/WindowMaker.h"

#include "dsp/osc/SampleData.h"
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace dsp
{

template <class SD>
void SampleMipMapper<SD>::store_block_16(short dst_ptr[], const float src_ptr[],
                                         long nbr_spl) noexcept
{
    // Four at a time: clamping before the floor gives the same as after it, the bounds being
    // whole numbers, and the floor of a value within them is its truncation, less 1 where that
    // went up.
    const __m128d scale = _mm_set1_pd(32768);
    const __m128d half  = _mm_set1_pd(0.5);
    const __m128d lo    = _mm_set1_pd(-32768);
    const __m128d hi    = _mm_set1_pd(32767);
    const auto    conv  = [&](__m128d x)
    {
        const __m128d y    = _mm_add_pd(_mm_mul_pd(x, scale), half);
        const __m128d nan  = _mm_cmpunord_pd(y, y);
        const __m128d c    = _mm_min_pd(_mm_max_pd(y, lo), hi);  // NaN gives lo
        const __m128i t    = _mm_cvttpd_epi32(c);
        const __m128d up   = _mm_cmpgt_pd(_mm_cvtepi32_pd(t), c);
        const __m128i down = _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(3, 3, 2, 0));
        const __m128i keep = _mm_shuffle_epi32(_mm_castpd_si128(nan), _MM_SHUFFLE(3, 3, 2, 0));
        return _mm_andnot_si128(keep, _mm_add_epi32(t, down));  // two values in lanes 0, 1
    };
    long i = 0;
    for (; i + 4 <= nbr_spl; i += 4)
    {
        const __m128  x = load4(src_ptr + i);
        const __m128i a = conv(_mm_cvtps_pd(x));
        const __m128i b = conv(_mm_cvtps_pd(_mm_movehl_ps(x, x)));
        const __m128i v = _mm_packs_epi32(_mm_unpacklo_epi64(a, b), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst_ptr + i), v);
    }
    for (; i < nbr_spl; ++i)
    {
        // NaN would reach an integer conversion, which is undefined for it.
        if (std::isnan(src_ptr[i]))
        {
            dst_ptr[i] = 0;
            continue;
        }
        const double v = std::floor(static_cast<double>(src_ptr[i]) * 32768 + 0.5);
        dst_ptr[i]     = static_cast<short>((v < -32768) ? -32768 : (v > 32767) ? 32767 : v);
    }
}

// Windowed sinc at half the rate: every other tap is 0 and the centre tap 0.5, unity gain at DC.
template <class SD> void SampleMipMapper<SD>::make_filter()
{
    constexpr int centre         = NBR_TAPS / 2;
    double        sinc[NBR_TAPS] = {};
    sinc[centre]                 = 1;
    for (int m = 1; m < centre; m += 2)
    {
        const double x   = std::numbers::pi * m / 2;
        sinc[centre - m] = std::sin(x) / x;
        sinc[centre + m] = sinc[centre - m];
    }
    double win[NBR_TAPS];
    WindowMaker(WindowMaker::Type_BLACKMAN).process_block(win, NBR_TAPS);
    float imp[NBR_TAPS];
    for (int i = 0; i < NBR_TAPS; ++i) { imp[i] = static_cast<float>(sinc[i] * win[i] * 0.5); }

    // Every stage has the same filter: transformed once, one transform object for all.
    _stage_arr[0].conv.set_impulse(NBR_TAPS, imp);
    for (Stage& s : _stage_arr)
    {
        if (&s != &_stage_arr[0]) { s.conv.share_impulse(_stage_arr[0].conv); }
        s.memo_win.resize(size_t(MEMO_SIZE * s.conv.get_fft_len()));
        s.memo_out.resize(size_t(MEMO_SIZE * (s.conv.get_block_len() / 2)));
    }
    _block_len = _stage_arr[0].conv.get_block_len();
}

template <class SD> long SampleMipMapper<SD>::prepare_buffers()
{
    long pos = START_POS;
    for (int k = 0; k < SD::NBR_LEVELS; ++k)
    {
        Stage& s = _stage_arr[k];
        s.conv.clear_buffers();
        s.memo_nbr  = 0;
        s.memo_next = 0;
        s.pos       = pos;
        s.fill      = 0;
        s.lo        = -SD::GUARD_BEFORE;
        s.hi        = _data_ptr->get_len(k) + SD::GUARD_AFTER;
        pos         = (pos >> 1) - 32;  // the filter delays by 64 input samples
    }
    return (_data_ptr->get_len(SD::NBR_LEVELS - 1) + 595) * _block_len;
}

template <class SD> void SampleMipMapper<SD>::filter_block(Stage& s, float dst_ptr[])
{
    const long   n     = s.conv.get_fft_len();
    const long   m     = _block_len / 2;
    const float* win   = s.conv.get_window();
    uint32_t     first = 0;
    std::memcpy(&first, win, sizeof(first));
    for (int r = 0; r < s.memo_nbr; ++r)
    {
        // Bit for bit: the transforms give the same output for the same bits. The first value
        // alone tells most windows apart, without a call.
        const float* memo       = s.memo_win.data() + r * n;
        uint32_t     memo_first = 0;
        std::memcpy(&memo_first, memo, sizeof(memo_first));
        if (memo_first == first && std::memcmp(memo, win, size_t(n) * sizeof(float)) == 0)
        {
            std::copy_n(s.memo_out.data() + r * m, m, dst_ptr);
            s.conv.skip_block();
            return;
        }
    }
    std::copy_n(win, n, s.memo_win.data() + s.memo_next * n);
    s.conv.process_odd(dst_ptr);
    std::copy_n(dst_ptr, m, s.memo_out.data() + s.memo_next * m);
    s.memo_next = (s.memo_next + 1) % MEMO_SIZE;
    s.memo_nbr  = std::min(s.memo_nbr + 1, MEMO_SIZE);
}

template <class SD> void SampleMipMapper<SD>::store_data_into_tables(int stage)
{
    const Stage& s     = _stage_arr[stage];
    const long   begin = std::max(s.pos, s.lo);
    const long   end   = std::min(s.pos + s.fill, s.hi);
    if (begin < end)
    {
        _provider_ptr->store_block(_data_ptr->use_table(stage) + begin,
                                   s.conv.get_input_buffer() + (begin - s.pos), end - begin);
    }
}

template <class SD> int SampleMipMapper<SD>::end_build(int ret)
{
    _provider_ptr->stop();
    _data_ptr     = nullptr;
    _provider_ptr = nullptr;
    return ret;
}

template <class SD>
int SampleMipMapper<SD>::build_mipmaps(SD& data, SampleProviderInterface& provider)
{
    // Without a filter the blocks would be empty and stage 0 would never advance.
    if (_block_len <= 0) { make_filter(); }
    _data_ptr           = &data;
    _provider_ptr       = &provider;
    const long    total = prepare_buffers();
    constexpr int last  = SD::NBR_LEVELS - 1;

    int ret = provider.restart(START_POS);
    if (ret != 0) { return end_build(ret); }

    const long half = _block_len / 2;
    while (_stage_arr[0].pos < total)
    {
        Stage& s0 = _stage_arr[0];
        ret       = provider.get_block(s0.conv.get_input_buffer(), _block_len);
        if (ret != 0) { return end_build(ret); }
        s0.fill              = _block_len;
        const long end       = s0.pos + _block_len;
        const bool last_flag = (end >= total);  // flush everything down the cascade

        int k = 0;
        for (; k < last; ++k)
        {
            Stage& s = _stage_arr[k];
            if (s.fill < _block_len && !last_flag) { break; }
            if (s.fill > 0) { store_data_into_tables(k); }
            s.pos += s.fill;
            s.fill     = 0;
            Stage& nxt = _stage_arr[k + 1];
            filter_block(s, nxt.conv.get_input_buffer() + nxt.fill);
            nxt.fill += half;
        }
        Stage& sl = _stage_arr[last];
        if (k == last && (sl.fill >= _block_len || last_flag))
        {
            store_data_into_tables(last);
            sl.pos += sl.fill;
            sl.fill = 0;
        }
    }
    return end_build(0);
}

template class SampleMipMapper<SampleDataMip>;

}  // namespace dsp
