#pragma once

#include "mppi/core/prog/PresetStLdMgr.h"
#include "presets/codec/ZdmPresetCodec.h"

#include <string>

namespace mppi
{
class BankManager;
class ProgramSlot;
}  // namespace mppi

// The editor's store/load manager: partial loads and stores under an exclusion filter
// (PresetFltFlag, a set bit keeps the destination's group), and the user's author stamped into
// every program it hands out. Main thread only; nothing is reported.
class ZdmPresetStLdMgr : public virtual mppi::PresetStLdMgr
{
public:
    // Used until init names the user.
    static constexpr const char* DEFAULT_AUTHOR = "";

    ZdmPresetStLdMgr()                                   = default;
    ZdmPresetStLdMgr(const ZdmPresetStLdMgr&)            = delete;
    ZdmPresetStLdMgr& operator=(const ZdmPresetStLdMgr&) = delete;
    ~ZdmPresetStLdMgr() override                         = default;

    void               init(const std::string& author) { _author = author; }
    const std::string& get_author() const noexcept { return _author; }

    ZdmPresetCodec&       use_codec() noexcept { return _codec; }
    const ZdmPresetCodec& use_codec() const noexcept { return _codec; }

    void load_part(int n, mppi::ProgramSlot& prog, long filter);
    // The other bank's programs keep their names and flags, even with filter 0.
    void load_part(mppi::BankManager& dst, long filter);
    void store_part(int n, const mppi::ProgramSlot& prog, long filter, bool force_flag);
    void store_part(const mppi::BankManager& src, long filter);
    void get_cur_program_part(mppi::ProgramSlot& prog, long filter);
    using mppi::PresetStLdMgr::set_cur_program;
    void set_cur_program(const mppi::ProgramSlot& prog, long filter);

protected:
    void do_load(mppi::BankManager& dst) override;
    void do_load(int n, mppi::ProgramSlot& prog) override;
    void do_get_cur_program(mppi::ProgramSlot& prog) override;

private:
    void stamp(mppi::ProgramSlot& prog) noexcept;
    // The DSP part's current program, named after it.
    void read_cur_program(mppi::ProgramSlot& prog);
    // Fewer programs in the other bank than in ours would index past its end.
    int nbr_common(const mppi::BankManager& other) const noexcept;

    ZdmPresetCodec _codec;
    std::string    _author = DEFAULT_AUTHOR;
};
