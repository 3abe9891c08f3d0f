/*
 * Drives the mono loader through its ports on a single thread: a request is pushed to a port's
 * server queue, process() serves it, and replies are popped from the same port's client queue. The
 * factory makes fake objects whose load callback writes their key into the factory's log, so the
 * log shows which loads ran and in which order.
 */
#include "dsp/osc/SplLoadMono.h"

#include "support/FakeBkgLoadObj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Stands in for the sample factory until the real sample objects exist.
class FakeSplFactory : public basic::BkgLoadObjFactoryInterface
{
public:
    std::vector<long> _load_log;

protected:
    basic::BkgLoadObjInterface* do_create(const basic::BkgLoadObjInfoInterface& info) override
    {
        const long key = info.get_key();
        // The callback runs at load time, after do_create() has returned, so it captures the key
        // by value instead of the info reference. It also holds the factory's address, so the
        // factory has to outlive the objects.
        return new tvx::test::FakeBkgLoadObj(key,
                                             [this, key](tvx::test::FakeBkgLoadObj&)
                                             {
                                                 _load_log.push_back(key);
                                                 return true;
                                             });
    }
};

struct KeyInfo : basic::BkgLoadObjInfoInterface
{
    explicit KeyInfo(long key) : _key(key) {}
    long do_get_key() const override { return _key; }
    long _key;
};

// Empties the queue while counting, so a second call without a process() in between gives 0.
long count_replies(basic::BkgLoadBidiPort& port)
{
    long              n = 0;
    basic::BkgLoadMsg msg;
    while (port.use_svr_to_cli().pop(msg)) ++n;
    return n;
}

TEST(SplLoadMono, IdleInstanceSendsNothing)
{
    FakeSplFactory   factory;
    dsp::SplLoadMono loader(2, factory);
    loader.process();
    EXPECT_EQ(count_replies(loader.use_port(0)), 0);
    EXPECT_EQ(count_replies(loader.use_port(1)), 0);
    EXPECT_TRUE(factory._load_log.empty());
}

TEST(SplLoadMono, LimitOfTwoLoadsLowestKeysFirst)
{
    FakeSplFactory   factory;
    dsp::SplLoadMono loader(2, factory);
    loader.set_max_op_per_process(2);
    KeyInfo k30(30), k10(10), k20(20);
    for (const KeyInfo* info : {&k30, &k10, &k20})
    {
        loader.use_port(0).use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_use(*info));
    }
    loader.process();
    // Pushed as 30, 10, 20; two operations per pass load 10 and 20, and 30 waits for the next
    // pass.
    EXPECT_EQ(factory._load_log, (std::vector<long>{10, 20}));
    loader.process();
    EXPECT_EQ(factory._load_log, (std::vector<long>{10, 20, 30}));
}

TEST(SplLoadMono, UsesTheFactoryGivenAtConstruction)
{
    FakeSplFactory   factory;
    dsp::SplLoadMono loader(1, factory);
    KeyInfo          info(1);
    loader.use_port(0).use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_use(info));
    loader.process();
    EXPECT_EQ(factory._load_log, std::vector<long>{1});
    EXPECT_EQ(count_replies(loader.use_port(0)), 3);  // ack, loading, ready
}

}  // namespace
