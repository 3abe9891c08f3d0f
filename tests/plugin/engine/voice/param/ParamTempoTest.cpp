/*
 * Checks how the tempo parameter, the shared time unit and a listener stay in step, first when the
 * parameter drives the unit and then when the host's tempo takes over. The fixture initialises one
 * parameter at 120 and attaches a counting listener.
 */
#include "engine/voice/param/ParamTempo.h"
#include "mppi/units/TimeUnit.h"

#include <gtest/gtest.h>

#include <atomic>

namespace param_tempo_test
{
namespace
{

class CountingListener : public mppi::NotifiedInterface
{
public:
    int  _count = 0;
    void notify(mppi::NotifierInterface&) override { ++_count; }
};

class ParamTempoFixture : public ::testing::Test
{
protected:
    mppi::TimeUnit   _unit;
    ParamTempo       _tempo;
    CountingListener _listener;

    // The listener is attached after init, so its count starts with the first change a test makes.
    void SetUp() override
    {
        _tempo.init(120.0, 5, _unit);
        _tempo.set_notified(&_listener);
    }
};

// The unit is moved to 100 first, so a write from init would show. The range is 60 to 240, which
// puts 150 at (150 - 60) / 180 = 0.5.
TEST_F(ParamTempoFixture, InitStoresWithoutDriving)
{
    _unit.set_tempo(100.0);
    ParamTempo tempo;
    tempo.init(150.0, 5, _unit);
    EXPECT_EQ(tempo.get_val_nat(), 150.0);
    EXPECT_EQ(tempo.get_val(), 0.5f);
    EXPECT_EQ(tempo.get_default_val(), 0.5f);
    EXPECT_EQ(_unit.get_tempo(), 100.0);

    ParamTempo plain;
    plain.init(150.0, 5);  // needs the time unit: does nothing
    EXPECT_EQ(plain.get_val_nat(), 0.0);
}

// Natural and normalised writes both reach the unit, with one notification each.
TEST_F(ParamTempoFixture, DrivesTimeUnitWithoutHostTempo)
{
    _tempo.set_val_nat(133.0);
    EXPECT_EQ(_unit.get_tempo(), 133.0);
    _tempo.set_val(1.f);
    EXPECT_EQ(_unit.get_tempo(), 240.0);
    EXPECT_EQ(_listener._count, 2);
}

// 97.5 is exact as a float, which allows strict comparison.
TEST_F(ParamTempoFixture, FollowsHostTempoWithOneNotification)
{
    _tempo.set_can_host_do_tempo(true);
    _tempo.force_tempo(97.5f);
    EXPECT_EQ(_unit.get_tempo(), 97.5);
    EXPECT_EQ(_tempo.get_val_nat(), 97.5);
    EXPECT_EQ(_tempo.get_val(), _tempo.normalize_val(97.5));
    EXPECT_EQ(_listener._count, 1);

    // Within the tolerance nothing moves and nobody is told.
    _tempo.force_tempo(97.50005f);
    EXPECT_EQ(_tempo.get_val_nat(), 97.5);
    EXPECT_EQ(_listener._count, 1);
    _tempo.force_tempo(97.5f);
    EXPECT_EQ(_listener._count, 1);
}

TEST_F(ParamTempoFixture, HostTempoOverridesWrites)
{
    _tempo.set_can_host_do_tempo(true);
    _tempo.force_tempo(90.f);
    _tempo.set_val_nat(200.0);  // the host's tempo wins
    EXPECT_EQ(_tempo.get_val_nat(), 90.0);
    EXPECT_EQ(_unit.get_tempo(), 90.0);

    _tempo.set_can_host_do_tempo(false);
    _tempo.set_val_nat(200.0);
    EXPECT_EQ(_unit.get_tempo(), 200.0);
}

}  // namespace
}  // namespace param_tempo_test
