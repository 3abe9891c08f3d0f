/*
 * Tests the sample request record, then a whole trip of a sample through the loader. The trip
 * pushes one good and one failing request on separate ports, and a single process() call makes the
 * factory create the objects and load them. A good load returns a handle, which is cast back to
 * the mip view and played by an oscillator. The failing one must end in the FAILED state with no
 * handle.
 */
#include "dsp/osc/SplLoadObjInfo.h"

#include "dsp/osc/OscSample.h"
#include "dsp/osc/SampleMipMapper.h"
#include "dsp/osc/SplLoadMono.h"
#include "dsp/osc/SplLoadMonoData.h"

#include "CyclicProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using tvx::test::CyclicProvider;

TEST(SplLoadObjInfo, NewAndSetInfo)
{
    dsp::SplLoadObjInfo info;
    EXPECT_EQ(info.get_key(), 0);
    EXPECT_EQ(info.get_chn_info(), -1);
    EXPECT_STREQ(info.get_pathname(), "");

    const std::string long_path(2000, 'p');
    info.set_info(42, long_path.c_str(), 1);
    EXPECT_EQ(info.get_key(), 42);
    EXPECT_EQ(info.get_chn_info(), 1);
    // The 2000-character path comes back as its first 1023 characters: a path that is too long is
    // cut, not refused.
    EXPECT_EQ(std::string(info.get_pathname()), long_path.substr(0, 1023));
}

namespace
{

// The sample loading object in small: owns the levels, builds them from a provider on load.
// The file name selects the test signal ("fail" makes the provider fail).
class TestSampleObj : public basic::BkgLoadObjInterface
{
public:
    // Keeps its own copy of the info, so key and path stay readable without the caller's object.
    explicit TestSampleObj(const dsp::SplLoadObjInfo& info) : _info(info) {}

protected:
    long     do_get_key() const override { return _info.get_key(); }
    void     do_change_loading_info(const basic::BkgLoadObjInfoInterface&) override {}
    State    do_get_state() const override { return _state; }
    // The handle is the address of the view inside _spl, so it is valid only while this object
    // lives, and the receiver must cast it back to the same SampleDataMip type.
    intptr_t do_get_handle() override { return reinterpret_cast<intptr_t>(&_spl.data()); }
    void     do_load() override
    {
        const long     len = 300;
        CyclicProvider prov(len, [](long i) { return (i % 100) / 128.0; });
        if (std::string(_info.get_pathname()) == "fail") { prov._fail_at_get = 5; }
        // Sizes the level buffers first, since build_mipmaps() writes the samples into them.
        _spl.init(len);
        dsp::SampleMipMapper<dsp::SampleDataMip> mapper;
        mapper.make_filter();
        // A non-zero result from the build, as the "fail" path provokes, becomes FAILED.
        _state = (mapper.build_mipmaps(_spl.data(), prov) == 0) ? AVAILABLE : FAILED;
    }

private:
    dsp::SplLoadObjInfo                      _info;
    dsp::SplLoadMonoData<dsp::SampleDataMip> _spl{1000, 1000};
    State                                    _state = MISSING;
};

class TestSampleFactory : public basic::BkgLoadObjFactoryInterface
{
protected:
    basic::BkgLoadObjInterface* do_create(const basic::BkgLoadObjInfoInterface& info) override
    {
        // The cast is not checked at run time, so requests to this factory must carry a
        // SplLoadObjInfo, as both in the test do.
        return new TestSampleObj(static_cast<const dsp::SplLoadObjInfo&>(info));
    }
};

// Replies of one process() pass: the state of the last SVR_STATE_OBJ and the handle of
// SVR_READY (0 without one).
struct Replies
{
    basic::BkgLoadObjInterface::State state  = basic::BkgLoadObjInterface::INVALID;
    intptr_t                          handle = 0;
};

// Drains the port; a later state message overwrites an earlier one, so passing states such as
// loading do not show in the result.
Replies collect(basic::BkgLoadBidiPort& port)
{
    Replies           r;
    basic::BkgLoadMsg msg;
    while (port.use_svr_to_cli().pop(msg))
    {
        if (msg._type == basic::BkgLoadMsg::SVR_STATE_OBJ)
        {
            r.state = msg.get_svr_state_obj()._state;
        }
        if (msg._type == basic::BkgLoadMsg::SVR_READY) { r.handle = msg.get_svr_ready()._handle; }
    }
    return r;
}

}  // namespace

// A sample asked for by key through the loader comes back as data the oscillators can play.
TEST(SplLoadObjInfo, SampleLoadsThroughTheBackgroundLoader)
{
    TestSampleFactory   factory;
    dsp::SplLoadMono    loader(2, factory);
    dsp::SplLoadObjInfo good;
    dsp::SplLoadObjInfo bad;
    good.set_info(7, "sine.wav", 0);
    bad.set_info(8, "fail", 0);
    loader.use_port(0).use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_use(good));
    loader.use_port(1).use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_use(bad));
    // Two operations let one process() call serve both requests.
    loader.set_max_op_per_process(2);
    loader.process();

    const Replies ok = collect(loader.use_port(0));
    // Stops the test here on a zero handle, before it is turned into a reference.
    ASSERT_NE(ok.handle, 0);
    const auto& data = *reinterpret_cast<const dsp::SampleDataMip*>(ok.handle);
    EXPECT_EQ(data.get_len(0), 300);
    // Each level has half the length of the one before, rounded up: 300, 150, 75, 38, 19, 10, 5,
    // 3.
    EXPECT_EQ(data.get_len(7), 3);

    dsp::OscSampleMip osc;
    osc.set_sample_data(data);
    osc.set_slave_pitch(0);
    osc.set_slave_pos(basic::FixedPoint(290, 0));
    std::vector<int> out(20);
    osc.process_block(out.data(), 20);  // across the loop point, into the guard zone
    for (int i = 0; i < 20; ++i)
    {
        // Output i plays sample 290 + i. At i = 9 that is sample 299, so 99 / 128 * 32768 = 25344;
        // at i = 10 the index wraps to 0 and the output drops to 0.
        EXPECT_EQ(out[i], std::lround(((290 + i) % 300 % 100) / 128.0 * 32768)) << i;
    }

    const Replies failed = collect(loader.use_port(1));
    EXPECT_EQ(failed.state, basic::BkgLoadObjInterface::FAILED);
    EXPECT_EQ(failed.handle, 0);
}
