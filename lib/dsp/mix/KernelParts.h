#pragma once

// Building blocks of the block-mixing kernels. A kernel is a destination layout with its
// operation (write, add or multiply), a source layout and a gain rule; the scalar and the SSE
// sets instantiate the same two loops below with these parts, so every kernel is one line.

#include "dsp/mix/StereoLevel.h"

#include <emmintrin.h>

#include <functional>
#include <tuple>
#include <type_traits>

namespace dsp::mix
{

// One frame, scalar or four frames wide.
struct Mono
{
    float v;
};
struct Pair
{
    float l;
    float r;
};
struct VMono
{
    __m128 v;
};
struct VPair
{
    __m128 l;
    __m128 r;
};

// Layout mapping: a mono frame feeds both channels; two channels into one are summed, not
// averaged.
template <class F> inline F to_frame(Mono m) noexcept
{
    if constexpr (std::is_same_v<F, Mono>) { return m; }
    else { return Pair{m.v, m.v}; }
}
template <class F> inline F to_frame(Pair p) noexcept
{
    if constexpr (std::is_same_v<F, Pair>) { return p; }
    else { return Mono{p.l + p.r}; }
}
template <class F> inline F to_frame(VMono m) noexcept
{
    if constexpr (std::is_same_v<F, VMono>) { return m; }
    else { return VPair{m.v, m.v}; }
}
template <class F> inline F to_frame(VPair p) noexcept
{
    if constexpr (std::is_same_v<F, VPair>) { return p; }
    else { return VMono{_mm_add_ps(p.l, p.r)}; }
}

inline Mono  mul(Mono m, float g) noexcept { return {m.v * g}; }
inline Pair  mul(Pair p, float g) noexcept { return {p.l * g, p.r * g}; }
inline VMono mul(VMono m, __m128 g) noexcept { return {_mm_mul_ps(m.v, g)}; }
inline VPair mul(VPair p, __m128 g) noexcept { return {_mm_mul_ps(p.l, g), _mm_mul_ps(p.r, g)}; }

// ---- Sources. ptrs() gives the source pointers past `groups` vector groups and args() the
// trailing arguments, both as the scalar kernel of the same name takes them for the tail.

struct In1
{
    const float*        s;
    Mono                get(long k) const noexcept { return {s[k]}; }
    VMono               vget(long i) const noexcept { return {_mm_load_ps(s + 4 * i)}; }
    auto                ptrs(long groups) const noexcept { return std::make_tuple(s + 4 * groups); }
    static std::tuple<> args() noexcept { return {}; }
};

struct In2
{
    const float* s1;
    const float* s2;
    Pair         get(long k) const noexcept { return {s1[k], s2[k]}; }
    VPair vget(long i) const noexcept { return {_mm_load_ps(s1 + 4 * i), _mm_load_ps(s2 + 4 * i)}; }
    auto  ptrs(long groups) const noexcept
    {
        return std::make_tuple(s1 + 4 * groups, s2 + 4 * groups);
    }
    static std::tuple<> args() noexcept { return {}; }
};

struct In2i
{
    const float* s;
    Pair         get(long k) const noexcept { return {s[2 * k], s[2 * k + 1]}; }
    VPair        vget(long i) const noexcept
    {
        const __m128 a = _mm_load_ps(s + 8 * i);
        const __m128 b = _mm_load_ps(s + 8 * i + 4);
        return {_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
    }
    auto                ptrs(long groups) const noexcept { return std::make_tuple(s + 8 * groups); }
    static std::tuple<> args() noexcept { return {}; }
};

// The destination itself read as the source (in-place kernels: scale, add_sub): the tail call
// names no source.
template <class In> struct InSelf : In
{
    static std::tuple<> ptrs(long) noexcept { return {}; }
};

// A constant in every frame (fill, add_cst); it is a trailing argument of the kernel.
struct InCst
{
    float               c;
    Mono                get(long) const noexcept { return {c}; }
    VMono               vget(long) const noexcept { return {_mm_set1_ps(c)}; }
    static std::tuple<> ptrs(long) noexcept { return {}; }
    auto                args() const noexcept { return std::make_tuple(c); }
};

// 1 in every frame: the gain rule alone makes the value (fill_lr).
struct InUnit
{
    static Mono         get(long) noexcept { return {1.f}; }
    static VMono        vget(long) noexcept { return {_mm_set1_ps(1.f)}; }
    static std::tuple<> ptrs(long) noexcept { return {}; }
    static std::tuple<> args() noexcept { return {}; }
};

// ---- Destination operations and layouts.

struct OpSet
{
    static float          apply(float, float x) noexcept { return x; }
    static __m128         vapply(__m128, __m128 x) noexcept { return x; }
    static constexpr bool reads = false;
};
struct OpAdd
{
    static float          apply(float d, float x) noexcept { return d + x; }
    static __m128         vapply(__m128 d, __m128 x) noexcept { return _mm_add_ps(d, x); }
    static constexpr bool reads = true;
};
struct OpMul
{
    static float          apply(float d, float x) noexcept { return d * x; }
    static __m128         vapply(__m128 d, __m128 x) noexcept { return _mm_mul_ps(d, x); }
    static constexpr bool reads = true;
};

template <class Op> inline void put(float* d, float x) noexcept
{
    if constexpr (Op::reads) { *d = Op::apply(*d, x); }
    else { *d = x; }
}
template <class Op> inline void vput(float* d, __m128 x) noexcept
{
    if constexpr (Op::reads) { _mm_store_ps(d, Op::vapply(_mm_load_ps(d), x)); }
    else { _mm_store_ps(d, x); }
}

template <class Op> struct Out1
{
    using Frame  = Mono;
    using VFrame = VMono;
    float* d;
    void   put(long k, Mono m) const noexcept { mix::put<Op>(d + k, m.v); }
    void   vput(long i, VMono m) const noexcept { mix::vput<Op>(d + 4 * i, m.v); }
    auto   ptrs(long groups) const noexcept { return std::make_tuple(d + 4 * groups); }
};

template <class Op> struct Out2
{
    using Frame  = Pair;
    using VFrame = VPair;
    float* d1;
    float* d2;
    void   put(long k, Pair p) const noexcept
    {
        mix::put<Op>(d1 + k, p.l);
        mix::put<Op>(d2 + k, p.r);
    }
    void vput(long i, VPair p) const noexcept
    {
        mix::vput<Op>(d1 + 4 * i, p.l);
        mix::vput<Op>(d2 + 4 * i, p.r);
    }
    auto ptrs(long groups) const noexcept
    {
        return std::make_tuple(d1 + 4 * groups, d2 + 4 * groups);
    }
};

template <class Op> struct Out2i
{
    using Frame  = Pair;
    using VFrame = VPair;
    float* d;
    void   put(long k, Pair p) const noexcept
    {
        mix::put<Op>(d + 2 * k, p.l);
        mix::put<Op>(d + 2 * k + 1, p.r);
    }
    void vput(long i, VPair p) const noexcept
    {
        mix::vput<Op>(d + 8 * i, _mm_unpacklo_ps(p.l, p.r));
        mix::vput<Op>(d + 8 * i + 4, _mm_unpackhi_ps(p.l, p.r));
    }
    auto ptrs(long groups) const noexcept { return std::make_tuple(d + 8 * groups); }
};

// ---- Gain rules. apply() works on the frame mapped to the destination layout, unless
// `on_source` is set (the cross-fade reads both source channels). next() advances a ramp by one
// frame, vnext() by four.

struct Unity
{
    static constexpr bool       on_source = false;
    template <class F> static F apply(F f) noexcept { return f; }
    static void                 next() noexcept {}
    static void                 vnext() noexcept {}
    static std::tuple<>         tail_args() noexcept { return {}; }
};

struct Cst
{
    static constexpr bool on_source = false;
    float                 g;
    template <class F> F  apply(F f) const noexcept { return mul(f, g); }
    static void           next() noexcept {}
};

// Ramp: frame k gets l + k * (r - l) / n, advanced by repeated addition.
struct Ramp
{
    static constexpr bool on_source = false;
    float                 g;
    float                 step;
    Ramp(float l, float r, long n) noexcept : g(l), step((r - l) / static_cast<float>(n)) {}
    template <class F> F apply(F f) const noexcept { return mul(f, g); }
    void                 next() noexcept { g += step; }
};

// Two gains, one per destination channel (spread kernels).
struct SpreadCst
{
    static constexpr bool on_source = false;
    float                 gl;
    float                 gr;
    Pair                  apply(Pair p) const noexcept { return {p.l * gl, p.r * gr}; }
    static void           next() noexcept {}
};

struct SpreadRamp
{
    static constexpr bool on_source = false;
    float                 gl;
    float                 gr;
    float                 stepl;
    float                 stepr;
    SpreadRamp(float gl0, float gr0, float gl1, float gr1, long n) noexcept : gl(gl0), gr(gr0)
    {
        const float inv = 1.f / static_cast<float>(n);
        stepl           = (gl1 - gl0) * inv;
        stepr           = (gr1 - gr0) * inv;
    }
    Pair apply(Pair p) const noexcept { return {p.l * gl, p.r * gr}; }
    void next() noexcept
    {
        gl += stepl;
        gr += stepr;
    }
};

// Cross-fade s1 + (s2 - s1) * x, written with one multiplication on purpose.
struct XfadeCst
{
    static constexpr bool on_source = true;
    float                 x;
    Mono                  apply(Pair p) const noexcept { return {p.l + (p.r - p.l) * x}; }
    static void           next() noexcept {}
};

struct XfadeRamp
{
    static constexpr bool on_source = true;
    Ramp                  x;
    Mono                  apply(Pair p) const noexcept { return {p.l + (p.r - p.l) * x.g}; }
    void                  next() noexcept { x.next(); }
};

inline Pair mat(Pair p, float l2l, float l2r, float r2l, float r2r) noexcept
{
    return {p.l * l2l + p.r * r2l, p.l * l2r + p.r * r2r};
}
inline VPair vmat(VPair p, __m128 l2l, __m128 l2r, __m128 r2l, __m128 r2r) noexcept
{
    return {_mm_add_ps(_mm_mul_ps(p.l, l2l), _mm_mul_ps(p.r, r2l)),
            _mm_add_ps(_mm_mul_ps(p.l, l2r), _mm_mul_ps(p.r, r2r))};
}

struct MatCst
{
    static constexpr bool on_source = false;
    StereoLevel           m;
    Pair        apply(Pair p) const noexcept { return mat(p, m.l2l, m.l2r, m.r2l, m.r2r); }
    static void next() noexcept {}
};

// Each of the four coefficients ramps with its own step (end - begin) * (1 / n).
struct MatRamp
{
    static constexpr bool on_source = false;
    StereoLevel           m;
    StereoLevel           step;
    MatRamp(const StereoLevel& b, const StereoLevel& e, long n) noexcept : m(b)
    {
        const float inv = 1.f / static_cast<float>(n);
        step            = {(e.l2l - b.l2l) * inv, (e.l2r - b.l2r) * inv, (e.r2l - b.r2l) * inv,
                           (e.r2r - b.r2r) * inv};
    }
    Pair apply(Pair p) const noexcept { return mat(p, m.l2l, m.l2r, m.r2l, m.r2r); }
    void next() noexcept
    {
        m.l2l += step.l2l;
        m.l2r += step.l2r;
        m.r2l += step.r2l;
        m.r2r += step.r2r;
    }
};

// (a, b) := (a + b, a - b), both from the frame as it was.
struct AddSub
{
    static constexpr bool on_source = false;
    static Pair           apply(Pair p) noexcept { return {p.l + p.r, p.l - p.r}; }
    static VPair apply(VPair p) noexcept { return {_mm_add_ps(p.l, p.r), _mm_sub_ps(p.l, p.r)}; }
    static void  next() noexcept {}
    static void  vnext() noexcept {}
    static std::tuple<> tail_args() noexcept { return {}; }
};

// ---- Four-lane gain rules for the SSE set; tail_args() hands the scalar kernel the gain reached.

struct VCst
{
    static constexpr bool on_source = false;
    float                 g;
    __m128                vg;
    explicit VCst(float gain) noexcept : g(gain), vg(_mm_set1_ps(gain)) {}
    template <class F> F apply(F f) const noexcept { return mul(f, vg); }
    static void          vnext() noexcept {}
    auto                 tail_args() const noexcept { return std::make_tuple(g); }
};

alignas(16) inline constexpr float lane_index[4] = {0.f, 1.f, 2.f, 3.f};
alignas(16) inline constexpr float lane_count[4] = {4.f, 4.f, 4.f, 4.f};

// Lanes start at begin + step * (0, 1, 2, 3) and grow by 4 * step per group.
struct VLanes
{
    __m128 g;
    __m128 step4;
    VLanes(float begin, float step) noexcept : VLanes(_mm_set1_ps(begin), _mm_set1_ps(step)) {}
    // From begin and step already in every lane.
    VLanes(__m128 vb, __m128 vs) noexcept
    {
        g     = _mm_add_ps(vb, _mm_mul_ps(vs, _mm_load_ps(lane_index)));
        step4 = _mm_mul_ps(vs, _mm_load_ps(lane_count));
    }
    void  next() noexcept { g = _mm_add_ps(g, step4); }
    float lane0() const noexcept { return _mm_cvtss_f32(g); }
};

struct VRamp
{
    static constexpr bool on_source = false;
    VLanes                lanes;
    float                 end;
    VRamp(float l, float r, long n) noexcept : lanes(l, (r - l) / static_cast<float>(n)), end(r) {}
    template <class F> F apply(F f) const noexcept { return mul(f, lanes.g); }
    void                 vnext() noexcept { lanes.next(); }
    auto                 tail_args() const noexcept { return std::make_tuple(lanes.lane0(), end); }
};

struct VMatCst
{
    static constexpr bool on_source = false;
    const StereoLevel&    m;
    __m128                l2l, l2r, r2l, r2r;
    explicit VMatCst(const StereoLevel& lvl) noexcept
        : m(lvl), l2l(_mm_set1_ps(lvl.l2l)), l2r(_mm_set1_ps(lvl.l2r)), r2l(_mm_set1_ps(lvl.r2l)),
          r2r(_mm_set1_ps(lvl.r2r))
    {
    }
    VPair       apply(VPair p) const noexcept { return vmat(p, l2l, l2r, r2l, r2r); }
    static void vnext() noexcept {}
    auto        tail_args() const noexcept { return std::tuple<const StereoLevel&>(m); }
};

struct VMatRamp
{
    static constexpr bool on_source = false;
    const StereoLevel&    end;
    VLanes                l2l, l2r, r2l, r2r;
    // One step per coefficient, (end - begin) * (1 / n) as the scalar matrix ramp forms it,
    // the four worked out side by side.
    VMatRamp(const StereoLevel& b, const StereoLevel& e, long n) noexcept
        : VMatRamp(e, load(b), _mm_mul_ps(_mm_sub_ps(load(e), load(b)), _mm_set1_ps(inv(n))))
    {
    }
    static float inv(long n) noexcept { return 1.f / static_cast<float>(n); }
    VPair        apply(VPair p) const noexcept { return vmat(p, l2l.g, l2r.g, r2l.g, r2r.g); }
    void         vnext() noexcept
    {
        l2l.next();
        l2r.next();
        r2l.next();
        r2r.next();
    }
    auto tail_args() const noexcept
    {
        return std::make_tuple(StereoLevel{l2l.lane0(), l2r.lane0(), r2l.lane0(), r2r.lane0()},
                               std::cref(end));
    }

private:
    static_assert(sizeof(StereoLevel) == 4 * sizeof(float), "l2l l2r r2l r2r, one vector");
    static __m128 load(const StereoLevel& m) noexcept { return _mm_loadu_ps(&m.l2l); }
    template <int C> static __m128 lane(__m128 v) noexcept
    {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(C, C, C, C));
    }
    VMatRamp(const StereoLevel& e, __m128 b, __m128 step) noexcept
        : end(e), l2l(lane<0>(b), lane<0>(step)), l2r(lane<1>(b), lane<1>(step)),
          r2l(lane<2>(b), lane<2>(step)), r2r(lane<3>(b), lane<3>(step))
    {
    }
};

// ---- The two loops.

template <class Out, class In, class G>
inline void frame(const Out& out, const In& in, G& g, long k) noexcept
{
    if constexpr (G::on_source) { out.put(k, g.apply(in.get(k))); }
    else { out.put(k, g.apply(to_frame<typename Out::Frame>(in.get(k)))); }
    g.next();
}

// Frame by frame: every frame is read before it is written, so a destination may be its own
// source. Unrolled by four.
template <class Out, class In, class G> inline void run(Out out, In in, long n, G g) noexcept
{
    long k = 0;
    for (; k + 4 <= n; k += 4)
    {
        frame(out, in, g, k);
        frame(out, in, g, k + 1);
        frame(out, in, g, k + 2);
        frame(out, in, g, k + 3);
    }
    for (; k < n; ++k) { frame(out, in, g, k); }
}

// Groups of four frames with aligned loads and stores, then the n mod 4 frames left through
// `Tail`, the scalar kernel of the same name, with pointers and gains moved to where the groups
// stopped.
template <auto Tail, class Out, class In, class G>
inline void run_sse(Out out, In in, long n, G g) noexcept
{
    if (n <= 0) { return; }
    const long groups = n >> 2;
    for (long i = 0; i < groups; ++i)
    {
        out.vput(i, g.apply(to_frame<typename Out::VFrame>(in.vget(i))));
        g.vnext();
    }
    const long rest = n & 3;
    if (rest > 0)
    {
        std::apply(Tail, std::tuple_cat(out.ptrs(groups), in.ptrs(groups), std::make_tuple(rest),
                                        in.args(), g.tail_args()));
    }
}

// The constant-gain twin when begin equals end (ordered compare: NaN takes the ramp).
inline bool same(float a, float b) noexcept { return a == b; }
inline bool same(const StereoLevel& a, const StereoLevel& b) noexcept
{
    return a.l2l == b.l2l && a.l2r == b.l2r && a.r2l == b.r2l && a.r2r == b.r2r;
}

template <auto V, auto Vlr, class B, class... A>
inline void pick(const B& begin, const B& end, A... a) noexcept
{
    if (same(begin, end)) { V(a..., begin); }
    else { Vlr(a..., begin, end); }
}

}  // namespace dsp::mix
