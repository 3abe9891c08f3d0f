/*
 * Checks which slot SVoiceAllocator hands out when it works with the SVoiceAllocAlgoStealLast
 * algorithm. The fake voices let a test set activity and score directly, and the allocator neither
 * starts nor stops them, so a test marks a returned slot active itself. A silent voice is looked
 * for first, starting at the slot given last and wrapping at the polyphony; if all are sounding,
 * the lowest score is stolen. The remaining tests cover scores too high to steal, polyphonies that
 * were lowered or lie outside the slots, and an allocator without an algorithm.
 */
#include "mppi/voice/SVoiceAllocator.h"

#include "mppi/voice/SVoiceAllocAlgoStealLast.h"
#include "mppi/voice/SVoiceEvalInterface.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class FakeVoice : public mppi::SVoiceEvalInterface
{
public:
    bool is_active() const override { return _active_flag; }
    bool is_key_on() const override { return false; }

    bool  _active_flag = false;
    float _score       = 0.f;
    // Counts score requests, which shows whether a voice outside the polyphony was consulted.
    int   _nbr_evals   = 0;

protected:
    float do_evaluate_activity() override
    {
        ++_nbr_evals;
        return _score;
    }
};

class VoiceAllocFixture : public ::testing::Test
{
protected:
    // The default argument lets TEST_F build the fixture without parameters, with eight voices.
    explicit VoiceAllocFixture(int nbr = 8) : _voices(nbr), _alloc(nbr, _algo)
    {
        for (int i = 0; i < nbr; ++i) { _alloc.set_voice(i, &_voices[i]); }
    }

    void set_all_active(const std::vector<float>& scores)
    {
        // Touches only as many voices as there are scores; the list must not be longer than the
        // voice array.
        for (size_t i = 0; i < scores.size(); ++i)
        {
            _voices[i]._active_flag = true;
            _voices[i]._score       = scores[i];
        }
    }

    // The allocator gets pointers to these elements, so the vector must not be resized after
    // construction.
    std::vector<FakeVoice>         _voices;
    // Declared before the allocator because members are built in this order and the allocator's
    // constructor takes the algorithm.
    mppi::SVoiceAllocAlgoStealLast _algo;
    mppi::SVoiceAllocator          _alloc;
};

TEST_F(VoiceAllocFixture, VoicesGoingSilentAreReusedFromTheLastOne)
{
    _alloc.set_polyphony(4);
    // No voice is ever marked active, so the search finds its own starting slot silent and returns
    // 0 each time.
    for (int i = 0; i < 4; ++i) { EXPECT_EQ(_alloc.allocate_voice(), 0); }
}

TEST_F(VoiceAllocFixture, SoundingVoicesAreTakenInTurn)
{
    _alloc.set_polyphony(4);
    for (int i = 0; i < 4; ++i)
    {
        const int slot = _alloc.allocate_voice();
        EXPECT_EQ(slot, i);
        _voices[slot]._active_flag = true;
    }
    _voices[1]._active_flag = false;
    EXPECT_EQ(_alloc.allocate_voice(), 1);  // search wraps from slot 3
}

TEST_F(VoiceAllocFixture, AllBusyStealsTheLowestScoreFirstOnTies)
{
    _alloc.set_polyphony(4);
    set_all_active({0.7f, 0.3f, 0.3f, 0.9f});
    // Slots 1 and 2 tie at 0.3 and the first one wins; the stolen slot is also remembered as the
    // last voice.
    EXPECT_EQ(_alloc.allocate_voice(), 1);
    EXPECT_EQ(_algo.get_last_voice(), 1);
}

TEST_F(VoiceAllocFixture, AllScoresAtLeast999StealTheLastVoiceAgain)
{
    _alloc.set_polyphony(4);
    set_all_active({0.1f, 0.1f, 0.1f, 0.1f});
    EXPECT_EQ(_alloc.allocate_voice(), 0);
    _voices[0]._active_flag = false;
    _voices[1]._active_flag = false;
    _voices[2]._active_flag = false;
    // The search includes the last slot, so 0 comes back; once it sounds again the next silent one
    // is 1, which becomes the last voice.
    EXPECT_EQ(_alloc.allocate_voice(), 0);
    _voices[0]._active_flag = true;
    EXPECT_EQ(_alloc.allocate_voice(), 1);
    // Slot 1 scores 1000 and slots 0 and 2 only 999, yet slot 1 is returned: at 999 and above
    // scores are no longer compared.
    set_all_active({999.f, 1000.f, 999.f, 5000.f});
    EXPECT_EQ(_alloc.allocate_voice(), 1);
}

TEST_F(VoiceAllocFixture, LowerPolyphonyWrapsTheSearchStart)
{
    set_all_active({1, 1, 1, 1, 1, 1, 1, 1});
    _voices[6]._active_flag = false;
    EXPECT_EQ(_alloc.allocate_voice(), 6);
    _voices[6]._active_flag = true;
    _alloc.set_polyphony(4);
    _voices[1]._active_flag = false;
    _voices[2]._active_flag = false;
    EXPECT_EQ(_alloc.allocate_voice(), 2);  // 6 mod 4: the search starts at slot 2
}

// After the polyphony was lowered, a steal where no voice scores below 999 must still give a
// slot inside the new polyphony: the last voice wrapped into it.
TEST_F(VoiceAllocFixture, LoweredPolyphonyWithEveryScoreAtLeast999WrapsTheLastVoice)
{
    struct Row
    {
        int   last;   // slot of the previous allocation, at the full polyphony
        int   poly;   // the lowered polyphony
        float score;  // every voice's score
        int   exp;
    };
    // The expected slot is last modulo poly: 6 mod 4 = 2, 7 mod 3 = 1, 5 mod 5 = 0; 3 already lies
    // below 4 and stays.
    const Row rows[] = {
        {6, 4, 999.f, 2}, {7, 3, 1000.f, 1}, {5, 5, 999.f, 0}, {3, 4, 5000.f, 3}, {7, 1, 999.f, 0}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "last " << r.last << " polyphony " << r.poly);
        // The rows share one fixture, so each must undo the polyphony lowered by the row before.
        _alloc.set_polyphony(8);
        set_all_active({1, 1, 1, 1, 1, 1, 1, 1});
        // With a single silent voice the allocation lands there wherever the search starts, which
        // sets the last voice for this row.
        _voices[r.last]._active_flag = false;
        ASSERT_EQ(_alloc.allocate_voice(), r.last);
        set_all_active(std::vector<float>(8, r.score));
        _alloc.set_polyphony(r.poly);
        EXPECT_EQ(_alloc.allocate_voice(), r.exp);
        // The algorithm must store the wrapped slot too, not keep the one from the old polyphony.
        EXPECT_EQ(_algo.get_last_voice(), r.exp);
    }
}

TEST_F(VoiceAllocFixture, OnlySlotsBelowThePolyphonyAreAskedAndNothingAllocates)
{
    _alloc.set_polyphony(3);
    set_all_active({0.5f, 0.5f, 0.5f, 0.f, 0.f, 0.f, 0.f, 0.f});
    // Slot 5 is silent and slots 3 to 7 score lowest, so a search running past the polyphony would
    // pick one of them.
    _voices[5]._active_flag = false;
    // Created after the setup, whose vectors allocate, so that the count covers the allocation
    // call alone.
    tvx::test::AllocGuard guard;
    const int             slot = _alloc.allocate_voice();
    EXPECT_EQ(guard.get_count(), 0u);
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, 3);
    for (int i = 3; i < 8; ++i) { EXPECT_EQ(_voices[i]._nbr_evals, 0); }
}

TEST_F(VoiceAllocFixture, PolyphonyOutsideTheSlotsGivesNoVoiceOrStaysInside)
{
    set_all_active({0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.1f});
    _alloc.set_polyphony(0);
    // A negative slot means that no voice is available; callers must test for it before indexing.
    EXPECT_LT(_alloc.allocate_voice(), 0);
    _alloc.set_polyphony(-3);
    EXPECT_LT(_alloc.allocate_voice(), 0);
    _alloc.set_polyphony(12);  // more than the 8 slots: only the slots are searched
    EXPECT_EQ(_alloc.allocate_voice(), 7);
    _voices[7]._score = 999.f;
    for (int i = 0; i < 7; ++i) { _voices[i]._score = 1000.f; }
    EXPECT_EQ(_alloc.allocate_voice(), 7);  // every score too high: the last voice again
}

TEST(SVoiceAllocator, ConstructionFillsNoSlotAndNeedsAnAlgorithm)
{
    mppi::SVoiceAllocator alloc(32);
    EXPECT_EQ(alloc.get_nbr_voices(), 32);
    EXPECT_EQ(alloc.get_polyphony(), 32);
    // Construction sizes the slot array but leaves the pointers null until set_voice fills them.
    EXPECT_EQ(alloc.use_voice(31), nullptr);
    EXPECT_LT(alloc.allocate_voice(), 0);
    mppi::SVoiceAllocAlgoStealLast algo;
    alloc.set_algo(algo);
    // Setting the algorithm also links it back to this allocator.
    EXPECT_EQ(&algo.use_allocator(), &alloc);
}

}  // namespace
