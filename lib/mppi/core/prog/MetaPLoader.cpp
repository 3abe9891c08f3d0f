/*
 * Turns program numbers into bank files and installs the loaded bank in the host. A number or a
 * folder path waits until do_process picks it up: a scan rebuilds the map, a number is looked up
 * in it and its file loaded into _bank_buf. post_load_check then raises _install_flag, and a later
 * do_process passes the bank on. init must run before a scan, which selects files by _ext, and
 * before the MIDI filter can pass program changes on.
 */
#include "mppi/core/prog/MetaPLoader.h"

#include "basic/conf/ConfKeyContentMulti.h"
#include "basic/conf/ConfKeyContentString.h"
#include "basic/conf/ConfKeyData.h"
#include "basic/conf/ConfKeyMulti.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/HostDspInterface.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "sys/SimpleMessageBox.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace mppi
{

const char MetaPLoader::_map_key_name_0[] = "prog_change_to_metapatch_file";

MetaPLoader::MetaPLoader()
{
    // Both buffers start with a pending first slot: nothing is pending after construction.
    _scan_req_buf.discard();
    _bank_buf.discard();
}

void MetaPLoader::init(const std::string& ext)
{
    _ext = ext;
    _filter.set_requester(*this);
}

int MetaPLoader::save_settings(basic::ConfKeyMulti& root)
{
    try
    {
        basic::ConfKeyMulti map_key(_map_key_name_0);
        for (const auto& [prog, path] : _prog_map)
        {
            map_key.push_back(basic::ConfKeyData(std::to_string(prog), path));
        }
        // Added once complete, so an exception while the block is being filled leaves root as it
        // was.
        root.add_unique(map_key);
    }
    catch (...)
    {
        return -1;
    }
    return 0;
}

int MetaPLoader::load_settings(const basic::ConfKeyMulti& root)
{
    const long idx = root.find_index_multi(_map_key_name_0, 0);
    if (idx < 0)
    {
        // An empty block is read back as a data key holding an empty list: a saved empty map.
        const long data_idx = root.find_index_data(_map_key_name_0, 0);
        if (data_idx >= 0)
        {
            const auto& data = static_cast<const basic::ConfKeyData&>(root.use_key(data_idx));
            const auto* list_ptr =
                dynamic_cast<const basic::ConfKeyContentMulti*>(&data.use_content());
            if (list_ptr != nullptr && list_ptr->get_nbr_contents() == 0) { _prog_map.clear(); }
        }
        // With neither form found, the current map is kept.
        return 0;
    }
    const auto& map_key = static_cast<const basic::ConfKeyMulti&>(root.use_key(idx));
    ProgMap     new_map;
    for (long k = 0; k < map_key.get_nbr_keys(); ++k)
    {
        const auto* data_ptr = dynamic_cast<const basic::ConfKeyData*>(&map_key.use_key(k));
        if (data_ptr == nullptr) { continue; }
        const auto* txt_ptr =
            dynamic_cast<const basic::ConfKeyContentString*>(&data_ptr->use_content());
        const std::string& name = data_ptr->get_name();
        // A decimal number first; what follows it is ignored. No sign: negatives are skipped.
        if (txt_ptr == nullptr || name.empty() ||
            !std::isdigit(static_cast<unsigned char>(name[0])))
        {
            continue;
        }
        // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a
        // good number.
        errno           = 0;
        const long prog = std::strtol(name.c_str(), nullptr, 10);
        // 3000000000 fits a 64-bit long but not the int key; where long has 32 bits it shows up as
        // ERANGE instead.
        if (errno == ERANGE || prog > INT_MAX) { continue; }
        // "7" and "07x" both give 7, and the later entry wins.
        new_map[int(prog)] = txt_ptr->get_text();
    }
    _prog_map.swap(new_map);
    return 0;
}

void MetaPLoader::post_load_check()
{
    // Only the buffer's two indexes are compared; the main thread does the rest.
    if (_bank_buf.has_new_data()) { _install_flag.store(true, std::memory_order_release); }
}

void MetaPLoader::dir_scan_req(const std::string& path) { _scan_req_buf.write(path); }

void MetaPLoader::load_metapatch_req(int prog) { _prog_req.store(prog); }

void MetaPLoader::load_metapatch(const char* path_0)
{
    BankConverterInterface* conv_ptr = (_dsp_ptr != nullptr) ? _dsp_ptr->get_converter() : nullptr;
    BankManager             bank;
    if (VtpbFileOp::load_bank(path_0, bank, conv_ptr, false) == VtpbFileOp::Err_OK)
    {
        _bank_buf.write(bank);
    }
}

void MetaPLoader::do_process()
{
    // Nothing may unwind into the host's idle call.
    try
    {
        // Runs before the load below, so a bank loaded in this step is installed by a later one at
        // the earliest.
        install_pending_bank();
        // Runs before the lookup, so a number waiting together with a scan request is looked up in
        // the new map.
        process_scan_req();
        if (_prog_req.load() >= 0)
        {
            // Taken and cleared in one atomic step: a number stored since the test is used here,
            // and one stored later waits for the next step. A number with no mapped file is
            // dropped.
            const int  prog = _prog_req.exchange(-1);
            const auto it   = _prog_map.find(prog);
            if (it != _prog_map.end()) { load_metapatch(it->second.c_str()); }
        }
    }
    catch (...)
    {
    }
}

void MetaPLoader::install_pending_bank()
{
    if (!_install_flag.exchange(false, std::memory_order_acquire)) { return; }
    // A block that saw the bank just before it was read can raise the flag once more; the buffer
    // then has nothing new and the step ends here.
    if (!_bank_buf.read(_install_bank)) { return; }
    HostDspInterface* host_ptr = (_dsp_ptr != nullptr) ? _dsp_ptr->get_host() : nullptr;
    if (host_ptr == nullptr) { return; }
    host_ptr->update_bank(_install_bank);
    // An empty bank reaches the host too, but has no program 0 to select.
    if (_install_bank.get_nbr_prog() > 0)
    {
        host_ptr->set_program(_install_bank[0], PROG_PRIORITY);
        // A whole program takes over: its first notes play as later ones do.
        _dsp_ptr->land_program_req();
    }
}

void MetaPLoader::process_scan_req()
{
    if (!_scan_req_buf.has_new_data()) { return; }
    try
    {
        std::string path;
        if (!_scan_req_buf.read(path)) { return; }
        BankConverterInterface* conv_ptr =
            (_dsp_ptr != nullptr) ? _dsp_ptr->get_converter() : nullptr;
        ProgMap   new_map;
        const int ret = _scanner.scan_dir(new_map, path, _ext, conv_ptr);
        if (ret == 0)
        {
            _prog_map.swap(new_map);
            char txt_0[64];
            std::snprintf(txt_0, sizeof(txt_0), "%ld meta patches mapped.", long(_prog_map.size()));
            show_msg("Mapping done", txt_0);
        }
        else { show_msg("Mapping failed", "Scan failed"); }
    }
    catch (...)
    {
        // Caught here rather than in do_process, so that the failure is shown and a waiting
        // program number is still served in this step.
        show_msg("Mapping failed", "Scan raised an exception");
    }
}

void MetaPLoader::show_msg(const std::string& title, const std::string& text)
{
    try
    {
        sys::SimpleMessageBox box;
        box.ask(title, text, sys::SimpleMessageBox::Type_OK, 0);
    }
    catch (...)
    {
        // A box that cannot be drawn must not stop the background step.
    }
}

}  // namespace mppi
