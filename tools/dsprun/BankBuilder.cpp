/*
 * Turns parsed bank sources into program slots that a bank can store. The constructor maps the DSP
 * object's parameter names to their indices; build_bank then walks a source and hands its programs
 * to build_prog. There a preset decoded from the default program takes the source's settings group
 * by group and is encoded back into a slot, so a setting the source leaves out stays as the
 * default has it. A fault throws and ends the build. The boot bank stands apart: it needs no
 * builder, as it has to exist before a DSP object can start.
 */
#include "dsprun/BankBuilder.h"

#include "engine/ZDMalvarinDsp.h"
#include "engine/voice/SynthCore.h"
#include "presets/codec/ZdmPreset.h"

#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/mod/MidiModParam.h"
#include "mppi/mpc/MPCMidiSrcType.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "sys/FileOp.h"

#include <cmath>
#include <filesystem>
#include <memory>

namespace dsprun
{

// The DSP object and the default program are kept by reference, so both must outlive the builder.
BankBuilder::BankBuilder(ZDMalvarinDsp& dsp, const mppi::ProgramSlot& default_prog,
                         std::string spl_dir)
    : _dsp(dsp), _default_prog(default_prog), _spl_dir(std::move(spl_dir))
{
    for (int index = 0; index < _dsp.get_nbr_param(); ++index)
    {
        char name_0[256] = {};
        _dsp.get_param_ref(index).get_name(name_0, sizeof(name_0));
        const auto [it, new_flag] = _name_map.emplace(name_0, index);
        // A name seen before is marked instead of keeping its first index: if parameters 4 and 9
        // share a name, it maps to -2 and a source using it is refused rather than setting the
        // wrong one.
        if (!new_flag) { it->second = -2; }
    }
}

int BankBuilder::find_param(const std::string& name) const
{
    const auto it = _name_map.find(name);
    return (it == _name_map.end()) ? -1 : it->second;
}

int BankBuilder::write_boot_bank(const std::string& path)
{
    mppi::BankManager boot(1);
    boot[0].set_nbr_param(ZDMalvarinDsp::NBR_PARAM);
    return mppi::VtpbFileOp::save_bank(path.c_str(), boot);
}

float BankBuilder::find_step(mppi::NormalizedParamInterface& param, const std::string& txt)
{
    if (param.get_range_type() != mppi::NormalizedParamInterface::RangeType_STEPPED) { return -1; }
    // Some stepped parameters read no text (wave forms): their menu texts are matched instead.
    // The object is not running, so the value may be borrowed for printing.
    const float keep  = param.get_val();
    // -1 lies outside the normalised range 0 to 1, so it both marks "not found" and keeps the loop
    // going.
    float       found = -1;
    for (int step = 0; step <= NBR_SCAN_STEPS && found < 0; ++step)
    {
        const float val = float(step) / NBR_SCAN_STEPS;
        param.set_val(val);
        char txt_0[256] = {};
        param.print_val(txt_0, sizeof(txt_0));
        // The step's own value, not the edge where the text first shows.
        if (txt == txt_0) { found = param.normalize_val(param.denormalize_val(val)); }
    }
    // Reached whether or not a text matched, so the parameter gets its borrowed value back either
    // way.
    param.set_val(keep);
    return found;
}

void BankBuilder::build_bank(const BankSource& src, mppi::BankManager& bank)
{
    const auto& prog_arr = src.use_prog_arr();
    // Stops at the shorter of source and bank. Programs beyond the bank's size are not built, and
    // slots beyond the source's end keep what they held.
    for (int index = 0; index < int(prog_arr.size()) && index < bank.get_nbr_prog(); ++index)
    {
        mppi::ProgramSlot slot;
        build_prog(src.get_bank_name(), prog_arr[size_t(index)], slot);
        // Stored only once the program is complete; if build_prog throws, this slot of the bank is
        // untouched.
        bank.store(index, slot);
    }
}

void BankBuilder::build_prog(const std::string& bank_name, const BankSource::Program& prog,
                             mppi::ProgramSlot& slot)
{
    // Does not return: the code after each call relies on the throw, as lookup does when it hands
    // back an index that must not be negative.
    auto fail = [&](int line, const std::string& what)
    { throw BankSource::Error(BankSource::make_msg(bank_name, prog._name, line, what)); };
    auto lookup = [&](const std::string& name, int line)
    {
        const int index = find_param(name);
        if (index == -1) { fail(line, "unknown parameter \"" + name + "\""); }
        if (index == -2) { fail(line, "parameter name \"" + name + "\" is not unique"); }
        return index;
    };

    // Big: kept off the stack.
    auto       preset_uptr = std::make_unique<ZdmPreset>();
    ZdmPreset& preset      = *preset_uptr;
    _codec.program_slot_to_zdm_preset(_default_prog, preset);

    for (const auto& line : prog._param_arr)
    {
        const int                       index   = lookup(line._key, line._line);
        mppi::NormalizedParamInterface& param   = _dsp.get_param_ref(index);
        bool                            ok_flag = false;
        const double                    nat     = param.scan_val(line._val.c_str(), ok_flag);
        // The parameter's own reader comes first and gives a natural value to normalise; only text
        // it cannot read is looked up among the step texts.
        float val = ok_flag ? param.normalize_val(nat) : find_step(param, line._val);
        if (!ok_flag && val < 0)
        {
            fail(line._line, "unreadable value \"" + line._val + "\" for \"" + line._key + "\"");
        }
        // Text can read well and still lie outside the parameter's range. The ends 0 and 1 are
        // allowed; NaN and infinity are caught by isfinite().
        if (!std::isfinite(val) || val < 0 || val > 1)
        {
            fail(line._line, "value \"" + line._val + "\" out of range for \"" + line._key + "\"");
        }
        preset.set_param(index, val);
    }

    if (prog._polyphony >= 0)
    {
        // The parser has refused values below 1 already; the upper limit is checked here, where
        // the number of voices is known.
        if (prog._polyphony > SynthCore::NBR_VOICES)
        {
            fail(prog._poly_line, "polyphony above " + std::to_string(SynthCore::NBR_VOICES));
        }
        preset.set_polyphony(prog._polyphony);
    }
    mppi::PresetDescMalv& malv = preset.get_malv_desc();
    // A negative value means the source gave none, so 0 is a real setting in these three lines.
    if (prog._malv_mode >= 0) { malv.set_malvarin_preset(prog._malv_mode); }
    if (prog._malv_time >= 0) { malv.set_malvarin_morph_time(float(prog._malv_time)); }
    if (prog._malv_sens >= 0) { malv.set_malvarin_sensitivity(float(prog._malv_sens)); }

    // Without modulation lines the default program's list stays. With at least one, the list is
    // rewritten from index 0 and its length set, so three lines fill 0, 1 and 2 and give a count
    // of 3.
    if (!prog._mod_arr.empty())
    {
        int nbr = 0;
        for (const auto& mod : prog._mod_arr)
        {
            const int param_index = lookup(mod._param, mod._line);
            int       src         = -1;
            for (int k = 0; k < mppi::MPCMidiSrcType::SrcType_NBR_ELT && src < 0; ++k)
            {
                // The source must match the long name exactly, capitals and spaces included.
                if (mod._src == mppi::MPCMidiSrcType::_long_name_0_arr[k]) { src = k; }
            }
            if (src < 0) { fail(mod._line, "unknown MIDI source \"" + mod._src + "\""); }
            if (mod._curve < 0 || mod._curve >= mppi::MidiModParam::NBR_CURVES)
            {
                fail(mod._line, "unknown MIDI curve " + std::to_string(mod._curve));
            }
            mppi::PresetDescMidiMod desc;
            desc.set_param(param_index);
            desc.set_src(src);
            desc.set_curve(mod._curve);
            desc.set_lvl(mod._lvl);
            preset.set_midi_mod(nbr, desc);
            ++nbr;
        }
        preset.set_nbr_midi_mod(nbr);
    }

    for (int k = 0; k < ZdmPreset::NBR_SPL_SET; ++k)
    {
        const BankSource::SampleSlot& spl     = prog._spl_arr[k];
        ZdmPresetSampleSet&           spl_set = preset.get_spl_set(k);
        if (spl._file.empty()) { continue; }
        if (!_spl_dir.empty() && !std::filesystem::is_regular_file(_spl_dir + "/" + spl._file))
        {
            fail(spl._line, "no factory sample \"" + spl._file + "\"");
        }
        // The program stores the path under the installed factory folder, not under the folder
        // searched above, so a bank can be built where the samples are not installed yet.
        const std::string path = sys::FileOp::conv_path_sys_to_port(FACTORY_DIR_0 + spl._file);
        spl_set.set_activity(true);
        spl_set.set_name(path.c_str());
        spl_set.set_id(_id_db.make_key(path.c_str(), k));
    }

    preset.set_auth_name(AUTHOR_0);
    // The slot starts as a copy of the default, and the codec writes the preset over it. The copy
    // brings the default's name along, so the program's own name is set last.
    slot = _default_prog;
    _codec.zdm_preset_to_program_slot(preset, slot);
    slot.set_name(prog._name);
}

}  // namespace dsprun
