#pragma once

#include "basic/LockFreeBuffer.h"
#include "basic/conf/SettingClientInterface.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/iface/BkgInterface.h"
#include "mppi/core/prog/MetaPDirScanner.h"
#include "mppi/core/prog/MetaPFilterProgChange.h"
#include "mppi/core/prog/MetaPLoaderDspInterface.h"
#include "mppi/core/prog/MetaPLoaderReqInterface.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace mppi
{

// Loads a bank file picked by a MIDI program change and makes it the plug-in's bank.
//
// Threads: the editor asks for folder scans, the audio thread for programs (through the MIDI
// filter); the background step (host idle time, main thread) scans, loads and installs. A
// loaded bank waits in the hand-over buffer until an audio block has started; the audio thread
// then only raises a flag, and the next background step hands bank and program 0 to the host.
// So the host's bank and program calls stay on the main thread and the audio thread never
// copies a bank.
class MetaPLoader : public basic::SettingClientInterface,
                    public BkgInterface,
                    public MetaPLoaderDspInterface,
                    public MetaPLoaderReqInterface
{
public:
    using ProgMap = MetaPDirScanner::ProgMap;

    static const char    _map_key_name_0[];  // "prog_change_to_metapatch_file"
    static constexpr int PROG_PRIORITY = 125;

    MetaPLoader();
    ~MetaPLoader() override = default;

    void init(const std::string& ext);
    void restore() {}

    // basic::SettingClientInterface [main]
    int save_settings(basic::ConfKeyMulti& root) override;
    int load_settings(const basic::ConfKeyMulti& root) override;

    // MetaPLoaderDspInterface
    void                   post_load_check() override;  // [audio]
    MetaPFilterProgChange& use_midi_filter() override { return _filter; }

    // MetaPLoaderReqInterface
    void dir_scan_req(const std::string& path) override;  // [editor]
    void load_metapatch_req(int prog) override;           // [audio]

    // [main] Loads one bank file and hands it over; a failed load changes nothing.
    void load_metapatch(const char* path_0);

    const ProgMap&     use_prog_map() const noexcept { return _prog_map; }
    const std::string& get_ext() const noexcept { return _ext; }

protected:
    // BkgInterface [main]
    void          do_process() override;
    DspInterface* do_get_dsp() const override { return _dsp_ptr; }
    void          do_set_dsp(DspInterface& dsp) override { _dsp_ptr = &dsp; }

private:
    void process_scan_req();
    void install_pending_bank();
    void show_msg(const std::string& title, const std::string& text);

    DspInterface*                      _dsp_ptr = nullptr;  // not owned
    std::string                        _ext;
    MetaPFilterProgChange              _filter;
    ProgMap                            _prog_map;
    std::atomic<int32_t>               _prog_req{-1};
    basic::LockFreeBuffer<std::string> _scan_req_buf;
    basic::LockFreeBuffer<BankManager> _bank_buf;
    std::atomic<bool>                  _install_flag{false};  // raised by the audio thread
    BankManager                        _install_bank;         // main thread only
    MetaPDirScanner                    _scanner;
};

}  // namespace mppi
