/*
 * Gives a test the whole path from bundle to running process. SetUp links the built bundle into
 * the scratch plug-in folder, start_up creates and initialises the group, and make_instance takes
 * a type from that group and builds a process on it. The process gets a raw pointer to its type,
 * so let go of the instances before the group.
 */
#pragma once

// An instance of the product as the library makes one: the built bundle installed in a scratch
// folder, the entry's group, a type's process initialised on a headless window back end.
#include "RtasTestRoots.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/mppi_rtas/RtasMacProcessAS.h"
#include "pengui/headless/HeadlessBackend.h"
#include "rtas/CEffectType.h"
#include "rtas/CPlugInView.h"
#include "rtas/CProcessGroup.h"
#include "rtas/MacServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

namespace tvx::test
{

inline const std::string real_bundle = TVX_BUNDLE_DIR;

// A failed load is reported without stopping the test, and the bank is returned all the same.
inline mppi::BankManager read_bank(const std::string& name)
{
    mppi::BankManager bank;
    EXPECT_EQ(mppi::VtpbFileOp::load_bank(
                  (real_bundle + "/Contents/Resources/vtpb/" + name + ".vtpb").c_str(), bank,
                  nullptr, false),
              0);
    return bank;
}

inline mppi::BankManager read_factory_bank() { return read_bank("static_presets"); }

inline void expect_same_names(const mppi::BankManager& a, const mppi::BankManager& b)
{
    // Fatal, so the loop below indexes both banks only when their counts agree; the calling test
    // still runs on.
    ASSERT_EQ(a.get_nbr_prog(), b.get_nbr_prog());
    for (int i = 0; i < a.get_nbr_prog(); ++i)
    {
        EXPECT_STREQ(a[i].get_name(), b[i].get_name()) << i;
    }
}

class ProcessInitFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // symlink fails if the path already exists, so each test needs a fresh folder.
        ASSERT_EQ(::symlink(real_bundle.c_str(), installed_path().c_str()), 0);
    }
    void TearDown() override
    {
        // Both settings are process-wide and would otherwise carry over into the next test.
        CCustomView::ClearViewProcs();
        rtas::set_midi_log_in_fails(false);
    }

    std::string installed_path() const
    {
        return _roots.get_plugins() + "/TessaronVX_RtasMachO.dpm";
    }

    // The group of the entry, with its types.
    std::unique_ptr<CProcessGroupInterface> start_up()
    {
        std::unique_ptr<CProcessGroupInterface> group(CProcessGroup::CreateProcessGroup());
        EXPECT_NE(group, nullptr);
        if (group) { group->Initialize(); }
        return group;
    }

    // A process of type pos, initialised as the library does it.
    std::unique_ptr<mppi::RtasMacProcessAS> make_instance(CProcessGroupInterface& group, int pos,
                                                          int32_t rate = 48000)
    {
        CEffectType* type_ptr = dynamic_cast<CEffectGroup&>(group).GetType(pos);
        EXPECT_NE(type_ptr, nullptr);
        std::unique_ptr<CEffectProcess> proc(type_ptr->CreateProcess());
        auto*                           as_ptr = dynamic_cast<mppi::RtasMacProcessAS*>(proc.get());
        EXPECT_NE(as_ptr, nullptr);
        // Hands the object over to inst without deleting it; as_ptr still points to it.
        proc.release();
        std::unique_ptr<mppi::RtasMacProcessAS> inst(as_ptr);
        inst->SetProcessType(type_ptr);
        inst->SetSampleRate(rate);
        // Must come before EffectInit, which would otherwise run without the headless back end.
        inst->set_backend(std::make_unique<pengui::HeadlessBackend>());
        inst->EffectInit();
        return inst;
    }

    RtasTestRoots _roots;
    LogCapture    _capture;
};

}  // namespace tvx::test
