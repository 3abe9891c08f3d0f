#pragma once

// The plug-in's entry and the free functions beside it. Their definitions name the product's
// parts, so they are compiled into the plug-in (and the adapter's tests), never into a library.

#include "mppi/mppi_rtas/PluginInit.h"
#include "mppi/mppi_rtas/RtasLog.h"

#include <exception>
#include <new>
#include <string>

namespace mppi
{

class BkgInterface;
class DspInterface;
class GuiInterface;

// Factories handed to the effect group: a new part, owned by the caller, or null when it cannot
// be built. [main]
DspInterface* create_dsp();
GuiInterface* create_gui();
BkgInterface* create_bkg();

bool        is_midi_enabled();
std::string rel_plugin_dir();  // company name + "/" + plug-in name
// The identifier the installed bundle answers to.
std::string bundle_identifier();

// One factory: its first records, a new Part as Iface, or null after the exception's record; its
// last record in both cases.
template <typename Part, typename Iface>
Iface* build_part(const char* begin_0, const char* extra_0, const char* end_0) noexcept
{
    rtas_log::info(begin_0);
    if (extra_0 != nullptr) { rtas_log::info(extra_0); }
    Iface* part_ptr = nullptr;
    rtas_log::run_guarded("*** std::exception %1%", "*** unknown exception",
                          [&] { part_ptr = new Part; });
    rtas_log::info(end_0);
    return part_ptr;
}

}  // namespace mppi
