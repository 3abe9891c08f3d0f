#pragma once

#include "editor/GuiPart.h"

#include "mppi/hp/HPListenerBase.h"
#include "pengui/ctrl/DefaultEventListener.h"
#include "pengui/win/MessageHandlerInterface.h"

class ZDMalvarinDsp;
namespace pengui
{
class TextBox;
}

// The listeners of the master strip. Editor thread only; the DSP object is read and told only
// through its atomic entries (peaks, synth channel, panic request).

// Polyphony spin: writes the hidden parameter (base) and prints the voices into its text box.
class PolyCtrlListener : public mppi::HPListenerBase
{
public:
    static constexpr long TXT_LEN = 4;  // at most 3 characters

    double change_num_val(double norm, int id) override;
    void   set_display_ptr(pengui::TextBox* tb_ptr) noexcept { _tb_ptr = tb_ptr; }
    void   update_text(double norm);

private:
    pengui::TextBox* _tb_ptr = nullptr;  // not owned
};

// Polyphony text box: a typed number moves the spin, whose listeners write and reprint; a text
// that is no number brings the shown value back.
class PolyTbListener : public mppi::HPListenerBase
{
public:
    static constexpr int USER_PRIORITY = 200;

    void send_custom_event(long event, void* data_ptr) override;
    void set_ctrl_listener(mppi::HPListenerBase& listener) noexcept
    {
        _ctrl_listener_ptr = &listener;
    }

private:
    mppi::HPListenerBase* _ctrl_listener_ptr = nullptr;  // not owned
};

// Panic button: raises the DSP object's panic request; the next block sends all-notes-off on
// every channel once, however often it was pressed meanwhile.
class MidiPanicListener : public pengui::DefaultEventListener
{
public:
    void init(ZDMalvarinDsp& dsp) noexcept { _dsp_ptr = &dsp; }
    void send_custom_event(long event, void* data_ptr) override;

private:
    ZDMalvarinDsp* _dsp_ptr = nullptr;  // not owned; null: inert
};

// What both channel listeners share: the channel names and the two places a channel goes, the
// on-screen keyboard and the DSP object's synth channel filter. Channel -1 is Omni.
class MidiChListenerBase : public virtual pengui::DefaultEventListener, public GuiPart
{
public:
    static constexpr int     NBR_CH_NAMES = 17;
    static constexpr long    TXT_LEN      = 64;
    static const char* const CH_NAME[NBR_CH_NAMES];

    // std::bad_cast when the editor's DSP part is not the product's.
    void init(ZDMalvarinGui& gui);
    int  get_synth_channel() const noexcept;
    void set_synth_channel(int chn);
    // Entry chn + 1 of CH_NAME, at most len bytes with the terminating zero.
    void print_val(char* txt_0, long len, int chn) const;
    // The longest channel name found anywhere in the text, letter case aside; else a number,
    // taken as channel number - 1 within -1..15; else -1 with ok_flag untouched.
    int scan_ch_val(const char* txt_0, bool& ok_flag) const;

protected:
    // CH_NAME entry of a channel; a channel out of range names Omni.
    static const char* ch_name(int chn) noexcept;

private:
    ZDMalvarinDsp* _dsp_ptr = nullptr;  // not owned
};

// Channel spin: position 0 is Omni, 1/16 steps up to channel 16.
class MidiChCtrlListener : public MidiChListenerBase
{
public:
    double change_num_val_user(double pos, int id) override;
    void   set_tb_ptr(pengui::TextBox* tb_ptr) noexcept { _tb_ptr = tb_ptr; }
    void   update_display(int chn);

private:
    pengui::TextBox* _tb_ptr = nullptr;  // not owned
};

// Channel text box: a typed channel goes to the keyboard and the filter; the slow timer then
// shows whatever channel the DSP object filters on, also after a state or preset load.
class MidiChTbListener : public MidiChListenerBase, public pengui::MessageHandlerInterface
{
public:
    void send_custom_event(long event, void* data_ptr) override;
    // The slow timer's tick.
    int send_message(pengui::MessageInterface& msg) override;

    int get_last_chn() const noexcept { return _last_chn; }

private:
    int _last_chn = -2;  // none shown yet: the first tick writes the text
};

// One VU needle of the plug-in's output: on every tick of the needle, the channel's peak in dB
// mapped to 0..1 (-47 dB to +13 dB); the needle moves only when the change exceeds the
// precision.
class VuMeterMainListener : public pengui::DefaultEventListener
{
public:
    static constexpr int VU_PRIORITY = 2;

    // Needle position of a linear peak level; silence and NaN give 0.
    static double map_peak(float val) noexcept;

    void send_custom_event(long event, void* data_ptr) override;
    void set_dsp(ZDMalvarinDsp& dsp) noexcept { _dsp_ptr = &dsp; }
    void set_index_chn(int chn) noexcept { _chn = chn; }
    // Steps per full scale; 0 or less: any change moves the needle.
    void set_precision(float nbr_steps) noexcept;
    void refresh_val();
    // The needle goes to pos only when it is farther than the precision from the last one.
    void move_to(double pos);

    double get_last_pos() const noexcept { return _last_pos; }
    double get_precision() const noexcept { return _precision; }

private:
    ZDMalvarinDsp* _dsp_ptr   = nullptr;  // not owned; null: inert
    int            _chn       = -1;
    double         _last_pos  = -1.0;  // out of range: the first refresh always moves
    double         _precision = double(1.f / 120.f);
};
