#include "engine/ZDMalvarinDsp.h"

#include "engine/CpuOpt.h"
#include "engine/ZdmMPCPresetConf.h"
#include "engine/fx/Effect.h"
#include "engine/fx/MixStage.h"
#include "engine/fx/ParamBandDryWet.h"
#include "engine/fx/ParamLimiterAmount.h"
#include "engine/fx/ParamMatrixMixGain.h"
#include "engine/malv/ZdmMalvAlgoMgr.h"
#include "engine/voice/SynthCore.h"
#include "engine/voice/param/FullZdmParamBase.h"
#include "engine/voice/param/ParamFilter.h"
#include "engine/voice/param/ParamNoise.h"
#include "engine/voice/param/ParamOsc.h"
#include "engine/voice/param/ParamTempo.h"
#include "engine/voice/param/ParamVoice.h"
#include "presets/samples/TotalSampleObject.h"
#include "presets/samples/ZDMalvarinBkg.h"
#include "zd_lib/param/ParamFxGlobal.h"
#include "zd_lib/param/ParamVoiceDist.h"
#include "zd_lib/param/ParamVoiceDlyTime.h"
#include "zd_lib/param/ParamVoiceFilt.h"
#include "zd_lib/param/ParamVoiceOut.h"

#include "basic/LockFreeBuffer.h"
#include "dsp/mix/BasicMixing.h"
#include "dsp/mix/DenormalGuard.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/core/morph/PMorpherBkg.h"
#include "mppi/core/morph/PMorpherCmdInterface.h"
#include "mppi/core/morph/PMorpherDspInterface.h"
#include "mppi/core/prog/MetaPFilterProgChange.h"
#include "mppi/core/prog/MetaPLoaderDspInterface.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/core/setting/SettingMgr.h"
#include "mppi/malv/MalvParamMgr.h"
#include "mppi/midi/MidiGuiKbdMgrInterface.h"
#include "mppi/midi/MidiMgr.h"
#include "mppi/mod/LfoParamBase.h"
#include "mppi/mod/ParamAdsr.h"
#include "mppi/units/TempoParamBase.h"
#include "mppi/units/TimeUnit.h"
#include "sys/FileOp.h"
#include "sys/ResourceManager.h"
#include "zel/conc/TakeFlag.h"
#include "zel/txt/utf8/Codec8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <typeinfo>

namespace
{

constexpr int CHN_CMD_CONTROL_CHANGE = 11;
constexpr int CTRL_MOD_WHEEL         = 1;
constexpr int CTRL_ALL_NOTES_OFF     = 123;
constexpr int NBR_MIDI_CHN           = 16;

bool is_name(const char* name_0, const char* ref_0)
{
    return name_0 != nullptr && std::strcmp(name_0, ref_0) == 0;
}

}  // namespace

ZDMalvarinDsp::ZDMalvarinDsp()
    : mppi::PMorpherDspPart(MORPH_FREQ_MIN, MORPH_FREQ_MAX), mppi::MPCDspPart(NBR_PARAM,
                                                                              HIDDEN_MPC),
      _in_pin(2), _out_pin(2), _bus_store(create_audio_bus_store()), _bus(_bus_store[0]),
      _spl_dsp(*this, _sample_banker), _preset_st_ld(*this)
{
    allocate_objects();
    // Hidden-parameter writes made off the editor's thread reach it through the ring.
    use_hp_main_mgr().set_gui_update(this);
    _out_pin.set_name("Output");
    _out_pin.set_chn_name(0, "Left output");
    _out_pin.set_chn_name(1, "Right output");
    _sample_banker.set_dsp(_spl_dsp);
}

ZDMalvarinDsp::~ZDMalvarinDsp()
{
    delete _host_ptr;
    _host_ptr = nullptr;
    deallocate_objects();
}

void ZDMalvarinDsp::allocate_objects()
{
    try
    {
        _mix_stage_ptr     = new MixStage(*this, _bus);
        _synth_core_ptr    = new SynthCore(*this, _freq_unit, _bus);
        _effect_ptr        = new Effect(*this, _bus);
        _malv_algo_mgr_ptr = new ZdmMalvAlgoMgr;
    }
    catch (...)
    {
        deallocate_objects();
        throw;
    }
}

void ZDMalvarinDsp::deallocate_objects() noexcept
{
    delete _malv_algo_mgr_ptr;
    _malv_algo_mgr_ptr = nullptr;
    delete _effect_ptr;
    _effect_ptr = nullptr;
    delete _synth_core_ptr;
    _synth_core_ptr = nullptr;
    delete _mix_stage_ptr;
    _mix_stage_ptr = nullptr;
}

void ZDMalvarinDsp::set_host(mppi::HostDspInterface& host) { _host_ptr = &host; }

mppi::HostDspInterface* ZDMalvarinDsp::release_host() noexcept
{
    mppi::HostDspInterface* host_ptr = _host_ptr;
    _host_ptr                        = nullptr;
    return host_ptr;
}

void ZDMalvarinDsp::do_set_bkg(mppi::BkgInterface& bkg)
{
    _bkg_ptr = &dynamic_cast<ZDMalvarinBkg&>(bkg);
}

mppi::BkgInterface* ZDMalvarinDsp::do_get_bkg() const { return _bkg_ptr; }

void ZDMalvarinDsp::mark_morph_levels()
{
    const int nbr        = std::min(get_nbr_param(), int(NBR_PARAM));
    int       master_idx = -1;
    for (int i = 0; i < nbr; ++i)
    {
        const mppi::NormalizedParamInterface* p = &get_param_ref(i);
        if (master_idx < 0 && dynamic_cast<const zd_lib::ParamMasterVol*>(p) != nullptr)
        {
            master_idx = i;
        }
        // Gains, drives and resonances: higher is louder. A band's wet share too: a morph that
        // switches the band's filter must not run the new one with more of the band than the
        // target gives it. A limiter's amount: higher is quieter.
        if (dynamic_cast<const zd_lib::ParamMasterVol*>(p) != nullptr ||
            dynamic_cast<const ParamMatrixMixGain*>(p) != nullptr ||
            dynamic_cast<const zd_lib::ParamVoiceGain*>(p) != nullptr ||
            dynamic_cast<const zd_lib::ParamVoiceDistLvl*>(p) != nullptr ||
            dynamic_cast<const zd_lib::ParamVoiceFiltReso*>(p) != nullptr ||
            dynamic_cast<const ParamVoiceVol*>(p) != nullptr ||
            dynamic_cast<const ParamNoiseAmount*>(p) != nullptr ||
            dynamic_cast<const ParamOscSubGain*>(p) != nullptr ||
            dynamic_cast<const ParamFilterReso*>(p) != nullptr ||
            dynamic_cast<const ParamBandDryWet*>(p) != nullptr)
        {
            mark_morph_level(i, true);
            if (FullZdmParamBase* full_ptr = get_zdm_param(p))
            {
                _level_full_arr.push_back(full_ptr);
            }
        }
        else if (dynamic_cast<const ParamLimiterAmount*>(p) != nullptr)
        {
            mark_morph_level(i, false);
            if (FullZdmParamBase* full_ptr = get_zdm_param(p))
            {
                _level_full_arr.push_back(full_ptr);
            }
        }
        // An envelope's shape (its depth moves another setting, and glides) and a band's delay.
        else if (dynamic_cast<const mppi::ParamAdsrAtk*>(p) != nullptr ||
                 dynamic_cast<const mppi::ParamAdsrDcy*>(p) != nullptr ||
                 dynamic_cast<const mppi::ParamAdsrSusTime*>(p) != nullptr ||
                 dynamic_cast<const mppi::ParamAdsrSusLvl*>(p) != nullptr ||
                 dynamic_cast<const mppi::ParamAdsrRls*>(p) != nullptr ||
                 dynamic_cast<const mppi::ParamAdsrVelo*>(p) != nullptr)
        {
            mark_morph_shape(i, false);
        }
        else if (dynamic_cast<const zd_lib::ParamVoiceDlyTime*>(p) != nullptr)
        {
            mark_morph_shape(i, true);
        }
    }
    _level_match_uptr = std::make_unique<MorphLevelMatch>(*this, _spl_dsp, master_idx);
    set_morph_target_hook(_level_match_uptr.get());
}

int ZDMalvarinDsp::init()
{
    if (_host_ptr == nullptr) { throw std::logic_error("ZDMalvarinDsp::init: no host"); }

    // 1
    if (_bkg_ptr != nullptr)
    {
        _total_sample_object =
            basic::SharedPtr<TotalSampleObject>(new TotalSampleObject(*_bkg_ptr));
    }
    // 2
    get_time_unit().set_unit(mppi::TimeUnit::UnitType_BEATS);
    // 3
    int ret = _host_ptr->init();
    if (ret != 0) { return ret; }
    // 4
    auto* tempo_ptr = new ParamTempo;
    tempo_ptr->init(TEMPO_DEF, 0, get_time_unit());
    tempo_ptr->set_notified(&_tempo_flag);
    register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(tempo_ptr));
    _tempo_param_ptr = tempo_ptr;
    refresh_host_tempo_flag();
    // 5
    ret = _synth_core_ptr->init(_trigger_channel, use_hp_dsp_mgr());
    if (ret != 0) { return ret; }
    // 6: a failing mix stage or effect stops init like every other step.
    ret = _mix_stage_ptr->init(_trigger_channel);
    if (ret != 0) { return ret; }
    ret = _effect_ptr->init(_trigger_channel, use_hp_dsp_mgr());
    if (ret != 0) { return ret; }
    // 7
    if (mppi::MidiMgr* midi_ptr = _host_ptr->use_midi_interface())
    {
        midi_ptr->set_persistent_midi_settings(
            get_string_property(mppi::prop::PLUGIN_NAME).c_str());
        midi_ptr->set_default_nrpn_mapping();
        const int nbr_lfo = get_nbr_lfo();
        for (int i = 0; i < nbr_lfo; ++i)
        {
            midi_ptr->associate_param(NBR_PARAM + i, NRPN_CC, NBR_PARAM + i);
        }
    }
    // 8
    ret = init_settings();
    if (ret != 0) { return ret; }
    // 9
    ret = use_settings().register_client(*use_metapatch_loader_settings());
    if (ret != 0) { return ret; }
    // 10
    ret = init_hp();
    if (ret != 0) { return ret; }
    // 11, 12: without a background part there is nothing to wire the samples to.
    if (_bkg_ptr != nullptr)
    {
        _spl_dsp.set_spl_loader(_total_sample_object->use_spl_loader());
        _spl_dsp.connect_proc_to_bkg_interface(*_bkg_ptr);
        _bkg_ptr->set_spl_loader(_total_sample_object->use_spl_loader());
        _bkg_ptr->connect_bkg_to_proc_interface(_spl_dsp);

        const std::string path =
            sys::FileOp::conv_path_sys_to_port(_host_ptr->get_plugin_dir() + "/" + "samples");
        _bkg_ptr->set_preset_path(ZDMalvarinBkg::PresetDirLookup_FACTORY, path.c_str());
    }
    // 13
    ret = init_prog_change("zdm");
    if (_bkg_ptr != nullptr && use_metapatch_loader_bkg() != nullptr)
    {
        _bkg_ptr->push(*use_metapatch_loader_bkg());
    }
    if (ret != 0) { return ret; }
    // 14
    ret = init_morpher();
    if (_bkg_ptr != nullptr && use_preset_morpher_bkg() != nullptr)
    {
        _bkg_ptr->push(*use_preset_morpher_bkg());
    }
    if (ret != 0) { return ret; }
    for (int band = 0; band < Effect::NBR_BANDS; ++band)
    {
        const BandFilterUnit& filter = _effect_ptr->use_band(band).use_filter();
        for (const int index : filter.use_tied_indices())
        {
            tie_morph_params(filter.get_type_index(), index);
        }
    }
    // The voice filter's settings go with its type as a band filter's do.
    for (const SynthCore::TypeTie& t : _synth_core_ptr->use_type_ties())
    {
        tie_morph_params(t.type, t.value);
    }
    mark_morph_levels();
    // 15
    init_malv(*_malv_algo_mgr_ptr, 3, false);
    // 16
    _malv_algo_mgr_ptr->init(*this, *use_preset_morpher_cmd(), _bank, use_led_mgr_dsp());
    // The keyboard zone takes its initial values now rather than at the first tick. Setting it
    // up holds no note, so it is no zone change: an all-notes-off at the first tick would stop
    // the notes that start that block.
    if (mppi::MalvParamMgr* malv_ptr = use_malv_param_mgr_ptr()) { malv_ptr->tick(); }
    _malv_algo_mgr_ptr->take_zone_change();
    // 17
    _trigger_channel.set_source(&_velo_trigger.use_src(0));
    _velo_trigger.use_src(0).set_channel(&_trigger_channel);
    _trigger_channel.check_status();
    // 18
    ret = _preset_st_ld.init();
    if (ret != 0) { return ret; }
    // 19
    reserve_bank();
    // 20
    ret = load_default_bank();
    if (ret != 0)
    {
        _init_failure_text = mppi::VtpbFileOp::describe_factory_bank_failure(RSRC_BANK_NAME_0, ret);
        return ret;
    }
    // 21
    ret = init_mpc(ZdmMPCPresetConf::use_preset_conf());
    if (ret != 0) { return ret; }
    // 22
    _midi_queue.add_receiver(*_malv_algo_mgr_ptr);
    _midi_queue.add_receiver(_synth_channel);
    _midi_queue.add_receiver(use_metapatch_loader_dsp()->use_midi_filter());
    _midi_queue.add_receiver(use_midi_receiver_mpc());
    _midi_queue.add_receiver(_velo_trigger);
    _midi_queue.add_receiver(*_synth_core_ptr);
    // 23
    return _host_ptr->start_bkg_thread();
}

void ZDMalvarinDsp::reserve_bank()
{
    _bank.reserve_bank(MAX_NBR_PROG, NBR_PARAM_ALLOC, EXTRA_BYTE_ALLOC);
}

int ZDMalvarinDsp::load_default_bank()
{
    void* data_ptr = nullptr;
    long  len      = 0;
    try
    {
        sys::ResourceManager::use_instance().get_resource(data_ptr, len, RSRC_TYPE_0,
                                                          RSRC_BANK_NAME_0);
    }
    catch (const std::runtime_error&)
    {
        return -1;
    }
    if (data_ptr == nullptr) { return -1; }
    mppi::BankManager loaded;
    const int         ret = mppi::VtpbFileOp::load_bank_mem(data_ptr, len, loaded, nullptr, false);
    if (ret != 0) { return ret; }
    // The bank enters the DSP part like any other: 12 programs of 1216 values at most.
    if (loaded.get_nbr_prog() > MAX_NBR_PROG) { loaded.set_nbr_prog(MAX_NBR_PROG); }
    _bank = loaded;
    for (int i = 0; i < _bank.get_nbr_prog(); ++i)
    {
        mppi::ProgramSlot& prog = _bank[i];
        const int          old  = prog.get_nbr_param();
        prog.set_nbr_param(NBR_PARAM);
        for (int k = old; k < NBR_PARAM; ++k) { prog[k] = get_param_ref(k).get_default_val(); }
        if (prog.get_extra_byte_size() > EXTRA_BYTE_MAX)
        {
            prog.set_extra_byte_size(EXTRA_BYTE_MAX);
        }
    }
    // Installing a bank may change its storage: reserve again so later copies on the audio
    // thread find room.
    reserve_bank();
    _sample_banker.reports_new_bank(_bank);
    return 0;
}

void ZDMalvarinDsp::set_default_state()
{
    if (_tempo_param_ptr != nullptr)
    {
        _tempo_param_ptr->set_val(_tempo_param_ptr->normalize_val(TEMPO_DEF));
    }
    clear_buffers();
    _synth_core_ptr->set_default_state();
    _mix_stage_ptr->set_default_state();
    _effect_ptr->set_default_state();
}

void ZDMalvarinDsp::restore()
{
    if (_host_ptr != nullptr) { _host_ptr->stop_bkg_thread(); }
    _midi_queue.clear_receiver_chain();
    if (_bkg_ptr != nullptr) { _bkg_ptr->restore(); }
    restore_mpc();
    _preset_st_ld.restore();
    _trigger_channel.restore();
    _spl_dsp.restore();
    _malv_algo_mgr_ptr->restore();
    restore_malv();
    restore_morpher();
    restore_prog_change();
    _total_sample_object = basic::SharedPtr<TotalSampleObject>();
    restore_hp();
    // The next init registers the client again.
    use_settings().unregister_client(*use_metapatch_loader_settings());
    restore_settings();
    _zdm_params.clear();
    _tempo_param_ptr = nullptr;
    restore_plugin_internal();
}

void ZDMalvarinDsp::set_sample_freq(float sample_freq)
{
    _sample_freq = sample_freq;
    _malv_algo_mgr_ptr->set_sample_freq(sample_freq);
    set_sample_freq_malv(sample_freq);
    set_sample_freq_morpher(sample_freq);
    _synth_core_ptr->set_sample_freq(sample_freq);
    _synth_core_ptr->update_sample_freq();
    _mix_stage_ptr->set_sample_freq(sample_freq);
    _effect_ptr->set_sample_freq(sample_freq);
}

void ZDMalvarinDsp::set_program_name(const std::string& name) { _program_name = name; }

void ZDMalvarinDsp::send_scalar_msg(int id, float val)
{
    if (id < NBR_PARAM || id - NBR_PARAM >= get_nbr_lfo()) { return; }
    use_lfo(id - NBR_PARAM).set_phase((val == 1.0f) ? 0.0f : val);
}

void ZDMalvarinDsp::copy_bank_in(const mppi::BankManager& src, mppi::BankManager& dst) const
{
    // Element-wise: a destination with reserved room takes the bank without allocating.
    const int nbr = std::min(src.get_nbr_prog(), MAX_NBR_PROG);
    dst.set_nbr_prog_parked(nbr);
    const int nbr_reg = std::min(get_next_param_id(), NBR_PARAM);
    for (int i = 0; i < nbr; ++i)
    {
        const mppi::ProgramSlot& s = src[i];
        mppi::ProgramSlot&       d = dst[i];
        d.set_nbr_param(NBR_PARAM);
        const int nbr_val = std::min(s.get_nbr_param(), NBR_PARAM);
        for (int k = 0; k < NBR_PARAM; ++k)
        {
            const float def = (k < nbr_reg) ? get_param_ref(k).get_default_val() : 0.f;
            float       v   = (k < nbr_val) ? s[k] : def;
            if (!std::isfinite(v)) { v = def; }
            d[k] = std::clamp(v, 0.f, 1.f);
        }
        const long nbr_byte = std::min(s.get_extra_byte_size(), EXTRA_BYTE_MAX);
        d.set_extra_byte_size(nbr_byte);
        if (nbr_byte > 0)
        {
            std::memcpy(d.use_extra_byte_buf(), s.use_extra_byte_buf(), size_t(nbr_byte));
        }
        d.set_name(s.get_name());
        d.set_flags(s.get_flags());
    }
}

void ZDMalvarinDsp::update_bank(basic::LockFreeBuffer<mppi::BankManager>& bank_buf)
{
    _bank_install_flag.store(true);
    if (_bank_visit_flag.load())
    {
        // The state writer is reading the bank: the bank stays pending for the next block.
        _bank_install_flag.store(false);
        return;
    }
    // Into the reserved storage: nothing allocates for up to 12 programs.
    const bool new_flag =
        bank_buf.read_with([this](const mppi::BankManager& src) { copy_bank_in(src, _bank); });
    _bank_install_flag.store(false);
    if (new_flag) { _sample_banker.reports_new_bank(_bank); }
}

basic::SerializableInterface* ZDMalvarinDsp::do_get_serializer() const
{
    // The serializer changes the DSP part only through its requests and hand-overs.
    return const_cast<StateChunkSerializer*>(&_state_serializer);
}

mppi::BankConverterInterface* ZDMalvarinDsp::do_get_converter() const
{
    // Stateless: handing it out from a const object changes nothing.
    return const_cast<BankConverter*>(&_converter);
}

void ZDMalvarinDsp::get_state_program(mppi::ProgramSlot& prog)
{
    do_get_program(prog);
    if (_level_match_uptr != nullptr) { _level_match_uptr->prepare_saved_program(prog); }
}

void ZDMalvarinDsp::apply_state_program(const mppi::ProgramSlot& prog)
{
    put_program(prog, MorphLevelMatch::is_morph_sound(prog));
    // A restore lands; the editor's timed transitions, which also put programs 30 times a
    // second, do not.
    land_program_req();
}

void ZDMalvarinDsp::put_program(const mppi::ProgramSlot& prog, bool morph_sound)
{
    _preset_st_ld.set_program(prog);
    // A morph still running would go on writing over the program: the next tick stops it.
    PutProgram& put  = _put_prog_buf.begin_write();
    put._val_arr     = _preset_st_ld.use_put_values();
    put._nbr         = _preset_st_ld.get_nbr_put_values();
    put._morph_sound = morph_sound;
    _put_prog_buf.end_write();
}

void ZDMalvarinDsp::land_program_req()
{
    // After the program's values: the block that takes the flag finds them in the hand-over.
    _prog_land_flag.store(true, std::memory_order_release);
}

void ZDMalvarinDsp::visit_state_bank(const std::function<void(const mppi::BankManager&)>& fnc)
{
    // A bank still waiting in the host's hand-over (a restore, the editor) is the one the next
    // block plays: a save before that block gives it as the block will install it.
    const auto visit_installed_form = [this, &fnc](const mppi::BankManager& pending)
    {
        mppi::BankManager bank;
        copy_bank_in(pending, bank);
        fnc(bank);
    };
    if (_host_ptr != nullptr && _host_ptr->visit_pending_bank(visit_installed_form)) { return; }
    _bank_visit_flag.store(true);
    while (_bank_install_flag.load()) { std::this_thread::yield(); }
    try
    {
        fnc(_bank);
    }
    catch (...)
    {
        _bank_visit_flag.store(false);
        throw;
    }
    _bank_visit_flag.store(false);
}

void ZDMalvarinDsp::apply_state_bank(const mppi::BankManager& bank)
{
    if (_host_ptr != nullptr) { _host_ptr->update_bank(bank); }
}

double ZDMalvarinDsp::get_property(const char* name_0) const
{
    if (is_name(name_0, "can_mono")) { return 1.0; }
    if (is_name(name_0, "can_scaled_val")) { return 0.0; }
    if (is_name(name_0, "plugin_version")) { return 1.23; }
    if (is_name(name_0, "hide_parameters")) { return 1.0; }
    if (is_name(name_0, mppi::prop::TELLS_MISSING_SAMPLES)) { return 1.0; }
    if (is_name(name_0, mppi::prop::SAMPLE_LOADS))
    {
        // A request the next block sends counts: the host must not start on its account.
        const bool pending_flag =
            _spl_dsp.has_waiting_requests() || (_bkg_ptr != nullptr && _bkg_ptr->is_loading());
        return pending_flag ? mppi::prop::SAMPLE_LOADS_PENDING : mppi::prop::SAMPLE_LOADS_DONE;
    }
    return 0.0;
}

std::string ZDMalvarinDsp::get_string_property(const char* name_0) const
{
    if (is_name(name_0, "plugin_name")) { return "Tessaron VX"; }
    if (is_name(name_0, "manufacturer")) { return "Vantrel"; }
    if (is_name(name_0, "plugin_category")) { return "instrument"; }
    if (is_name(name_0, mppi::prop::MISSING_SAMPLES)) { return format_missing_samples(); }
    if (is_name(name_0, mppi::prop::INIT_FAILURE)) { return _init_failure_text; }
    return std::string();
}

std::string ZDMalvarinDsp::format_missing_samples() const
{
    std::string txt;
    for (const SampleFailureLog::Entry& e : _spl_dsp.use_failure_log().read())
    {
        // A bank's sample name is outside data: it must not break the lines nor reach a
        // terminal as a control sequence.
        const std::string path =
            zel::txt::utf8::Codec8::make_printable(sys::FileOp::conv_path_port_to_sys(e._name));
        txt += std::to_string(e._osc + 1) + "\t" + path + "\n";
    }
    return txt;
}

void ZDMalvarinDsp::refresh_host_tempo_flag()
{
    if (_tempo_param_ptr != nullptr && _host_ptr != nullptr)
    {
        _tempo_param_ptr->set_can_host_do_tempo(_host_ptr->get_property(mppi::prop::CAN_TEMPO) !=
                                                0.0);
    }
}

void ZDMalvarinDsp::clear_buffers()
{
    refresh_host_tempo_flag();
    _clear_req.store(true);
}

double ZDMalvarinDsp::fold_tempo(double bpm) noexcept
{
    if (!std::isfinite(bpm) || bpm <= 0) { return 0; }
    while (bpm < TEMPO_MIN) { bpm *= 2; }
    while (bpm > TEMPO_MAX) { bpm *= 0.5; }
    return bpm;
}

void ZDMalvarinDsp::set_tempo(float bpm)
{
    // Only stored here: the time unit, the tempo listeners and the Malvarin parameters belong
    // to the audio thread, which takes the tempo at its next block.
    const double t = fold_tempo(bpm);
    if (t <= 0) { return; }
    refresh_host_tempo_flag();
    _tempo_req.store(t);
    _tempo_req_flag.store(true);
}

void ZDMalvarinDsp::apply_tempo() noexcept
{
    if (!zel::conc::take_flag(_tempo_req_flag) || _tempo_param_ptr == nullptr) { return; }
    _tempo_param_ptr->force_tempo(float(_tempo_req.load()));
    const int nbr = get_nbr_tempo();
    for (int i = 0; i < nbr; ++i) { use_tempo(i).update_time(); }
    update_tempo_malv();
}

void ZDMalvarinDsp::update_param() noexcept
{
    if (_tempo_flag())
    {
        _tempo_flag.reset();
        update_tempo_lfos();
    }
}

void ZDMalvarinDsp::set_ovrspl(int ovrspl) noexcept
{
    _ovrspl.store((ovrspl == 2) ? 2 : 1);
    _ovrspl_changed.store(true);
}

void ZDMalvarinDsp::set_synth_channel(int chn) noexcept
{
    _synth_channel_req.store((chn >= 0 && chn < NBR_MIDI_CHN) ? chn : -1);
}

void ZDMalvarinDsp::set_gui_kbd_mgr(mppi::MidiGuiKbdMgrInterface* mgr_ptr) noexcept
{
    _gui_kbd_mgr_ptr = mgr_ptr;
    _gui_kbd_flag.store(mgr_ptr != nullptr);
    _synth_core_ptr->set_gui_kbd_mgr(mgr_ptr);
}

void ZDMalvarinDsp::set_gui(mppi::GuiInterface& gui)
{
    _gui_ptr = &gui;
    _gui_link_flag.store(true);
}

void ZDMalvarinDsp::clear_gui() noexcept
{
    _gui_link_flag.store(false);
    _gui_ptr = nullptr;
}

void ZDMalvarinDsp::post_gui_update(const std::atomic<bool>& gate, GuiUpdate::Type type, int note,
                                    float val, int flag) noexcept
{
    if (!gate.load(std::memory_order_relaxed)) { return; }
    GuiUpdate u;
    u._type = type;
    u._note = note;
    u._val  = val;
    u._flag = flag;
    // The audio thread is the ring's only producer; a record that does not fit makes the
    // editor redraw everything from the parameters instead.
    if (!_gui_update_fifo.push(u)) { _gui_refresh_flag.store(true); }
}

void ZDMalvarinDsp::post_gui_param(int index, float val, int flag) noexcept
{
    post_gui_update(_gui_link_flag, GuiUpdate::Type_HOST_PARAM, index, val, flag);
}

void ZDMalvarinDsp::push_hp_update(int index, float val) noexcept
{
    post_gui_update(_gui_link_flag, GuiUpdate::Type_HIDDEN_PARAM, index, val);
}

void ZDMalvarinDsp::post_gui_kbd_all_notes_off() noexcept
{
    post_gui_update(_gui_kbd_flag, GuiUpdate::Type_ALL_NOTES_OFF, -1, 0);
}

void ZDMalvarinDsp::post_gui_kbd_pitch_bend(float semitones) noexcept
{
    post_gui_update(_gui_kbd_flag, GuiUpdate::Type_PITCH_BEND, -1, semitones);
}

void ZDMalvarinDsp::notify_trig_mode(int mode)
{
    _velo_trigger.set_trig_mode(mode);
    notify_poly_mode_mpc(mode == 0);
}

void ZDMalvarinDsp::register_zdm_param(mppi::NormalizedParamInterface& param,
                                       FullZdmParamBase&               full_param)
{
    _zdm_params.emplace(&param, &full_param);
}

FullZdmParamBase*
ZDMalvarinDsp::get_zdm_param(const mppi::NormalizedParamInterface* param_ptr) const
{
    const auto it = _zdm_params.find(param_ptr);
    return (it != _zdm_params.end()) ? it->second : nullptr;
}

ZdmParamDspInterface::MutatorList& ZDMalvarinDsp::use_param_mutator_list()
{
    return _malv_algo_mgr_ptr->use_mutator_list();
}

const ZdmParamDspInterface::SharedMutators& ZDMalvarinDsp::use_shared_mutators() const
{
    return _malv_algo_mgr_ptr->use_shared_mutators();
}

void ZDMalvarinDsp::do_set_program(const mppi::ProgramSlot& prog) { put_program(prog); }

void ZDMalvarinDsp::do_get_program(mppi::ProgramSlot& prog) { _preset_st_ld.get_program(prog); }

// MIDI input

void ZDMalvarinDsp::do_set_time_stamp(long time_stamp) { _midi_queue.set_time_stamp(time_stamp); }

int ZDMalvarinDsp::do_send_midi_note_on(int chn, int note, float pitch, float reserved, float velo,
                                        bool trig)
{
    _midi_queue.send_midi_note_on(chn, note, pitch, reserved, velo, trig);
    post_gui_update(_gui_kbd_flag, GuiUpdate::Type_NOTE_ON, note, velo);
    return 0;
}

int ZDMalvarinDsp::do_send_midi_note_off(int chn, int note, float velo)
{
    _midi_queue.send_midi_note_off(chn, note, velo);
    post_gui_update(_gui_kbd_flag, GuiUpdate::Type_NOTE_OFF, note, velo);
    return 0;
}

int ZDMalvarinDsp::do_send_midi_velo(int chn, int note, float value)
{
    _midi_queue.send_midi_velo(chn, note, value);
    return 0;
}

int ZDMalvarinDsp::do_send_midi_pitch_bend(int chn, float bend)
{
    _midi_queue.send_midi_pitch_bend(chn, bend);
    return 0;
}

int ZDMalvarinDsp::do_send_midi_program_change(int chn, long program)
{
    _midi_queue.send_midi_program_change(chn, program);
    return 0;
}

int ZDMalvarinDsp::do_send_midi_cc(int chn, int number, int value)
{
    _midi_queue.send_midi_cc(chn, number, value);
    if (number == CTRL_MOD_WHEEL)
    {
        post_gui_update(_gui_kbd_flag, GuiUpdate::Type_MOD_WHEEL, -1, float(value) * 0.0078125f);
    }
    return 0;
}

int ZDMalvarinDsp::do_send_midi_chn_cmd(int chn, int cmd, int data1, int data2)
{
    _midi_queue.send_midi_chn_cmd(chn, cmd, data1, data2);
    return 0;
}

// Block loop

int ZDMalvarinDsp::do_process_replacing(float** out_ptr_arr, const float**, long nbr_spl, bool)
{
    _mix_output = false;
    process_block(out_ptr_arr, nbr_spl);
    return 0;
}

int ZDMalvarinDsp::do_process_mix(float** out_ptr_arr, const float**, long nbr_spl, bool)
{
    _mix_output = true;
    process_block(out_ptr_arr, nbr_spl);
    return 0;
}

void ZDMalvarinDsp::all_notes_off_synth() noexcept
{
    for (int chn = 0; chn < NBR_MIDI_CHN; ++chn)
    {
        _synth_core_ptr->send_midi_chn_cmd(chn, CHN_CMD_CONTROL_CHANGE, CTRL_ALL_NOTES_OFF, 0);
    }
}

void ZDMalvarinDsp::process_block(float** out_ptr_arr, long nbr_spl) noexcept
{
    const dsp::DenormalGuard denormal_guard;
    if (nbr_spl < 0) { nbr_spl = 0; }

    // The editor's keyboard and wheels play from the start of the block.
    _midi_queue.set_time_stamp(0);
    _gui_midi_fifo.drain(_midi_queue);

    // Requests from other threads.
    update_mpc_connections();
    const int chn = _synth_channel_req.load();
    if (chn != _synth_channel.get_channel())
    {
        // The notes held on the old channel would never see their note-off.
        _synth_channel.set_channel(chn);
        all_notes_off_synth();
    }
    apply_tempo();
    // Before the block's notes: a program put in place is what plays, unguarded: a morph still
    // running ends before the block's zone keys can start another, and what it wrote over the
    // program meanwhile goes back. The flag is taken first: a restore it tells of has its values
    // in the buffer.
    const bool land_flag = zel::conc::take_flag(_prog_land_flag);
    _put_prog_buf.read_with(
        [this](const PutProgram& put)
        {
            cancel_morph(put._val_arr.data(), put._nbr);
            if (_level_match_uptr != nullptr)
            {
                // What the guard took before was taken off the sound before.
                _effect_ptr->take_guard_low();
                _level_match_uptr->on_program_put(put._morph_sound);
            }
        });
    _land_wait = _land_wait || land_flag;
    // 1
    use_metapatch_loader_dsp()->post_load_check();
    // 2: a restore sets the factor its state holds, which may be the one in use.
    if (zel::conc::take_flag(_ovrspl_changed) && _ovrspl.load() != _synth_core_ptr->get_ovrspl())
    {
        _ovrspl_wait = true;
    }
    // Into silence a program lands at once and plays whole from the block's first note. Under
    // notes that sound, the jump of its settings, its samples, a new voice mode, band routing or
    // filter type would click, and so would a new oversampling factor, which stops every voice:
    // they wait until the output has faded out (see tick), and the keys still down go on.
    if (_land_wait || _ovrspl_wait)
    {
        if (!is_sounding() || _effect_ptr->is_ducked()) { take_waiting_switch(); }
        else
        {
            _synth_core_ptr->set_switch_hold(true);
            _effect_ptr->set_switch_hold(true);
        }
    }
    // The notes play with the voice settings written since the last block (a new polyphony
    // stops every voice).
    _synth_core_ptr->take_settings();
    // 3
    if (zel::conc::take_flag(_panic_req)) { _midi_queue.sync_midi_all_notes_off(); }
    // 4: a program's samples wait with it.
    if (!_land_wait) { _spl_dsp.check_events(); }
    // A block of no frames plays nothing, so a sample missing then costs the render nothing.
    if (nbr_spl > 0) { _spl_dsp.note_failed_osc_samples(); }
    // 5
    if (_clear_req.load()) { sync_clear_buffers(); }
    // A key zone changed since the last block (a restored state, the editor) takes effect before
    // the block's first notes: its all-notes-off must not stop them, nor the old zone take them.
    if (mppi::MalvParamMgr* malv_ptr = use_malv_param_mgr_ptr()) { malv_ptr->tick(); }
    if (_malv_algo_mgr_ptr->take_zone_change()) { all_notes_off_synth(); }
    // 6
    const bool stereo_flag = _host_ptr->is_output_connected(0, 1);
    // 7: the body runs at least once, so a block of 0 samples still ticks by 0.
    long pos = 0;
    do {
        long len = std::min(nbr_spl - pos, long(MAX_SUB_BLOCK));
        while (!_midi_queue.is_queue_empty())
        {
            const long d = _midi_queue.get_next_time_stamp() - _midi_queue.get_cur_time();
            if (d <= 0) { _midi_queue.process_next_event(); }
            else
            {
                len = std::min(len, d);
                break;
            }
        }
        tick(len);
        if (stereo_flag) { process_frame_stereo(out_ptr_arr, pos, len); }
        else { process_frame_mono(out_ptr_arr, pos, len); }
        if (_observer_ptr != nullptr) { _observer_ptr->on_sub_block(pos, len); }
        _velo_trigger.touch();
        pos += len;
    } while (pos < nbr_spl);
    if (nbr_spl > 0)
    {
        // Falls 60 dB a second: the gaps between a delay's echoes still count as sounding.
        const float fall = std::exp(-6.9077553f * float(nbr_spl) / std::max(_sample_freq, 1.f));
        _out_level       = std::max(_blk_peak, _out_level * fall);
        _blk_peak        = 0.f;
    }
    // 8
    while (!_midi_queue.is_queue_empty()) { _midi_queue.process_next_event(); }
    // 9
    _midi_queue.end_block();
    // 10
    _synth_core_ptr->reset_generated_sound_flag();
}

void ZDMalvarinDsp::tick(long nbr_spl) noexcept
{
    _malv_algo_mgr_ptr->tick(nbr_spl);
    tick_malv(int(nbr_spl));
    if (_malv_algo_mgr_ptr->take_zone_change()) { all_notes_off_synth(); }
    // A morph that switches stepped settings waits for the output to fade out, so the chain
    // changes its structure in silence rather than with a click; it fades back in after.
    // So does a program put in place or an oversampling factor under notes that sound.
    const bool wait_flag = _land_wait || _ovrspl_wait;
    if ((is_morph_switch_pending() || wait_flag) && !_effect_ptr->is_ducked())
    {
        _effect_ptr->set_duck(true);
    }
    else
    {
        if (wait_flag) { take_waiting_switch(); }
        const bool switch_flag = is_morph_switch_pending();
        tick_morpher(int(nbr_spl));
        // In the silence of the dip the levels land on what the switch wrote: gliding there
        // would run the new structure on the old levels for the length of their smoothing.
        if (switch_flag)
        {
            for (FullZdmParamBase* full_ptr : _level_full_arr)
            {
                full_ptr->tick(0);
                full_ptr->land();
            }
        }
        _effect_ptr->set_duck(false);
    }
    // A morphed sound keeps its guard until a program is put in place again, or a Back&Forth
    // return gives back a sound captured unmorphed; a saved one reopens with it.
    const mppi::PMorpherCmdInterface* cmd_ptr = use_preset_morpher_cmd();
    const mppi::PMorpherDspInterface* dsp_ptr = use_preset_morpher_dsp();
    const bool                        morph_sound =
        (cmd_ptr != nullptr && cmd_ptr->is_morphed()) ||
        (_level_match_uptr != nullptr && _level_match_uptr->is_restored_morph_sound());
    _effect_ptr->set_morph_guard(morph_sound);
    if (_level_match_uptr != nullptr)
    {
        _level_match_uptr->take_guard(_effect_ptr->take_guard_low(), morph_sound,
                                      dsp_ptr != nullptr && dsp_ptr->is_morphing());
    }
    _midi_queue.advance_cur_time(nbr_spl);
    update_param();
}

void ZDMalvarinDsp::update_mix_stage(long nbr_spl) noexcept
{
    _mix_stage_ptr->process_block_pre(nbr_spl);
    _synth_core_ptr->set_sub_usage_from_mixer(_mix_stage_ptr->is_using_sub());
}

void ZDMalvarinDsp::write_output(float* dst_ptr, const float* src_ptr, long nbr_spl) const noexcept
{
    if (_mix_output) { dsp::BasicMixing::mix_1_1(dst_ptr, src_ptr, nbr_spl); }
    else { dsp::BasicMixing::copy_1_1(dst_ptr, src_ptr, nbr_spl); }
}

void ZDMalvarinDsp::process_frame_stereo(float** out_ptr_arr, long pos, long nbr_spl) noexcept
{
    update_mix_stage(nbr_spl);
    if (nbr_spl <= 0) { return; }
    _synth_core_ptr->process_block(nbr_spl);
    _mix_stage_ptr->process_block(nbr_spl);
    _effect_ptr->process_block_stereo(nbr_spl);
    measure_output(nbr_spl, true);
    const float* l = _bus[AudioBusIdx_FINAL_L].data();
    const float* r = _bus[AudioBusIdx_FINAL_R].data();
    if (_mix_output)
    {
        dsp::BasicMixing::mix_2_2(out_ptr_arr[0] + pos, out_ptr_arr[1] + pos, l, r, nbr_spl);
    }
    else { dsp::BasicMixing::copy_2_2(out_ptr_arr[0] + pos, out_ptr_arr[1] + pos, l, r, nbr_spl); }
}

void ZDMalvarinDsp::process_frame_mono(float** out_ptr_arr, long pos, long nbr_spl) noexcept
{
    update_mix_stage(nbr_spl);
    if (nbr_spl <= 0) { return; }
    _synth_core_ptr->process_block(nbr_spl);
    _mix_stage_ptr->process_block(nbr_spl);
    _effect_ptr->process_block_mono(nbr_spl);
    measure_output(nbr_spl, false);
    write_output(out_ptr_arr[0] + pos, _bus[AudioBusIdx_FINAL_L].data(), nbr_spl);
}

// The settings of a program put in place, at once rather than glided to from the program
// before: the first notes after it must sound as the same notes later. Voices, LFOs, envelopes
// and the delay memories keep what they hold.
void ZDMalvarinDsp::land_program() noexcept
{
    for (const auto& [param_ptr, full_ptr] : _zdm_params) { full_ptr->land_on_param(); }
    _mix_stage_ptr->land();
    _effect_ptr->land();
}

// Where nothing sounds, or in the output's dip: the program that waits lands with its samples,
// and the voices whose key is up make way for fresh ones; the oversampling factor changes if it
// still differs; the voices take their new mode.
void ZDMalvarinDsp::take_waiting_switch() noexcept
{
    if (_land_wait)
    {
        land_program();
        _spl_dsp.check_events();
        _synth_core_ptr->clear_released_voices();
    }
    if (_ovrspl_wait && _ovrspl.load() != _synth_core_ptr->get_ovrspl())
    {
        _synth_core_ptr->switch_ovrspl(_ovrspl.load());
    }
    _land_wait   = false;
    _ovrspl_wait = false;
    _synth_core_ptr->set_switch_hold(false);
    _effect_ptr->set_switch_hold(false);
    _synth_core_ptr->take_settings();
}

void ZDMalvarinDsp::measure_output(long nbr_spl, bool stereo_flag) noexcept
{
    const float* l = _bus[AudioBusIdx_FINAL_L].data();
    const float* r = _bus[AudioBusIdx_FINAL_R].data();
    float        p = _blk_peak;
    for (long i = 0; i < nbr_spl; ++i)
    {
        p = std::max(p, std::fabs(l[i]));
        if (stereo_flag) { p = std::max(p, std::fabs(r[i])); }
    }
    _blk_peak = p;
}

void ZDMalvarinDsp::sync_clear_buffers() noexcept
{
    _clear_req.store(false);
    update_param();
    for (auto& buf : _bus) { CpuOpt::clear(buf.data(), long(buf.size())); }
    _synth_core_ptr->clear_buffers();
    _mix_stage_ptr->clear_buffers();
    _effect_ptr->clear_buffers();
}
