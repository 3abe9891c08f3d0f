/*
 * Tells the host the plug-in's names and ids, and finds out by a trial run which channel layouts
 * to offer. The constructor keeps the three factories, publishes the object through a static
 * pointer and defines names and ids. CreateEffectTypes then builds a throw-away DSP part with its
 * host services, background part and process, links and initialises them, and reads the pins and
 * one property to choose among three layouts. The types it adds carry NewRtasMacProcessAS as their
 * creator, so processes for real use are made there and not during the probe.
 */
#include "mppi/mppi_rtas/RtasMacProcessGroup.h"

#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/PluginInfo.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/mppi_rtas/CBigOneControl.h"
#include "mppi/mppi_rtas/HostDspRtasMac.h"
#include "mppi/mppi_rtas/RtasLog.h"
#include "mppi/mppi_rtas/RtasMacProcessAS.h"
#include "mppi/param/PinProperty.h"
#include "rtas/CEffectType.h"

#include <memory>

namespace mppi
{

// Null until a group's constructor sets it and again once that group is destroyed, so readers have
// to allow for null.
RtasMacProcessGroup* RtasMacProcessGroup::_process_group_ptr = nullptr;
std::string          RtasMacProcessGroup::_rel_plugin_dir;

namespace
{

// Raised when the DSP factory gives no part: reported like any exception that is not a
// std::exception.
struct NoDspPart
{
};

constexpr int32_t GESTALT_IS_CACHEABLE = 14;
constexpr int32_t GESTALT_TYPE_BEFORE  = 8;
constexpr int32_t GESTALT_TYPE_AFTER   = 48;
constexpr int32_t SAMPLE_RATE_SUPPORT  = 6;
// Sizes type_desc_arr as well as flag_arr and type_arr in the probe. The three are walked with one
// index, so a new layout needs an entry in each.
constexpr int     NBR_TYPES            = 3;

struct TypeDesc
{
    OSType      id;
    int32_t     in_format;
    int32_t     out_format;
    const char* build_txt;
    const char* add_txt;
};

// The order has to match flag_arr in probe_and_register: mono to mono, mono to stereo, stereo to
// stereo. Each entry has an id of its own, while the plug-in id passed beside it is the same for
// them all.
const TypeDesc type_desc_arr[NBR_TYPES] = {
    {make_os_type("mmRT"), ePlugIn_StemFormat_Mono, ePlugIn_StemFormat_Mono,
     "RtasMacProcessGroup::CreateEffectTypes mono to mono...",
     "RtasMacProcessGroup::CreateEffectTypes adding mono to mono..."},
    {make_os_type("msRT"), ePlugIn_StemFormat_Mono, ePlugIn_StemFormat_Stereo,
     "RtasMacProcessGroup::CreateEffectTypes mono to stereo...",
     "RtasMacProcessGroup::CreateEffectTypes adding mono to stereo..."},
    {make_os_type("ssRT"), ePlugIn_StemFormat_Stereo, ePlugIn_StemFormat_Stereo,
     "RtasMacProcessGroup::CreateEffectTypes stereo to stereo...",
     "RtasMacProcessGroup::CreateEffectTypes adding stereo to stereo..."},
};

}  // namespace

// The factories are only stored here; the probe is the first code in this class to call them.
RtasMacProcessGroup::RtasMacProcessGroup(const std::string& plugin_name, int32_t plugin_fcc_id,
                                         DspFactory dsp_factory, BkgFactory bkg_factory,
                                         GuiFactory gui_factory, uint32_t plugin_category,
                                         std::string rel_plugin_dir, bool midi_enabled)
    : _plugin_name(plugin_name), _plugin_fcc_id(plugin_fcc_id), _dsp_factory(dsp_factory),
      _bkg_factory(bkg_factory), _gui_factory(gui_factory), _plugin_category(plugin_category),
      _midi_enabled(midi_enabled)
{
    rtas_log::info("RtasMacProcessGroup::RtasMacProcessGroup begin");
    rtas_log::run_guarded(
        "RtasMacProcessGroup::ctor exception : %1%", "RtasMacProcessGroup::ctor unkown exception",
        [&]
        {
            const PluginInfo& info = PluginInfo::use_instance();
            _rel_plugin_dir        = std::move(rel_plugin_dir);
            // Set ahead of the define calls, so an exception from one of those leaves the pointer
            // already in place.
            _process_group_ptr     = this;
            rtas_log::info(
                "RtasMacProcessGroup::RtasMacProcessGroup DefinePlugInNamesAndVersion...");
            DefinePlugInNamesAndVersion(_plugin_name.c_str(), info.version_int());
            rtas_log::info(
                "RtasMacProcessGroup::RtasMacProcessGroup DefineManufacturerNamesAndID...");
            DefineManufacturerNamesAndID(info.rtas_company_name().c_str(),
                                         info.company_fcc_id_rtas());
            rtas_log::info("RtasMacProcessGroup::RtasMacProcessGroup pluginGestalt_IsCacheable...");
            AddGestalt(GESTALT_IS_CACHEABLE);
            rtas_log::info("RtasMacProcessGroup::ctor end");
        });
    rtas_log::info("RtasMacProcessGroup::RtasMacProcessGroup end");
}

// If another group was constructed in the meantime, the static pointer names that one and the
// comparison leaves it alone.
RtasMacProcessGroup::~RtasMacProcessGroup()
{
    rtas_log::info("RtasMacProcessGroup::~RtasMacProcessGroup called");
    // A process made after the group is gone must not find it.
    if (_process_group_ptr == this) { _process_group_ptr = nullptr; }
}

void RtasMacProcessGroup::Initialize()
{
    rtas_log::info("RtasMacProcessGroup::Initialize begin");
    CDSPProcessGroup::Initialize();
    CCustomView::AddNewViewProc("CBigOneControl", CreateCBigOneControl);
    rtas_log::info("RtasMacProcessGroup::Initialize end");
}

void RtasMacProcessGroup::CreateEffectTypes()
{
    rtas_log::info("RtasMacProcessGroup::CreateEffectTypes begin");
    probe_and_register();
    rtas_log::info("RtasMacProcessGroup::CreateEffectTypes end");
}

// Asks a live, initialised DSP part what it can do, since its pins and properties are read from
// the object itself. Types are registered only after the whole probe has gone through without an
// exception up to that point.
void RtasMacProcessGroup::probe_and_register()
{
    short prev_rsc_file = 0;
    bool  rsc_flag      = false;  // the bundle's resources are current

    // Destroyed in reverse order: the dummy process, the DSP part (with the host services once it
    // has them), then the host services it never got, then the background part, which the DSP
    // part may still reach while it goes.
    std::unique_ptr<BkgInterface>   bkg_uptr;
    std::unique_ptr<HostDspRtasMac> host_uptr;
    std::unique_ptr<DspInterface>   dsp_uptr;
    std::unique_ptr<RtasMacProcess> proc_uptr;

    rtas_log::run_guarded(
        "RtasMacProcessGroup::CreateEffectTypes exception : %1%",
        "RtasMacProcessGroup::CreateEffectTypes unkown exception",
        [&]
        {
            // The flag goes up only once the call has returned, so a throw from it does not lead
            // to a restore of a value never obtained.
            prev_rsc_file = UseResourceFile();
            rsc_flag      = true;
            rtas_log::info("RtasMacProcessGroup::CreateEffectTypes dummy dsp");
            dsp_uptr.reset(exec_dsp_callback());
            // Covers both a missing factory and a factory that returned null, as exec_dsp_callback
            // gives null for either.
            if (!dsp_uptr) { throw NoDspPart(); }
            host_uptr = std::make_unique<HostDspRtasMac>();
            proc_uptr = std::make_unique<RtasMacProcess>();
            rtas_log::info("RtasMacProcessGroup::CreateEffectTypes dummy bkg");
            bkg_uptr.reset(exec_bkg_callback());
            rtas_log::info("RtasMacProcessGroup::CreateEffectTypes linking...");
            // The background part is optional: without one the DSP part is initialised with no
            // set_bkg call.
            if (bkg_uptr)
            {
                dsp_uptr->set_bkg(*bkg_uptr);
                bkg_uptr->set_dsp(*dsp_uptr);
            }
            // Done before the release below, so a throw here still finds host_uptr as the owner.
            host_uptr->set_plugin(*proc_uptr);
            // From here the DSP part owns and deletes its host services.
            dsp_uptr->set_host(*host_uptr.release());
            rtas_log::info("RtasMacProcessGroup::CreateEffectTypes dsp init...");
            // Comes after the links, so the background part and the host services are in place
            // while it runs.
            dsp_uptr->init();
            // The flag is cleared right after this, or the restore behind the guard would run a
            // second time.
            RestoreResourceFile(prev_rsc_file);
            rsc_flag = false;

            DspInterface& dsp       = *dsp_uptr;
            const int     nbr_in    = dsp.get_nbr_in_pin();
            // A part without input pins counts as stereo here, otherwise it could not get the
            // stereo to stereo type. The test also keeps pin 0 from being read when there is none.
            const bool    in_stereo = (nbr_in == 0) || dsp.get_input_pin_prop(0).get_nbr_chn() == 2;
            // Without an output pin there is no pin 0 to read.
            const bool out_stereo =
                dsp.get_nbr_out_pin() > 0 && dsp.get_output_pin_prop(0).get_nbr_chn() == 2;
            // A NaN is not 0.
            const bool can_mono = (nbr_in == 0) || !(dsp.get_property(prop::CAN_MONO) == 0.0);
            // With stereo in and out, CAN_MONO at 0 leaves only stereo to stereo, and CAN_MONO at
            // 1 allows all three. A mono input with a stereo output gives both mono-in types
            // whatever CAN_MONO says. Stereo in, mono out and CAN_MONO at 0 gives none, and the
            // loops below add nothing.
            const bool can_s2s  = in_stereo && out_stereo;
            const bool can_m2m  = can_mono || !in_stereo;
            const bool can_m2s  = can_m2m && out_stereo;
            rtas_log::info("RtasMacProcessGroup::CreateEffectTypes can_stereo_to_stereo = %1%",
                           int(can_s2s));
            rtas_log::info("RtasMacProcessGroup::CreateEffectTypes can_mono_to_mono = %1%",
                           int(can_m2m));
            rtas_log::info("RtasMacProcessGroup::CreateEffectTypes can_mono_to_stereo = %1%",
                           int(can_m2s));

            const bool                       flag_arr[NBR_TYPES] = {can_m2m, can_m2s, can_s2s};
            // Finished types wait here and are added in a second loop, so a throw while one is
            // being built registers none of them.
            std::unique_ptr<CEffectTypeRTAS> type_arr[NBR_TYPES];
            for (int i = 0; i < NBR_TYPES; ++i)
            {
                if (!flag_arr[i]) { continue; }
                const TypeDesc& d = type_desc_arr[i];
                rtas_log::info(d.build_txt);
                auto t = std::make_unique<CEffectTypeRTAS>(d.id, OSType(_plugin_fcc_id),
                                                           _plugin_category);
                t->DefineTypeNames(_plugin_name.c_str());
                t->AddGestalt(GESTALT_TYPE_BEFORE);
                t->DefineSampleRateSupport(SAMPLE_RATE_SUPPORT);
                t->DefineStemFormats(d.in_format, d.out_format, ePlugIn_StemFormat_Mono);
                t->AttachEffectProcessCreator(&NewRtasMacProcessAS, nullptr);
                t->AddGestalt(GESTALT_TYPE_AFTER);
                type_arr[i] = std::move(t);
            }
            for (int i = 0; i < NBR_TYPES; ++i)
            {
                if (!type_arr[i]) { continue; }
                rtas_log::info(type_desc_arr[i].add_txt);
                AddEffectType(type_arr[i].release());  // the group owns it from the call on
            }

            rtas_log::info("RtasMacProcessGroup::CreateEffectTypes dsp restore...");
            // Called while the background part and the process still exist; the resets below then
            // follow the order given at the declarations. host_uptr is already empty, because the
            // DSP part took its object.
            dsp.restore();
            rtas_log::info("RtasMacProcessGroup::CreateEffectTypes deleting...");
            proc_uptr.reset();
            dsp_uptr.reset();
            bkg_uptr.reset();
        });
    // The flag is still set only if something threw between UseResourceFile and the restore after
    // init.
    if (rsc_flag) { RestoreResourceFile(prev_rsc_file); }
    // On a failure the objects made so far go here, in the order above.
}

// Turns any exception, including a failed allocation, into null, so the caller sees a missing
// process and not a throw.
CEffectProcess* NewRtasMacProcessAS()
{
    try
    {
        return new RtasMacProcessAS;
    }
    catch (...)
    {
        return nullptr;
    }
}

}  // namespace mppi
