#pragma once

#include "presets/codec/PresetChunkPreformated.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dsp
{
class SplLoadObjInfo;
}
namespace mppi
{
class BankManager;
}
class SplDsp;

// Decides which samples the DSP side keeps loaded: those of the two oscillators and those the
// presets of the DSP object's bank name, so that a program change inside the bank finds its
// samples ready. Asks for loads and disposals through the DSP-side sample manager and tells the
// editor which sample each oscillator plays.
//
// Runs on the audio thread (requests drained by SplDsp::check_events, banks installed by the
// block loop); the DSP object may call it from the main thread only while no block runs. Calls
// never overlap; it has no lock. What the oscillators play is published for the main thread
// under a sequence counter: the audio thread never waits for a reader, a reader tries again
// when a publication overlapped its copy.
class SampleBanker
{
public:
    static constexpr int         NBR_OSC      = 2;
    static constexpr std::size_t LIST_RESERVE = 24;  // two samples for each of 12 programs

    // One sample in use. Equal ids mean the same sample; lists are sorted by id.
    struct SplInfo
    {
        long _id  = 0;
        int  _chn = 0;  // channel selector: oscillator or preset sample-slot index
        // Not owned: the bank's chunk data between enumeration and installation, afterwards the
        // path of the description.
        const char*                _name_0   = nullptr;
        const dsp::SplLoadObjInfo* _info_ptr = nullptr;  // null until a load was accepted

        bool operator==(const SplInfo& other) const noexcept { return _id == other._id; }
        bool operator<(const SplInfo& other) const noexcept { return _id < other._id; }
    };
    using SplInfoList = std::vector<SplInfo>;

    static constexpr long NAME_SIZE = 1024;  // published sample names, terminator included

    // What an oscillator plays, as the main thread sees it.
    struct OscView
    {
        bool _active_flag       = false;
        long _id                = 0;
        char _name_0[NAME_SIZE] = {};  // empty while no name is known
    };

    SampleBanker();
    virtual ~SampleBanker()                      = default;
    SampleBanker(const SampleBanker&)            = delete;
    SampleBanker& operator=(const SampleBanker&) = delete;

    void set_dsp(SplDsp& dsp) noexcept;

    // Oscillator osc plays sample id, loaded from path if nobody holds it yet. [audio]
    void set_sample(int osc, long id, const char* path_0) noexcept;
    void release_osc(int osc) noexcept;  // [audio]
    // The DSP object's bank was replaced. Allocates nothing for banks of at most 12 programs.
    // [audio]
    void reports_new_bank(const mppi::BankManager& bank);

    bool is_osc_active(int osc) const noexcept;  // [any]
    long get_sample_id(int osc) const noexcept;  // [any]
    // Once loaded, the path where the sample was really found; null without sample. Points into
    // the audio thread's table. [audio]
    const char* get_sample_name(int osc) const noexcept;
    // The oscillator's activity, id and name, all of one publication. [any]
    void read_osc(int osc, OscView& view) const noexcept;
    // Publishes both oscillators again; also called when a load changes where a sample was
    // found. [audio]
    void publish() noexcept;

    const SplInfoList& use_current_list() const noexcept { return _cur_list; }

    bool        is_spl_in_osc_list(long                        id,
                                   const dsp::SplLoadObjInfo** info_ptr_ptr = nullptr) const noexcept;
    static bool is_spl_in_preset_list(const SplInfoList& list, long id,
                                      const dsp::SplLoadObjInfo** info_ptr_ptr = nullptr) noexcept;
    static void add_unique(SplInfoList& list, long id, int chn, const char* name_0);

private:
    struct OscSlot
    {
        SplInfo _spl;
        bool    _active_flag = false;
    };

    static bool is_osc(int osc) noexcept { return osc >= 0 && osc < NBR_OSC; }

    bool is_in_use_elsewhere(int osc, long id) const noexcept;
    void enumerate_unique_id(const mppi::BankManager& bank);
    void enumerate_program_samples(const unsigned char* spls_ptr, long spls_len);
    void diff_id_list();
    void add_samples() noexcept;
    void remove_samples() noexcept;

    // Oscillator state for other threads. Every field is atomic, so a copy that overlaps a
    // publication is merely thrown away, never a data race.
    struct Published
    {
        static constexpr size_t NBR_WORDS = size_t(NAME_SIZE) / 8;

        std::atomic<uint32_t>                        _seq{0};  // odd while being written
        std::atomic<bool>                            _active_flag{false};
        std::atomic<long>                            _id{0};
        std::array<std::atomic<uint64_t>, NBR_WORDS> _name_arr{};
    };

    void publish_osc(int osc) noexcept;

    std::array<OscSlot, NBR_OSC>   _osc_arr;
    std::array<Published, NBR_OSC> _pub_arr;
    SplInfoList                    _cur_list;
    SplInfoList                    _new_list;
    SplInfoList                    _removed_list;
    SplInfoList                    _added_list;
    PresetChunkPreformated         _parser;
    SplDsp*                        _dsp_ptr = nullptr;
};
