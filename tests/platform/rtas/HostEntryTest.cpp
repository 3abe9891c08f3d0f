// The entry table as a host sees it, with a group defined here in place of a plug-in's.
#include "rtas/HostEntry.h"
#include "rtas/CProcess.h"
#include "rtas/CProcessGroup.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// What the next group and its processes do; reset by the fixture.
struct Behaviour
{
    bool            group_null       = false;
    bool            init_throws      = false;
    // Handed to ReportEffectInitError as it stands; NO_ERR lets the instance be made.
    ComponentResult init_err         = rtas::NO_ERR;
    std::string     init_text;
    bool            render_throws    = false;
    bool            chunk_throws     = false;
    int32_t         chunk_size_extra = 0;  // GetChunk writes a size this much above the announced
    bool            control_throws   = false;
    int             updates          = 0;
    // Whether the process says which samples it played without, what, or throws asked.
    bool                                 tells_samples = false;
    bool                                 samples_throw = false;
    std::vector<CProcess::MissingSample> missing;
    bool                                 samples_loading = false;
};
// Global, because the library creates the group and its processes itself and a test has no other
// way to pass them settings. It must be set before the call it is meant to affect.
Behaviour behaviour;

constexpr OSType CHUNK_ID = make_os_type("TCHK");

// A process that takes one input to two outputs, with two controls and one chunk. Each override
// first does what the behaviour record asks, such as throwing, so a test can see how the entry
// table turns it into a code for the host. Requests for other chunks, and sample questions it is
// told not to answer, go to the base class.
class EntryProcess : public CEffectProcessMIDI, public CEffectProcessRTAS
{
public:
    void EffectInit() override
    {
        // Throws before a control or chunk is added, so the entry table meets a half-built
        // process.
        if (behaviour.init_throws) { throw std::runtime_error("init failed"); }
        ReportEffectInitError(behaviour.init_err, behaviour.init_text);
        AddControl(new CPluginControl_OnOff(make_os_type("bypa"), "Bypass", false, true));
        // The index is the number the bypass got by being added first. The order matters: the
        // tests rely on bypass being 1 and gain being 2.
        DefineMasterBypassControlIndex(1);
        AddControl(new CPluginControl_Linear(make_os_type("gain"), "Gain", 0, 1, 0.001, 0.5, true));
        AddChunk(CHUNK_ID, "Test chunk", 0);
    }
    void RenderAudio(float** in_arr, float** out_arr, int32_t nbr_spl) override
    {
        // The output is written before the throw below, so silence after a failed render can only
        // come from the caller clearing it.
        for (int32_t i = 0; i < nbr_spl; ++i) { out_arr[0][i] = out_arr[1][i] = in_arr[0][i]; }
        // An int, not a std::exception: a handler for std::exception alone would let it escape to
        // the host.
        if (behaviour.render_throws) { throw 42; }
    }
    void UpdateControlValueInAlgorithm(int32_t) override
    {
        // Counted before the throw, so a failing update is counted as well.
        ++behaviour.updates;
        if (behaviour.control_throws) { throw std::bad_alloc(); }
    }
    ComponentResult GetChunkSize(OSType id, int32_t* size_ptr) override
    {
        // The base class answers ERR_CHUNK_NOT_FOUND for a chunk it does not know.
        if (id != CHUNK_ID) { return CEffectProcessMIDI::GetChunkSize(id, size_ptr); }
        *size_ptr = rtas::CHUNK_HEADER_SIZE + 8;
        return rtas::NO_ERR;
    }
    ComponentResult GetChunk(OSType id, SFicPlugInChunk* rec_ptr) override
    {
        if (id != CHUNK_ID) { return CEffectProcessMIDI::GetChunk(id, rec_ptr); }
        // Only the size and the payload are written here; the other header fields are left to the
        // entry table, which the round trip test checks.
        rec_ptr->fSize = rtas::CHUNK_HEADER_SIZE + 8 + behaviour.chunk_size_extra;
        std::memcpy(rec_ptr->fData, "payload!", 8);
        return rtas::NO_ERR;
    }
    ComponentResult SetChunk(OSType id, SFicPlugInChunk* rec_ptr) override
    {
        // Comes before the test of the id, so it throws for any chunk that reaches the process.
        if (behaviour.chunk_throws) { throw std::runtime_error("bad chunk"); }
        if (id != CHUNK_ID) { return CEffectProcessMIDI::SetChunk(id, rec_ptr); }
        // The 56 bytes of the header are taken off, so a record of 64 gives 8 bytes. A size below
        // 56 would wrap to a huge length; the entry table refuses such records before they get
        // here.
        last_payload.assign(reinterpret_cast<char*>(rec_ptr->fData), size_t(rec_ptr->fSize - 56));
        // A process that cannot read the payload still answers success, and says so aside.
        if (last_payload == "unreadable") { NoteChunkRefused(); }
        return rtas::NO_ERR;
    }

    ComponentResult GetMissingSamples(std::vector<MissingSample>& list) override
    {
        // The throw wins over the other settings. Without it, the base class answers for a process
        // that cannot tell, and its code reaches the host as ERR_NOT_TOLD.
        if (behaviour.samples_throw) { throw std::runtime_error("no sample list"); }
        if (!behaviour.tells_samples) { return CEffectProcessMIDI::GetMissingSamples(list); }
        list = behaviour.missing;
        return rtas::NO_ERR;
    }

    ComponentResult GetSamplesLoading(bool& loading_flag) override
    {
        if (behaviour.samples_throw) { throw std::runtime_error("no load state"); }
        if (!behaviour.tells_samples)
        {
            return CEffectProcessMIDI::GetSamplesLoading(loading_flag);
        }
        loading_flag = behaviour.samples_loading;
        return rtas::NO_ERR;
    }

    // Lets a test look into the process behind the opaque instance pointer. It names the latest
    // one made and is valid only until that instance is destroyed.
    EntryProcess() { last_ptr = this; }

    // Static, so a test can read the payload without holding the process. It keeps its text from
    // one test to the next, so a test that expects no write sets it first.
    static std::string   last_payload;
    static EntryProcess* last_ptr;
};
std::string   EntryProcess::last_payload;
EntryProcess* EntryProcess::last_ptr = nullptr;

class EntryGroup : public CEffectGroupMIDI
{
public:
    EntryGroup()
    {
        DefinePlugInNamesAndVersion("Entry Test\nETst\n", 3);
        DefineManufacturerNamesAndID("Makers\nMkr\n", make_os_type("Mkrs"));
    }

protected:
    void CreateEffectTypes() override
    {
        // The one type of the group, index 0 in the entry table. Mono in and stereo out give the
        // one input and two outputs that the render tests supply.
        auto* t = new CEffectTypeRTAS(make_os_type("msET"), make_os_type("ETST"), 0x800);
        t->DefineTypeNames("Entry Test");
        t->DefineStemFormats(ePlugIn_StemFormat_Mono, ePlugIn_StemFormat_Stereo,
                             ePlugIn_StemFormat_Mono);
        // Called for each instance the host asks for, which yields a fresh process every time.
        t->AttachEffectProcessCreator([]() -> CEffectProcess* { return new EntryProcess; },
                                      nullptr);
        AddEffectType(t);
    }
};

}  // namespace

// The library calls this function to get the plug-in's group, and each program must define it
// once. It stands outside the unnamed namespace because it is a member of a library class.
CProcessGroupInterface* CProcessGroup::CreateProcessGroup()
{
    return behaviour.group_null ? nullptr : new EntryGroup;
}

namespace
{

// Gives each test the entry table and undoes whatever it loaded. A test that stores its group and
// instance in the members needs no cleanup of its own.
class HostEntryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, so that settings from the test before cannot change this one.
        behaviour = Behaviour{};
        _api_ptr  = rtas::get_entry_table(RTAS_HOST_API_VERSION, "org.tessaron.tests.Entry");
        ASSERT_NE(_api_ptr, nullptr);
    }
    void TearDown() override
    {
        // The instance goes before the group it was made from. Either pointer may still be null,
        // as some tests only load and some do neither.
        if (_inst_ptr != nullptr) { _api_ptr->destroy_instance(_inst_ptr); }
        // Needed for the next test as well: a second load is refused while a group is loaded.
        if (_group_ptr != nullptr) { _api_ptr->unload(_group_ptr); }
    }
    // Returns void because gtest's ASSERT macros leave the function with a plain return.
    void load_and_create()
    {
        ASSERT_EQ(_api_ptr->load(&_group_ptr), rtas::NO_ERR);
        ASSERT_EQ(_api_ptr->create_instance(_group_ptr, 0, 48000, nullptr, &_inst_ptr),
                  rtas::NO_ERR);
    }
    // Builds a record as a host would hand it over: the size at byte 0, the chunk id at byte 20
    // and the payload from byte 56. The rest of the header stays zero, which set_chunk accepts. A
    // payload of 3 bytes gives a size of 59.
    std::vector<uint8_t> record_of(uint32_t id, const char* payload, size_t len)
    {
        std::vector<uint8_t> rec(56 + len, 0);
        const int32_t        size = int32_t(rec.size());
        std::memcpy(rec.data(), &size, 4);
        std::memcpy(rec.data() + 20, &id, 4);
        std::memcpy(rec.data() + 56, payload, len);
        return rec;
    }

    const RtasEntryTable* _api_ptr   = nullptr;
    RtasPlugIn*           _group_ptr = nullptr;
    RtasInstance*         _inst_ptr  = nullptr;
};

TEST_F(HostEntryFixture, OtherTableVersionIsRefused)
{
    // One above the known version is enough to be refused; the caller gets null and no partly
    // usable table.
    EXPECT_EQ(rtas::get_entry_table(RTAS_HOST_API_VERSION + 1, "x"), nullptr);
}

TEST_F(HostEntryFixture, GroupAndTypesAreDescribed)
{
    ASSERT_EQ(_api_ptr->load(&_group_ptr), rtas::NO_ERR);
    RtasGroupInfo g{};
    ASSERT_EQ(_api_ptr->get_group_info(_group_ptr, &g), rtas::NO_ERR);
    EXPECT_STREQ(g.name, "Entry Test");
    EXPECT_STREQ(g.maker, "Makers");
    EXPECT_EQ(g.maker_id, make_os_type("Mkrs"));
    EXPECT_EQ(g.version, 3);
    ASSERT_EQ(g.type_count, 1);
    RtasTypeInfo t{};
    ASSERT_EQ(_api_ptr->get_type_info(_group_ptr, 0, &t), rtas::NO_ERR);
    EXPECT_EQ(t.type_id, make_os_type("msET"));
    EXPECT_EQ(t.inputs, 1);
    EXPECT_EQ(t.outputs, 2);
    // With one type, index 1 is the first one past the end.
    EXPECT_EQ(_api_ptr->get_type_info(_group_ptr, 1, &t), rtas::ERR_BAD_PARAM);
    RtasPlugIn* second = nullptr;
    EXPECT_EQ(_api_ptr->load(&second), rtas::ERR_BAD_PARAM);  // one group per load
}

TEST_F(HostEntryFixture, NullGroupFailsTheLoad)
{
    behaviour.group_null = true;
    EXPECT_EQ(_api_ptr->load(&_group_ptr), rtas::ERR_INIT_FAILED);
    // A failed load must leave the pointer null, which also keeps TearDown from unloading it.
    EXPECT_EQ(_group_ptr, nullptr);
}

TEST_F(HostEntryFixture, BrokenInstanceIsRefused)
{
    struct Row
    {
        const char*     name;
        bool            throws;
        ComponentResult err;
        ComponentResult expected;
    };
    // A throw becomes the library's fixed code, while an error the process reports itself, here
    // -77, is passed on unchanged.
    const Row rows[] = {{"Throws", true, 0, rtas::ERR_EXCEPTION}, {"Reports", false, -77, -77}};
    ASSERT_EQ(_api_ptr->load(&_group_ptr), rtas::NO_ERR);
    for (const Row& r : rows)
    {
        behaviour.init_throws = r.throws;
        behaviour.init_err    = r.err;
        // Starts as a non-null value that is never followed, so the null below proves that the
        // failing call cleared it.
        RtasInstance* inst    = reinterpret_cast<RtasInstance*>(1);
        EXPECT_EQ(_api_ptr->create_instance(_group_ptr, 0, 48000, nullptr, &inst), r.expected)
            << r.name;
        EXPECT_EQ(inst, nullptr) << r.name;
    }
    // Back to a process that starts well, so the two refusals below come from the arguments alone:
    // a sample rate of 0 and a type index past the only type.
    behaviour          = Behaviour{};
    RtasInstance* inst = nullptr;
    EXPECT_EQ(_api_ptr->create_instance(_group_ptr, 0, 0, nullptr, &inst), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->create_instance(_group_ptr, 5, 48000, nullptr, &inst), rtas::ERR_BAD_PARAM);
}

// The reason of the last refusal is the host's to read, cut to its buffer; an instance made
// afterwards leaves none.
TEST_F(HostEntryFixture, RefusalTextOfTheLastRefusedInstance)
{
    ASSERT_EQ(_api_ptr->load(&_group_ptr), rtas::NO_ERR);
    char txt[32];
    // Filled with letters, so an empty string must have been written by the call.
    std::memset(txt, 'x', sizeof(txt));
    EXPECT_EQ(_api_ptr->get_refusal_text(_group_ptr, txt, int32_t(sizeof(txt))), rtas::NO_ERR);
    EXPECT_STREQ(txt, "");
    behaviour.init_err  = rtas::ERR_INIT_FAILED;
    behaviour.init_text = "the factory bank /b/c.vtpb is cut short";
    RtasInstance* inst  = nullptr;
    EXPECT_EQ(_api_ptr->create_instance(_group_ptr, 0, 48000, nullptr, &inst),
              rtas::ERR_INIT_FAILED);
    EXPECT_EQ(_api_ptr->get_refusal_text(_group_ptr, txt, int32_t(sizeof(txt))), rtas::NO_ERR);
    // 32 bytes hold 31 characters and the closing zero, which cuts "cut short" after its first
    // letter.
    EXPECT_STREQ(txt, "the factory bank /b/c.vtpb is c");
    char small[5];
    // Reading does not use the text up: the same refusal is read again, now into 5 bytes as 4
    // characters and a zero.
    EXPECT_EQ(_api_ptr->get_refusal_text(_group_ptr, small, 5), rtas::NO_ERR);
    EXPECT_STREQ(small, "the ");
    // A buffer of no bytes has no room even for the closing zero, so it is an error and not an
    // empty text.
    EXPECT_EQ(_api_ptr->get_refusal_text(_group_ptr, small, 0), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->get_refusal_text(nullptr, small, 5), rtas::ERR_BAD_PARAM);
    behaviour = Behaviour{};
    // The instance goes into the member, so TearDown destroys it.
    ASSERT_EQ(_api_ptr->create_instance(_group_ptr, 0, 48000, nullptr, &_inst_ptr), rtas::NO_ERR);
    EXPECT_EQ(_api_ptr->get_refusal_text(_group_ptr, txt, int32_t(sizeof(txt))), rtas::NO_ERR);
    EXPECT_STREQ(txt, "");
}

// The samples an instance played without: counted whole, copied as far as the host's array goes,
// each name cut to its field with its zero; a process that cannot say is told from one that
// lost nothing.
TEST_F(HostEntryFixture, MissingSamplesAreCountedAndCopiedWithinTheHostsArray)
{
    load_and_create();
    RtasSampleInfo arr[2];
    int32_t        count = -1;
    EXPECT_EQ(_api_ptr->get_missing_samples(_inst_ptr, arr, 2, &count), rtas::ERR_NOT_TOLD);
    // The count was -1 before, so it is set to 0 even when the answer is that the process cannot
    // tell.
    EXPECT_EQ(count, 0);

    behaviour.tells_samples = true;
    // A null array with a capacity of 0 is allowed, which lets a host ask for the count alone;
    // with a capacity of 1 it is refused further down.
    EXPECT_EQ(_api_ptr->get_missing_samples(_inst_ptr, nullptr, 0, &count), rtas::NO_ERR);
    EXPECT_EQ(count, 0);

    const std::string long_name(2000, 'n');
    // Three entries for an array of two, with a negative oscillator and a name longer than its
    // field.
    behaviour.missing = {{1, "Square Chorus.wav"}, {-5, long_name}, {2, "third.wav"}};
    std::memset(arr, 'x', sizeof(arr));
    EXPECT_EQ(_api_ptr->get_missing_samples(_inst_ptr, arr, 2, &count), rtas::NO_ERR);
    // The full number, so a host can see that its array was too small for the list.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(arr[0].oscillator, 1);
    EXPECT_STREQ(arr[0].name, "Square Chorus.wav");
    // The -5 given by the process reaches the host as 0.
    EXPECT_EQ(arr[1].oscillator, 0);
    EXPECT_EQ(std::string(arr[1].name), long_name.substr(0, sizeof(arr[1].name) - 1));

    EXPECT_EQ(_api_ptr->get_missing_samples(_inst_ptr, nullptr, 1, &count), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->get_missing_samples(_inst_ptr, arr, -1, &count), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->get_missing_samples(_inst_ptr, arr, 2, nullptr), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->get_missing_samples(nullptr, arr, 2, &count), rtas::ERR_BAD_PARAM);
    behaviour.samples_throw = true;
    EXPECT_EQ(_api_ptr->get_missing_samples(_inst_ptr, arr, 2, &count), rtas::ERR_EXCEPTION);
    // The 3 of the earlier call is not left standing after an exception.
    EXPECT_EQ(count, 0);
}

// Whether samples are still loading: 1 or 0 from a process that can say, ERR_NOT_TOLD (and 0)
// from one that cannot, an error when it fails.
TEST_F(HostEntryFixture, SamplesLoadingIsAskedOfTheProcess)
{
    load_and_create();
    // The table states its own size, and the entry lies within it only if the size reaches past
    // the entry's end. This is checked before the pointer is read for a call.
    ASSERT_GE(_api_ptr->table_size, offsetof(RtasEntryTable, get_samples_loading) +
                                        sizeof(_api_ptr->get_samples_loading));
    int32_t loading = -1;
    EXPECT_EQ(_api_ptr->get_samples_loading(_inst_ptr, &loading), rtas::ERR_NOT_TOLD);
    EXPECT_EQ(loading, 0);
    behaviour.tells_samples = true;
    // The variable holds 0 from the call above, so true has to change it to 1 and false has to
    // change it back.
    for (const bool flag : {true, false})
    {
        behaviour.samples_loading = flag;
        EXPECT_EQ(_api_ptr->get_samples_loading(_inst_ptr, &loading), rtas::NO_ERR);
        EXPECT_EQ(loading, flag ? 1 : 0);
    }
    EXPECT_EQ(_api_ptr->get_samples_loading(_inst_ptr, nullptr), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->get_samples_loading(nullptr, &loading), rtas::ERR_BAD_PARAM);
    behaviour.samples_throw = true;
    EXPECT_EQ(_api_ptr->get_samples_loading(_inst_ptr, &loading), rtas::ERR_EXCEPTION);
}

TEST_F(HostEntryFixture, ExceptionInRenderAnswersAnErrorAndSilence)
{
    load_and_create();
    float  in[8]     = {1, 2, 3, 4, 5, 6, 7, 8};
    float  out0[8]   = {};
    float  out1[8]   = {};
    float* in_arr[]  = {in};
    float* out_arr[] = {out0, out1};
    // A good render first fills both outputs, so they are not silent merely because they started
    // at zero.
    ASSERT_EQ(_api_ptr->render(_inst_ptr, in_arr, out_arr, 8), rtas::NO_ERR);
    EXPECT_EQ(out1[7], 8.f);
    behaviour.render_throws = true;
    {
        // The guard covers only the throwing render, whose error path must not raise its count.
        tvx::test::AllocGuard guard;
        EXPECT_EQ(_api_ptr->render(_inst_ptr, in_arr, out_arr, 8), rtas::ERR_EXCEPTION);
        EXPECT_EQ(guard.get_count(), 0u);
    }
    // The process writes the same positive sample to both outputs, so a sum of 0 means that both
    // were cleared and not that they cancelled out.
    for (int i = 0; i < 8; ++i) { EXPECT_EQ(out0[i] + out1[i], 0.f); }
    // The type has two outputs, so a null second channel is refused as a bad parameter.
    float* missing[] = {out0, nullptr};
    EXPECT_EQ(_api_ptr->render(_inst_ptr, in_arr, missing, 8), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->render(_inst_ptr, in_arr, out_arr, -1), rtas::ERR_BAD_PARAM);
}

TEST_F(HostEntryFixture, ExceptionsInChunkAndControlCallsAnswerAnError)
{
    load_and_create();
    const auto rec         = record_of(CHUNK_ID, "abc", 3);
    behaviour.chunk_throws = true;
    EXPECT_EQ(_api_ptr->set_chunk(_inst_ptr, CHUNK_ID, rec.data(), int32_t(rec.size())),
              rtas::ERR_EXCEPTION);
    behaviour.control_throws = true;
    // std::bad_alloc thrown while the algorithm takes the new value gets the same code as the
    // chunk's runtime_error.
    EXPECT_EQ(_api_ptr->set_control(_inst_ptr, 2, 0.5), rtas::ERR_EXCEPTION);
}

TEST_F(HostEntryFixture, UnknownChunksAnswerTheLibraryCode)
{
    load_and_create();
    const uint32_t unknown = make_os_type("VTOC");
    int32_t        size    = 0;
    // The process passes the unknown id to its base class, and the code from there reaches the
    // host unchanged in all three calls.
    EXPECT_EQ(_api_ptr->get_chunk_size(_inst_ptr, unknown, &size), rtas::ERR_CHUNK_NOT_FOUND);
    std::vector<uint8_t> buf(256);
    EXPECT_EQ(_api_ptr->get_chunk(_inst_ptr, unknown, buf.data(), 256), rtas::ERR_CHUNK_NOT_FOUND);
    const auto rec = record_of(unknown, "abc", 3);
    EXPECT_EQ(_api_ptr->set_chunk(_inst_ptr, unknown, rec.data(), int32_t(rec.size())),
              rtas::ERR_CHUNK_NOT_FOUND);
}

TEST_F(HostEntryFixture, ChunkRoundTripFillsTheHeader)
{
    load_and_create();
    int32_t size = 0;
    ASSERT_EQ(_api_ptr->get_chunk_size(_inst_ptr, CHUNK_ID, &size), rtas::NO_ERR);
    // 56 bytes of header and 8 of payload.
    ASSERT_EQ(size, 64);
    std::vector<uint8_t> buf(static_cast<size_t>(size));
    // One byte less than the announced size is refused.
    EXPECT_EQ(_api_ptr->get_chunk(_inst_ptr, CHUNK_ID, buf.data(), size - 1), rtas::ERR_BAD_PARAM);
    ASSERT_EQ(_api_ptr->get_chunk(_inst_ptr, CHUNK_ID, buf.data(), size), rtas::NO_ERR);
    const auto* rec = reinterpret_cast<const SFicPlugInChunk*>(buf.data());
    EXPECT_EQ(rec->fSize, 64);
    // From here the fields come from the entry table, not from the process: the ids from the type
    // and the group, the name from the chunk's declaration.
    EXPECT_EQ(rec->fChunkID, CHUNK_ID);
    EXPECT_EQ(rec->fTypeID, make_os_type("msET"));
    EXPECT_EQ(rec->fProductID, make_os_type("ETST"));
    EXPECT_EQ(rec->fManufacturerID, make_os_type("Mkrs"));
    EXPECT_STREQ(rec->fName, "Test chunk");
    EXPECT_EQ(std::memcmp(buf.data() + 56, "payload!", 8), 0);
    // The record just read is accepted as it is, and its 8 payload bytes come back to the process.
    ASSERT_EQ(_api_ptr->set_chunk(_inst_ptr, CHUNK_ID, buf.data(), size), rtas::NO_ERR);
    EXPECT_EQ(EntryProcess::last_payload, "payload!");
}

// The host learns of a record the process answered but could not read, for that call alone.
TEST_F(HostEntryFixture, RecordTheProcessCouldNotReadIsRefusedToTheHost)
{
    load_and_create();
    struct Row
    {
        const char*     payload;
        ComponentResult ret;
    };
    // The refused record stands between two good ones, so the last row fails if the refusal is
    // still remembered from the call before.
    for (const Row& row : {Row{"fine", rtas::NO_ERR}, Row{"unreadable", rtas::ERR_CHUNK_REFUSED},
                           Row{"fine again", rtas::NO_ERR}})
    {
        auto rec = record_of(CHUNK_ID, row.payload, std::strlen(row.payload));
        EXPECT_EQ(_api_ptr->set_chunk(_inst_ptr, CHUNK_ID, rec.data(), int32_t(rec.size())),
                  row.ret)
            << row.payload;
        // The payload arrived even in the refused row, so that refusal was made by the process and
        // not by the checks ahead of it.
        EXPECT_EQ(EntryProcess::last_payload, row.payload);
    }
}

TEST_F(HostEntryFixture, RecordsWhoseSizeFieldLiesAreRefused)
{
    load_and_create();
    EntryProcess::last_payload = "untouched";
    auto rec                   = record_of(CHUNK_ID, "abcd", 4);
    // The true size is 60. 0 and 55 are smaller than the header, 59 and 61 miss by one on either
    // side, 1 << 30 is far beyond the buffer and -1 is negative.
    for (int32_t lie : {0, 55, 59, 61, 1 << 30, -1})
    {
        std::memcpy(rec.data(), &lie, 4);
        EXPECT_EQ(_api_ptr->set_chunk(_inst_ptr, CHUNK_ID, rec.data(), int32_t(rec.size())),
                  rtas::ERR_BAD_PARAM)
            << lie;
    }
    // 40 bytes are less than the 56 of a header.
    EXPECT_EQ(_api_ptr->set_chunk(_inst_ptr, CHUNK_ID, rec.data(), 40), rtas::ERR_BAD_PARAM);
    // The marker set at the start is still there, so none of these records reached SetChunk.
    EXPECT_EQ(EntryProcess::last_payload, "untouched");
    // A process that writes more than it announced is not believed either.
    behaviour.chunk_size_extra = 100;
    std::vector<uint8_t> buf(1024);
    // The process announced 64 and wrote 164. The buffer of 1024 would hold either, so the refusal
    // comes from the mismatch and not from a lack of room.
    EXPECT_EQ(_api_ptr->get_chunk(_inst_ptr, CHUNK_ID, buf.data(), 1024), rtas::ERR_BAD_PARAM);
}

TEST_F(HostEntryFixture, HostControlChangesReachTheAlgorithm)
{
    load_and_create();
    int32_t count = 0;
    ASSERT_EQ(_api_ptr->get_control_count(_inst_ptr, &count), rtas::NO_ERR);
    ASSERT_EQ(count, 2);
    RtasControlInfo info{};
    ASSERT_EQ(_api_ptr->get_control_info(_inst_ptr, 1, &info), rtas::NO_ERR);
    EXPECT_EQ(info.master_bypass, 1);
    EXPECT_EQ(info.continuous, 0);
    ASSERT_EQ(_api_ptr->set_control(_inst_ptr, 2, 0.25), rtas::NO_ERR);
    // Changing the gain leaves the bypass state alone; only the control named as master bypass
    // moves it.
    EXPECT_FALSE(EntryProcess::last_ptr->IsBypassed());
    ASSERT_EQ(_api_ptr->set_control(_inst_ptr, 1, 1.0), rtas::NO_ERR);
    EXPECT_TRUE(EntryProcess::last_ptr->IsBypassed());
    // One update for each accepted change, and none from creating the instance.
    EXPECT_EQ(behaviour.updates, 2);
    ASSERT_EQ(_api_ptr->get_control_info(_inst_ptr, 2, &info), rtas::NO_ERR);
    EXPECT_EQ(info.continuous, 1);
    EXPECT_EQ(info.master_bypass, 0);
    // The value has been through the control's 32-bit integer, so it is compared with a tolerance.
    EXPECT_NEAR(info.value_continuous, 0.25, 1e-6);
    EXPECT_STREQ(info.name, "Gain");
    EXPECT_EQ(_api_ptr->set_control(_inst_ptr, 3, 0.5), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->set_control(_inst_ptr, 2, std::nan("")), rtas::ERR_BAD_PARAM);
    // The unknown index and the NaN were refused before the algorithm heard of them.
    EXPECT_EQ(behaviour.updates, 2);
}

// The control questions reach the process; what it leaves in the text is always terminated,
// and points outside the view's coordinate range are refused.
TEST_F(HostEntryFixture, ControlTextPointAndHighlight)
{
    load_and_create();
    char txt[4];
    // No zero in the buffer beforehand, so the end of the string must come from the call; "off"
    // and its zero fill all 4 bytes.
    std::memset(txt, '#', sizeof(txt));
    EXPECT_EQ(_api_ptr->map_control_value(_inst_ptr, 1, 0, txt, sizeof(txt)), rtas::NO_ERR);
    EXPECT_STREQ(txt, "off");
    EXPECT_EQ(_api_ptr->map_control_value(_inst_ptr, 9, 0, txt, sizeof(txt)), rtas::ERR_BAD_PARAM);
    // A failed request still leaves an empty string, not the "off" of the call before.
    EXPECT_STREQ(txt, "");
    EXPECT_EQ(_api_ptr->map_control_value(_inst_ptr, 1, 0, txt, 0), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->map_control_value(_inst_ptr, 1, 0, nullptr, 4), rtas::ERR_BAD_PARAM);

    int32_t index = 5;
    EXPECT_EQ(_api_ptr->choose_control(_inst_ptr, 3, 4, &index), rtas::NO_ERR);
    EXPECT_EQ(index, 0);
    // Set again, so the 0 after the refused point is known to come from that call.
    index = 5;
    EXPECT_EQ(_api_ptr->choose_control(_inst_ptr, 40000, 4, &index), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(_api_ptr->choose_control(_inst_ptr, 3, 4, nullptr), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->set_control_highlight(_inst_ptr, 2, 1, 2), rtas::NO_ERR);
    EXPECT_EQ(_api_ptr->set_control_highlight(_inst_ptr, 2, 1, 70000), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->set_control_highlight(nullptr, 2, 1, 2), rtas::ERR_BAD_PARAM);
}

// The tempo belongs to no group or instance, so nothing is loaded here. What is set can be read
// back from the shared MIDI object.
TEST_F(HostEntryFixture, TempoIsTakenOnlyWhenFiniteAndAboveZero)
{
    EXPECT_EQ(_api_ptr->set_host_tempo(0.0), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->set_host_tempo(-1.0), rtas::ERR_BAD_PARAM);
    // NaN needs a check of its own, as a test for zero or less is false for it.
    EXPECT_EQ(_api_ptr->set_host_tempo(std::nan("")), rtas::ERR_BAD_PARAM);
    EXPECT_EQ(_api_ptr->set_host_tempo(96.0), rtas::NO_ERR);
    EXPECT_EQ(rtas::use_host_direct_midi().GetCurrentTempo(), 96.0);
    // The setting outlasts this test, so it ends at 120 and not at the 96 used for the check.
    EXPECT_EQ(_api_ptr->set_host_tempo(120.0), rtas::NO_ERR);
}

}  // namespace
