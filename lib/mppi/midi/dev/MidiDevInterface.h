/*
 * Common ground of the MIDI devices: three links to the rest of the instance and the life cycle a
 * concrete device fills in. The links are set together, either from a manager or directly, and are
 * then only read by the device. The selector calls connect() before it hands a device to the
 * manager and disconnect() before it replaces it.
 */
#pragma once

#include "basic/conf/SettingClientInterface.h"

namespace mppi
{

class DspInterface;
class MidiMgr;
class MidiReceiverInterface;

// Base of every MIDI device. The links come from the MIDI manager, once, before init().
class MidiDevInterface : public basic::SettingClientInterface
{
public:
    ~MidiDevInterface() override = default;

    void set_midi_mgr(MidiMgr& mgr);

    MidiMgr*                     use_midi_mgr() { return _midi_mgr_ptr; }
    const MidiMgr*               use_midi_mgr() const { return _midi_mgr_ptr; }
    DspInterface*                use_dsp() { return _dsp_ptr; }
    const DspInterface*          use_dsp() const { return _dsp_ptr; }
    MidiReceiverInterface*       use_midi_client() { return _midi_client_ptr; }
    const MidiReceiverInterface* use_midi_client() const { return _midi_client_ptr; }

    // A device without settings of its own inherits these two and reports success, so saving or
    // loading the selection carries on.
    int save_settings(basic::ConfKeyMulti& /*parent*/) override { return 0; }
    int load_settings(const basic::ConfKeyMulti& /*parent*/) override { return 0; }

    virtual int  init() { return 0; }
    virtual void restore() {}
    // Both return 0 on success; any other value makes the selector give up the change of device.
    virtual int  connect()      = 0;
    virtual int  disconnect()   = 0;
    virtual void process_pre()  = 0;
    virtual void process_post() = 0;

protected:
    // Links without a manager, for devices driven directly (tests, stand-alone decoding).
    void set_links(MidiMgr* mgr_ptr, DspInterface* dsp_ptr, MidiReceiverInterface* client_ptr)
    {
        _midi_mgr_ptr    = mgr_ptr;
        _dsp_ptr         = dsp_ptr;
        _midi_client_ptr = client_ptr;
    }

private:
    // Not owned, and null until set_links() has run.
    DspInterface*          _dsp_ptr         = nullptr;
    MidiMgr*               _midi_mgr_ptr    = nullptr;
    MidiReceiverInterface* _midi_client_ptr = nullptr;
};

}  // namespace mppi
