#pragma once

#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/midi/MidiReceiverInterface.h"

#include <string>
#include <vector>

namespace dsprun
{

class DspSession;

// Plays factory programs through a DSP session: the background part loads a program's samples,
// found by file name in the factory folder given here (lookup folder 1), and a phrase and its
// tail render as interleaved stereo.
class ProgramRender
{
public:
    static constexpr float FS     = 44100.f;
    static constexpr long  BLOCK  = 256;
    static constexpr float TAIL_S = 8.f;
    // Idle ticks given to the background part to load a program's samples.
    static constexpr int MAX_LOAD_PASSES = 2000;
    // Level measures below this are silence.
    static constexpr double FLOOR_DB = -100;

    // MIDI velocity 100, a firm touch, as the plug-in's MIDI input gives it to the engine: what
    // the phrases and the factory checks play at.
    static constexpr float PLAY_VELO = 100 * mppi::MIDI_VELO_SCALE;

    struct Step
    {
        int   _note;
        float _start_s;
        float _len_s;
        float _velo = PLAY_VELO;  // as the engine gets it: MIDI velocity / 64
    };
    struct Levels
    {
        double _peak_db     = -200;  // either channel
        double _loud_db     = -200;  // loudest 400 ms window of the mid signal, RMS
        double _dc          = 0;     // mean of the mid signal
        double _tail_db     = -200;  // peak of the last 50 ms
        bool   _finite_flag = true;
    };

    ProgramRender(DspSession& session, std::string spl_dir);
    ProgramRender(const ProgramRender&)            = delete;
    ProgramRender& operator=(const ProgramRender&) = delete;

    // The program and its samples; the number of sample slots not AVAILABLE to their oscillator.
    int use_program(const mppi::ProgramSlot& slot);
    // The file names of the samples the last use_program could not give their oscillators.
    const std::vector<std::string>& use_missing_files() const noexcept { return _missing_file_arr; }
    // The phrase and tail_s seconds after its last note off.
    std::vector<float> render(const std::vector<Step>& phrase, float tail_s = TAIL_S);
    // The keyboard's Malvarin mode, a hidden parameter that loading a program leaves alone. A
    // mode change resets the zone with an all-notes-off; one silent block takes it up, so it
    // does not cut the notes that the next render starts.
    void set_malvarin_mode(int mode);
    // A polyphony of nbr_voices (1-32), or with 0 the program's own, as the plug-in plays it; one
    // silent block takes the change up.
    void set_polyphony(int nbr_voices);
    // No Malvarin zone and set_polyphony(nbr_voices), so with 32 every note of a large chord gets
    // a voice of its own.
    void play_all_keys(int nbr_voices);
    // Whether the output's clip detector latched during the last render.
    bool has_clipped() const noexcept { return _clip_flag; }

    // Bass low, leads from note 60, the rest as chords from note 48: never in the zone 36-47.
    static std::vector<Step> make_phrase(const std::string& category);
    // A chord held above the zone while the twelve Malvarin keys (36-47) are stepped through,
    // key k pressed at WALK_START_S + k seconds.
    static std::vector<Step> make_walk();
    static constexpr float   WALK_START_S = 0.5f;
    static Levels            measure(const std::vector<float>& inter);
    // Long-term spectrum of the mid signal: mean square per third-octave band from 25 Hz to
    // 16 kHz, in dB, never below FLOOR_DB.
    static std::vector<double> third_octave_db(const std::vector<float>& inter);
    // RMS of the mid signal over consecutive windows of win_s seconds, in dB, never below
    // FLOOR_DB.
    static std::vector<double> envelope_db(const std::vector<float>& inter, double win_s);
    // Fundamental in Hz of the mid signal from frame start on, searched between lo and hi Hz
    // by autocorrelation; 0 when nothing periodic is found, the window is quieter than
    // PITCH_FLOOR_RMS or the range is not 0 < lo < hi <= FS / 2. The period is then read in the
    // fundamental's band many periods on: a detuned ensemble reads at its centre, a tone with
    // weaker lines beside its harmonics (a scanning hard sync) at the harmonics, as each is heard.
    static double estimate_freq(const std::vector<float>& inter, long start, long len, double lo,
                                double hi);
    // The fundamental of a note held from on_s to off_s seconds: estimate_freq over the loudest
    // PITCH_WIN_S window that starts PITCH_SKIP_S after the note on, so neither a glide into
    // the note nor a fading tail is read.
    static double estimate_held_freq(const std::vector<float>& inter, float on_s, float off_s,
                                     double lo, double hi);
    // Spectrum of the mid signal from frame start on, len frames under a Hann window, zero-padded
    // to at least twice len: a sine of amplitude A peaks at 20 log10(A) dB within 0.5 dB.
    class Spectrum
    {
    public:
        // Highest level between lo and hi Hz, in dB, never below FLOOR_DB; FLOOR_DB when the
        // range holds no bin.
        double peak_db(double lo, double hi) const;
        // peak_db within tol_ct cents either side of freq.
        double line_db(double freq, double tol_ct) const;

    private:
        friend class ProgramRender;
        double              _bin_hz = 0;
        std::vector<double> _db;  // per bin, 0 to FS / 2
    };
    // Empty (every level FLOOR_DB) when the frames are not all in inter.
    static Spectrum spectrum(const std::vector<float>& inter, long start, long len);

    static constexpr double PITCH_FLOOR_RMS = 1e-4;  // -80 dBFS
    static constexpr float  PITCH_WIN_S     = 0.5f;
    static constexpr float  PITCH_SKIP_S    = 0.1f;

private:
    // The period of x (mid signal) to a fraction of a cent, from a first reading.
    static double           refine_freq(const std::vector<double>& x, double period);
    static constexpr double REFINE_CUTOFF     = 1.5;   // low-pass, times the fundamental
    static constexpr int    REFINE_NBR_STAGES = 2;     // second-order sections
    static constexpr double REFINE_LAG_S      = 0.05;  // how far on the period is read

    DspSession&              _session;
    ZdmPresetCodec           _codec;
    bool                     _clip_flag      = false;
    int                      _prog_polyphony = 0;  // of the last use_program
    std::vector<std::string> _missing_file_arr;
};

}  // namespace dsprun
