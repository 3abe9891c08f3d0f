// The "midi" block of a settings file, read by the MIDI manager: controller bindings and the
// selected devices. Any tree gives a result and bindings inside the controller ranges; what
// was loaded is saved and loads back as the same map.
#include "basic/conf/ConfKeyFactory.h"
#include "basic/conf/ConfKeyInterface.h"
#include "basic/conf/ConfKeyMulti.h"
#include "mppi/midi/dev/MidiDevSelDispatcher.h"
#include "mppi/midi/MidiMgr.h"

#include "ScratchDir.h"

#include "mppi/FakeDsp.h"
#include "mppi/FakeMidiDevices.h"
#include "mppi/MidiLogReceiver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The manager wired as the plug-in wires it, with stand-ins for the DSP part and the devices.
struct Rig
{
    Rig()
    {
        _sel.register_dev_list(_comp);
        _mgr.connect_obj(_client, _dsp, _sel, _cmd);
        _mgr.init();
        _sel.init();
        _sel.select_default_dev(true, false);
    }

    std::vector<std::string>   _log;
    tvx::test::MidiLogReceiver _client{_log};
    tvx::test::FakeDsp         _dsp{1216};
    tvx::test::FakePluginCmd   _cmd;
    tvx::test::FakeDevComp     _comp{{"RTAS MIDI In interface", "Other"}};
    mppi::MidiDevSelDispatcher _sel;
    mppi::MidiMgr              _mgr;
};

bool prepare_env()
{
    // The device selection may touch the preference store: keep it out of the user's folder.
    static const ScratchDir dir("tvx_fuzz_midi");
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool env_ready = prepare_env();
    (void)env_ready;

    const std::string                        txt(reinterpret_cast<const char*>(data), size);
    basic::ConfKeyFactory                    reader;
    std::unique_ptr<basic::ConfKeyInterface> key;
    try
    {
        key.reset(reader.create_key(txt));
    }
    catch (const std::runtime_error&)
    {
        return 0;  // a key name holding a path delimiter: the settings manager refuses the file
    }
    const auto* root_ptr = dynamic_cast<const basic::ConfKeyMulti*>(key.get());
    if (root_ptr == nullptr || reader.get_last_error() != 0) { return 0; }

    Rig first;
    if (first._mgr.load_settings(*root_ptr) != 0) { return 0; }
    const mppi::MidiMgr::ParamMap loaded = first._mgr.get_param_mapping();
    for (const auto& [ctrl_id, param] : loaded)
    {
        int cc     = 0;
        int number = 0;
        mppi::MidiMgr::decode_ctrl_id(cc, number, ctrl_id);
        if (cc < 0 || cc > 127 || number < 0 || number > 16383 || param < 0) { std::abort(); }
        if (mppi::MidiMgr::encode_ctrl_id(cc, number) != ctrl_id) { std::abort(); }
    }

    basic::ConfKeyMulti saved("Default");
    if (first._mgr.save_settings(saved) != 0) { std::abort(); }
    Rig second;
    if (second._mgr.load_settings(saved) != 0) { std::abort(); }
    if (second._mgr.get_param_mapping() != loaded) { std::abort(); }
    return 0;
}
