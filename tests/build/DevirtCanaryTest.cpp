// GCC 12.2 at -O2, devirtualizing while it inlines, replaces the call algo.init() below with
// "unreachable" (the second attach, once both keyboard types have gone through it); the program
// then crashes or runs on into whatever code follows. -O1, -O3 and clang are unaffected, so this
// file is always compiled at -O2: it passes only while the build's flags keep GCC from
// devirtualizing. The shape is that of the Malvarin algorithms and their test rig.
#include <gtest/gtest.h>

namespace
{

struct Ticker
{
    virtual ~Ticker()      = default;
    virtual void do_tick() = 0;
};

struct Timed
{
    virtual ~Timed() = default;
    void set_time(float sec) { do_set_time(sec); }

protected:
    virtual void do_set_time(float sec) = 0;
};

struct AlgoBase : public virtual Ticker, public virtual Timed
{
    void set_link(int* count_ptr);
    void init() { do_init(); }

protected:
    virtual void do_init() = 0;
    void         do_set_time(float sec) override { _sec = sec; }

    int*  _count_ptr = nullptr;
    float _sec       = 1.f;
};

// Out of line, as in the library.
void AlgoBase::set_link(int* count_ptr) { _count_ptr = count_ptr; }

template <int N> struct KbdBase : public virtual AlgoBase
{
protected:
    void do_tick() override {}
    int  _key_arr[N] = {};
};

template <int N> struct KbdOne : public KbdBase<N>
{
protected:
    void do_init() override { *this->_count_ptr += 1; }
};

template <int N> struct KbdTen : public KbdBase<N>
{
protected:
    void do_init() override { *this->_count_ptr += 10; }
};

struct One : KbdOne<12>
{
};
struct Ten : KbdTen<12>
{
};

struct Rig
{
    void attach(AlgoBase& algo, float sec = 2.f)
    {
        algo.set_link(&_count);
        algo.set_time(sec);
        algo.init();
        for (int i = 0; i < _count; ++i) { _sink += i; }
    }

    int _count = 0;
    int _sink  = 0;
};

struct Fixture
{
    Fixture()
    {
        _rig.attach(_one);
        _rig.attach(_ten);
    }

    Rig _rig;
    One _one;
    Ten _ten;
};

}  // namespace

TEST(BuildDevirt, CallThroughAVirtualBaseReachesItsOverrider)
{
    Fixture f;
    EXPECT_EQ(f._rig._count, 11);
}
