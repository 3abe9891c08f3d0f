/*
 * Builds one band parameter from a short name, so that table-driven tests can pick the class by
 * string. make() chooses the class, calls its init with category 5 and the band, and hands
 * ownership to the caller. Both unit members are shared with the parameters that need them, so a
 * later change of unit or tempo also shows in parameters made earlier.
 */
#pragma once

#include "mppi/units/FreqUnit.h"
#include "mppi/units/TimeUnit.h"
#include "zd_lib/param/ParamVoiceDist.h"
#include "zd_lib/param/ParamVoiceDlyTime.h"
#include "zd_lib/param/ParamVoiceFilt.h"
#include "zd_lib/param/ParamVoiceOut.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace tvx::test
{

// The ten band parameters by short name, initialised as the band units do (index 5).
struct BandParamFactory
{
    // Delay and cutoff parameters go on following these units after init, so the factory has to
    // outlive them.
    mppi::TimeUnit _time_unit;
    mppi::FreqUnit _freq_unit;

    std::unique_ptr<mppi::ParamNumbered> make(const std::string& kind, int band, double val_nat = 0)
    {
        if (kind == "cutoff")
        {
            auto p = std::make_unique<zd_lib::ParamVoiceFiltCutoff>();
            // 0 Hz lies below the 20 Hz bottom of the range, so a val_nat of 0 selects the top,
            // 20480 Hz.
            p->init(val_nat == 0 ? 20480 : val_nat, 5, band, _freq_unit);
            return p;
        }
        if (kind == "dly")
        {
            auto p = std::make_unique<zd_lib::ParamVoiceDlyTime>();
            // The three-argument init leaves a delay parameter unset, hence this separate branch.
            p->init(val_nat, 5, band, _time_unit);
            return p;
        }
        std::unique_ptr<mppi::ParamNumbered> p;
        if (kind == "reso") { p = std::make_unique<zd_lib::ParamVoiceFiltReso>(); }
        else if (kind == "fat") { p = std::make_unique<zd_lib::ParamVoiceFiltFatness>(); }
        else if (kind == "type") { p = std::make_unique<zd_lib::ParamVoiceFiltType>(); }
        else if (kind == "dtype") { p = std::make_unique<zd_lib::ParamVoiceDistType>(); }
        else if (kind == "lvl") { p = std::make_unique<zd_lib::ParamVoiceDistLvl>(); }
        else if (kind == "dens") { p = std::make_unique<zd_lib::ParamVoiceDistDensity>(); }
        else if (kind == "gain") { p = std::make_unique<zd_lib::ParamVoiceGain>(); }
        else if (kind == "pan") { p = std::make_unique<zd_lib::ParamVoicePan>(); }
        else { throw std::invalid_argument(kind); }
        p->init(val_nat, 5, band);
        return p;
    }
};

}  // namespace tvx::test
