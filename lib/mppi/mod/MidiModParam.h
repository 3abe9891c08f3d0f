#pragma once

#include "mppi/mod/ModDest.h"
#include "mppi/mpc/MPCInterface.h"
#include "mppi/param/NormalizedParamInterface.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace mppi
{

// Parameter base for values that a MIDI source can modulate: one destination in the modulation
// graph, a curve (26 of them) and a sensitivity. The modulation is kept as curve outputs before
// the sensitivity: one global value (mono) or one per voice plus the latest (poly). Virtual over
// the parameter part, so concrete classes also combine it with the naming mix-ins.
//
// Source changes arrive on the audio thread, curve, sensitivity and poly mode from the thread
// that sets the MPC hidden parameters; the stored values are relaxed atomics and their room is
// fixed, so nothing is reallocated while another thread reads.
class MidiModParam : public virtual NormalizedParamInterface, public MPCInterface
{
public:
    static constexpr int NBR_CURVES     = 26;
    static constexpr int NBR_POLY_SLOTS = 129;  // 128 voices, then the latest of any

    MidiModParam();

    // Base initialisation, then the modulation set-up: the destination named after the
    // parameter and owned by it, mono mode with one zeroed value.
    void init(double val_nat, int category) override;

    void update_midi_dest_name();
    void set_notified_for_mod_change(NotifiedInterface* notified_ptr) noexcept
    {
        _mod_notified_ptr = notified_ptr;
    }
    void set_poly_mode(bool poly_flag) noexcept;  // clears every stored value
    bool is_poly_mode() const noexcept { return _poly_flag.load(std::memory_order_relaxed); }
    int  get_nbr_mod_slots() const noexcept { return _nbr_slots.load(std::memory_order_relaxed); }

    void  set_curve(int curve) override;
    void  set_sensibility(float lvl) override;
    int   get_nbr_curve() const override { return NBR_CURVES; }
    int   get_curve() const noexcept { return _curve.load(std::memory_order_relaxed); }
    float get_sensibility() const noexcept { return _sensitivity.load(std::memory_order_relaxed); }

    int            get_nbr_dest() override { return 1; }
    const ModDest& use_dest(int /*index*/) const override { return _dest; }
    ModDest&       use_dest(int /*index*/) override { return _dest; }
    void           mod_value_changed(ModDest* dest_ptr) override;  // [audio]
    void           dest_connection_changed(ModDest* dest_ptr) override;

    float map_mod(float x) const noexcept { return map_curve(get_curve(), x); }
    // The controller value of a voice (after the curve) that the sensitivity scales.
    float        get_mod_unscaled(int voice) const noexcept;
    // Counts the changes of what get_mod() gives any voice (slots, sensitivity, modes): a reader
    // that finds the count it saw before its last get_mod() would read the same value again.
    uint32_t get_mod_count() const noexcept { return _mod_count.load(std::memory_order_acquire); }
    static float map_curve(int curve, float x) noexcept;

protected:
    float do_get_mod(int voice) const final;  // [any] normalised units; the change count covers it

private:
    void  clear_store() noexcept;
    float read_slot(int slot) const noexcept
    {
        return _store[slot].load(std::memory_order_relaxed);
    }
    void write_slot(int slot, float val) noexcept
    {
        _store[slot].store(val, std::memory_order_relaxed);
        count_mod_change();
    }
    void count_mod_change() noexcept { _mod_count.fetch_add(1, std::memory_order_release); }

    NotifiedInterface*                             _mod_notified_ptr = nullptr;
    ModDest                                        _dest;
    std::atomic<int>                               _curve{0};
    std::atomic<float>                             _sensitivity{0.f};
    std::array<std::atomic<float>, NBR_POLY_SLOTS> _store{};
    std::atomic<int>  _nbr_slots{0};  // 0 before init, 1 mono, 129 poly
    std::atomic<bool> _voice_flag{false};
    std::atomic<bool> _poly_flag{false};
    std::atomic<uint32_t> _mod_count{0};
};

// The variant of the LFO and ADSR sub-parameters: its modulated natural value already contains
// its MIDI modulation, clamped to the parameter's range.
class MidiAutoParam : public virtual MidiModParam
{
protected:
    void   do_set_val() override;
    double do_get_mod_val(int voice) const override;

private:
    std::atomic<float> _mod_val_nat{0.f};  // cached for voice -1
};

}  // namespace mppi
