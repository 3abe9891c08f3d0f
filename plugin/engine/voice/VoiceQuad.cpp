// Up to four voices' recursions side by side, one voice per SSE lane: the oscillators' DC
// filters, the sub's rotation and its analysis (band filter and RMS) in one loop, then the voice
// filters in another. Each lane does the operations of the one-voice loops it stands for, in
// the same order, so every voice gets the samples it would get alone. The rest of the block
// (shaper, matrix, noise, envelope and the sums) runs voice by voice in the owner's order.
// A full quad holds its lanes' memories between blocks instead of storing them back and
// gathering them again (QuadState below).
#include "engine/voice/Voice.h"

#include "dsp/mix/Denormal.h"

#include <emmintrin.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

namespace
{

constexpr int LANES = Voice::QUAD_SIZE;
static_assert(LANES == 4, "one voice per SSE lane");

using Ptrs = float* [LANES];

// Group i (four samples) of every lane's buffer, as four vectors of one sample across lanes.
inline void load_group(const Ptrs& p, long i, __m128 v[4]) noexcept
{
    for (int j = 0; j < LANES; ++j) { v[j] = _mm_load_ps(p[j] + i); }
    _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
}

// P: lane pointers, or RowPlaces.
template <class P>
inline void store_group(const P& p, long i, __m128 v0, __m128 v1, __m128 v2, __m128 v3) noexcept
{
    _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
    _mm_store_ps(p[0] + i, v0);
    _mm_store_ps(p[1] + i, v1);
    _mm_store_ps(p[2] + i, v2);
    _mm_store_ps(p[3] + i, v3);
}

// Sample k of every lane; the bits go through unchanged (integer samples too).
inline __m128 load_one(const Ptrs& p, long k) noexcept
{
    int32_t v[LANES];
    for (int j = 0; j < LANES; ++j) { std::memcpy(&v[j], p[j] + k, sizeof(v[j])); }
    return _mm_castsi128_ps(_mm_setr_epi32(v[0], v[1], v[2], v[3]));
}

template <class P> inline void store_one(const P& p, long k, __m128 v) noexcept
{
    alignas(16) float t[LANES];
    _mm_store_ps(t, v);
    for (int j = 0; j < LANES; ++j) { p[j][k] = t[j]; }
}

// The rows of an array of lane buffers, as lane pointers from its first row.
struct RowPlaces
{
    float* first;
    float* operator[](int j) const noexcept { return first + j * long(AudioBusBuf::size()); }
};

// Two adjacent floats in the low half of a vector.
inline __m128 load_pair(const float* p) noexcept
{
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
}

// One pair per lane (load_pair()) as two rows: the first of every pair, then the second.
inline void pair_rows(const __m128 (&pair_arr)[LANES], __m128& first, __m128& second) noexcept
{
    const __m128 lo = _mm_unpacklo_ps(pair_arr[0], pair_arr[1]);  // f0 f1 s0 s1
    const __m128 hi = _mm_unpacklo_ps(pair_arr[2], pair_arr[3]);
    first           = _mm_movelh_ps(lo, hi);
    second          = _mm_movehl_ps(hi, lo);
}

// dsp::OnePole::Regs in every lane (OnePoleRun steps them); the filters' coefficients and
// memories come in by a 4x4 transpose, and only the memories go back.
struct OnePoleLanes
{
    __m128 b0, b1, a1, x1, y1;
    // Every entry names a filter (an idle one for a lane without a voice).
    explicit OnePoleLanes(const dsp::OnePole* const f[LANES]) noexcept
    {
        static_assert(offsetof(dsp::OnePole, _a) == 8 && offsetof(dsp::OnePole, _mem_x) == 16 &&
                          offsetof(dsp::OnePole, _mem_y) == 20,
                      "b0 b1 a0 a1 mx my, read as rows");
        __m128 v[LANES];
        __m128 m[LANES];
        for (int j = 0; j < LANES; ++j)
        {
            v[j] = _mm_loadu_ps(&f[j]->_b[0]);
            m[j] =
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&f[j]->_mem_x)));
        }
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        b0              = v[0];
        b1              = v[1];
        a1              = v[3];
        const __m128 lo = _mm_unpacklo_ps(m[0], m[1]);  // mx0 mx1 my0 my1
        const __m128 hi = _mm_unpacklo_ps(m[2], m[3]);  // mx2 mx3 my2 my3
        x1              = _mm_movelh_ps(lo, hi);
        y1              = _mm_movehl_ps(hi, lo);
    }
    // The memories of lanes 0 to nbr_lanes - 1 back into their filters.
    void store(dsp::OnePole* const f[LANES], int nbr_lanes) const noexcept
    {
        alignas(16) float m[2][LANES];
        _mm_store_ps(m[0], _mm_unpacklo_ps(x1, y1));  // mx0 my0 mx1 my1
        _mm_store_ps(m[1], _mm_unpackhi_ps(x1, y1));
        for (int j = 0; j < nbr_lanes; ++j)
        {
            f[j]->_mem_x = m[j >> 1][2 * (j & 1)];
            f[j]->_mem_y = m[j >> 1][2 * (j & 1) + 1];
        }
    }
};

// dsp::RmsDetector::Regs in every lane (RmsRun steps them), in double: lanes 0-1 and 2-3. The
// detectors' coefficients and memories come in two by two, and only the memories go back.
struct RmsLanes
{
    static_assert(offsetof(dsp::RmsDetector, _b) == offsetof(dsp::RmsDetector, _a) + 4 &&
                      offsetof(dsp::RmsDetector, _mem_y) == offsetof(dsp::RmsDetector, _mem_x) + 8,
                  "a b, then mx my, read as pairs");
    __m128d a[2], b[2], x1[2], y1[2];
    // Every entry names a detector (an idle one for a lane without work).
    explicit RmsLanes(const dsp::RmsDetector* const d[LANES]) noexcept
    {
        for (int h = 0; h < 2; ++h)
        {
            const dsp::RmsDetector& u  = *d[2 * h];
            const dsp::RmsDetector& w  = *d[2 * h + 1];
            const __m128            ab = _mm_unpacklo_ps(  // ua wa ub wb
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&u._a))),
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&w._a))));
            a[h]             = _mm_cvtps_pd(ab);
            b[h]             = _mm_cvtps_pd(_mm_movehl_ps(ab, ab));
            const __m128d um = _mm_loadu_pd(&u._mem_x);
            const __m128d wm = _mm_loadu_pd(&w._mem_x);
            x1[h]            = _mm_unpacklo_pd(um, wm);
            y1[h]            = _mm_unpackhi_pd(um, wm);
        }
    }
    // The memories back into the detectors; null entries are skipped.
    void store(dsp::RmsDetector* const d[LANES]) const noexcept
    {
        for (int h = 0; h < 2; ++h)
        {
            if (d[2 * h] != nullptr)
            {
                _mm_storeu_pd(&d[2 * h]->_mem_x, _mm_unpacklo_pd(x1[h], y1[h]));
            }
            if (d[2 * h + 1] != nullptr)
            {
                _mm_storeu_pd(&d[2 * h + 1]->_mem_x, _mm_unpackhi_pd(x1[h], y1[h]));
            }
        }
    }
};

// dsp::OscSinCosEuler's rotation in every lane (rot_step() turns it).
struct RotationLanes
{
    __m128 c, s, sc, ss;
    // Rows of cos, sin, step cos and step sin.
    explicit RotationLanes(const float (&v)[4][LANES]) noexcept
        : c(_mm_load_ps(v[0])), s(_mm_load_ps(v[1])), sc(_mm_load_ps(v[2])), ss(_mm_load_ps(v[3]))
    {
    }
};

// Filters at rest, whose registers fill the lanes without a voice; made at load time.
const dsp::OnePole     idle_one_pole;
const dsp::Biquad      idle_biquad;
const dsp::RmsDetector idle_det;
// An envelope section at rest (all zeros, never ending) for the lanes without a voice.
const dsp::EnvRCSection idle_env_sec = []
{
    dsp::EnvRCSection s;
    s._offset    = 0.f;
    s._coef      = 0.f;
    s._asymptote = 0.f;
    s._remaining = dsp::EnvRCSection::ENDLESS;
    return s;
}();

// The envelopes' registers of the four lanes (see dsp::AdsrRC::run_section()): each sample is
// off + asym, after which off *= coef.
struct EnvLanes
{
    __m128 off, coef, asym;
};

// The registers of the four sections, read as rows; false where one of them ends within
// nbr_spl samples.
__attribute__((always_inline)) inline bool env_lanes(const dsp::EnvRCSection* const sec[LANES],
                                                    long nbr_spl, EnvLanes& e) noexcept
{
    static_assert(offsetof(dsp::EnvRCSection, _offset) == 0 &&
                      offsetof(dsp::EnvRCSection, _coef) == 12 &&
                      offsetof(dsp::EnvRCSection, _asymptote) == 16 &&
                      offsetof(dsp::EnvRCSection, _remaining) == 20,
                  "offset margin target coef, then asymptote remaining, read as rows");
    __m128 r[LANES];
    __m128 t[LANES];
    for (int j = 0; j < LANES; ++j)
    {
        r[j] = _mm_loadu_ps(&sec[j]->_offset);
        t[j] = _mm_castsi128_ps(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&sec[j]->_asymptote)));
    }
    const __m128 lo01 = _mm_unpacklo_ps(r[0], r[1]);  // o0 o1 m0 m1
    const __m128 lo23 = _mm_unpacklo_ps(r[2], r[3]);
    const __m128 hi01 = _mm_unpackhi_ps(r[0], r[1]);  // t0 t1 c0 c1
    const __m128 hi23 = _mm_unpackhi_ps(r[2], r[3]);
    const __m128 ar01 = _mm_unpacklo_ps(t[0], t[1]);  // a0 a1 r0 r1
    const __m128 ar23 = _mm_unpacklo_ps(t[2], t[3]);
    e.off             = _mm_movelh_ps(lo01, lo23);
    e.coef            = _mm_movehl_ps(hi23, hi01);
    e.asym            = _mm_movelh_ps(ar01, ar23);
    const __m128i rem = _mm_castps_si128(_mm_movehl_ps(ar23, ar01));
    return _mm_movemask_epi8(_mm_cmpgt_epi32(_mm_set1_epi32(int32_t(nbr_spl)), rem)) == 0;
}

// The lanes of the first loop: the DC filters, the rotation (with the turn normalised), the
// detectors and the analysis filters (pos: their slots after the block).
struct FirstLanes
{
    OnePoleLanes       dca;
    OnePoleLanes       dcb;
    RotationLanes      rot;
    RmsLanes           rms;
    dsp::Biquad::Lanes ana;
};

// Lane j all ones where bit j of the index is set.
alignas(16) constexpr int32_t lane_mask_arr[16][LANES] = {
    {0, 0, 0, 0},    {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},
    {0, 0, -1, 0},   {-1, 0, -1, 0},  {0, -1, -1, 0},  {-1, -1, -1, 0},
    {0, 0, 0, -1},   {-1, 0, 0, -1},  {0, -1, 0, -1},  {-1, -1, 0, -1},
    {0, 0, -1, -1},  {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1}};

// What a full quad holds in its first voice from one block to the next: the registers its
// loops left, in place of storing them back. A voice whose _held_key names the state and a lane
// is held there: its own filters' memories are old until release_lanes() stores that lane back.
// The rows are what gathering the stored state would give, so a quad of the same voices in the
// same lanes goes on from them; new designs since (_designs_moved_flag) come from the voices.
struct alignas(16) QuadState
{
    Voice*             voice_arr[LANES];  // the voices held, lane by lane; null: none
    bool               sub_flag;  // the rotation, analysis and detectors are held too
    uint8_t            ana_bits;  // bit j: lane j's sub analyses
    FirstLanes         first;
    dsp::Biquad::Lanes fl;
    dsp::Biquad::Lanes fr;
};

// How much of a quad's state it holds: none, all but the biquads' designs, all.
enum Keep
{
    Keep_NONE = 0,
    Keep_BUT_DESIGNS,
    Keep_ALL
};

float lane_of(__m128 v, int j) noexcept
{
    alignas(16) float t[LANES];
    _mm_store_ps(t, v);
    return t[j];
}

// Biquad::Lanes::store() of lane j alone.
void store_lane(const dsp::Biquad::Lanes& l, int j, dsp::Biquad& f) noexcept
{
    alignas(16) int32_t p_arr[LANES];
    _mm_store_si128(reinterpret_cast<__m128i*>(p_arr), l.pos);
    const int p     = p_arr[j];
    f._mem_x[p]     = lane_of(l.x1, j);
    f._mem_x[1 - p] = lane_of(l.x2, j);
    f._mem_y[p]     = lane_of(l.y1, j);
    f._mem_y[1 - p] = lane_of(l.y2, j);
    f._pos          = p;
}

// The designs of d into l, whose memories and slots stay.
void take_designs(dsp::Biquad::Lanes& l, const dsp::Biquad::Lanes& d) noexcept
{
    l.b0 = d.b0;
    l.b1 = d.b1;
    l.b2 = d.b2;
    l.a1 = d.a1;
    l.a2 = d.a2;
}

// The lanes' memories in registers, stepped with designs read where they are held, so that a
// loop's registers do not depend on the set-up around it; put() gives the memories back to the
// lanes they came from, whose slots stay those before the block.
struct OnePoleRun
{
    __m128 x1, y1;
    explicit OnePoleRun(const OnePoleLanes& l) noexcept : x1(l.x1), y1(l.y1) {}
    __m128 step(const OnePoleLanes& d, __m128 x) noexcept
    {
        const __m128 y =
            _mm_sub_ps(_mm_add_ps(_mm_mul_ps(d.b0, x), _mm_mul_ps(d.b1, x1)), _mm_mul_ps(d.a1, y1));
        x1 = x;
        y1 = y;
        return y;
    }
    void put(OnePoleLanes& l) const noexcept
    {
        l.x1 = x1;
        l.y1 = y1;
    }
};

// The turn of c and s by the steps of d; the sine before the turn.
inline __m128 rot_step(const RotationLanes& d, __m128& c, __m128& s) noexcept
{
    const __m128 v  = s;
    const __m128 cn = _mm_sub_ps(_mm_mul_ps(c, d.sc), _mm_mul_ps(s, d.ss));
    const __m128 sn = _mm_add_ps(_mm_mul_ps(c, d.ss), _mm_mul_ps(s, d.sc));
    c               = cn;
    s               = sn;
    return v;
}

// dsp::RmsDetector's step in every lane, on memories x1 and y1 with the designs of d.
inline void rms_step(const RmsLanes& d, __m128d (&x1)[2], __m128d (&y1)[2], __m128 x) noexcept
{
    const __m128d xd[2] = {_mm_cvtps_pd(x), _mm_cvtps_pd(_mm_movehl_ps(x, x))};
    for (int h = 0; h < 2; ++h)
    {
        const __m128d s = _mm_mul_pd(xd[h], xd[h]);
        const __m128d y =
            _mm_sub_pd(_mm_mul_pd(d.a[h], _mm_add_pd(s, x1[h])), _mm_mul_pd(d.b[h], y1[h]));
        x1[h] = s;
        y1[h] = y;
    }
}

struct RmsRun
{
    __m128d x1[2], y1[2];
    explicit RmsRun(const RmsLanes& l) noexcept : x1{l.x1[0], l.x1[1]}, y1{l.y1[0], l.y1[1]} {}
    void step(const RmsLanes& d, __m128 x) noexcept { rms_step(d, x1, y1, x); }
    void put(RmsLanes& l) const noexcept
    {
        for (int h = 0; h < 2; ++h)
        {
            l.x1[h] = x1[h];
            l.y1[h] = y1[h];
        }
    }
};

// Biquad::Lanes::step() and step_ofs().
struct BiquadRun
{
    __m128 x1, x2, y1, y2;
    explicit BiquadRun(const dsp::Biquad::Lanes& l) noexcept
        : x1(l.x1), x2(l.x2), y1(l.y1), y2(l.y2)
    {
    }
    __m128 step(const dsp::Biquad::Lanes& d, __m128 x) noexcept
    {
        return finish(d, _mm_mul_ps(d.b0, x), x);
    }
    __m128 step_ofs(const dsp::Biquad::Lanes& d, __m128 x, __m128 ofs_mask) noexcept
    {
        const __m128 b0x = _mm_mul_ps(d.b0, x);
        const __m128 ofs = _mm_add_ps(b0x, _mm_set1_ps(dsp::ANTI_DENORMAL));
        return finish(d, _mm_or_ps(_mm_and_ps(ofs_mask, ofs), _mm_andnot_ps(ofs_mask, b0x)), x);
    }
    __m128 finish(const dsp::Biquad::Lanes& d, __m128 b0x, __m128 x) noexcept
    {
        const __m128 y =
            _mm_sub_ps(_mm_add_ps(b0x, _mm_add_ps(_mm_mul_ps(d.b1, x1), _mm_mul_ps(d.b2, x2))),
                       _mm_add_ps(_mm_mul_ps(d.a1, y1), _mm_mul_ps(d.a2, y2)));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void put(dsp::Biquad::Lanes& l) const noexcept
    {
        l.x1 = x1;
        l.x2 = x2;
        l.y1 = y1;
        l.y2 = y2;
    }
};

}  // namespace

struct Voice::QuadLane
{
    // The state and the lane in one word: the state is aligned to 16 bytes.
    static uintptr_t key_of(const QuadState& st, int lane) noexcept
    {
        return reinterpret_cast<uintptr_t>(&st) | uintptr_t(lane);
    }
    static QuadState* state_of_key(uintptr_t key) noexcept
    {
        return reinterpret_cast<QuadState*>(key & ~uintptr_t(15));
    }
    static QuadState& state_of(Voice& v) noexcept
    {
        static_assert(sizeof(QuadState) <= QUAD_STATE_SIZE && alignof(QuadState) <= 16,
                      "the voice's room for it");
        return *std::launder(reinterpret_cast<QuadState*>(v._quad_state.data()));
    }
    // What st holds of a full quad's voices; where it is not all of them in their lanes,
    // every voice of the quad and every voice st still holds takes its state back. A voice is
    // held in lane j exactly while st.voice_arr[j] names it (hold() and release_lanes() keep
    // the two together): the four lanes in two compares.
    static Keep take(QuadState& st, Voice* const voice_arr[], bool sub_flag) noexcept
    {
        static_assert(sizeof(Voice*) == 8 && offsetof(QuadState, voice_arr) == 0,
                      "four pointers in two aligned vectors");
        const auto*   a    = reinterpret_cast<const __m128i*>(voice_arr);
        const auto*   h    = reinterpret_cast<const __m128i*>(st.voice_arr);
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(a), _mm_load_si128(h)),
                                           _mm_cmpeq_epi32(_mm_loadu_si128(a + 1),
                                                           _mm_load_si128(h + 1)));
        if (_mm_movemask_epi8(same) == 0xFFFF && st.sub_flag == sub_flag)
        {
            const bool moved_flag =
                (voice_arr[0]->_designs_moved_flag | voice_arr[1]->_designs_moved_flag |
                 voice_arr[2]->_designs_moved_flag | voice_arr[3]->_designs_moved_flag);
            return moved_flag ? Keep_BUT_DESIGNS : Keep_ALL;
        }
        release_all(st, voice_arr);
        return Keep_NONE;
    }
    static void release_all(QuadState& st, Voice* const voice_arr[]) noexcept;
    // The voices of st hold from now on; they were stored back or released before.
    static void hold(QuadState& st, Voice* const voice_arr[]) noexcept
    {
        for (int j = 0; j < LANES; ++j)
        {
            Voice& v              = *voice_arr[j];
            v._held_key           = key_of(st, j);
            v._designs_moved_flag = false;
            st.voice_arr[j]       = &v;
        }
    }
    static void run(Voice* const voice_arr[], int nbr_voices, long nbr_spl) noexcept;
    // MAT: every voice keeps its balance and spread matrix all block long.
    // N: the number of voices when known (a full quad), else 0 and the argument.
    template <bool MAT, int N>
    static void run(Voice* const voice_arr[], int nbr_voices, long nbr_spl) noexcept;
    // The voice filters, then the rest of end_block(); ENV: the envelopes run in lanes from
    // env beside the filters, SUB: the voices' subs enter the sums. A full quad takes
    // and keeps its filters' registers in st as keep says.
    template <bool ENV, bool SUB, int N>
    static void filter(Voice* const voice_arr[], int nbr_voices, long nbr_spl, const Ptrs& l_ptr,
                       const Ptrs& r_ptr, const EnvLanes& env, QuadState* st,
                       Keep keep) noexcept;
    // filter() in the caller's body.
    template <bool ENV, bool SUB, int N>
    __attribute__((always_inline)) static inline void
        filter_in_line(Voice* const voice_arr[], int nbr_voices, long nbr_spl, const Ptrs& l_ptr,
                       const Ptrs& r_ptr, const EnvLanes& env, QuadState* st, Keep keep) noexcept;
};

void Voice::QuadLane::release_all(QuadState& st, Voice* const voice_arr[]) noexcept
{
    for (Voice* v : st.voice_arr)
    {
        if (v != nullptr && state_of_key(v->_held_key) == &st) { v->release_lanes(); }
    }
    for (int j = 0; j < LANES; ++j) { voice_arr[j]->touch_lanes(); }
}

void Voice::release_lanes() noexcept
{
    QuadState& st   = *QuadLane::state_of_key(_held_key);
    const int  j    = int(_held_key & 3);
    _held_key       = 0;
    st.voice_arr[j] = nullptr;
    for (int k = 0; k < 2; ++k)
    {
        const OnePoleLanes& l = (k == 0) ? st.first.dca : st.first.dcb;
        dsp::OnePole&       f = _osc_arr[k].use_compressor().use_dc_filter();
        f._mem_x              = lane_of(l.x1, j);
        f._mem_y              = lane_of(l.y1, j);
    }
    if (st.sub_flag)
    {
        _sub.use_phasor().set_pos(lane_of(st.first.rot.c, j), lane_of(st.first.rot.s, j));
        if (((st.ana_bits >> j) & 1) != 0)
        {
            store_lane(st.first.ana, j, _sub.use_ana_filter());
            alignas(16) double m[2][2];
            _mm_store_pd(m[0], st.first.rms.x1[j >> 1]);
            _mm_store_pd(m[1], st.first.rms.y1[j >> 1]);
            dsp::RmsDetector& d = _sub.use_level_det();
            d._mem_x            = m[0][j & 1];
            d._mem_y            = m[1][j & 1];
        }
    }
    store_lane(st.fl, j, _filter_arr[0]);
    store_lane(st.fr, j, _filter_arr[1]);
}

void Voice::process_quad(Voice* const voice_arr[], int nbr_voices, long nbr_spl) noexcept
{
    QuadLane::run(voice_arr, nbr_voices, nbr_spl);
}

void Voice::QuadLane::run(Voice* const voice_arr[], int nbr_voices, long nbr_spl) noexcept
{
    if (nbr_voices <= 0) { return; }
    nbr_spl     = clamp_len(nbr_spl);
    const int n = (nbr_voices > LANES) ? LANES : nbr_voices;
    // The balance and spread matrix goes into the DC filters' loop where no voice ramps it
    // (ordered compare, as the mixing kernels pick their constant form): per lane the
    // operations of copy_mat_2_2_v. The analysis still reads the DC filters' outputs. Each
    // form of the block is a function of its own, so the other form costs it nothing.
    static_assert(sizeof(dsp::StereoLevel) == 4 * sizeof(float), "one row per matrix");
    const auto same_mat = [voice_arr](int j)
    {
        const __m128 a = _mm_loadu_ps(&voice_arr[j]->_sb_mat_old.l2l);
        const __m128 b = _mm_loadu_ps(&voice_arr[j]->_sb_mat.l2l);
        return _mm_movemask_ps(_mm_cmpeq_ps(a, b)) == 0xF;
    };
    if (n == LANES)
    {
        // The four voices written out: no loop counter, and the first difference still ends it.
        if (same_mat(0) && same_mat(1) && same_mat(2) && same_mat(3))
        {
            run<true, LANES>(voice_arr, n, nbr_spl);
        }
        else { run<false, LANES>(voice_arr, n, nbr_spl); }
        return;
    }
    bool mat_flag = true;
    for (int j = 0; j < n && mat_flag; ++j) { mat_flag = same_mat(j); }
    if (mat_flag) { run<true, 0>(voice_arr, n, nbr_spl); }
    else { run<false, 0>(voice_arr, n, nbr_spl); }
}

template <bool MAT, int N>
void Voice::QuadLane::run(Voice* const voice_arr[], int nbr_voices, long nbr_spl) noexcept
{
    const int n = (N > 0) ? N : nbr_voices;
    constexpr bool mat_flag = MAT;

    // Lanes without a voice run on zeros into a scratch buffer and are never stored back.
    alignas(16) float spare_l[AudioBusBuf::size()];
    alignas(16) float spare_r[AudioBusBuf::size()];
    alignas(16) OscSub::SinRows sin_arr;
    if (n < LANES)
    {
        std::memset(spare_l, 0, sizeof(float) * size_t(nbr_spl));
        std::memset(spare_r, 0, sizeof(float) * size_t(nbr_spl));
    }
    Ptrs l_ptr, r_ptr;
    for (int j = 0; j < LANES; ++j)
    {
        l_ptr[j] = (j < n) ? voice_arr[j]->_lane._l : spare_l;
        r_ptr[j] = (j < n) ? voice_arr[j]->_lane._r : spare_r;
    }
    // The first loop reads the sine rows' place from memory: GCC allocates that loop's
    // registers worse around a constant place.
    RowPlaces sin_ptr{sin_arr[0]};
    __asm__("" : "+m"(sin_ptr));

    const bool       sub_flag = voice_arr[0]->_sub_on_flag;
    QuadState* const st       = (N == LANES) ? &state_of(*voice_arr[0]) : nullptr;
    const Keep       keep     = (N == LANES) ? take(*st, voice_arr, sub_flag) : Keep_NONE;
    if constexpr (N != LANES)
    {
        for (int j = 0; j < n; ++j) { voice_arr[j]->touch_lanes(); }
    }
    // Bit j: lane j's sub analyses.
    int ana_bits = (keep != Keep_NONE) ? st->ana_bits : 0;
    for (int j = 0; j < n && sub_flag && keep == Keep_NONE; ++j)
    {
        ana_bits |= int(voice_arr[j]->_sub.is_analysing()) << j;
    }
    const bool ana_flag = ana_bits != 0;

    __m128 mat[LANES] = {};  // l2l, l2r, r2l, r2r of every lane
    if constexpr (MAT)
    {
        for (int j = 0; j < n; ++j) { mat[j] = _mm_loadu_ps(&voice_arr[j]->_sb_mat.l2l); }
        _MM_TRANSPOSE4_PS(mat[0], mat[1], mat[2], mat[3]);
    }
    {
        // Oscillators' DC filters, sub rotation and analysis. The designs stay where they are
        // held (a partial quad's in own) and every sample reads them from there; only the
        // memories go into registers. A quad that holds all its state gathers nothing.
        std::optional<FirstLanes> own;
        FirstLanes*               fst = (N == LANES) ? &st->first : nullptr;
        if (N != LANES || keep != Keep_ALL)
        {
            const dsp::OnePole* dca_src[LANES] = {&idle_one_pole, &idle_one_pole, &idle_one_pole,
                                                  &idle_one_pole};
            const dsp::OnePole* dcb_src[LANES] = {&idle_one_pole, &idle_one_pole, &idle_one_pole,
                                                  &idle_one_pole};
            const dsp::Biquad*  ana_src_arr[LANES] = {&idle_biquad, &idle_biquad, &idle_biquad,
                                                      &idle_biquad};
            const dsp::RmsDetector* det_src_arr[LANES] = {&idle_det, &idle_det, &idle_det,
                                                          &idle_det};
            __m128     rot_st[LANES] = {};  // the phasors' states, zeros without a sub
            const bool rot_kept      = keep != Keep_NONE && sub_flag;
            for (int j = 0; j < n; ++j)
            {
                Voice& v   = *voice_arr[j];
                dca_src[j] = &v._osc_arr[0].use_compressor().use_dc_filter();
                dcb_src[j] = &v._osc_arr[1].use_compressor().use_dc_filter();
                if (sub_flag && !rot_kept) { rot_st[j] = v._sub.use_phasor().get_state(); }
                if (((ana_bits >> j) & 1) != 0)
                {
                    ana_src_arr[j] = &v._sub.use_ana_filter();
                    det_src_arr[j] = &v._sub.use_level_det();
                }
            }
            const auto make_rot = [&rot_st]()
            {
                alignas(16) float rot_arr[4][LANES];
                _MM_TRANSPOSE4_PS(rot_st[0], rot_st[1], rot_st[2], rot_st[3]);
                for (int i = 0; i < 4; ++i) { _mm_store_ps(rot_arr[i], rot_st[i]); }
                return RotationLanes(rot_arr);
            };
            if constexpr (N == LANES)
            {
                if (keep == Keep_NONE)
                {
                    fst->dca = OnePoleLanes(dca_src);
                    fst->dcb = OnePoleLanes(dcb_src);
                    fst->rms = RmsLanes(det_src_arr);
                    fst->ana = dsp::Biquad::Lanes(ana_src_arr);
                }
                else { take_designs(fst->ana, dsp::Biquad::Lanes(ana_src_arr)); }
                if (!rot_kept) { fst->rot = make_rot(); }
            }
            else
            {
                fst = &own.emplace(FirstLanes{OnePoleLanes(dca_src), OnePoleLanes(dcb_src),
                                              make_rot(), RmsLanes(det_src_arr),
                                              dsp::Biquad::Lanes(ana_src_arr)});
            }
        }
        OnePoleRun  dca(fst->dca);
        OnePoleRun  dcb(fst->dcb);
        BiquadRun   ana(fst->ana);
        RmsRun      rms(fst->rms);
        // Lanes that add the offset on even samples (mask 0) and on odd ones (mask 1): the
        // block loops pair the samples from the filter's slot position on.
        const __m128 ana_m =
            _mm_load_ps(reinterpret_cast<const float*>(lane_mask_arr[ana_bits & 15]));
        const __m128 odd_m = _mm_castsi128_ps(
            _mm_cmpeq_epi32(_mm_and_si128(fst->ana.pos, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
        const __m128 mask_arr[2] = {_mm_andnot_ps(odd_m, ana_m), _mm_and_ps(odd_m, ana_m)};
        const __m128 scale = _mm_set1_ps(1.f / 16384);
        const long   last  = nbr_spl - 1;
        // One sample k of every lane: integers in, DC-filtered (and matrixed) floats out; the
        // sine and the analysis beside them.
        const auto one =
            [&](__m128 xa_bits, __m128 xb_bits, long k, __m128& ya, __m128& yb, __m128& sv)
        {
            // The designs through a pointer the compiler cannot follow from one sample to the
            // next: each read stays a memory operand instead of a register spilled elsewhere.
            FirstLanes* f = fst;
            __asm__("" : "+r"(f));
            ya = dca.step(f->dca, _mm_mul_ps(_mm_cvtepi32_ps(_mm_castps_si128(xa_bits)), scale));
            yb = dcb.step(f->dcb, _mm_mul_ps(_mm_cvtepi32_ps(_mm_castps_si128(xb_bits)), scale));
            // The rotation, and where the matrix stays the analysis, are stepped where they are
            // held, with no copies in and out of spill slots (and loops GCC allocates better);
            // beside the matrix's ramp GCC does better with copies of the analysis.
            sv = sub_flag ? rot_step(f->rot, f->rot.c, f->rot.s) : _mm_setzero_ps();
            if (ana_flag)
            {
                if constexpr (MAT)
                {
                    const __m128 y =
                        (k < last) ? f->ana.step_ofs(ya, mask_arr[k & 1]) : f->ana.step(ya);
                    rms_step(f->rms, f->rms.x1, f->rms.y1, y);
                }
                else
                {
                    const __m128 y = (k < last) ? ana.step_ofs(f->ana, ya, mask_arr[k & 1])
                                                : ana.step(f->ana, ya);
                    rms.step(f->rms, y);
                }
            }
            if constexpr (MAT)
            {
                const __m128 l = _mm_add_ps(_mm_mul_ps(ya, mat[0]), _mm_mul_ps(yb, mat[2]));
                const __m128 r = _mm_add_ps(_mm_mul_ps(ya, mat[1]), _mm_mul_ps(yb, mat[3]));
                ya             = l;
                yb             = r;
            }
        };
        long k = 0;
        for (; k + 4 <= nbr_spl; k += 4)
        {
            __m128 xa[4], xb[4], ya[4], yb[4], sv[4];
            load_group(l_ptr, k, xa);
            load_group(r_ptr, k, xb);
            // Written out: left to itself, GCC keeps this as a loop over the samples.
#pragma GCC unroll 4
            for (int m = 0; m < 4; ++m) { one(xa[m], xb[m], k + m, ya[m], yb[m], sv[m]); }
            store_group(l_ptr, k, ya[0], ya[1], ya[2], ya[3]);
            store_group(r_ptr, k, yb[0], yb[1], yb[2], yb[3]);
            if (sub_flag) { store_group(sin_ptr, k, sv[0], sv[1], sv[2], sv[3]); }
        }
        for (; k < nbr_spl; ++k)
        {
            __m128 ya, yb, sv;
            one(load_one(l_ptr, k), load_one(r_ptr, k), k, ya, yb, sv);
            store_one(l_ptr, k, ya);
            store_one(r_ptr, k, yb);
            if (sub_flag) { store_one(sin_ptr, k, sv); }
        }
        // A full quad holds its registers instead of storing them back.
        dca.put(fst->dca);
        dcb.put(fst->dcb);
        if constexpr (!MAT)
        {
            ana.put(fst->ana);
            rms.put(fst->rms);
        }
        if constexpr (N != LANES)
        {
            dsp::OnePole*     dca_arr[LANES];
            dsp::OnePole*     dcb_arr[LANES];
            dsp::Biquad*      ana_dst_arr[LANES] = {};
            dsp::RmsDetector* det_dst_arr[LANES] = {};
            for (int j = 0; j < n; ++j)
            {
                Voice& v   = *voice_arr[j];
                dca_arr[j] = &v._osc_arr[0].use_compressor().use_dc_filter();
                dcb_arr[j] = &v._osc_arr[1].use_compressor().use_dc_filter();
                if (((ana_bits >> j) & 1) != 0)
                {
                    ana_dst_arr[j] = &v._sub.use_ana_filter();
                    det_dst_arr[j] = &v._sub.use_level_det();
                }
            }
            fst->dca.store(dca_arr, n);
            fst->dcb.store(dcb_arr, n);
            fst->ana.store(ana_dst_arr, nbr_spl);
            fst->rms.store(det_dst_arr);
        }
        else
        {
            st->sub_flag = sub_flag;
            st->ana_bits = uint8_t(ana_bits);
            // Only an odd length moves the slots.
            if ((nbr_spl & 1) != 0) { fst->ana.pos = fst->ana.pos_after(nbr_spl); }
        }
        // The subs' levels, drive and gain ramps and the phasors' normalisation in lanes, with
        // the operations of OscSub::shape_measured() and OscSinCosEuler::normalize().
        alignas(16) float rot_c[LANES], rot_s[LANES];
        alignas(16) OscSub::Ramps ramp_arr[LANES];
        OscSub::RampRows          rows;
        if (sub_flag)
        {
            static_assert(sizeof(OscSub::Ramps) == 4 * sizeof(float) &&
                              offsetof(OscSub::Ramps, _gain_step) == 3 * sizeof(float),
                          "drive, gain and their steps, one row per lane");
            alignas(16) float scale_arr[LANES]{};
            __m128            pair_arr[LANES]{};  // drive and gain the ramps start from
            for (int j = 0; j < n; ++j)
            {
                const OscSub& sub = voice_arr[j]->_sub;
                scale_arr[j]      = sub.get_drive_scale();
                pair_arr[j]       = load_pair(sub.get_prev_pair());
            }
            __m128 prev_drive, prev_gain;
            pair_rows(pair_arr, prev_drive, prev_gain);
            const __m128 one   = _mm_set1_ps(1.f);
            // float(std::sqrt(det._mem_y)) of the stored detectors.
            const __m128 level = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sqrt_pd(fst->rms.y1[0])),
                                               _mm_cvtpd_ps(_mm_sqrt_pd(fst->rms.y1[1])));
            const __m128 lvl   = _mm_and_ps(ana_m, level);
            const __m128 base  = _mm_or_ps(_mm_and_ps(ana_m, _mm_sub_ps(one, level)),
                                           _mm_andnot_ps(ana_m, one));
            __m128       drive = _mm_add_ps(base, _mm_mul_ps(lvl, _mm_load_ps(scale_arr)));
            const __m128 low   = _mm_cmple_ps(drive, one);
            __m128       gain  = _mm_or_ps(
                _mm_and_ps(low, _mm_sub_ps(one, _mm_mul_ps(drive, _mm_set1_ps(0.5f)))),
                _mm_andnot_ps(low, _mm_set1_ps(0.5f)));
            const __m128 inv_n = _mm_div_ps(one, _mm_set1_ps(float(nbr_spl)));
            __m128 drive_step  = _mm_mul_ps(_mm_sub_ps(drive, prev_drive), inv_n);
            __m128 gain_step   = _mm_mul_ps(_mm_sub_ps(gain, prev_gain), inv_n);
            if constexpr (N == LANES)
            {
                // A full quad's shaper reads the rows as they are.
                _mm_store_ps(rows._drive, drive);
                _mm_store_ps(rows._gain, gain);
                _mm_store_ps(rows._prev_drive, prev_drive);
                _mm_store_ps(rows._prev_gain, prev_gain);
                _mm_store_ps(rows._drive_step, drive_step);
                _mm_store_ps(rows._gain_step, gain_step);
            }
            else
            {
                _MM_TRANSPOSE4_PS(drive, gain, drive_step, gain_step);
                _mm_store_ps(&ramp_arr[0]._drive, drive);
                _mm_store_ps(&ramp_arr[1]._drive, gain);
                _mm_store_ps(&ramp_arr[2]._drive, drive_step);
                _mm_store_ps(&ramp_arr[3]._drive, gain_step);
            }
            const __m128 rc = fst->rot.c;
            const __m128 rs = fst->rot.s;
            const __m128 r  = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(rc, rc), _mm_mul_ps(rs, rs)));
            const __m128 c  = _mm_div_ps(rc, r);
            const __m128 s  = _mm_div_ps(rs, r);
            _mm_store_ps(rot_c, c);
            _mm_store_ps(rot_s, s);
            if constexpr (N == LANES)
            {
                fst->rot.c = c;
                fst->rot.s = s;
            }
        }
        // The noise goes in before the subs are shaped: neither reads what the other writes,
        // and each sub then enters its left channel after the noise, as in mix_sources().
        OscSub* sub_arr[LANES];
        for (int j = 0; j < n; ++j)
        {
            Voice& v = *voice_arr[j];
            v.mix_sources(nbr_spl, mat_flag, true);
            if (!sub_flag) { continue; }
            sub_arr[j] = &v._sub;
            if constexpr (N != LANES) { v._sub.use_phasor().set_pos(rot_c[j], rot_s[j]); }
        }
        if (sub_flag)
        {
            if constexpr (N == LANES)
            {
                OscSub::shape_ramped_and_mix_4(sub_arr, sin_arr, nbr_spl, rows);
            }
            else
            {
                const float* const sin_list[LANES] = {sin_arr[0], sin_arr[1], sin_arr[2],
                                                      sin_arr[3]};
                OscSub::shape_ramped_and_mix_n(sub_arr, sin_list, n, nbr_spl, ramp_arr);
            }
        }
    }

    // Envelopes side by side where every one stays in its section all block long: the voice
    // filters' loop then also applies them with the VCA ramps and adds the voices into the
    // sums, voice after voice as end_block() would.
    EnvLanes                 env;
    const dsp::EnvRCSection* sec_arr[LANES] = {&idle_env_sec, &idle_env_sec, &idle_env_sec,
                                               &idle_env_sec};
    bool                     env_flag       = n > 1;
    for (int j = 0; j < n && env_flag; ++j)
    {
        const Voice& v = *voice_arr[j];
        sec_arr[j]     = v._env.run_section();
        env_flag       = v._bus_ptr == voice_arr[0]->_bus_ptr && sec_arr[j] != nullptr;
    }
    env_flag = env_flag && env_lanes(sec_arr, nbr_spl, env);
    if (!env_flag) { filter<false, false, N>(voice_arr, n, nbr_spl, l_ptr, r_ptr, env, st, keep); }
    else if (sub_flag)
    {
        // Where the matrix stays, the usual block's filters run in line: no call, and the
        // envelopes and lane pointers are not passed through memory. Beside the matrix's
        // ramp, in line cost more.
        if constexpr (MAT && N == LANES)
        {
            filter_in_line<true, true, N>(voice_arr, n, nbr_spl, l_ptr, r_ptr, env, st, keep);
        }
        else { filter<true, true, N>(voice_arr, n, nbr_spl, l_ptr, r_ptr, env, st, keep); }
    }
    else { filter<true, false, N>(voice_arr, n, nbr_spl, l_ptr, r_ptr, env, st, keep); }
    // A quad that kept all it held holds the same voices in the same lanes, none of them moved.
    if constexpr (N == LANES)
    {
        if (keep != Keep_ALL) { hold(*st, voice_arr); }
    }
}

template <bool ENV, bool SUB, int N>
void Voice::QuadLane::filter(Voice* const voice_arr[], int nbr_voices, long nbr_spl,
                             const Ptrs& l_ptr, const Ptrs& r_ptr, const EnvLanes& env,
                             QuadState* st, Keep keep) noexcept
{
    filter_in_line<ENV, SUB, N>(voice_arr, nbr_voices, nbr_spl, l_ptr, r_ptr, env, st, keep);
}

template <bool ENV, bool SUB, int N>
inline void Voice::QuadLane::filter_in_line(Voice* const voice_arr[], int nbr_voices,
                                            long nbr_spl, const Ptrs& l_ptr, const Ptrs& r_ptr,
                                            const EnvLanes& env, QuadState* st,
                                            Keep keep) noexcept
{
    const int n = (N > 0) ? N : nbr_voices;
    // Voice filters: the left ones in one vector, the right ones in another.
    dsp::Biquad*       fl_arr[LANES] = {};
    dsp::Biquad*       fr_arr[LANES] = {};
    const dsp::Biquad* fl_src[LANES] = {&idle_biquad, &idle_biquad, &idle_biquad, &idle_biquad};
    const dsp::Biquad* fr_src[LANES] = {&idle_biquad, &idle_biquad, &idle_biquad, &idle_biquad};
    for (int j = 0; j < n; ++j)
    {
        fl_arr[j] = &voice_arr[j]->_filter_arr[0];
        fr_arr[j] = &voice_arr[j]->_filter_arr[1];
        fl_src[j] = fl_arr[j];
        fr_src[j] = fr_arr[j];
    }
    // The filters stay where they are held (a partial quad's in own) and the loop steps them
    // there: beside the envelopes and sums most memories were spilled anyway, and copies of
    // them in and out of spill slots cost every block.
    alignas(dsp::Biquad::Lanes) unsigned char own[2][sizeof(dsp::Biquad::Lanes)];
    dsp::Biquad::Lanes* fl_lanes;
    dsp::Biquad::Lanes* fr_lanes;
    if constexpr (N == LANES)
    {
        fl_lanes = &st->fl;
        fr_lanes = &st->fr;
        if (keep == Keep_BUT_DESIGNS)
        {
            take_designs(*fl_lanes, dsp::Biquad::Lanes(fl_src));
            // The right filter mirrors the left one's design (Voice::copy_filter_to_right()).
            take_designs(*fr_lanes, *fl_lanes);
        }
        else if (keep == Keep_NONE)
        {
            *fl_lanes = dsp::Biquad::Lanes(fl_src);
            *fr_lanes = dsp::Biquad::Lanes(fr_src);
        }
    }
    else
    {
        fl_lanes = new (own[0]) dsp::Biquad::Lanes(fl_src);
        fr_lanes = new (own[1]) dsp::Biquad::Lanes(fr_src);
    }

    // apply_vol_env()'s operations per lane: envelope times the VCA ramp, in lanes; then per
    // voice its channels (and sub) times that gain, added into the sums in the voices' order.
    __m128 off = _mm_setzero_ps(), coef = off, asym = off, vca = off, step = off, last = off;
    float* sum_l = nullptr;
    float* sum_r = nullptr;
    float* sum_s = nullptr;
    float* prod  = nullptr;
    Ptrs   s_ptr{};
    if constexpr (ENV)
    {
        off  = env.off;
        coef = env.coef;
        asym = env.asym;
        // Each voice's VCA target and current gain as one pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(Voice, _vca_cur) == offsetof(Voice, _vca_target) + sizeof(float),
                      "target, then current");
#pragma GCC diagnostic pop
        __m128 pair_arr[LANES]{};
        for (int j = 0; j < n; ++j)
        {
            const Voice& v = *voice_arr[j];
            pair_arr[j]    = load_pair(&v._vca_target);
            s_ptr[j]       = v._lane._s;
        }
        __m128 target;
        pair_rows(pair_arr, target, vca);
        step = _mm_div_ps(_mm_sub_ps(target, vca), _mm_set1_ps(float(nbr_spl)));
        AudioBus& bus   = *voice_arr[0]->_bus_ptr;
        sum_l           = bus[AudioBusIdx_SUM_L].data();
        sum_r           = bus[AudioBusIdx_SUM_R].data();
        sum_s           = bus[AudioBusIdx_SUB_SUM].data();
        prod            = bus[AudioBusIdx_SUB_PROD].data();
    }
    const auto gain = [&](long k)
    {
        const __m128 e = _mm_add_ps(off, asym);
        off            = _mm_mul_ps(off, coef);
        last           = e;
        return _mm_mul_ps(e, _mm_add_ps(vca, _mm_mul_ps(_mm_set1_ps(float(k)), step)));
    };

    long k = 0;
    for (; k + 4 <= nbr_spl; k += 4)
    {
        __m128 xl[4], xr[4], g[4];
        load_group(l_ptr, k, xl);
        load_group(r_ptr, k, xr);
        for (int m = 0; m < 4; ++m)
        {
            xl[m] = fl_lanes->step(xl[m]);
            xr[m] = fr_lanes->step(xr[m]);
            if constexpr (ENV) { g[m] = gain(k + m); }
        }
        if constexpr (!ENV)
        {
            store_group(l_ptr, k, xl[0], xl[1], xl[2], xl[3]);
            store_group(r_ptr, k, xr[0], xr[1], xr[2], xr[3]);
        }
        else
        {
            _MM_TRANSPOSE4_PS(xl[0], xl[1], xl[2], xl[3]);
            _MM_TRANSPOSE4_PS(xr[0], xr[1], xr[2], xr[3]);
            _MM_TRANSPOSE4_PS(g[0], g[1], g[2], g[3]);
            __m128 sl = _mm_loadu_ps(sum_l + k);
            __m128 sr = _mm_loadu_ps(sum_r + k);
            __m128 ss = _mm_setzero_ps();
            __m128 sp = ss;
            if constexpr (SUB)
            {
                ss = _mm_loadu_ps(sum_s + k);
                sp = _mm_loadu_ps(prod + k);
            }
            for (int j = 0; j < n; ++j)
            {
                const __m128 lg = _mm_mul_ps(xl[j], g[j]);
                const __m128 rg = _mm_mul_ps(xr[j], g[j]);
                _mm_store_ps(l_ptr[j] + k, lg);
                _mm_store_ps(r_ptr[j] + k, rg);
                sl = _mm_add_ps(sl, lg);
                sr = _mm_add_ps(sr, rg);
                if constexpr (SUB)
                {
                    const __m128 sg = _mm_mul_ps(_mm_loadu_ps(s_ptr[j] + k), g[j]);
                    _mm_storeu_ps(s_ptr[j] + k, sg);
                    sp = _mm_mul_ps(sp, _mm_add_ps(_mm_set1_ps(1.f), sg));
                    ss = _mm_add_ps(ss, sg);
                }
            }
            _mm_storeu_ps(sum_l + k, sl);
            _mm_storeu_ps(sum_r + k, sr);
            if constexpr (SUB)
            {
                _mm_storeu_ps(sum_s + k, ss);
                _mm_storeu_ps(prod + k, sp);
            }
        }
    }
    for (; k < nbr_spl; ++k)
    {
        const __m128 yl = fl_lanes->step(load_one(l_ptr, k));
        const __m128 yr = fr_lanes->step(load_one(r_ptr, k));
        if constexpr (!ENV)
        {
            store_one(l_ptr, k, yl);
            store_one(r_ptr, k, yr);
        }
        else
        {
            alignas(16) float t[3][LANES];
            _mm_store_ps(t[0], yl);
            _mm_store_ps(t[1], yr);
            _mm_store_ps(t[2], gain(k));
            for (int j = 0; j < n; ++j)
            {
                const float g = t[2][j];
                l_ptr[j][k]   = t[0][j] * g;
                r_ptr[j][k]   = t[1][j] * g;
                sum_l[k] += l_ptr[j][k];
                sum_r[k] += r_ptr[j][k];
                if constexpr (SUB)
                {
                    s_ptr[j][k] *= g;
                    prod[k] *= 1.f + s_ptr[j][k];
                    sum_s[k] += s_ptr[j][k];
                }
            }
        }
    }
    if constexpr (N != LANES)
    {
        fl_lanes->store(fl_arr, nbr_spl);
        fr_lanes->store(fr_arr, nbr_spl);
    }
    else if ((nbr_spl & 1) != 0)
    {
        // Only an odd length moves the slots.
        fl_lanes->pos = fl_lanes->pos_after(nbr_spl);
        fr_lanes->pos = fr_lanes->pos_after(nbr_spl);
    }

    alignas(16) float off_arr[LANES];
    alignas(16) float last_arr[LANES];
    _mm_store_ps(off_arr, off);
    _mm_store_ps(last_arr, last);
    // Each voice's value then comes in by one load, not as a lane moved out of a register.
    __asm__("" : "+m"(off_arr), "+m"(last_arr));
    for (int j = 0; j < n; ++j)
    {
        Voice& v     = *voice_arr[j];
        v._head_flag = false;
        if constexpr (ENV)
        {
            v._env.end_run(nbr_spl, off_arr[j], last_arr[j]);
            v.finish_block();
        }
        else { v.end_block(nbr_spl); }
    }
}
