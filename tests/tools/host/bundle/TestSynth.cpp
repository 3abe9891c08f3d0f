// A small instrument for the host's tests, written against the plug-in library alone: one sine per
// held note, a master bypass, a gain control and a chunk that holds the gain. A second chunk
// reports what the instance saw of its host, a note of key 0 makes the render throw and a note of
// key 1 makes it stop writing its second output, so that the host's side of a failing plug-in
// can be seen. Keys 2 and 4 make it report a sample it played without (4: a name with a control
// sequence), key 3 makes it unable to say.
#include "rtas/CEffectMIDI.h"
#include "rtas/CEffectType.h"
#include "rtas/CProcess.h"
#include "rtas/CProcessGroup.h"
#include "rtas/MacServices.h"
#include "zel/sys/FileRefFactory.h"
#include "zel/util/LogMgr.h"
#include "zel/zdbg/LogMgr.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The two types differ only in their input, mono or stereo; both put out stereo.
constexpr OSType TYPE_MONO_STEREO   = make_os_type("tsMS");
constexpr OSType TYPE_STEREO_STEREO = make_os_type("tsSS");
constexpr OSType PRODUCT_ID         = make_os_type("TSYN");
constexpr OSType MAKER_ID           = make_os_type("Tstm");
constexpr OSType CHUNK_GAIN         = make_os_type("TGAN");
constexpr OSType CHUNK_STAT         = make_os_type("STAT");
// Not offered either: EffectInit adds only the gain and status chunks. Restoring this one makes
// SetChunk throw.
constexpr OSType CHUNK_THROW        = make_os_type("THRW");
// Not offered: restoring it makes the instance load samples for as many idle ticks as its
// big-endian count says (-1: for ever, -2: the question throws).
constexpr OSType CHUNK_LOAD         = make_os_type("LOAD");
// Fixed, so that GetChunkSize can answer before the text exists; a longer text is cut.
constexpr int    STAT_LEN           = 512;
// When all voices sound, a further note is dropped and none is stolen.
constexpr int    MAX_VOICES         = 16;
// One slot stays empty to tell a full ring from an empty one, so 1023 events fit.
constexpr int    RING_LEN           = 1024;
constexpr double PI                 = 3.14159265358979323846;

std::string bundle_path_found;  // written at load, before any instance

// A note on or off on its way from midi_proc to the render. The offset counts samples from the
// start of the block to be rendered, and may lie beyond its end.
struct NoteEvent
{
    uint32_t offset;
    uint8_t  status;
    uint8_t  key;
    uint8_t  vel;
};

// Three paths meet here: midi_proc puts notes in the ring, idle_proc counts ticks and reads the
// tempo, and RenderAudio takes the notes and makes the sound. They share only atomics and the
// ring, which has one writer and one reader; the pending list, the voices and _skip_out_flag
// belong to the render alone and need no lock.
class TestSynthProcess : public CEffectProcessMIDI, public CEffectProcessRTAS
{
public:
    ~TestSynthProcess() override
    {
        // The timer goes first, as idle_proc would otherwise be called with a dead object. It is
        // null when EffectInit gave up early.
        if (_timer != nullptr) { RemoveEventLoopTimer(_timer); }
        if (MIDILogOut() == 0) { delete _node_ptr; }
    }

    void EffectInit() override
    {
        // Checked before anything is made, so a refused instance has no controls, chunks, node or
        // timer. Both limits are themselves accepted.
        if (GetSampleRate() < 8000 || GetSampleRate() > 384000)
        {
            ReportEffectInitError(rtas::ERR_INIT_FAILED,
                                  "a sample rate of " + std::to_string(GetSampleRate()) +
                                      " Hz is not supported (8000 to 384000 Hz)");
            return;
        }
        // The order of the AddControl calls sets the indexes, counted from 1: bypass is 1 and gain
        // 2. The update and chunk methods use these numbers directly, so a control added in
        // between would break them.
        AddControl(new CPluginControl_OnOff(make_os_type("bypa"), "Bypass\nByp", false, true));
        DefineMasterBypassControlIndex(1);
        AddControl(new CPluginControl_Linear(make_os_type("gain"), "Gain\nGn", 0.0, 1.0, 0.001, 0.5,
                                             true, &kStandardPrefixDict[4],
                                             &kStandardPrefixDict[kStandardPrefixDictSize - 1]));
        // Matches the control's default, so the first block has the right level even if no update
        // has come yet.
        _gain.store(0.5f);
        AddChunk(CHUNK_GAIN, "Gain", 0);
        AddChunk(CHUNK_STAT, "Status", 0);
        // Zero means the login succeeded. Otherwise there is no node, no notes arrive, and the
        // status chunk says nodes=0.
        if (MIDILogIn() == 0)
        {
            // The name arrives as a Pascal string and is turned into a C string in the same
            // buffer. The extra byte holds the length at first and the closing zero afterwards.
            unsigned char name[CEffectType::MAX_TYPE_NAME_LEN + 1];
            GetProcessType()->GetProcessTypeName(CEffectType::MAX_TYPE_NAME_LEN, name);
            p2cstrcpy(reinterpret_cast<char*>(name), name);
            // midi_proc gets this object back through the reference value, so the cast here and
            // the one there must match.
            _node_ptr = new CEffectMIDIDirectDeliveryNode(GetMIDIWorld(), 0, &midi_proc,
                                                          reinterpret_cast<uintptr_t>(this), 0,
                                                          reinterpret_cast<char*>(name));
            _node_ptr->Initialize(1, 0);
        }
        InstallEventLoopTimer(GetCurrentEventLoop(), 0, 1.0 / 60, &idle_proc, this, &_timer);
    }

    // Copies control values into atomics, so that RenderAudio never has to touch the control
    // objects.
    void UpdateControlValueInAlgorithm(int32_t index) override
    {
        if (index == 1)
        {
            auto* ctrl_ptr = static_cast<CPluginControl_Discrete*>(GetControl(1));
            _bypass.store(ctrl_ptr->GetDiscrete() != 0);
        }
        else if (index == 2)
        {
            _gain.store(
                float(static_cast<CPluginControl_Continuous*>(GetControl(2))->GetContinuous()));
        }
    }

    void RenderAudio(float** in_arr, float** out_arr, int32_t nbr_spl) override
    {
        // Done before the bypass test, so that the ring is emptied in bypass too and does not fill
        // up.
        drain();
        const int nbr_out = GetNumOutputs();
        if (_bypass.load())
        {
            for (int c = 0; c < nbr_out; ++c)
            {
                // A mono input feeds both outputs. memmove is used because it stays correct when
                // input and output are the same buffer.
                const float* src = in_arr[GetNumInputs() == 1 ? 0 : c];
                std::memmove(out_arr[c], src, sizeof(float) * size_t(nbr_spl));
            }
            // Notes that came in during bypass are dropped, not played late when it ends.
            _pending_len = 0;
            return;
        }
        // Read once, so the gain is the same for the whole block and both channels.
        const float gain = _gain.load();
        for (int32_t i = 0; i < nbr_spl; ++i)
        {
            // The whole list is searched for each sample, so events need not be sorted by time.
            // Those with the same offset apply in order of arrival, before the sample is computed.
            for (int e = 0; e < _pending_len; ++e)
            {
                if (_pending[e].offset == uint32_t(i)) { apply(_pending[e]); }
            }
            double sum = 0;
            for (Voice& v : _voice_arr)
            {
                if (!v.active) { continue; }
                v.phase += v.inc;
                sum += v.amp * std::sin(v.phase);
            }
            const float s = float(sum) * gain;
            for (int c = 0; c < nbr_out; ++c)
            {
                // Output 0 is written in any case; after key 1 the other keeps whatever the host
                // left in its buffer.
                if (c == 0 || !_skip_out_flag) { out_arr[c][i] = s; }
            }
        }
        // Stamps past the block belong to the next one.
        int kept = 0;
        for (int e = 0; e < _pending_len; ++e)
        {
            if (_pending[e].offset >= uint32_t(nbr_spl))
            {
                NoteEvent n = _pending[e];
                // Makes the offset count from the next block: 700 in a block of 512 becomes 188.
                // Writing into the same array is fine, as kept never runs ahead of e.
                n.offset -= uint32_t(nbr_spl);
                _pending[kept++] = n;
            }
        }
        _pending_len = kept;
    }

    // Sizes include the chunk header. They must agree with the fSize that GetChunk sets, since the
    // host can size its buffer by this answer.
    ComponentResult GetChunkSize(OSType chunk_id, int32_t* size_ptr) override
    {
        if (chunk_id == CHUNK_GAIN) { *size_ptr = rtas::CHUNK_HEADER_SIZE + 4; }
        else if (chunk_id == CHUNK_STAT) { *size_ptr = rtas::CHUNK_HEADER_SIZE + STAT_LEN; }
        else { return CEffectProcessMIDI::GetChunkSize(chunk_id, size_ptr); }
        return rtas::NO_ERR;
    }

    ComponentResult GetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr) override
    {
        if (chunk_id == CHUNK_GAIN)
        {
            chunk_ptr->fSize = rtas::CHUNK_HEADER_SIZE + 4;
            const int32_t v  = GetControl(2)->GetValue();
            for (int b = 0; b < 4; ++b)
            {
                // Highest byte first, whatever the machine's order: 0x01020304 is stored as 1, 2,
                // 3, 4. SetChunk reads it back the same way.
                chunk_ptr->fData[b] = uint8_t(uint32_t(v) >> (24 - 8 * b));
            }
            return rtas::NO_ERR;
        }
        if (chunk_id == CHUNK_STAT)
        {
            const CEffectMIDIDirectInterface* dm = GetMIDIWorld()->GetDirectMidiInterface();
            // Zeroed because all 512 bytes are copied out, not just the text.
            char                              txt[STAT_LEN] = {};
            // The bundle path comes last, so a very long one is cut without costing any other
            // field. Without a direct MIDI interface, direct is 0.
            std::snprintf(txt, sizeof(txt),
                          "ticks=%d tempo=%.3f packets=%d sysex=%d nodes=%d direct=%d bundle=%s",
                          _ticks.load(), _tempo.load(), _packets.load(), _sysex_bytes.load(),
                          _node_ptr != nullptr ? 1 : 0, dm != nullptr ? int(dm->GetVersion()) : 0,
                          bundle_path_found.c_str());
            chunk_ptr->fSize = rtas::CHUNK_HEADER_SIZE + STAT_LEN;
            std::memcpy(chunk_ptr->fData, txt, STAT_LEN);
            return rtas::NO_ERR;
        }
        return CEffectProcessMIDI::GetChunk(chunk_id, chunk_ptr);
    }

    ComponentResult SetChunk(OSType chunk_id, SFicPlugInChunk* chunk_ptr) override
    {
        if (chunk_id == CHUNK_THROW) { throw std::runtime_error("test synth: chunk refused"); }
        // A load record too short for its count does not enter here and goes on to the base class.
        if (chunk_id == CHUNK_LOAD && chunk_ptr->fSize >= rtas::CHUNK_HEADER_SIZE + 4)
        {
            uint32_t v = 0;
            for (int b = 0; b < 4; ++b) { v = (v << 8) | chunk_ptr->fData[b]; }
            // Four bytes of 0xFF become -1. idle_proc counts down positive values only, so the
            // negative ones stay until another record replaces them.
            _loading_ticks.store(int32_t(v));
            return rtas::NO_ERR;
        }
        if (chunk_id != CHUNK_GAIN) { return CEffectProcessMIDI::SetChunk(chunk_id, chunk_ptr); }
        // Bytes behind the gain (a later version's) are passed over; a record too short for the
        // gain cannot be read: success all the same, as a process answers, and the gain stays.
        if (chunk_ptr->fSize < rtas::CHUNK_HEADER_SIZE + 4)
        {
            NoteChunkRefused();
            return rtas::NO_ERR;
        }
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) { v = (v << 8) | chunk_ptr->fData[b]; }
        GetControl(2)->SetValue(int32_t(v));
        // Carries the restored value over to _gain, which is what the render reads.
        UpdateControlValueInAlgorithm(2);
        return rtas::NO_ERR;
    }

    ComponentResult GetSamplesLoading(bool& loading_flag) override
    {
        // Read once, so that both tests below judge the same value even if a tick falls between
        // them.
        const int left = _loading_ticks.load();
        if (left == -2) { throw std::runtime_error("test synth: load state unknown"); }
        loading_flag = left != 0;
        return rtas::NO_ERR;
    }

    ComponentResult GetMissingSamples(std::vector<MissingSample>& list) override
    {
        // Emptied first, so the caller's old entries are gone even when the answer is that nothing
        // can be told. Key 3 wins over keys 2 and 4.
        list.clear();
        const int keys = _missing_keys.load();
        if ((keys & (1 << 3)) != 0) { return rtas::ERR_NOT_TOLD; }
        if ((keys & (1 << 2)) != 0) { list.push_back({1, "/samples/Test Organ.wav"}); }
        // Printed raw, this name would switch a terminal to red, so it shows whether the host
        // cleans names before output.
        if ((keys & (1 << 4)) != 0) { list.push_back({2, "Red\x1b[31m.wav"}); }
        return rtas::NO_ERR;
    }

private:
    // One sine. The phase is in radians and inc is what it gains per sample.
    struct Voice
    {
        bool   active = false;
        int    key    = 0;
        double phase  = 0;
        double inc    = 0;
        double amp    = 0;
    };

    static void midi_proc(char flag, DirectMidiPacket* packet_ptr, uintptr_t ref_con)
    {
        auto* self = reinterpret_cast<TestSynthProcess*>(ref_con);
        if (flag != 0 || packet_ptr == nullptr || packet_ptr->mLength == 0) { return; }
        ++self->_packets;
        const uint8_t  status = packet_ptr->mData[0];
        const uint32_t kind   = status & 0xF0u;
        // A packet that starts with a data byte is taken as the continuation of a system exclusive
        // message, so one sent in pieces is counted in full.
        if (status == 0xF0 || status < 0x80)
        {
            self->_sysex_bytes += int(packet_ptr->mLength);
            return;
        }
        // The mask drops the channel, so notes of all 16 channels play alike; 0x93 counts as 0x90.
        if ((kind != 0x80 && kind != 0x90) || packet_ptr->mLength < 3) { return; }
        const int w = self->_write.load(std::memory_order_relaxed);
        // The ring is full when the next write position is the read position: with read at 0 and
        // write at 1023, (1023 + 1) % 1024 is 0. The note is then dropped, as waiting here could
        // hold up the caller.
        if ((w + 1) % RING_LEN == self->_read.load(std::memory_order_acquire)) { return; }
        self->_ring[w] =
            NoteEvent{packet_ptr->mTimestamp, status, packet_ptr->mData[1], packet_ptr->mData[2]};
        // Stored only after the slot is filled. The release pairs with the acquire in drain(), so
        // the render never sees a half-written event.
        self->_write.store((w + 1) % RING_LEN, std::memory_order_release);
    }

    static void idle_proc(EventLoopTimerRef, void* user_ptr)
    {
        auto* self = static_cast<TestSynthProcess*>(user_ptr);
        ++self->_ticks;
        if (self->_loading_ticks.load() > 0) { --self->_loading_ticks; }
        const CEffectMIDIDirectInterface* dm = self->GetMIDIWorld()->GetDirectMidiInterface();
        // The tempo is asked for only from version 2 of the interface on, and kept for the status
        // chunk.
        if (dm != nullptr && dm->GetVersion() >= 2) { self->_tempo.store(dm->GetCurrentTempo()); }
    }

    // Moves events from the ring to the pending list. If the list is full the rest stays in the
    // ring for a later block. The read position moves on after each copy, which lets midi_proc
    // reuse that slot.
    void drain()
    {
        int r = _read.load(std::memory_order_relaxed);
        while (r != _write.load(std::memory_order_acquire) && _pending_len < RING_LEN)
        {
            _pending[_pending_len++] = _ring[r];
            r                        = (r + 1) % RING_LEN;
            _read.store(r, std::memory_order_release);
        }
    }

    // Runs within the render, so what it throws leaves RenderAudio. A note-on with velocity 0
    // counts as a note-off, as MIDI has it.
    void apply(const NoteEvent& e)
    {
        if (e.key == 0 && (e.status & 0xF0u) == 0x90 && e.vel != 0)
        {
            throw std::runtime_error("test synth: key 0 played");
        }
        // Not cleared again: the second output stays unwritten for the rest of this instance's
        // life.
        if (e.key == 1 && (e.status & 0xF0u) == 0x90 && e.vel != 0) { _skip_out_flag = true; }
        if (e.key >= 2 && e.key <= 4 && (e.status & 0xF0u) == 0x90 && e.vel != 0)
        {
            // Bits add up, so keys 2 and 4 together give 4 + 16 = 20. These keys still sound.
            _missing_keys.fetch_or(1 << e.key);
        }
        const bool on = (e.status & 0xF0u) == 0x90 && e.vel != 0;
        // Serves both cases: a note-off ends the key's voice, and a repeated note-on ends the old
        // one first, so a key never has two.
        for (Voice& v : _voice_arr)
        {
            if (v.active && v.key == e.key) { v.active = false; }
        }
        if (!on) { return; }
        for (Voice& v : _voice_arr)
        {
            if (v.active) { continue; }
            // Key 69 is 440 Hz and 12 keys double it, so key 81 is 880 Hz. Velocity 127 gives
            // 0.25, which the default gain of 0.5 brings to a peak of 0.125.
            v = Voice{true, e.key, 0.0,
                      2 * PI * 440.0 * std::pow(2.0, (e.key - 69) / 12.0) / GetSampleRate(),
                      0.25 * e.vel / 127.0};
            return;
        }
    }

    CEffectMIDIDirectDeliveryNode* _node_ptr = nullptr;
    EventLoopTimerRef              _timer    = nullptr;
    std::atomic<bool>              _bypass{false};
    std::atomic<float>             _gain{0.5f};
    bool                           _skip_out_flag = false;  // [audio] output 1 left unwritten
    std::atomic<int>               _missing_keys{0};        // bit k: key k played
    std::atomic<int>               _ticks{0};
    std::atomic<int>               _loading_ticks{0};
    std::atomic<double>            _tempo{0.0};
    std::atomic<int>               _packets{0};
    std::atomic<int>               _sysex_bytes{0};
    NoteEvent                      _ring[RING_LEN] = {};
    // Written by midi_proc alone; _read is moved by drain() alone. This split is what lets the
    // ring work without a lock.
    std::atomic<int>               _write{0};
    std::atomic<int>               _read{0};
    NoteEvent                      _pending[RING_LEN] = {};
    int                            _pending_len       = 0;
    Voice                          _voice_arr[MAX_VOICES];
};

CEffectProcess* create_process() { return new TestSynthProcess; }

class TestSynthGroup : public CEffectGroupMIDI
{
public:
    TestSynthGroup()
    {
        DefinePlugInNamesAndVersion("TestSynth\nTSyn\n", 7);
        DefineManufacturerNamesAndID("Testmakers\nTstm\n", MAKER_ID);
        AddGestalt(14);
    }

protected:
    void CreateEffectTypes() override
    {
        add_type(TYPE_MONO_STEREO, ePlugIn_StemFormat_Mono);
        add_type(TYPE_STEREO_STEREO, ePlugIn_StemFormat_Stereo);
    }

private:
    // Both types share the product id and the process creator, so the input format is all that
    // tells them apart. The new type is handed to the group and not deleted here.
    void add_type(OSType type_id, int32_t input_format)
    {
        auto* t_ptr = new CEffectTypeRTAS(type_id, PRODUCT_ID, 0x800);
        t_ptr->DefineTypeNames("TestSynth\nTSyn");
        t_ptr->DefineSampleRateSupport(6);
        t_ptr->DefineStemFormats(input_format, ePlugIn_StemFormat_Stereo, ePlugIn_StemFormat_Mono);
        t_ptr->AttachEffectProcessCreator(&create_process, nullptr);
        AddEffectType(t_ptr);
    }
};

}  // namespace

CProcessGroupInterface* CProcessGroup::CreateProcessGroup()
{
    const std::string log_dir =
        zel::sys::FileRefFactory::find_folder(zel::sys::FileRefFactory::Folder_USER_LOG);
    // The file name is joined straight to log_dir, which therefore has to end in a separator. The
    // log is opened before the refusal below, so it is there for a refused load as well.
    zel::util::LogMgr::use_instance().open_file((log_dir + "TestSynth.log").c_str());
    zel::zdbg::LogMgr::create_as_util(zel::zdbg::LogMgr::Config());
    // Only the presence of the variable counts, not its value. The null group is how the tests get
    // a plug-in that refuses to load.
    if (std::getenv("TVX_TEST_SYNTH_REFUSE_LOAD") != nullptr) { return nullptr; }
    if (const CFBundle* b = CFBundleGetBundleWithIdentifier(TVX_TEST_SYNTH_ID))
    {
        // Copied before the group exists, so each instance finds it set. If the bundle is not
        // found the path stays empty and the load goes on.
        bundle_path_found = b->path;
    }
    return new TestSynthGroup;
}
