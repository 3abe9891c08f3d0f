#include "engine/ZdmMPCPresetConf.h"

namespace
{

using Rec = mppi::MPCPresetConf::ParamData;

// Levels are single-precision constants widened to double, so that stored programs compare
// equal to the presets.
constexpr Rec rec(int param, int src, int curve, float lvl) { return {param, src, curve, lvl}; }

constexpr Rec end_rec = {-1, -1, 0, 0.0};

// Host parameter ids; sources: 0 key pitch, 5 channel pressure, 6 modulation wheel, 8 foot
// pedal, 9 portamento, 10 volume, 11 balance, 12/13 effect controls, 14 sound variation,
// 15 timbre, 16 attack, 17 release, 18 brightness, 19 tremolo.
constexpr Rec midi_standard[] = {
    rec(17, 6, 0, 0.3f),    rec(29, 14, 0, 0.3f),   rec(133, 6, 0, 0.3f),
    rec(145, 14, 0, 0.3f),  rec(234, 18, 0, 0.2f),  rec(236, 19, 0, 0.4f),
    rec(241, 15, 0, 0.5f),  rec(263, 18, 0, 0.3f),  rec(307, 6, 0, 0.3f),
    rec(376, 11, 13, 0.5f), rec(390, 10, 0, 0.3f),  rec(398, 16, 0, 0.4f),
    rec(399, 16, 0, 0.3f),  rec(400, 8, 4, 1.0f),   rec(402, 17, 0, 0.5f),
    rec(404, 9, 0, 1.0f),   rec(408, 5, 0, 0.5f),   rec(422, 5, 0, 0.5f),
    rec(436, 5, 0, 0.5f),   rec(450, 5, 0, 0.5f),   rec(464, 5, 0, 0.5f),
    rec(478, 5, 0, 0.5f),   rec(492, 5, 0, 0.5f),   rec(506, 5, 0, 0.5f),
    rec(520, 5, 0, 0.5f),   rec(534, 5, 0, 0.5f),   rec(548, 5, 0, 0.5f),
    rec(562, 5, 0, 0.5f),   rec(709, 12, 13, 1.0f), rec(723, 13, 0, 0.5f),
    rec(850, 12, 13, 1.0f), rec(864, 13, 0, 0.5f),  end_rec};

constexpr Rec tuned_filters[] = {rec(667, 0, 13, 0.64f), rec(808, 0, 13, 0.64f),
                                 rec(949, 0, 13, 0.64f), rec(1090, 0, 13, 0.64f), end_rec};

constexpr Rec tuned_filters_octave[] = {rec(667, 0, 12, 0.12f), rec(808, 0, 12, 0.12f),
                                        rec(949, 0, 12, 0.12f), rec(1090, 0, 12, 0.12f), end_rec};

constexpr Rec layered_per_note[] = {rec(57, 0, 12, 1.0f), rec(173, 0, 12, 1.0f), end_rec};

constexpr Rec layer_per_octave[] = {rec(57, 0, 11, 1.0f), rec(173, 0, 11, 1.0f), end_rec};

constexpr Rec nothing_connected[] = {end_rec};

constexpr mppi::MPCPresetConf::ConfData preset_list[] = {
    {midi_standard, "MIDI standard"},
    {tuned_filters, "tuned filters"},
    {tuned_filters_octave, "tuned filters octave"},
    {layered_per_note, "layered per note"},
    {layer_per_octave, "layer per octave"},
    {nothing_connected, "Nothing Connected"},
    {nullptr, nullptr}};

}  // namespace

constexpr ZdmMPCPresetConf::ZdmMPCPresetConf() noexcept : mppi::MPCPresetConf(preset_list) {}

// Constant-initialised, so it is ready before any other static object asks for it.
constinit const ZdmMPCPresetConf ZdmMPCPresetConf::_instance;
