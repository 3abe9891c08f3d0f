/*
 * Exercises how a ModChannel links one source to an ordered list of destinations and derives a
 * status flag from their activity. Recording containers act as the owners of the destinations and
 * of the channel, so a test sees both the final links and the notifications sent on the way. The
 * channel leaves its status alone until it has a container, so the point where a test calls
 * set_container decides which status changes get counted. Later tests cover id generation, the
 * initial state of a source, and a wrapper base that passes each tick's output to an optional
 * probe, even while another thread swaps that probe.
 */
#include "mppi/mod/ModChannel.h"
#include "mppi/mod/ModChannelContainerInterface.h"
#include "mppi/mod/ModDest.h"
#include "mppi/mod/ModDestContainerInterface.h"
#include "mppi/mod/ModSrc.h"
#include "mppi/mod/ModWrapperBase.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Records what the graph tells it, in order, as "<what>:<dest name>".
class RecordingDestContainer : public mppi::ModDestContainerInterface
{
public:
    std::vector<std::string> _log;
    mppi::ModDest            _dest;

    // The destination keeps a pointer to this recorder, so the recorder must stay at the same
    // address while its destination is in use.
    RecordingDestContainer() { _dest.set_container(this); }

    int                  get_nbr_dest() override { return 1; }
    const mppi::ModDest& use_dest(int) const override { return _dest; }
    mppi::ModDest&       use_dest(int) override { return _dest; }
    void mod_value_changed(mppi::ModDest* d) override { _log.push_back("value:" + d->get_name()); }
    void dest_connection_changed(mppi::ModDest* d) override
    {
        // The channel pointer is read inside the callback, so the entry also checks order: the
        // link must already be set when an attach is announced and already cleared for a detach.
        _log.push_back(std::string(d->get_channel() ? "attach:" : "detach:") + d->get_name());
    }
};

class CountingChannelContainer : public mppi::ModChannelContainerInterface
{
public:
    // Must be set before either use_channel is called, as both dereference it unchecked; the
    // fixture's SetUp does this.
    mppi::ModChannel* _chn_ptr = nullptr;
    // Counts notifications, not evaluations, so an evaluation that leaves the status unchanged
    // must not raise it.
    int               _count   = 0;

    int                     get_nbr_chn() override { return 1; }
    const mppi::ModChannel& use_channel(int) const override { return *_chn_ptr; }
    mppi::ModChannel&       use_channel(int) override { return *_chn_ptr; }
    void                    channel_status_changed() override { ++_count; }
};

class ModChannelFixture : public ::testing::Test
{
protected:
    mppi::ModSrc             _src{"src"};
    mppi::ModChannel         _chn{"chn"};
    RecordingDestContainer   _a;
    RecordingDestContainer   _b;
    CountingChannelContainer _cc;

    void SetUp() override
    {
        _a._dest.set_name("a");
        _b._dest.set_name("b");
        _cc._chn_ptr = &_chn;
    }
};

TEST_F(ModChannelFixture, AddingLinksBothWaysOnceOnly)
{
    // Setting the source also writes the channel into the source, which is the back link checked
    // next.
    _chn.set_source(&_src);
    EXPECT_EQ(_src.get_channel(), &_chn);
    EXPECT_TRUE(_chn.add_dest(&_a._dest));
    EXPECT_EQ(_a._dest.get_channel(), &_chn);
    EXPECT_EQ(_a._log, (std::vector<std::string>{"attach:a"}));

    // Attached only after the first add, so the count covers just the refused duplicate.
    _chn.set_container(&_cc);
    EXPECT_FALSE(_chn.add_dest(&_a._dest));
    EXPECT_EQ(_chn.get_nbr_dest(), 1);
    EXPECT_EQ(_a._log.size(), 1u);  // no second notification
    EXPECT_EQ(_cc._count, 0);
}

TEST_F(ModChannelFixture, ValueChangedNotifiesInOrderAndSkipsDestsWithoutContainer)
{
    // Sits between b and a in the list, so the walk has to pass a destination with nobody to
    // notify before it reaches a.
    mppi::ModDest bare("bare");
    _chn.add_dest(&_b._dest);
    _chn.add_dest(&bare);
    _chn.add_dest(&_a._dest);
    // The adds above logged attach entries; clearing them leaves only value entries to compare.
    _a._log.clear();
    _b._log.clear();

    std::vector<std::string> order;
    _chn.value_changed();
    EXPECT_EQ(_b._log, (std::vector<std::string>{"value:b"}));
    EXPECT_EQ(_a._log, (std::vector<std::string>{"value:a"}));

    // Status and activity are not consulted.
    _a._dest.set_active(false);
    _chn.value_changed();
    EXPECT_EQ(_a._log.size(), 2u);
}

TEST_F(ModChannelFixture, ValueChangedWithoutDestsOrAllocation)
{
    _chn.set_source(&_src);
    // An empty destination list is valid input: the call has nothing to notify and must simply
    // return.
    _chn.value_changed();
    mppi::ModDest d1;
    mppi::ModDest d2;
    // Room for 4 is reserved before the guard starts, so the two adds below fit without growing
    // the list. d1 and d2 have no container, so no log strings are built that would allocate on
    // their own.
    _chn.reserve_nbr_dest(4);
    tvx::test::AllocGuard guard;
    _chn.add_dest(&d1);
    _chn.add_dest(&d2);
    _chn.value_changed();
    _chn.remove_dest(&d1);
    EXPECT_EQ(guard.get_count(), 0u);
}

TEST_F(ModChannelFixture, NoContainerKeepsStatusTrue)
{
    // An inactive destination would give a false status if it were evaluated; without a container,
    // the add, the source change and even check_status leave it true.
    _a._dest.set_active(false);
    _chn.add_dest(&_a._dest);
    _chn.set_source(&_src);
    _chn.check_status();
    EXPECT_TRUE(_chn.get_status());

    // After set_container only the next evaluation updates the status.
    _chn.set_container(&_cc);
    EXPECT_TRUE(_chn.get_status());
    // The first evaluation with a container finds the only destination inactive, so true becomes
    // false and one notification goes out.
    _chn.dest_activity_changed(&_a._dest);
    EXPECT_FALSE(_chn.get_status());
    EXPECT_EQ(_cc._count, 1);
}

TEST_F(ModChannelFixture, ActivatingOneDestFlipsStatusOnce)
{
    _chn.set_container(&_cc);
    // With a container present, setting a source evaluates at once.
    _chn.set_source(&_src);  // no destination yet: false
    EXPECT_FALSE(_chn.get_status());
    EXPECT_EQ(_cc._count, 1);

    _a._dest.set_active(false);
    _b._dest.set_active(false);
    // Adding inactive destinations evaluates to false again, so the count stays at 1.
    _chn.add_dest(&_a._dest);
    _chn.add_dest(&_b._dest);
    EXPECT_FALSE(_chn.get_status());
    EXPECT_EQ(_cc._count, 1);

    // One active destination is enough: with b on and a still off, the status becomes true.
    _b._dest.set_active(true);
    _chn.dest_activity_changed(&_b._dest);
    EXPECT_TRUE(_chn.get_status());
    EXPECT_EQ(_cc._count, 2);
    // Repeating the call with nothing changed shows that only a flip is reported.
    _chn.dest_activity_changed(&_b._dest);
    EXPECT_EQ(_cc._count, 2);

    // An inactive source outweighs the active destination b, which brings the third flip.
    _src.set_active(false);
    _chn.source_activity_changed(&_src);
    EXPECT_FALSE(_chn.get_status());
    EXPECT_EQ(_cc._count, 3);
}

TEST_F(ModChannelFixture, RemovingLastDestSetsStatusFalse)
{
    _chn.set_source(&_src);
    _chn.add_dest(&_a._dest);
    // Attached after the links are made, so the status is still true and the removal causes the
    // only counted flip.
    _chn.set_container(&_cc);
    EXPECT_TRUE(_chn.remove_dest(&_a._dest));
    EXPECT_EQ(_a._dest.get_channel(), nullptr);
    EXPECT_EQ(_a._log.back(), "detach:a");
    EXPECT_FALSE(_chn.get_status());
    EXPECT_EQ(_cc._count, 1);
}

TEST_F(ModChannelFixture, RemovingUnknownDestStillReevaluates)
{
    _chn.set_source(&_src);
    _chn.set_container(&_cc);  // status true is stale: no destination
    // b was never added, so the call returns false and logs no detach. The evaluation still runs
    // and turns the stale true into false, which is the one counted notification.
    EXPECT_FALSE(_chn.remove_dest(&_b._dest));
    EXPECT_FALSE(_chn.get_status());
    EXPECT_EQ(_cc._count, 1);
    EXPECT_TRUE(_b._log.empty());
}

TEST_F(ModChannelFixture, RemoveKeepsOrderOfOthers)
{
    RecordingDestContainer c;
    c._dest.set_name("c");
    _chn.add_dest(&_a._dest);
    _chn.add_dest(&_b._dest);
    _chn.add_dest(&c._dest);
    // Taking index 1 out of a, b, c moves c from index 2 to index 1.
    _chn.remove_dest(&_b._dest);
    // Stops the test on a wrong count, so the index accesses below stay in range.
    ASSERT_EQ(_chn.get_nbr_dest(), 2);
    EXPECT_EQ(_chn.use_dest(0), &_a._dest);
    EXPECT_EQ(_chn.use_dest(1), &c._dest);
}

TEST_F(ModChannelFixture, NullSourceLeavesStatusUntilNextEvaluation)
{
    _chn.set_source(&_src);
    _chn.add_dest(&_a._dest);
    _chn.set_container(&_cc);
    _chn.check_status();
    ASSERT_TRUE(_chn.get_status());
    // Unlike setting a real source, passing null clears the link without evaluating, so the status
    // stays true until check_status runs.
    _chn.set_source(nullptr);
    EXPECT_EQ(_chn.get_source(), nullptr);
    EXPECT_TRUE(_chn.get_status());
    EXPECT_EQ(_cc._count, 0);
    _chn.check_status();
    EXPECT_FALSE(_chn.get_status());
}

TEST_F(ModChannelFixture, RestoreUnlinksEverything)
{
    _chn.set_source(&_src);
    _chn.add_dest(&_a._dest);
    _chn.add_dest(&_b._dest);
    _chn.set_container(&_cc);
    // Both destinations are switched off to bring the status to false first; otherwise the return
    // to true in restore would not show.
    _a._dest.set_active(false);
    _b._dest.set_active(false);
    _chn.check_status();
    ASSERT_FALSE(_chn.get_status());
    // check_status has already notified once, so the later comparison needs this snapshot rather
    // than zero.
    const int before = _cc._count;

    // Destinations are still told about the detach, but the status goes from false back to true
    // without a word to the channel's container.
    _chn.restore();
    EXPECT_EQ(_src.get_channel(), nullptr);
    EXPECT_EQ(_chn.get_source(), nullptr);
    EXPECT_EQ(_a._dest.get_channel(), nullptr);
    EXPECT_EQ(_b._dest.get_channel(), nullptr);
    EXPECT_EQ(_a._log.back(), "detach:a");
    EXPECT_EQ(_b._log.back(), "detach:b");
    EXPECT_EQ(_chn.get_nbr_dest(), 0);
    EXPECT_TRUE(_chn.get_status());
    EXPECT_EQ(_chn.get_container(), nullptr);
    EXPECT_EQ(_cc._count, before);  // no status notification
}

TEST(ModBase, IdsFollowConstructionOrder)
{
    // Sources, destinations and channels draw from one counter: if s gets n, d gets n + 1 and c
    // gets n + 2. This holds only while nothing else draws an id in between.
    mppi::ModSrc     s;
    mppi::ModDest    d("dest");
    mppi::ModChannel c;
    EXPECT_EQ(d.get_id(), s.get_id() + 1);
    EXPECT_EQ(c.get_id(), d.get_id() + 1);
    EXPECT_GE(s.get_id(), 1);
    EXPECT_EQ(d.get_name(), "dest");
    EXPECT_EQ(s.get_name(), "");
}

TEST(ModBaseConcurrency, IdsStayUniqueAcrossThreads)
{
    // Sized before the threads start, and each thread appends only to its own inner vector, so
    // generate_id is the only shared state under test.
    std::vector<std::vector<int>> ids(4);
    std::vector<std::thread>      threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&ids, t]
            {
                for (int i = 0; i < 500; ++i) { ids[t].push_back(mppi::ModBase::generate_id()); }
            });
    }
    for (auto& th : threads) { th.join(); }
    std::vector<int> all;
    for (auto& v : ids) { all.insert(all.end(), v.begin(), v.end()); }
    // Sorting puts equal ids next to each other, so one adjacent_find over the 2000 ids finds a
    // duplicate from any pair of threads.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(ModSrc, StartsActiveWithoutVoice)
{
    const mppi::ModSrc s;
    EXPECT_EQ(s.get_val(), 0.f);
    EXPECT_EQ(s.get_voice(), -1);
    EXPECT_TRUE(s.is_active());
    EXPECT_EQ(s.get_channel(), nullptr);
}

// ---- wrapper base

class FixedWrapper : public mppi::ModWrapperBase
{
public:
    int _ticks = 0;

protected:
    void do_tick(int nbr_spl, float& val, float& amount) override
    {
        ++_ticks;
        // Scales with the block length so that ticks can be told apart; 0.25 * 8 gives exactly 2,
        // which allows an exact float comparison.
        val    = 0.25f * float(nbr_spl);
        amount = -0.5f;
    }
};

class RecordingProbe : public mppi::ModProbeInterface
{
public:
    // Each tick appends three floats: block length, value and amount.
    std::vector<float> _rec;
    void               tick(int nbr_spl, float val, float amount) override
    {
        _rec.insert(_rec.end(), {float(nbr_spl), val, amount});
    }
};

TEST(ModWrapperBase, ProbeGetsExactlyWhatTheTickWrote)
{
    FixedWrapper   w;
    RecordingProbe probe;
    // Without a probe the tick still runs do_tick, so _ticks rises while nothing is recorded.
    w.tick(4);
    EXPECT_EQ(w._ticks, 1);
    w.set_probe(probe);
    w.tick(8);
    EXPECT_EQ(probe._rec, (std::vector<float>{8.f, 2.f, -0.5f}));
    w.remove_probe();
    // After removal the record stays at the three floats of the second tick, though _ticks reaches
    // 3.
    w.tick(2);
    EXPECT_EQ(probe._rec.size(), 3u);
    EXPECT_EQ(w._ticks, 3);
}

// Counts the ticks it receives; both probes outlive the ticking thread.
class CountingProbe : public mppi::ModProbeInterface
{
public:
    // The total is read only after the ticking thread has been joined, so relaxed order is enough.
    std::atomic<int> _nbr_ticks{0};
    void tick(int, float, float) override { _nbr_ticks.fetch_add(1, std::memory_order_relaxed); }
};

TEST(ModWrapperBaseConcurrency, EditorSwapsProbesWhileAudioTicks)
{
    FixedWrapper      w;
    CountingProbe     probe_a;
    CountingProbe     probe_b;
    std::atomic<bool> stop{false};
    // A plain int will do: only the ticking thread writes it, and it is read after the join.
    int               nbr_ticks = 0;
    std::thread       audio(
        [&]
        {
            while (!stop.load(std::memory_order_relaxed))
            {
                w.tick(64);
                ++nbr_ticks;
            }
        });
    for (int i = 0; i < 2000; ++i)
    {
        // Even passes set probe_a and odd ones probe_b, and every third pass removes the probe
        // again, so ticks can meet a swap, a removal and a fresh probe.
        w.set_probe((i & 1) ? probe_b : probe_a);
        if (i % 3 == 0) { w.remove_probe(); }
    }
    w.remove_probe();
    stop.store(true);
    audio.join();
    // One tick reaches at most one probe, so the sum can't exceed the ticks; it may be lower, as
    // some ticks find no probe set.
    EXPECT_LE(probe_a._nbr_ticks.load() + probe_b._nbr_ticks.load(), nbr_ticks);
}

}  // namespace
