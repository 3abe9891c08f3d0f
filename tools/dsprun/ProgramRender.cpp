/*
 * Loads a program into a DSP session, renders phrases with it to interleaved stereo, and reads
 * levels, spectra and pitch from such buffers. The session advances only by turns: one block is
 * rendered, then the background part is pumped, and loading, setting changes and phrases all rely
 * on that pair. A program has to be loaded before its own polyphony can be restored, since the
 * load stores that number. The measuring functions are static and work on the buffer alone. For
 * pitch, one step picks the loudest window, the next finds a rough period by autocorrelation, and
 * the last sharpens it on a low-passed copy.
 */
#include "dsprun/ProgramRender.h"

#include "dsprun/DspSession.h"

#include "engine/fx/Effect.h"
#include "presets/samples/SplDsp.h"
#include "presets/codec/StateChunk.h"

#include "dsp/fft/FFTReal.h"
#include "sys/FileOp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>

namespace dsprun
{

namespace
{

// Normalised correlation of v with itself lag frames on, over the frames from `from` on.
double norm_corr(const std::vector<double>& v, long from, long lag)
{
    if (lag < 1 || from < 0) { return 0; }
    double num = 0, e1 = 0, e2 = 0;
    // Only pairs with both ends inside v are summed, so longer lags use fewer terms. Dividing by
    // the energies of the two stretches keeps lags comparable.
    for (long i = from; i + lag < long(v.size()); ++i)
    {
        num += v[size_t(i)] * v[size_t(i + lag)];
        e1 += v[size_t(i)] * v[size_t(i)];
        e2 += v[size_t(i + lag)] * v[size_t(i + lag)];
    }
    // No overlap, or silence in either stretch, gives 0 instead of a division by zero.
    return (e1 > 0 && e2 > 0) ? num / std::sqrt(e1 * e2) : 0;
}

}  // namespace

// Only a reference to the session is kept, so the session must outlive this object.
ProgramRender::ProgramRender(DspSession& session, std::string spl_dir) : _session(session)
{
    _session.set_factory_sample_dir(spl_dir);
}

int ProgramRender::use_program(const mppi::ProgramSlot& slot)
{
    _session.use_dsp().set_program(slot);
    auto preset_uptr = std::make_unique<ZdmPreset>();
    // The slot is decoded again into a local preset, which tells the loops below which sample sets
    // are active and which sample each oscillator should end up with.
    _codec.program_slot_to_zdm_preset(slot, *preset_uptr);
    _prog_polyphony        = preset_uptr->get_polyphony();
    const SplDsp&      spl = _session.use_dsp().use_spl_dsp();
    std::vector<float> l(BLOCK), r(BLOCK);
    int                nbr_missing = 0;
    // Silent blocks carry the requests to the background part and its answers back, as a
    // host's audio and idle ticks would.
    for (int pass = 0; pass < MAX_LOAD_PASSES; ++pass)
    {
        _session.render(l.data(), r.data(), BLOCK);
        _session.pump_bkg();
        nbr_missing       = 0;
        bool pending_flag = false;
        for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k)
        {
            const ZdmPresetSampleSet& set = preset_uptr->get_spl_set(k);
            if (!set.is_active()) { continue; }
            const SplStatus status = spl.get_sample_status(set.get_id());
            // A loaded sample is not enough: oscillator k must also have taken it up, so both are
            // checked.
            if (status != SplStatus_AVAILABLE || spl.get_osc_id(k) != set.get_id())
            {
                ++nbr_missing;
                // A failed sample counts as missing but is not waited for. Waiting ends once each
                // active set is either in place or failed, or when the passes run out.
                pending_flag |= status != SplStatus_FAILED;
            }
        }
        if (!pending_flag) { break; }
    }
    _missing_file_arr.clear();
    for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k)
    {
        const ZdmPresetSampleSet& set = preset_uptr->get_spl_set(k);
        if (!set.is_active() || (spl.get_sample_status(set.get_id()) == SplStatus_AVAILABLE &&
                                 spl.get_osc_id(k) == set.get_id()))
        {
            continue;
        }
        // One byte more than the name length leaves room for the terminator; the resize below then
        // cuts the string at the first null.
        std::string name(size_t(set.get_name_len()) + 1, '\0');
        set.get_name(name.data(), long(name.size()));
        name.resize(std::strlen(name.c_str()));
        name = sys::FileOp::conv_path_port_to_sys(name);
        // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept.
        _missing_file_arr.push_back(name.substr(name.find_last_of('/') + 1));
    }
    return nbr_missing;
}

void ProgramRender::set_malvarin_mode(int mode)
{
    _session.use_dsp().use_hp_dsp_mgr().use_param_ref(StateChunk::HP_MODE).set_val_nat(mode);
    std::vector<float> l(BLOCK), r(BLOCK);
    _session.render(l.data(), r.data(), BLOCK);
    _session.pump_bkg();
}

void ProgramRender::play_all_keys(int nbr_voices)
{
    // This write gets no block of its own: the silent block at the end of set_polyphony takes up
    // both changes.
    _session.use_dsp()
        .use_hp_dsp_mgr()
        .use_param_ref(StateChunk::HP_OFFSET)
        .set_val_nat(-1);  // zone "Off"
    set_polyphony(nbr_voices);
}

void ProgramRender::set_polyphony(int nbr_voices)
{
    auto&                           hp   = _session.use_dsp().use_hp_dsp_mgr();
    mppi::NormalizedParamInterface& poly = hp.use_param_ref(0);
    // Zero and negative counts both select the program's own polyphony, as stored by the last
    // use_program.
    if (nbr_voices > 0) { poly.set_val_nat(nbr_voices); }
    else
    {
        // What the plug-in's program load writes; a session has no hidden-parameter manager for
        // that write to go through, so it is made here.
        const float val = poly.normalize_val(double(_prog_polyphony));
        // A non-finite result would pass through clamp as NaN, so the parameter's default is used
        // instead.
        poly.set_val(std::isfinite(val) ? std::clamp(val, 0.f, 1.f) : poly.get_default_val());
    }
    std::vector<float> l(BLOCK), r(BLOCK);
    _session.render(l.data(), r.data(), BLOCK);
    _session.pump_bkg();
}

std::vector<float> ProgramRender::render(const std::vector<Step>& phrase, float tail_s)
{
    float end_s = 0;
    // The latest end is searched for because steps may overlap or come in any order. An empty
    // phrase leaves just the tail.
    for (const Step& s : phrase) { end_s = std::max(end_s, s._start_s + s._len_s); }
    const long         total = long((end_s + std::max(tail_s, 0.f)) * FS);
    // Sized once and written by index: the renders of the factory checks are long, and appending
    // sample by sample costs much in the sanitizer builds.
    std::vector<float> inter(size_t(std::max(total, 0L)) * 2);
    std::vector<float> l(BLOCK), r(BLOCK);
    dsp::ClipDetector& clip = _session.use_dsp().use_effect()->use_clip_detector();
    // The latch is cleared before the first block, so the flag read at the end covers this render
    // alone.
    clip.activate_detection(true);
    clip.clear_state();
    for (long pos = 0; pos < total; pos += BLOCK)
    {
        // The last block may be short: 1000 frames render as three blocks of 256 and one of 232.
        const long n = std::min(BLOCK, total - pos);
        for (const Step& s : phrase)
        {
            // Step times count from the start of the phrase, while the session takes offsets
            // within a block. A note at 0.5 s is frame 22050, sent in the block starting at 22016
            // with offset 34. The half-open test puts an event in one block only.
            const long on  = long(s._start_s * FS);
            const long off = long((s._start_s + s._len_s) * FS);
            if (on >= pos && on < pos + n) { _session.note_on(on - pos, 0, s._note, s._velo); }
            if (off >= pos && off < pos + n) { _session.note_off(off - pos, 0, s._note); }
        }
        _session.render(l.data(), r.data(), n);
        // The idle tick between blocks: samples and morph targets are prepared there.
        _session.pump_bkg();
        float* out = inter.data() + size_t(pos) * 2;
        for (long i = 0; i < n; ++i)
        {
            out[2 * i]     = l[size_t(i)];
            out[2 * i + 1] = r[size_t(i)];
        }
    }
    _clip_flag = clip.read_and_clear();
    clip.activate_detection(false);
    return inter;
}

std::vector<ProgramRender::Step> ProgramRender::make_phrase(const std::string& category)
{
    if (category == "Bass")
    {
        return {{28, 0.f, 0.4f}, {28, 0.5f, 0.4f}, {31, 1.f, 0.4f}, {33, 1.5f, 1.f}};
    }
    if (category == "Lead")
    {
        return {{60, 0.f, 0.5f}, {64, 0.5f, 0.5f}, {67, 1.f, 0.5f}, {69, 1.5f, 1.5f}};
    }
    return {{48, 0.f, 2.5f}, {55, 0.f, 2.5f}, {60, 0.f, 2.5f}, {64, 0.f, 2.5f}, {69, 2.6f, 1.f}};
}

std::vector<ProgramRender::Step> ProgramRender::make_walk()
{
    // The last key goes down at 11.5 s and up at 12.3 s, so a chord of 12.5 s is held under the
    // whole walk.
    std::vector<Step> walk = {{60, 0.f, 12.5f}, {64, 0.f, 12.5f}, {67, 0.f, 12.5f}};
    for (int key = 0; key < 12; ++key)
    {
        // Presses of 0.8 s, one second apart, leave 0.2 s between keys, so no two of them overlap.
        walk.push_back({36 + key, WALK_START_S + float(key), 0.8f});
    }
    return walk;
}

ProgramRender::Levels ProgramRender::measure(const std::vector<float>& inter)
{
    // The lower limit of 1e-10 makes digital silence read -200 dB instead of minus infinity.
    auto       to_db = [](double x) { return 20 * std::log10(std::max(x, 1e-10)); };
    Levels     lvl;
    const long win  = long(0.4f * FS);
    const long tail = long(0.05f * FS);
    const long nbr  = long(inter.size() / 2);
    double     peak = 0, dc = 0, sum = 0, loud = 0, tail_peak = 0;
    auto       mid = [&](long i)
    { return 0.5 * (double(inter[size_t(2 * i)]) + double(inter[size_t(2 * i + 1)])); };
    for (long i = 0; i < nbr; ++i)
    {
        const double l = inter[size_t(2 * i)];
        const double r = inter[size_t(2 * i + 1)];
        // A NaN loses the comparisons in the peak measures and leaves them unchanged, so this flag
        // has to be checked before those levels mean anything.
        lvl._finite_flag &= std::isfinite(l) && std::isfinite(r);
        peak = std::max({peak, std::fabs(l), std::fabs(r)});
        if (i >= nbr - tail) { tail_peak = std::max({tail_peak, std::fabs(l), std::fabs(r)}); }
        const double x = mid(i);
        dc += x;
        sum += x * x;
        // Running sum: the newest square is added and the one leaving the window is subtracted,
        // which avoids summing 17640 frames again for each position.
        if (i >= win) { sum -= mid(i - win) * mid(i - win); }
        // The first full window ends at frame win - 1; a shorter buffer never fills one and reads
        // -200 dB. Rounding in the running sum can dip just below zero, hence the max before the
        // square root.
        if (i >= win - 1) { loud = std::max(loud, std::sqrt(std::max(sum, 0.0) / double(win))); }
    }
    lvl._peak_db = to_db(peak);
    lvl._loud_db = to_db(loud);
    lvl._dc      = std::fabs(dc / double(std::max(nbr, 1L)));
    lvl._tail_db = to_db(tail_peak);
    return lvl;
}

std::vector<double> ProgramRender::third_octave_db(const std::vector<float>& inter)
{
    // Bins 2.7 Hz apart, so that the 25 Hz band holds a few.
    constexpr long                   len = 16384;
    // Built on the first call and shared by later ones, as the length is fixed.
    static const dsp::FFTReal<float> fft(len);
    std::vector<double>              win(len), power(len / 2 + 1, 0.0);
    std::vector<float>               frame(len), bin(len);
    double                           win_sq = 0;
    for (long i = 0; i < len; ++i)
    {
        win[size_t(i)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(len));
        win_sq += win[size_t(i)] * win[size_t(i)];
    }
    const long nbr    = long(inter.size() / 2);
    long       nbr_fr = 0;
    // Frames overlap by half, so sound near the edge of one window is near the middle of the next.
    // An incomplete last frame is dropped, and a buffer under 16384 frames gives FLOOR_DB in each
    // band.
    for (long start = 0; start + len <= nbr; start += len / 2, ++nbr_fr)
    {
        for (long i = 0; i < len; ++i)
        {
            const size_t p = size_t(2 * (start + i));
            frame[size_t(i)] =
                float(0.5 * (double(inter[p]) + double(inter[p + 1])) * win[size_t(i)]);
        }
        fft.do_fft(bin.data(), frame.data());
        // Real parts sit at index k and imaginary parts at len / 2 + k. Bins 0 and len / 2 have no
        // imaginary part, so they are handled apart from the loop.
        power[0] += double(bin[0]) * bin[0];
        power[len / 2] += double(bin[len / 2]) * bin[len / 2];
        for (long k = 1; k < len / 2; ++k)
        {
            power[size_t(k)] += double(bin[size_t(k)]) * bin[size_t(k)] +
                                double(bin[size_t(len / 2 + k)]) * bin[size_t(len / 2 + k)];
        }
    }
    std::vector<double> band_arr;
    // Third-octave steps around 1 kHz: b = -16 gives about 24.8 Hz and b = 12 gives 16 kHz, 29
    // bands in all.
    for (int b = -16; b <= 12; ++b)
    {
        const double fc  = 1000 * std::exp2(double(b) / 3);
        // Band edges lie a sixth of an octave either side of the centre. At 1 kHz that is about
        // 891 to 1122 Hz, bins 331 to 417. Rounding inwards keeps a bin from counting in two
        // neighbouring bands.
        const long   lo  = long(std::ceil(fc * std::exp2(-1.0 / 6) * double(len) / FS));
        const long   hi  = long(std::floor(fc * std::exp2(1.0 / 6) * double(len) / FS));
        double       sum = 0;
        for (long k = std::max(lo, 1L); k <= std::min(hi, len / 2); ++k)
        {
            sum += power[size_t(k)];
        }
        // Parseval: a sine of amplitude A reads A^2 / 2.
        const double ms = (nbr_fr > 0) ? 2 * sum / (double(len) * win_sq * double(nbr_fr)) : 0;
        band_arr.push_back(std::max(10 * std::log10(std::max(ms, 1e-30)), FLOOR_DB));
    }
    return band_arr;
}

std::vector<double> ProgramRender::envelope_db(const std::vector<float>& inter, double win_s)
{
    const long          win = std::max(long(win_s * FS), 1L);
    const long          nbr = long(inter.size() / 2);
    std::vector<double> env;
    // A last window that is not full is left out: one second in windows of 0.3 s gives three
    // values.
    for (long start = 0; start + win <= nbr; start += win)
    {
        double sum = 0;
        for (long i = start; i < start + win; ++i)
        {
            const double x =
                0.5 * (double(inter[size_t(2 * i)]) + double(inter[size_t(2 * i + 1)]));
            sum += x * x;
        }
        env.push_back(std::max(10 * std::log10(std::max(sum / double(win), 1e-30)), FLOOR_DB));
    }
    return env;
}

ProgramRender::Spectrum ProgramRender::spectrum(const std::vector<float>& inter, long start,
                                                long len)
{
    Spectrum   result;
    const long nbr = long(inter.size() / 2);
    if (start < 0 || len < 2 || start + len > nbr) { return result; }
    long fft_len = 2;
    // Takes the first power of two that is at least 2 * len, so 10000 frames use 32768. The rest
    // of the frame stays zero, which places bins closer together.
    while (fft_len < 2 * len) { fft_len *= 2; }
    const dsp::FFTReal<float> fft(fft_len);
    std::vector<float>        frame(size_t(fft_len), 0.f);
    std::vector<float>        bin(static_cast<size_t>(fft_len));
    double                    win_sum = 0;
    for (long i = 0; i < len; ++i)
    {
        const double w =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * (double(i) + 0.5) / double(len));
        const size_t p   = size_t(2 * (start + i));
        frame[size_t(i)] = float(0.5 * (double(inter[p]) + double(inter[p + 1])) * w);
        win_sum += w;
    }
    fft.do_fft(bin.data(), frame.data());
    result._bin_hz = FS / double(fft_len);
    result._db.resize(size_t(fft_len / 2 + 1));
    for (long k = 0; k <= fft_len / 2; ++k)
    {
        const double re  = bin[size_t(k)];
        // The top bin has no imaginary part, and its index would run past the end of the array;
        // for bin 0 the index would hit the real part of the top bin.
        const double im  = (k > 0 && k < fft_len / 2) ? double(bin[size_t(fft_len / 2 + k)]) : 0;
        // A sine of amplitude A gives a bin magnitude near A * win_sum / 2, so this scaling
        // returns A.
        const double amp = 2 * std::sqrt(re * re + im * im) / win_sum;
        result._db[size_t(k)] = std::max(20 * std::log10(std::max(amp, 1e-30)), FLOOR_DB);
    }
    return result;
}

double ProgramRender::Spectrum::peak_db(double lo, double hi) const
{
    double best = FLOOR_DB;
    // An empty spectrum has a bin width of 0, so it must return before the divisions below. The
    // negated test also turns away NaN limits.
    if (_db.empty() || !(lo <= hi)) { return best; }
    const long first = std::max(long(std::ceil(lo / _bin_hz)), 0L);
    const long last  = std::min(long(std::floor(hi / _bin_hz)), long(_db.size()) - 1);
    for (long k = first; k <= last; ++k) { best = std::max(best, _db[size_t(k)]); }
    return best;
}

double ProgramRender::Spectrum::line_db(double freq, double tol_ct) const
{
    // 1200 cents make an octave: 100 cents around 440 Hz searches about 415.3 to 466.2 Hz.
    const double ratio = std::exp2(tol_ct / 1200);
    return peak_db(freq / ratio, freq * ratio);
}

double ProgramRender::estimate_freq(const std::vector<float>& inter, long start, long len,
                                    double lo, double hi)
{
    const long nbr = long(inter.size() / 2);
    if (start < 0 || len <= 0 || start + len > nbr) { return 0; }
    // Written as negations so that NaN limits are refused too. Keeping hi within FS / 2 makes the
    // shortest lag at least 2 frames.
    if (!(lo > 0) || !(hi > lo) || hi > FS / 2) { return 0; }
    std::vector<double> x(static_cast<size_t>(len), 0.0);
    double              sum_sq = 0;
    for (long i = 0; i < len; ++i)
    {
        x[size_t(i)] = double(inter[size_t(2 * (start + i))]) + inter[size_t(2 * (start + i) + 1)];
        // x holds left plus right, twice the mid signal, so 0.25 brings the energy back to mid
        // level for the floor test. The correlation does not depend on scale.
        sum_sq += 0.25 * x[size_t(i)] * x[size_t(i)];
    }
    // A release tail or silence would read as whatever its last bits of noise repeat at.
    if (std::sqrt(sum_sq / double(len)) < PITCH_FLOOR_RMS) { return 0; }
    const long lag_min = long(FS / hi);
    // With lo = 50 Hz the longest lag is 883 frames. The limit of len / 2 keeps at least half the
    // window in overlap at lag_max.
    const long lag_max = std::min(long(FS / lo) + 1, len / 2);
    // Normalised autocorrelation; the first lag close to the best one wins, so an octave below
    // is not taken for the fundamental.
    std::vector<double> r(size_t(lag_max + 2), 0);
    double              best = 0;
    // Runs one lag past lag_max, because the peak search below looks at both neighbours.
    for (long lag = lag_min; lag <= lag_max + 1; ++lag)
    {
        r[size_t(lag)] = norm_corr(x, 0, lag);
        best           = std::max(best, r[size_t(lag)]);
    }
    if (best < 0.5) { return 0; }
    for (long lag = lag_min + 1; lag <= lag_max; ++lag)
    {
        const double a = r[size_t(lag - 1)], b = r[size_t(lag)], c = r[size_t(lag + 1)];
        // A tone with a period of 441 frames also matches itself at 882. Taking the first local
        // peak within 90 % of the best picks 441 even if 882 scores slightly higher.
        if (b >= 0.9 * best && b >= a && b >= c)
        {
            const double den = a - 2 * b + c;
            // A parabola through the peak and its neighbours places the top between whole lags; a
            // flat triple keeps the whole lag.
            return refine_freq(x, double(lag) + ((den != 0) ? 0.5 * (a - c) / den : 0));
        }
    }
    return 0;
}

double ProgramRender::refine_freq(const std::vector<double>& x, double period)
{
    // The fundamental's own band. Beside the harmonics, the upper partials of a hard-synced
    // wave whose restart point scans, or of a breathy tone under a moving notch, carry energy
    // that pulls the period; the fundamental turns at the note's rate.
    std::vector<double> y  = x;
    // The cap at 0.45 of the sample rate keeps the cutoff below half of it for very short periods.
    const double        w0 = 2 * std::numbers::pi * std::min(REFINE_CUTOFF / period, 0.45);
    const double        al = std::sin(w0) / std::numbers::sqrt2;
    const double        cw = std::cos(w0);
    const double        b0 = (1 - cw) / 2 / (1 + al), b1 = 2 * b0;
    const double        a1 = -2 * cw / (1 + al), a2 = (1 - al) / (1 + al);
    for (int stage = 0; stage < REFINE_NBR_STAGES; ++stage)
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y)
        {
            const double out = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            x2               = x1;
            x1               = v;
            y2               = y1;
            y1               = out;
            v                = out;
        }
    }
    const long len    = long(y.size());
    // The filters start from rest, so the first four periods are left out of the correlation, or a
    // quarter of the data if that is less.
    const long settle = std::min(long(4 * period), len / 4);
    auto       corr   = [&](long lag) { return norm_corr(y, settle, lag); };
    // Many periods on, the peak's place gives the period to a small fraction of a cent; within
    // REFINE_LAG_S the fundamentals of an ensemble detuned by +-10 cents still turn in step.
    const long nbr_per = std::max(
        1L, std::min(long(REFINE_LAG_S * FS / period), long(double(len - settle) / 4 / period)));
    // With a period of 100 frames and enough data, nbr_per is 22 and the search starts at lag
    // 2200.
    const long guess = long(std::lround(period * double(nbr_per)));
    long       at    = guess;
    double     r_at  = corr(at);
    // An error in the first reading grows with the number of periods: 0.1 frame over 22 periods is
    // 2.2 frames, still within the three searched each way.
    for (long d = -3; d <= 3; ++d)
    {
        const double v = corr(guess + d);
        if (v > r_at)
        {
            r_at = v;
            at   = guess + d;
        }
    }
    const double a = corr(at - 1), c = corr(at + 1);
    const double den = a - 2 * r_at + c;
    // Dividing the lag by the number of periods shrinks its error by the same factor.
    // Interpolation is applied only where the three points curve downwards, as at a real peak.
    return FS * double(nbr_per) / (double(at) + ((den < 0) ? 0.5 * (a - c) / den : 0.0));
}

double ProgramRender::estimate_held_freq(const std::vector<float>& inter, float on_s, float off_s,
                                         double lo, double hi)
{
    const long nbr   = long(inter.size() / 2);
    const long first = long((on_s + PITCH_SKIP_S) * FS);
    const long last  = std::min(long(off_s * FS), nbr);
    // A note shorter than the skip plus PITCH_WIN_S gets a smaller window, as long as four periods
    // of lo still fit.
    const long win   = std::min(long(PITCH_WIN_S * FS), last - first);
    // Too short for a few periods of the lowest frequency searched.
    if (lo <= 0 || first < 0 || win < long(4 * FS / lo)) { return 0; }
    // The candidate windows share one length, so plain sums compare without being averaged.
    auto energy = [&](long start)
    {
        double sum = 0;
        for (long i = start; i < start + win; ++i)
        {
            const double x = double(inter[size_t(2 * i)]) + inter[size_t(2 * i + 1)];
            sum += x * x;
        }
        return sum;
    };
    const long step       = long(0.05f * FS);
    long       best_start = first;
    // Starting below zero lets a silent first window be accepted; estimate_freq then returns 0 for
    // it. Between equal windows the earliest is kept.
    double     best       = -1;
    for (long start = first; start + win <= last; start += step)
    {
        const double e = energy(start);
        if (e > best)
        {
            best       = e;
            best_start = start;
        }
    }
    return estimate_freq(inter, best_start, win, lo, hi);
}

}  // namespace dsprun
