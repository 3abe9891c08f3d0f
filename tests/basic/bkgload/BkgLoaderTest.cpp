/*
 * Checks a loader that serves clients over message ports: a client asks to use a key, and the
 * loader creates the object, loads it and reports back. The fixture pushes requests into a port,
 * runs process() by hand and reads the replies as text, so a test can compare whole message
 * sequences. Fake objects note their creation, loads and deletion in a shared Journal. Requests
 * wait until process() is called, and the number of loads in a pass is limited. The last test
 * moves the client to a thread of its own.
 */
#include "basic/bkgload/BkgLoader.h"

#include "support/FakeBkgLoadObj.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using State = basic::BkgLoadObjInterface::State;

// A use request carries the address of this object and not a copy, so it must stay alive until
// process() has handled the message.
struct Info : basic::BkgLoadObjInfoInterface
{
    Info(long key, bool fail_flag = false) : _key(key), _fail_flag(fail_flag) {}
    long do_get_key() const override { return _key; }
    long _key;
    bool _fail_flag;
};

// Shared record of what the fake objects did, by key.
struct Journal
{
    std::map<long, int> _nbr_created;
    std::map<long, int> _nbr_loads;
    std::map<long, int> _nbr_deleted;
    std::map<long, int> _nbr_info_changes;
};

class Obj : public basic::BkgLoadObjInterface
{
public:
    Obj(const Info& info, Journal& journal)
        : _key(info._key), _fail_flag(info._fail_flag), _journal(journal)
    {
        ++_journal._nbr_created[_key];
    }
    // Writes to the journal, which therefore has to outlive the loader that deletes the object.
    ~Obj() override { ++_journal._nbr_deleted[_key]; }

protected:
    long do_get_key() const override { return _key; }
    void do_change_loading_info(const basic::BkgLoadObjInfoInterface& info) override
    {
        // The cast holds because the tests send nothing but Info objects through this factory.
        _fail_flag = static_cast<const Info&>(info)._fail_flag;
        ++_journal._nbr_info_changes[_key];
    }
    State    do_get_state() const override { return _state; }
    // The handle is the object's own address, so it is non-zero and describe() can show its
    // presence as "h".
    intptr_t do_get_handle() override { return reinterpret_cast<intptr_t>(this); }
    void     do_load() override
    {
        ++_journal._nbr_loads[_key];
        // A load ends in one of two final states, chosen by the flag that the latest accepted info
        // brought.
        _state = _fail_flag ? FAILED : AVAILABLE;
    }

private:
    long     _key;
    bool     _fail_flag;
    State    _state = MISSING;
    Journal& _journal;
};

class Factory : public basic::BkgLoadObjFactoryInterface
{
public:
    explicit Factory(Journal& journal) : _journal(journal) {}
    // The two flags select the ways a creation can fail: no object returned, or an exception.
    bool _null_flag  = false;
    bool _throw_flag = false;

protected:
    basic::BkgLoadObjInterface* do_create(const basic::BkgLoadObjInfoInterface& info) override
    {
        if (_throw_flag) throw std::runtime_error("no memory");
        if (_null_flag) return nullptr;
        return new Obj(static_cast<const Info&>(info), _journal);
    }

private:
    Journal& _journal;
};

// Messages as text, so a sequence reads like the protocol description.
std::string describe(const basic::BkgLoadMsg& msg)
{
    switch (msg._type)
    {
    case basic::BkgLoadMsg::SVR_USE_ACK:
    {
        const auto p = msg.get_svr_use_ack();
        char       st[32];
        // The length leaves out the closing zero, hence 31 for an array of 32.
        basic::BkgLoadObjInterface::print_state(st, 31, p._state);
        return "ack " + std::to_string(p._key) + " " + st + (p._handle != 0 ? " h" : "");
    }
    case basic::BkgLoadMsg::SVR_STATE_OBJ:
    {
        const auto p = msg.get_svr_state_obj();
        char       st[32];
        basic::BkgLoadObjInterface::print_state(st, 31, p._state);
        return "state " + std::to_string(p._key) + " " + st;
    }
    case basic::BkgLoadMsg::SVR_READY:
        return "ready " + std::to_string(msg.get_svr_ready()._key) +
               (msg.get_svr_ready()._handle != 0 ? " h" : " 0");
    default: return "type " + std::to_string(msg._type);
    }
}

using Seq = std::vector<std::string>;

class BkgLoaderFixture : public ::testing::Test
{
protected:
    void use(int port, const Info& info)
    {
        _loader.use_port(port).use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_use(info));
    }
    void release(int port, long key)
    {
        _loader.use_port(port).use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_release(key));
    }
    void get_state(int port, long key)
    {
        _loader.use_port(port).use_cli_to_svr().push(
            basic::BkgLoadMsg::make_cli_get_state_obj(key));
    }
    // Empties the reply ring, so a second call returns just what arrived since the first.
    Seq received(int port)
    {
        Seq               res;
        basic::BkgLoadMsg msg;
        while (_loader.use_port(port).use_svr_to_cli().pop(msg)) res.push_back(describe(msg));
        return res;
    }

    // The order matters: members are destroyed from last to first, so the loader goes first and
    // deletes its objects while the journal they write to still exists.
    Journal          _journal;
    Factory          _factory{_journal};
    basic::BkgLoader _loader{3};

    void SetUp() override { _loader.attach_loader_factory(_factory); }
};

TEST_F(BkgLoaderFixture, NewKeyAckLoadingReady)
{
    Info info(5);
    use(0, info);
    _loader.process();
    EXPECT_EQ(received(0), (Seq{"ack 5 MISSING", "state 5 LOADING", "ready 5 h"}));
    EXPECT_EQ(_journal._nbr_loads[5], 1);

    Info again(5);
    use(1, again);
    _loader.process();
    // The object is loaded already, so the acknowledgement itself carries the handle and no
    // further message follows.
    EXPECT_EQ(received(1), (Seq{"ack 5 AVAILABLE h"}));
    EXPECT_EQ(_journal._nbr_loads[5], 1);  // never loaded again
}

// Busy from a request's arrival until every load it asked for ran and its client was told: one
// load a pass, a failed load ends too, and a release alone leaves nothing to do after its pass.
TEST_F(BkgLoaderFixture, BusyUntilEveryLoadAskedForHasEnded)
{
    EXPECT_FALSE(_loader.is_busy());
    Info a(1);
    Info b(2, true);
    use(0, a);
    use(2, b);
    EXPECT_TRUE(_loader.is_busy());
    _loader.process();
    EXPECT_TRUE(_loader.is_busy());  // one load a pass: 2 waits
    _loader.process();
    EXPECT_FALSE(_loader.is_busy());
    EXPECT_EQ(_journal._nbr_loads[1], 1);
    EXPECT_EQ(_journal._nbr_loads[2], 1);
    release(0, 1);
    // A waiting release counts as work too, although it asks for no load.
    EXPECT_TRUE(_loader.is_busy());
    _loader.process();
    EXPECT_FALSE(_loader.is_busy());
}

TEST_F(BkgLoaderFixture, TwoPortsShareOneLoad)
{
    Info a(7);
    Info b(7);
    use(1, a);
    use(0, b);
    _loader.process();
    EXPECT_EQ(_journal._nbr_created[7], 1);
    EXPECT_EQ(_journal._nbr_loads[7], 1);
    EXPECT_EQ(received(0), (Seq{"ack 7 MISSING", "state 7 LOADING", "ready 7 h"}));
    EXPECT_EQ(received(1), (Seq{"ack 7 MISSING", "state 7 LOADING", "ready 7 h"}));
}

TEST_F(BkgLoaderFixture, UseAndReleaseInOneBatch)
{
    Info info(3);
    use(0, info);
    release(0, 3);
    // Both requests are handled before loading starts, so the object is created and deleted again
    // without a load, and the client gets the acknowledgement alone.
    _loader.process();
    EXPECT_EQ(_journal._nbr_created[3], 1);
    EXPECT_EQ(_journal._nbr_deleted[3], 1);
    EXPECT_EQ(_journal._nbr_loads[3], 0);
    EXPECT_EQ(received(0), (Seq{"ack 3 MISSING"}));
}

TEST_F(BkgLoaderFixture, LastReleaseDestroysAndNextUseReloads)
{
    Info a(4);
    Info b(4);
    use(0, a);
    use(1, b);
    _loader.process();
    release(0, 4);
    _loader.process();
    // Port 1 still uses the key, so the first release must not delete the object.
    EXPECT_EQ(_journal._nbr_deleted[4], 0);
    release(1, 4);
    release(1, 99);  // no record: ignored
    _loader.process();
    EXPECT_EQ(_journal._nbr_deleted[4], 1);
    use(0, a);
    _loader.process();
    EXPECT_EQ(_journal._nbr_created[4], 2);
    EXPECT_EQ(_journal._nbr_loads[4], 2);
}

TEST_F(BkgLoaderFixture, LoadLimitTakesLowestKeysFirst)
{
    Info k3(3), k1(1), k2(2);
    use(0, k3);
    use(0, k1);
    use(0, k2);
    _loader.process();
    // Acknowledgements follow the order of arrival, 3, 1, 2, while the single load of the pass
    // goes to the lowest key.
    EXPECT_EQ(received(0), (Seq{"ack 3 MISSING", "ack 1 MISSING", "ack 2 MISSING",
                                "state 1 LOADING", "ready 1 h"}));
    _loader.process();
    EXPECT_EQ(received(0), (Seq{"state 2 LOADING", "ready 2 h"}));
    _loader.process();
    EXPECT_EQ(received(0), (Seq{"state 3 LOADING", "ready 3 h"}));
}

TEST_F(BkgLoaderFixture, LimitZeroLoadsNothing)
{
    _loader.set_max_op_per_process(0);
    Info info(1);
    use(0, info);
    _loader.process();
    EXPECT_EQ(received(0), (Seq{"ack 1 MISSING"}));
    EXPECT_EQ(_journal._nbr_loads[1], 0);
    // A negative limit works like 0.
    _loader.set_max_op_per_process(-3);
    _loader.process();
    EXPECT_EQ(_journal._nbr_loads[1], 0);
}

TEST_F(BkgLoaderFixture, FailedThenRetryWithNewInfo)
{
    Info bad(9, true);
    use(0, bad);
    _loader.process();
    EXPECT_EQ(received(0), (Seq{"ack 9 MISSING", "state 9 LOADING", "state 9 FAILED"}));

    Info good(9, false);
    Info bad_again(9, true);
    use(1, good);
    use(2, bad_again);  // retry already queued: its info is not taken
    // With no loads allowed, this pass shows how the two requests are taken, apart from the retry
    // itself.
    _loader.set_max_op_per_process(0);
    _loader.process();
    // One change means that the info from port 1 was accepted and the one from port 2 was not;
    // otherwise the retry would fail again.
    EXPECT_EQ(_journal._nbr_info_changes[9], 1);
    EXPECT_EQ(received(1), (Seq{"ack 9 FAILED"}));
    EXPECT_EQ(received(2), (Seq{"ack 9 FAILED"}));
    _loader.set_max_op_per_process(1);
    // Port 0 is told as well, because it never released the key after the first failure.
    _loader.process();
    const Seq expected{"state 9 LOADING", "ready 9 h"};
    EXPECT_EQ(received(0), expected);
    EXPECT_EQ(received(1), expected);
    EXPECT_EQ(received(2), expected);
}

TEST_F(BkgLoaderFixture, StateRequestsOnlyFromClients)
{
    Info info(2);
    use(0, info);
    _loader.process();
    // Drops the messages of the first load, so that the check below sees the answer to the state
    // request alone.
    received(0);
    get_state(0, 2);
    get_state(1, 2);   // not a client
    get_state(0, 77);  // no record
    _loader.process();
    EXPECT_EQ(received(0), (Seq{"state 2 AVAILABLE"}));
    EXPECT_TRUE(received(1).empty());
}

TEST_F(BkgLoaderFixture, UnknownTypesAndNullInfoIgnored)
{
    basic::BkgLoadMsg msg;
    msg._type = 4;
    _loader.use_port(0).use_cli_to_svr().push(msg);
    // A use request with a zero address has no key to answer for, so not even a failure is sent
    // back.
    msg._type        = basic::BkgLoadMsg::CLI_USE;  // no address
    msg._word_arr[0] = 0;
    _loader.use_port(0).use_cli_to_svr().push(msg);
    _loader.process();
    EXPECT_TRUE(received(0).empty());
}

TEST_F(BkgLoaderFixture, FactoryWithoutObjectGivesFailed)
{
    _factory._null_flag = true;
    Info info(6);
    use(0, info);
    _loader.process();
    // With no object to load, the acknowledgement reports the failure and nothing follows.
    EXPECT_EQ(received(0), (Seq{"ack 6 FAILED"}));
    release(0, 6);
    _loader.process();

    _factory._null_flag  = false;
    // An exception from the factory ends in the same reply as a null result and does not leave
    // process().
    _factory._throw_flag = true;
    use(0, info);
    _loader.process();
    EXPECT_EQ(received(0), (Seq{"ack 6 FAILED"}));

    _factory._throw_flag = false;  // a later request tries again
    // Port 0 has not released key 6 since the failed creation, yet its new request leads to
    // another attempt.
    use(0, info);
    _loader.process();
    EXPECT_EQ(received(0), (Seq{"ack 6 MISSING", "state 6 LOADING", "ready 6 h"}));
}

TEST_F(BkgLoaderFixture, FullReplyRingDropsExcess)
{
    std::vector<Info> info_list;
    // The list is filled completely before an address is sent, because growing the vector moves
    // its elements.
    for (long k = 0; k < 200; ++k) info_list.emplace_back(k);
    _loader.set_max_op_per_process(0);
    for (int batch = 0; batch < 2; ++batch)
    {
        // The requests go in two batches with a pass after each, while the replies are left
        // unread. 200 acknowledgements thus meet a reply ring that keeps 127.
        for (long k = batch * 100; k < batch * 100 + 100; ++k) use(0, info_list[size_t(k)]);
        _loader.process();
    }
    EXPECT_EQ(received(0).size(), 127u);
}

TEST_F(BkgLoaderFixture, DestructorDeletesObjectsSilently)
{
    // Declared outside the inner braces, so both are still there when the loader's destructor
    // deletes the objects.
    Journal journal;
    Factory factory(journal);
    Info    a(1), b(2);
    {
        basic::BkgLoader loader(1);
        loader.attach_loader_factory(factory);
        loader.use_port(0).use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_use(a));
        loader.use_port(0).use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_use(b));
        // One pass loads one of the two objects, so the destructor meets a loaded object and one
        // still waiting.
        loader.process();
    }
    EXPECT_EQ(journal._nbr_deleted[1], 1);
    EXPECT_EQ(journal._nbr_deleted[2], 1);
}

TEST(BkgLoadMsg, WordsHoldFullAddresses)
{
    // Addresses and handles travel inside these words, so a narrower word would cut them off.
    static_assert(sizeof(basic::BkgLoadMsg{}._word_arr[0]) == sizeof(void*));
    Info                    info(1);
    const basic::BkgLoadMsg msg = basic::BkgLoadMsg::make_cli_use(info);
    EXPECT_EQ(msg.get_cli_use_info(), &info);
    // This value needs more than 32 bits, so a step through a narrower type would change it.
    const intptr_t high = intptr_t(0x7FFF12345678LL);
    EXPECT_EQ(basic::BkgLoadMsg::make_svr_ready(3, high).get_svr_ready()._handle, high);
}

TEST(BkgLoadObjInterface, PrintState)
{
    char buf[64];
    // The limit counts characters without the closing zero: 3 keeps "AVA", and 17 below cuts
    // -12345 after "-1".
    basic::BkgLoadObjInterface::print_state(buf, 3, basic::BkgLoadObjInterface::AVAILABLE);
    EXPECT_STREQ(buf, "AVA");
    basic::BkgLoadObjInterface::print_state(buf, 63, State(7));
    EXPECT_STREQ(buf, "Unknown state: 7");
    basic::BkgLoadObjInterface::print_state(buf, 17, State(-12345));
    EXPECT_STREQ(buf, "Unknown state: -1");
    basic::BkgLoadObjInterface::print_state(buf, 63, basic::BkgLoadObjInterface::INVALID);
    EXPECT_STREQ(buf, "INVALID");
    EXPECT_TRUE(basic::BkgLoadObjInterface::is_final_state(basic::BkgLoadObjInterface::FAILED));
    EXPECT_FALSE(basic::BkgLoadObjInterface::is_final_state(basic::BkgLoadObjInterface::LOADING));
}

}  // namespace

namespace
{

// Client on its own thread, server on another: the loaded object's data written by load() is
// read by the client only after the message that carries the handle.
using Payload = tvx::test::FakeBkgLoadObj;

class PayloadFactory : public basic::BkgLoadObjFactoryInterface
{
protected:
    basic::BkgLoadObjInterface* do_create(const basic::BkgLoadObjInfoInterface& info) override
    {
        const long key = info.get_key();
        // The object gets its load step as a function, which fills the array with the key so that
        // the client can tell whose data it sees.
        return new Payload(key,
                           [key](Payload& obj)
                           {
                               for (int& v : obj._val_arr) v = int(key);
                               return true;
                           });
    }
};

TEST(BkgLoaderConcurrency, ClientThreadSeesLoadedData)
{
    PayloadFactory   factory;
    basic::BkgLoader loader(1);
    loader.attach_loader_factory(factory);
    loader.set_max_op_per_process(2);
    std::atomic<bool> done{false};
    std::thread       client(
        [&]
        {
            basic::BkgLoadBidiPort& port = loader.use_port(0);
            for (long key = 1; key <= 200; ++key)
            {
                // Lives until the end of the round, which is after the ready message, so the
                // loader never reads a dead info.
                Info info(key);
                // A full ring refuses the push, so the client keeps trying until the loader has
                // made room.
                while (!port.use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_use(info)))
                    std::this_thread::yield();
                bool ready_flag = false;
                while (!ready_flag)
                {
                    basic::BkgLoadMsg msg;
                    if (!port.use_svr_to_cli().pop(msg))
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    // The acknowledgement and the LOADING state arrive first and are passed over.
                    if (msg._type == basic::BkgLoadMsg::SVR_READY)
                    {
                        const auto* obj_ptr =
                            reinterpret_cast<const Payload*>(msg.get_svr_ready()._handle);
                        for (int v : obj_ptr->_val_arr) ASSERT_EQ(v, int(key));
                        ready_flag = true;
                    }
                }
                // Sent after the data has been read, because the loader may delete the object as
                // soon as it handles this message.
                port.use_cli_to_svr().push(basic::BkgLoadMsg::make_cli_release(key));
            }
            done = true;
        });
    // This thread plays the server and keeps making passes, since the client waits for a reply in
    // each round.
    while (!done)
    {
        loader.process();
        std::this_thread::yield();
    }
    client.join();
    // The last release may have arrived after the final pass of the loop, so one more pass takes
    // it.
    loader.process();
}

}  // namespace
