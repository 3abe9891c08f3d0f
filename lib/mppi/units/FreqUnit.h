#pragma once

namespace mppi
{

// Display unit of frequencies: hertz or note names (sharps only, A at note 69 = 440 Hz; the octave
// shown is the note number divided by 12, so note 60 is "C 5").
class FreqUnit
{
public:
    enum Unit
    {
        Unit_HZ   = 0,
        Unit_NOTE = 1
    };

    static const char* const UNIT_TXT_0[2];  // "Hz", ""

    Unit        get_unit() const noexcept { return _unit; }
    void        set_unit(Unit unit) noexcept { _unit = unit; }
    const char* get_unit_txt_0() const noexcept;

    double convert_hertz_to_note(double freq) const noexcept;
    double convert_note_to_hertz(double note) const noexcept;
    double convert_freq(double freq) const noexcept;  // in the display unit

    // max_len is the buffer size, terminator included.
    void print_freq(char* txt_0, double freq, int max_len) const;
    void print_freq_hz(char* txt_0, double freq, int max_len) const;
    void print_freq_nt(char* txt_0, double freq, int max_len) const;

    // Returns hertz. An unreadable note name is not a failure: it gives -1.
    double scan_freq(const char* txt_0, bool& ok_flag) const;
    double scan_freq_hz(const char* txt_0, bool& ok_flag) const;
    double scan_freq_nt(const char* txt_0, bool& ok_flag) const;

private:
    Unit _unit = Unit_HZ;
};

// The 12 note names from C, two characters each.
extern const char* const FreqUnit_notes_0[12];

}  // namespace mppi
