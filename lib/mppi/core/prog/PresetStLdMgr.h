#pragma once

namespace mppi
{

class BankManager;
class DspInterface;
class HostGuiInterface;
class PresetGuiInterpolator;
class ProgramSlot;

// The editor's access to its own copy of the bank: stores into it, loads from it, renames, and
// after every change hands the whole bank to the host, which passes it to the DSP part. Also
// reads and sets the DSP part's current program. Places and banks that do not fit the bank are
// ignored, so a bad preset number never reaches outside it. Editor thread only; the links are
// not owned and must be set before use.
class PresetStLdMgr
{
public:
    PresetStLdMgr()                                = default;
    PresetStLdMgr(const PresetStLdMgr&)            = delete;
    PresetStLdMgr& operator=(const PresetStLdMgr&) = delete;
    virtual ~PresetStLdMgr()                       = default;

    void set_bank_man(BankManager& bank) noexcept { _bank_ptr = &bank; }
    void set_host(HostGuiInterface& host) noexcept { _host_ptr = &host; }
    void set_dsp(DspInterface& dsp) noexcept { _dsp_ptr = &dsp; }
    // Only held for the users; the manager never calls it.
    void set_interpolator(PresetGuiInterpolator& interp) noexcept { _interp_ptr = &interp; }

    BankManager&                 use_bank_man() noexcept { return *_bank_ptr; }
    const BankManager&           use_bank_man() const noexcept { return *_bank_ptr; }
    HostGuiInterface&            use_host() noexcept { return *_host_ptr; }
    const HostGuiInterface&      use_host() const noexcept { return *_host_ptr; }
    DspInterface&                use_dsp() noexcept { return *_dsp_ptr; }
    const DspInterface&          use_dsp() const noexcept { return *_dsp_ptr; }
    PresetGuiInterpolator&       use_interpolator() noexcept { return *_interp_ptr; }
    const PresetGuiInterpolator& use_interpolator() const noexcept { return *_interp_ptr; }

    // Programs 0..N-1 from the source, N being the smaller program count; then the bank goes to
    // the host.
    void store(const BankManager& src) { do_store(src); }
    // Program n from prog; with force_flag every program then takes prog's extra bytes. Then the
    // bank goes to the host.
    void store(int n, const ProgramSlot& prog, bool force_flag) { do_store(n, prog, force_flag); }
    void load(int n, ProgramSlot& prog) { do_load(n, prog); }
    void load(BankManager& dst) { do_load(dst); }
    void set_cur_program(const ProgramSlot& prog) { do_set_cur_program(prog); }
    // The DSP part's current program, with its current name.
    void get_cur_program(ProgramSlot& prog) { do_get_cur_program(prog); }
    // Every program of the bank gets the reference's extra bytes; nothing is sent.
    void force_bank_consistancy(BankManager& bank, const ProgramSlot& ref)
    {
        do_force_bank_consistancy(bank, ref);
    }
    // Renames program n (cut to 63 characters), then the bank goes to the host.
    void set_preset_name(int n, const char* name_0);

    bool is_place(int n) const noexcept;

protected:
    virtual void do_store(const BankManager& src);
    virtual void do_store(int n, const ProgramSlot& prog, bool force_flag);
    virtual void do_load(int n, ProgramSlot& prog);
    virtual void do_load(BankManager& dst);
    virtual void do_set_cur_program(const ProgramSlot& prog);
    virtual void do_get_cur_program(ProgramSlot& prog);
    virtual void do_force_bank_consistancy(BankManager& bank, const ProgramSlot& ref);

    void send_bank_to_host();

private:
    BankManager*           _bank_ptr   = nullptr;
    HostGuiInterface*      _host_ptr   = nullptr;
    DspInterface*          _dsp_ptr    = nullptr;
    PresetGuiInterpolator* _interp_ptr = nullptr;
};

}  // namespace mppi
