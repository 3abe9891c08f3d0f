/*
 * Turns a sample description into interleaved 16-bit frames that can be looped. render_sample
 * drives the work: for each channel it calls render_channel, which seeds one random generator and
 * hands it to the pitched or the noise renderer, then it centres, scales and rounds the result and
 * lets measure_steps judge the seam. Pitched sound is a sum of sines read from one table, while
 * noise is a random buffer put through filters. Both renderers draw from the generator as they go,
 * so adding, removing or reordering a draw changes the sound a given seed produces.
 */
#include "samples/SampleSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace samplegen
{

namespace
{

constexpr double      kTwoPi    = 2.0 * std::numbers::pi;
// Levels are interpolated linearly between these points, so a larger value saves calls to the
// level function but follows its curve more coarsely.
constexpr std::size_t kBlockLen = 64;  // frames between two exact values of a moving level

// splitmix64: the same numbers on every machine and library, unlike the std distributions.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : _state(seed) {}
    std::uint64_t next()
    {
        // Only the counter is kept as state and the mixing works on a copy, so any seed, zero
        // included, gives a usable sequence.
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z               = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z               = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and 1 itself cannot
    // occur.
    double       uniform() { return double(next() >> 11) * 0x1.0p-53; }  // [0, 1)
    // n must be above zero, as it is the divisor. The result lies in 0 to n - 1.
    std::int64_t below(std::int64_t n) { return std::int64_t(next() % std::uint64_t(n)); }

private:
    std::uint64_t _state;
};

// Sums sinusoids whose frequencies are whole bins of the loop length, read from one exact sine
// table, so no phase error builds up however long the loop.
class Additive
{
public:
    explicit Additive(std::int64_t frames) : _frames(frames), _tab(std::size_t(frames))
    {
        for (std::int64_t i = 0; i < frames; ++i)
        {
            // The table holds one sine period over the whole loop, so bin k is produced by reading
            // every k-th entry, wrapping round.
            _tab[std::size_t(i)] = std::sin(kTwoPi * double(i) / double(frames));
        }
    }

    // Table offset that turns a sine into a cosine: 128 for 512 frames, rounded down when the
    // length is no multiple of 4.
    std::int64_t get_quarter() const { return _frames / 4; }

    void add(std::vector<double>& out, std::int64_t bin, std::int64_t phase, double amp) const
    {
        const std::int64_t step = bin % _frames;
        // The phase counts table entries and may be negative or beyond the table; the double
        // modulo brings it into range. Index and step are then both below _frames, so one
        // subtraction is enough to wrap. With 512 frames, bin 3 and phase 0, the index reaches 513
        // after 171 steps and becomes 1.
        std::int64_t       idx  = ((phase % _frames) + _frames) % _frames;
        for (std::int64_t n = 0; n < _frames; ++n)
        {
            out[std::size_t(n)] += amp * _tab[std::size_t(idx)];
            idx += step;
            if (idx >= _frames) { idx -= _frames; }
        }
    }

    // amp_at(pos) with pos = frame / frames in [0, 1]; it must give the same value at 0 and 1.
    template <typename F>
    void add_moving(std::vector<double>& out, std::int64_t bin, std::int64_t phase,
                    F&& amp_at) const
    {
        const std::int64_t step = bin % _frames;
        std::int64_t       idx  = ((phase % _frames) + _frames) % _frames;
        double             a0   = amp_at(0.0);
        for (std::int64_t b = 0; b < _frames; b += std::int64_t(kBlockLen))
        {
            // The last block is shorter when the length is no multiple of 64, hence the slope is
            // divided by e - b and not by the block length.
            const std::int64_t e  = std::min(_frames, b + std::int64_t(kBlockLen));
            const double       a1 = amp_at(double(e) / double(_frames));
            const double       da = (a1 - a0) / double(e - b);
            for (std::int64_t n = b; n < e; ++n)
            {
                out[std::size_t(n)] += (a0 + da * double(n - b)) * _tab[std::size_t(idx)];
                idx += step;
                if (idx >= _frames) { idx -= _frames; }
            }
            // The end level of one block starts the next, which keeps the level continuous and
            // saves a second evaluation at the boundary.
            a0 = a1;
        }
    }

private:
    std::int64_t        _frames;
    std::vector<double> _tab;
};

double formant_gain(const std::vector<Spectrum::Formant>& f_arr, double freq)
{
    double g = 0.02;  // keeps every harmonic, the fundamental above all, audible
    for (const auto& f : f_arr)
    {
        // Distance from the centre in half widths: at x = 1 the formant gives half its gain. The
        // width must not be zero.
        const double x = (freq - f.freq) / (0.5 * f.width);
        g += f.gain / (1.0 + x * x);
    }
    return g;
}

// Vowel group at a point of the morph: the groups are visited in order, rate times per loop.
std::vector<Spectrum::Formant> vowel_at(const Spectrum& sp, int rate, double pos)
{
    const std::size_t n = sp.vowel_arr.size();
    if (n == 1 || rate == 0) { return sp.vowel_arr[0]; }
    // Whole part: the group being left; fraction: the progress to the next. With 3 groups, rate 2
    // and pos 0.25, x is 1.5, halfway from group 1 to group 2. At pos 1 the remainder is 0, so the
    // loop ends on the group it began with.
    const double      x    = std::fmod(pos * double(rate) * double(n), double(n));
    const std::size_t i    = std::min(n - 1, std::size_t(x));
    const double      t    = x - double(i);
    const double      s    = t * t * (3.0 - 2.0 * t);  // dwell on each vowel, glide between
    const auto&       a    = sp.vowel_arr[i];
    const auto&       b    = sp.vowel_arr[(i + 1) % n];
    auto              out  = a;
    const std::size_t both = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < both; ++k)
    {
        out[k].freq  = a[k].freq + s * (b[k].freq - a[k].freq);
        out[k].width = a[k].width + s * (b[k].width - a[k].width);
        out[k].gain  = a[k].gain + s * (b[k].gain - a[k].gain);
    }
    // Groups may differ in size. A formant without a partner fades out here, or fades in below, so
    // it doesn't jump when the next pair of groups takes over.
    for (std::size_t k = both; k < a.size(); ++k) { out[k].gain *= 1.0 - s; }
    for (std::size_t k = both; k < b.size(); ++k)
    {
        out.push_back(b[k]);
        out.back().gain *= s;
    }
    return out;
}

void render_pitched(const SampleDesc& d, const Spectrum& sp, const Change& ch, Rng& rng,
                    std::vector<double>& out)
{
    const Additive     add(d.frames);
    // 256 for both 512 and 511 frames. Bins must stay below it, so a bin exactly at Nyquist is
    // left out too.
    const std::int64_t top        = (d.frames + 1) / 2;  // first bin at or above Nyquist
    const std::int64_t fund       = d.get_fundamental_bin();
    const bool         loop       = d.kind == Kind::LOOP;
    const double       hz_per_bin = double(d.rate) / double(d.frames);

    // Level motion of one partial, drawn in a fixed order so two runs agree.
    const auto drift_of = [&]()
    {
        // A whole number of swells, 1 to ch.rate, brings the level back to its starting value at
        // the end of the loop. The rate must be at least 1 here. With depth 0.4 the level moves
        // between 0.6 and 1.
        const int    m   = 1 + int(rng.below(ch.rate));
        const double phi = kTwoPi * rng.uniform();
        return [m, phi, depth = ch.depth](double pos)
        { return 1.0 - depth * (0.5 - 0.5 * std::cos(kTwoPi * m * pos + phi)); };
    };
    // Adds one partial, moving when the change says so.
    const auto put = [&](std::int64_t bin, std::int64_t phase, double amp)
    {
        // Returns before drift_of, so a skipped partial uses up no drift numbers. A random phase
        // passed as argument has been drawn by then all the same.
        if (bin < 1 || bin >= top || amp == 0.0) { return; }
        if (ch.type == Change::Type::DRIFT)
        {
            auto dr = drift_of();
            add.add_moving(out, bin, phase, [&](double pos) { return amp * dr(pos); });
        }
        else { add.add(out, bin, phase, amp); }
    };

    std::vector<int> offset_arr = {0};
    // Offsets are whole bins, so each detuned voice still closes at the loop end. With the
    // fundamental in bin 100, offsets -1 0 1 give bins 99, 100 and 101, and neighbouring voices
    // beat once per loop. Without detune the body runs once, at offset 0.
    if (ch.type == Change::Type::DETUNE) { offset_arr = ch.offset_arr; }
    for (const int off : offset_arr)
    {
        const std::int64_t f     = fund + off;
        const double       v_amp = (off == 0) ? 1.0 : 0.7;
        // A loop's voices start at random points of their own cycle; harmonics keep the shape.
        const std::int64_t v_phase = loop ? rng.below(d.frames) : 0;
        // Delaying a wave shifts harmonic h by h times the phase of the fundamental, so this moves
        // the voice in time without changing its shape.
        const auto         ph      = [&](std::int64_t h) { return (h * v_phase) % d.frames; };
        // Highest harmonic whose bin is still below top: with 512 frames and f = 3 it is 85, in
        // bin 255. f must be positive, so offsets have to stay above -fund.
        const std::int64_t nbr_h   = (top - 1) / f;
        switch (sp.type)
        {
        case Spectrum::Type::SINE: put(f, 0, v_amp); break;
        case Spectrum::Type::SAW:
            for (std::int64_t h = 1; h <= nbr_h; ++h) { put(h * f, ph(h), v_amp / double(h)); }
            break;
        case Spectrum::Type::SQUARE:
            for (std::int64_t h = 1; h <= nbr_h; h += 2) { put(h * f, ph(h), v_amp / double(h)); }
            break;
        case Spectrum::Type::TRIANGLE:
            for (std::int64_t h = 1; h <= nbr_h; h += 2)
            {
                // Alternates over the odd harmonics: 1, -1/9, 1/25 and so on. With equal signs the
                // sum would not be a triangle.
                const double sign = ((h / 2) % 2 == 0) ? 1.0 : -1.0;
                put(h * f, ph(h), v_amp * sign / double(h * h));
            }
            break;
        case Spectrum::Type::SOFTSAW:
            for (std::int64_t h = 1; h <= nbr_h; ++h)
            {
                // The exponent starts at 0, so the fundamental keeps its full level. A value of
                // 0.5 gives 1, 0.25, 0.083, and a value of 1 gives the plain saw.
                put(h * f, ph(h), v_amp * std::pow(sp.value, double(h - 1)) / double(h));
            }
            break;
        case Spectrum::Type::PULSE:
            // Cosine phase: the pulse is centred on frame 0.
            for (std::int64_t h = 1; h <= nbr_h; ++h)
            {
                const std::int64_t phase = ph(h) + add.get_quarter();
                // The width sweep changes the strength, and even the sign, of each harmonic over
                // time. It goes straight to add_moving, since nbr_h already keeps the bins in
                // range. Width 0.5 with depth 0.3 moves between 0.2 and 0.8, and a whole rate
                // makes it end where it began.
                if (ch.type == Change::Type::PWM)
                {
                    add.add_moving(
                        out, h * f, phase,
                        [&](double pos)
                        {
                            const double w = sp.value + ch.depth * std::sin(kTwoPi * ch.rate * pos);
                            return v_amp * std::sin(std::numbers::pi * h * w) / double(h);
                        });
                }
                else
                {
                    put(h * f, phase,
                        v_amp * std::sin(std::numbers::pi * h * sp.value) / double(h));
                }
            }
            break;
        case Spectrum::Type::PARTIALS:
            for (const auto& p : sp.partial_arr)
            {
                // Rounding to a whole bin lets an inharmonic partial loop, at the cost of up to
                // half a bin in pitch: ratio 2.756 over bin 100 lands in bin 276.
                const std::int64_t bin = std::llround(p.ratio * double(f));
                put(bin, loop ? rng.below(d.frames) : 0, v_amp * p.amp);
            }
            break;
        case Spectrum::Type::DENSE:
            for (std::int64_t h = 1; h <= nbr_h; ++h)
            {
                // Random phases keep the harmonics from lining up into one sharp peak, which would
                // leave the rest quiet once the peak is normalised.
                put(h * f, rng.below(d.frames), v_amp * std::pow(double(h), -sp.value));
            }
            break;
        case Spectrum::Type::FORMANTS:
            for (std::int64_t h = 1; h <= nbr_h; ++h)
            {
                // Formants are fixed in Hz, so the gain must be looked up by real frequency and
                // not by harmonic number.
                const double hz = double(h * f) * hz_per_bin;
                if (ch.type == Change::Type::MORPH)
                {
                    add.add_moving(out, h * f, ph(h),
                                   [&](double pos) {
                                       // Rebuilds the blended vowel for this harmonic at each
                                       // block boundary, so the cost grows with harmonics times
                                       // blocks. The division by h is the saw source.
                                       return v_amp * formant_gain(vowel_at(sp, ch.rate, pos), hz) /
                                              double(h);
                                   });
                }
                else { put(h * f, ph(h), v_amp * formant_gain(sp.vowel_arr[0], hz) / double(h)); }
            }
            break;
        case Spectrum::Type::BREATH:
        {
            // A soft tone with a band of noise round each harmonic, thinning towards the top.
            const std::int64_t w = std::int64_t(sp.value);
            for (std::int64_t h = 1; h <= nbr_h; ++h)
            {
                const double a = v_amp / std::pow(double(h), 1.3);
                put(h * f, rng.below(d.frames), (h == 1) ? a : 0.5 * a);
                for (std::int64_t j = -w; j <= w; ++j)
                {
                    if (j == 0) { continue; }
                    // Falls off evenly to both sides: with w = 3 the factors are 0.75, 0.5 and
                    // 0.25. Bins that land below 1 or at top and beyond are dropped by put.
                    const double taper = 1.0 - double(std::abs(j)) / double(w + 1);
                    put(h * f + j, rng.below(d.frames), 0.35 * a * taper * rng.uniform());
                }
            }
            break;
        }
        default: break;
        }
    }
}

// Filters run over the loop twice: the second pass starts from the state the first one ended
// in, so the output is the periodic answer and its end meets its start.
void render_noise(const SampleDesc& d, const Spectrum& sp, const Change& ch, Rng& rng,
                  std::vector<double>& out)
{
    const std::size_t   n = std::size_t(d.frames);
    std::vector<double> white(n);
    // Filled once, before any filtering: both filter passes must read the same input, or the state
    // carried over would not belong to the loop.
    for (auto& x : white) { x = 2.0 * rng.uniform() - 1.0; }
    if (sp.type == Spectrum::Type::WHITE) { out = white; }
    else if (sp.type == Spectrum::Type::PINK)
    {
        // Paul Kellet's refined pink filter, within 0.05 dB of -3 dB/octave above 10 Hz at 44.1
        // kHz.
        double b[7] = {};
        // The state in b survives from pass to pass, and the second pass overwrites the output of
        // the first. The slowest stage decays by a factor of e in about 877 frames, so the start
        // from zero fades fully only in loops many times that long.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (std::size_t i = 0; i < n; ++i)
            {
                const double w = white[i];
                b[0]           = 0.99886 * b[0] + w * 0.0555179;
                b[1]           = 0.99332 * b[1] + w * 0.0750759;
                b[2]           = 0.96900 * b[2] + w * 0.1538520;
                b[3]           = 0.86650 * b[3] + w * 0.3104856;
                b[4]           = 0.55000 * b[4] + w * 0.5329522;
                b[5]           = -0.7616 * b[5] - w * 0.0168980;
                // b[6] is read before it is updated below, so it adds the white value of the
                // previous frame.
                out[i]         = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
                b[6]           = w * 0.115926;
            }
        }
    }
    else
    {
        // Band pass of a topology-preserving state variable filter; its centre may travel.
        const double centre = std::sqrt(sp.lo * sp.hi);
        // For a fixed band lo and hi are its edges: 400 and 900 Hz give a centre of 600 and a q of
        // 1.2, and hi must exceed lo. In a sweep they are the ends of the travel, so q is fixed
        // instead.
        const double q      = (ch.type == Change::Type::SWEEP) ? 2.0 : centre / (sp.hi - sp.lo);
        const double k      = 1.0 / q;
        double       s1 = 0.0, s2 = 0.0;
        for (int pass = 0; pass < 2; ++pass)
        {
            for (std::size_t i = 0; i < n; ++i)
            {
                double fc = centre;
                if (ch.type == Change::Type::SWEEP)
                {
                    const double pos = double(i) / double(n);
                    // Travels evenly in pitch from lo up to hi and back. Between 200 and 3200 Hz,
                    // a quarter of a sweep gives 800. A whole rate returns it to lo at the loop
                    // end.
                    fc               = sp.lo *
                         std::pow(sp.hi / sp.lo, 0.5 - 0.5 * std::cos(kTwoPi * ch.rate * pos));
                }
                // The tangent makes the digital filter centre exactly on fc, which must stay below
                // half the rate, where it grows without bound.
                const double g  = std::tan(std::numbers::pi * fc / double(d.rate));
                // Solves the feedback loop for the current frame from the two stored states, which
                // are updated only after they have been used. Keep this order.
                const double hp = (white[i] - (g + k) * s1 - s2) / (1.0 + g * (g + k));
                const double bp = g * hp + s1;
                s1              = g * hp + bp;
                const double lp = g * bp + s2;
                s2              = g * bp + lp;
                out[i]          = bp;
            }
        }
    }
    // Applied after the filters so that the level motion doesn't disturb their state.
    if (ch.type == Change::Type::GUST)
    {
        const double phi = kTwoPi * rng.uniform();
        for (std::size_t i = 0; i < n; ++i)
        {
            const double pos = double(i) / double(n);
            out[i] *= 1.0 - ch.depth * (0.5 - 0.5 * std::cos(kTwoPi * ch.rate * pos + phi));
        }
    }
}

}  // namespace

std::vector<double> render_channel(const SampleDesc& desc, int chn)
{
    std::vector<double> out(std::size_t(desc.frames), 0.0);
    // Channels of one sample get different sequences, but the right channel of seed 7 shares its
    // sequence with the left channel of seed 8.
    Rng                 rng(std::uint64_t(desc.seed) + std::uint64_t(chn));
    const Spectrum&     sp = desc.spectrum_arr[chn];
    const Change&       ch = desc.change_arr[chn];
    if (desc.kind == Kind::NOISE) { render_noise(desc, sp, ch, rng, out); }
    else { render_pitched(desc, sp, ch, rng, out); }
    return out;
}

StepInfo measure_steps(const std::vector<std::int16_t>& frame_arr, int channels, int chn)
{
    StepInfo          info;
    const std::size_t nc = std::size_t(channels);
    const std::size_t n  = frame_arr.size() / nc;
    if (n == 0) { return info; }
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        // Widened to int because the difference of two 16-bit values can reach 65535.
        const int step =
            std::abs(int(frame_arr[(i + 1) * nc + chn]) - int(frame_arr[i * nc + chn]));
        info.max_inside = std::max(info.max_inside, step);
    }
    info.wrap = std::abs(int(frame_arr[std::size_t(chn)]) - int(frame_arr[(n - 1) * nc + chn]));
    return info;
}

bool render_sample(const SampleDesc& desc, std::vector<std::int16_t>& frame_arr, std::string& err)
{
    const std::size_t n  = std::size_t(desc.frames);
    const std::size_t nc = std::size_t(desc.channels);
    frame_arr.assign(n * nc, 0);
    // About 29204.5 at -1 dBFS.
    const double target = std::pow(10.0, kPeakDb / 20.0) * 32768.0;
    for (std::size_t c = 0; c < nc; ++c)
    {
        std::vector<double> x    = render_channel(desc, int(c));
        double              mean = 0.0;
        for (const double v : x) { mean += v; }
        mean /= double(n);
        double peak = 0.0;
        for (auto& v : x)
        {
            // The mean goes first, since removing it shifts the peak that the scale is based on.
            v -= mean;
            peak = std::max(peak, std::fabs(v));
        }
        // Written as a negation so that NaN is caught too: one NaN spoils the mean and then every
        // value, and the peak stays 0. Zero frames also end here.
        if (!(peak > 1e-9))
        {
            err = desc.name + ": channel " + std::to_string(c) + " is silent";
            return false;
        }
        const double scale = target / peak;
        for (std::size_t i = 0; i < n; ++i)
        {
            const long q          = std::lrint(x[i] * scale);
            // At the present kPeakDb the clamp has nothing to do; at 0 dBFS a positive peak would
            // round to 32768, one too many.
            frame_arr[i * nc + c] = std::int16_t(std::clamp(q, -32768L, 32767L));
        }
        // Measured on the rounded frames, so the check applies to the values handed back. Equal
        // steps pass.
        const StepInfo st = measure_steps(frame_arr, int(nc), int(c));
        if (st.wrap > st.max_inside)
        {
            err = desc.name + ": channel " + std::to_string(c) + " steps " +
                  std::to_string(st.wrap) + " from its end to its start, more than the " +
                  std::to_string(st.max_inside) + " inside; change its seed or phases";
            return false;
        }
    }
    return true;
}

}  // namespace samplegen
