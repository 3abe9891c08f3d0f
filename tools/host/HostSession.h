#pragma once

#include "HostOptions.h"
#include "RenderLoop.h"
#include "SampleReport.h"
#include "WavFile.h"
#include "rtas/RtasHostApi.h"

#include <atomic>
#include <cstdint>
#include <functional>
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

// The effect type the --type selection names: its four-character code or its index, the first
// type when empty. Throws HostError.
int32_t select_type(const RtasEntryTable& api, RtasPlugIn* group_ptr, const std::string& type_sel);

// What a host does before it plays a restored project, in this order: each --load-chunk record
// restored, then --bank, --program and --zone set in the instance's state, which is saved,
// changed and restored. Says the program and the zone chosen on out. Throws HostError.
// check_stop, when given, is called while the files are read (a FIFO may never be written): a
// caller that catches Ctrl-C stops the wait by throwing from it.
void restore_state(const RtasEntryTable& api, RtasInstance* inst_ptr, const HostOptions& opt,
                   std::ostream& out, const std::function<void()>& check_stop = {});

// Everything tvx-host does after parsing its arguments; the listing and the summary go to out.
// Answers what the instance said about its samples after the render (not known without one).
// Throws HostError or SmfError; RenderInterrupted once the stop flag (may be null) is raised.
SampleReport run_host(const HostOptions& opt, std::ostream& out,
                      const std::atomic<int>* stop_ptr = nullptr);

}  // namespace host
