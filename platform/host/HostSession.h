#pragma once

#include "HostOptions.h"
#include "WavFile.h"
#include "rtas/RtasHostApi.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace host
{

// The plug-in's shared object inside a bundle, reached only through its entry table.
class PlugInModule
{
public:
    explicit PlugInModule(const std::string& bundle_path);  // throws HostError
    ~PlugInModule();
    PlugInModule(const PlugInModule&)            = delete;
    PlugInModule& operator=(const PlugInModule&) = delete;

    const RtasEntryTable& api() const noexcept { return *_table_ptr; }

    // <bundle>/Contents/Linux-x86_64/<name>.so for <folder>/<name>.bundle; throws HostError.
    static std::string so_path_of(const std::string& bundle_path);

private:
    void*                 _handle_ptr = nullptr;
    const RtasEntryTable* _table_ptr  = nullptr;
};

// One message for the plug-in, at its frame from the start of the render.
struct TimedPacket
{
    int64_t          frame = 0;
    DirectMidiPacket packet;
};

// Messages in time order as packets; a long system-exclusive message is cut into several.
std::vector<TimedPacket> make_packets(const std::vector<MidiEvent>& events, int32_t sample_rate);

// Throws HostError when the bytes are not one whole chunk record: shorter than the header, or a
// size field other than their length.
void check_chunk_record(const std::vector<uint8_t>& rec, const std::string& what);

// Everything tvx-host does after parsing its arguments; the listing and the summary go to out.
// Throws HostError or SmfError.
void run_host(const HostOptions& opt, std::ostream& out);

}  // namespace host
