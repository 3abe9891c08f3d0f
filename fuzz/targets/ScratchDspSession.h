#pragma once

// One DSP object per fuzz process, on a bundle with a one-program default bank in a scratch
// folder that the preference folders point into as well.
#include "ScratchDir.h"
#include "dsprun/DspSession.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

// The session and its scratch folder. The session goes first: the DSP object may still write its
// settings while it closes.
struct ScratchDspSession
{
    ScratchDir                          _root{"tvx_fuzz_dsp"};
    std::unique_ptr<dsprun::DspSession> _session_uptr;
};

inline dsprun::DspSession& use_scratch_dsp_session()
{
    static ScratchDspSession scratch;
    if (!scratch._session_uptr)
    {
        const std::string& root = scratch._root.path();
        for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        {
            ::setenv(name_0, root.c_str(), 1);
        }
        const std::string bundle = root + "/T.bundle";
        std::filesystem::create_directories(bundle + "/Contents/Resources/vtpb");
        mppi::BankManager bank(1);
        bank[0].set_nbr_param(1216);
        mppi::VtpbFileOp::save_bank(
            (bundle + "/Contents/Resources/vtpb/default_preset_bank.vtpb").c_str(), bank);
        scratch._session_uptr = std::make_unique<dsprun::DspSession>(bundle);
        if (scratch._session_uptr->start() != 0) { std::abort(); }
    }
    return *scratch._session_uptr;
}
