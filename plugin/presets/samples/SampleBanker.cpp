/*
 * Keeps a sample loaded as long as an oscillator or the current bank refers to it. Oscillator
 * changes come through set_sample and release_osc. A new bank is turned into a sorted id list,
 * compared with the current one, and only the differences are loaded or released. Before either
 * side loads or releases a sample, it checks whether the other holds it. After a change the
 * oscillator state is published through a sequence counter, which read_osc uses to get a matching
 * activity, id and name.
 */
#include "presets/samples/SampleBanker.h"

#include "presets/codec/PresetChunk.h"
#include "presets/samples/SplDsp.h"
#include "presets/samples/SplProcGuiInterface.h"

#include "basic/BigEndian.h"
#include "basic/IffChunk.h"
#include "dsp/osc/SplLoadObjInfo.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

namespace
{

// Name of a sample whose load was refused: it has no description to point at.
constexpr char NO_NAME_0[] = "";

const char* name_of(const dsp::SplLoadObjInfo* info_ptr) noexcept
{
    return (info_ptr != nullptr) ? info_ptr->get_pathname() : NO_NAME_0;
}

}  // namespace

SampleBanker::SampleBanker()
{
    // The lists only swap buffers or get cleared later, so this reserve keeps serving them without
    // allocation on the audio thread.
    for (SplInfoList* list_ptr : {&_cur_list, &_new_list, &_removed_list, &_added_list})
    {
        list_ptr->reserve(LIST_RESERVE);
    }
}

void SampleBanker::set_dsp(SplDsp& dsp) noexcept { _dsp_ptr = &dsp; }

bool SampleBanker::is_spl_in_osc_list(long                        id,
                                      const dsp::SplLoadObjInfo** info_ptr_ptr) const noexcept
{
    for (const OscSlot& slot : _osc_arr)
    {
        if (slot._active_flag && slot._spl._id == id)
        {
            if (info_ptr_ptr != nullptr) { *info_ptr_ptr = slot._spl._info_ptr; }
            return true;
        }
    }
    return false;
}

bool SampleBanker::is_spl_in_preset_list(const SplInfoList& list, long id,
                                         const dsp::SplLoadObjInfo** info_ptr_ptr) noexcept
{
    for (const SplInfo& spl : list)
    {
        if (spl._id == id)
        {
            if (info_ptr_ptr != nullptr) { *info_ptr_ptr = spl._info_ptr; }
            return true;
        }
    }
    return false;
}

void SampleBanker::add_unique(SplInfoList& list, long id, int chn, const char* name_0)
{
    if (!is_spl_in_preset_list(list, id)) { list.push_back({id, chn, name_0, nullptr}); }
}

bool SampleBanker::is_in_use_elsewhere(int osc, long id) const noexcept
{
    // 1 - osc names the other oscillator only while there are exactly two.
    const OscSlot& other = _osc_arr[size_t(1 - osc)];
    return is_spl_in_preset_list(_cur_list, id) || (other._active_flag && other._spl._id == id);
}

void SampleBanker::set_sample(int osc, long id, const char* path_0) noexcept
{
    if (!is_osc(osc) || _dsp_ptr == nullptr) { return; }
    OscSlot& slot = _osc_arr[size_t(osc)];
    // Setting the same id again keeps the hold, so the sample is not released and loaded anew.
    if (slot._active_flag && slot._spl._id != id) { release_osc(osc); }

    _dsp_ptr->sb_set_osc(osc, id);

    // A holder whose load was refused has no description: the load is asked for again.
    const dsp::SplLoadObjInfo* info_ptr = nullptr;
    is_spl_in_preset_list(_cur_list, id, &info_ptr);
    for (int k = 0; k < NBR_OSC && info_ptr == nullptr; ++k)
    {
        const OscSlot& s = _osc_arr[size_t(k)];
        if (s._active_flag && s._spl._id == id) { info_ptr = s._spl._info_ptr; }
    }
    if (info_ptr == nullptr) { info_ptr = _dsp_ptr->sb_load_sample(id, osc, path_0); }

    SplProcGuiInterface* const gui_ptr = _dsp_ptr->sb_use_proc_gui();
    if (gui_ptr != nullptr) { gui_ptr->set_osc_sample(osc, id, path_0); }

    // The name comes from the description, not from path_0, so the slot does not depend on the
    // caller's string.
    slot._spl         = {id, osc, name_of(info_ptr), info_ptr};
    slot._active_flag = true;
    publish_osc(osc);
}

void SampleBanker::release_osc(int osc) noexcept
{
    if (!is_osc(osc) || _dsp_ptr == nullptr) { return; }
    OscSlot& slot = _osc_arr[size_t(osc)];
    if (slot._active_flag)
    {
        // Only the flag is cleared: the id stays in the slot and is still published, so an id
        // means something only together with the activity.
        slot._active_flag = false;
        _dsp_ptr->sb_release_osc(osc);
        // A sample that the current bank names stays loaded, ready for a return to that program.
        if (!is_in_use_elsewhere(osc, slot._spl._id))
        {
            _dsp_ptr->sb_release_sample(slot._spl._id);
        }
    }
    SplProcGuiInterface* const gui_ptr = _dsp_ptr->sb_use_proc_gui();
    if (gui_ptr != nullptr) { gui_ptr->set_osc_sample(osc, 0, nullptr); }
    publish_osc(osc);
}

void SampleBanker::reports_new_bank(const mppi::BankManager& bank)
{
    if (_dsp_ptr == nullptr) { return; }
    // The order matters: the comparison needs the old list intact, add_samples replaces names that
    // still point into the bank's chunks, and the swap comes last.
    enumerate_unique_id(bank);
    diff_id_list();
    add_samples();
    remove_samples();
    _cur_list.swap(_new_list);
    publish();
}

void SampleBanker::enumerate_unique_id(const mppi::BankManager& bank)
{
    _new_list.clear();
    for (int p = 0; p < bank.get_nbr_prog(); ++p)
    {
        const mppi::ProgramSlot& prog = bank[p];
        const unsigned char*     buf  = prog.use_extra_byte_buf();
        const long               len  = prog.get_extra_byte_size();
        if (buf == nullptr || len <= 0) { continue; }
        const int ret = _parser.parse_chunk(reinterpret_cast<const basic::IffChunk*>(buf), len);
        if (ret == 0 && _parser.use_sample_set() != nullptr)
        {
            enumerate_program_samples(_parser.use_sample_set(), _parser.get_sample_set_len());
        }
    }
    _parser.clear();
    // diff_id_list walks both lists in step and add_samples searches forward only, so both need
    // ascending ids.
    std::sort(_new_list.begin(), _new_list.end());
}

void SampleBanker::enumerate_program_samples(const unsigned char* spls_ptr, long spls_len)
{
    for (int k = 0; k < NBR_OSC; ++k)
    {
        const long pos = k * PresetChunk::SPL_SLOT_SIZE;
        // A slot is a 4-byte id followed by the name; without at least one name byte, this slot
        // and the later ones are skipped.
        if (pos + 4 >= spls_len) { break; }
        const unsigned char* const slot_ptr = spls_ptr + pos;
        const char* const          name_0   = reinterpret_cast<const char*>(slot_ptr + 4);
        if (name_0[0] == '\0') { continue; }
        // The name is used in place: one that does not end inside its chunk is damaged.
        const long room = std::min(PresetChunk::SPL_NAME_SIZE, spls_len - pos - 4);
        if (std::memchr(name_0, '\0', size_t(room)) == nullptr) { continue; }
        // The cast through int32_t keeps the sign: bytes FF FF FF FE give id -2, not 4294967294. A
        // repeated id keeps the channel and name of its first slot.
        add_unique(_new_list, long(int32_t(basic::read_be_u32(slot_ptr))), k, name_0);
    }
}

void SampleBanker::diff_id_list()
{
    // With current ids 3, 5, 9 and new ids 5, 7: 3 is removed, 5 carries its description over, 7
    // is added, and the leftover 9 is removed.
    _removed_list.clear();
    _added_list.clear();
    auto a = _cur_list.begin();
    auto b = _new_list.begin();
    while (a != _cur_list.end() && b != _new_list.end())
    {
        if (a->_id < b->_id)
        {
            _removed_list.push_back(*a);
            ++a;
        }
        else if (a->_id == b->_id)
        {
            // Refused before: asked for again, from the new bank's name, like a new sample.
            if (a->_info_ptr == nullptr) { _added_list.push_back(*b); }
            else
            {
                // The description's path replaces the pointer into the bank's chunk, which must
                // not be kept after installation.
                b->_name_0   = a->_name_0;
                b->_info_ptr = a->_info_ptr;
            }
            ++a;
            ++b;
        }
        else
        {
            _added_list.push_back(*b);
            ++b;
        }
    }
    _removed_list.insert(_removed_list.end(), a, _cur_list.end());
    _added_list.insert(_added_list.end(), b, _new_list.end());
}

void SampleBanker::add_samples() noexcept
{
    auto it = _new_list.begin();
    for (const SplInfo& added : _added_list)
    {
        // The search resumes at the last match, so the whole pass walks _new_list once.
        it = std::find(it, _new_list.end(), added);
        if (it == _new_list.end()) { break; }  // both sorted: cannot happen
        const dsp::SplLoadObjInfo* info_ptr = nullptr;
        // An oscillator may already hold the sample; its description is then shared and no load is
        // asked for.
        is_spl_in_osc_list(added._id, &info_ptr);
        if (info_ptr == nullptr)
        {
            info_ptr = _dsp_ptr->sb_load_sample(added._id, added._chn, added._name_0);
        }
        // A refused load stays in the list with a null description, which makes the next bank
        // change ask again.
        it->_info_ptr = info_ptr;
        it->_name_0   = name_of(info_ptr);
    }
}

void SampleBanker::remove_samples() noexcept
{
    for (const SplInfo& removed : _removed_list)
    {
        // A sample still played goes on living; release_osc gives it up later, once it is no
        // longer in the current list.
        if (!is_spl_in_osc_list(removed._id)) { _dsp_ptr->sb_release_sample(removed._id); }
    }
}

bool SampleBanker::is_osc_active(int osc) const noexcept
{
    // Activity and id read by separate calls may belong to different publications; read_osc gives
    // a matching set.
    return is_osc(osc) && _pub_arr[size_t(osc)]._active_flag.load(std::memory_order_acquire);
}

long SampleBanker::get_sample_id(int osc) const noexcept
{
    return is_osc(osc) ? _pub_arr[size_t(osc)]._id.load(std::memory_order_acquire) : 0;
}

void SampleBanker::publish() noexcept
{
    for (int osc = 0; osc < NBR_OSC; ++osc) { publish_osc(osc); }
}

void SampleBanker::publish_osc(int osc) noexcept
{
    const OscSlot& slot   = _osc_arr[size_t(osc)];
    const char*    name_0 = get_sample_name(osc);
    if (name_0 == nullptr) { name_0 = NO_NAME_0; }
    Published& pub = _pub_arr[size_t(osc)];

    const uint32_t seq = pub._seq.load(std::memory_order_relaxed);
    // An odd count marks the write as under way. The fence keeps it ahead of the fields, so a
    // reader that picked up a new field finds the count changed.
    pub._seq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    pub._active_flag.store(slot._active_flag, std::memory_order_relaxed);
    pub._id.store(slot._spl._id, std::memory_order_relaxed);
    // Words up to the one that holds the terminator; the name is cut to NAME_SIZE - 1.
    bool end_flag = false;
    // An 11-character name takes 12 bytes with its terminator, so 2 of the 128 words are written.
    // Older words behind them stay, and readers stop before them.
    for (size_t w = 0; w < Published::NBR_WORDS && !end_flag; ++w)
    {
        uint8_t byte_arr[8] = {};
        for (size_t k = 0; k < 8 && !end_flag; ++k)
        {
            const size_t pos = w * 8 + k;
            // Position 1023 is forced to zero, so a longer name still ends inside the array.
            const char   c   = (pos + 1 < size_t(NAME_SIZE)) ? name_0[pos] : '\0';
            byte_arr[k]      = uint8_t(c);
            end_flag         = (c == '\0');
        }
        uint64_t word = 0;
        std::memcpy(&word, byte_arr, sizeof(word));
        pub._name_arr[w].store(word, std::memory_order_relaxed);
    }
    // Even again; the release order makes the fields visible to a reader that sees this count.
    pub._seq.store(seq + 2, std::memory_order_release);
}

void SampleBanker::read_osc(int osc, OscView& view) const noexcept
{
    view = OscView();
    if (!is_osc(osc)) { return; }
    const Published& pub = _pub_arr[size_t(osc)];
    for (;;)
    {
        const uint32_t seq = pub._seq.load(std::memory_order_acquire);
        if ((seq & 1) != 0)
        {
            std::this_thread::yield();
            continue;
        }
        view._active_flag = pub._active_flag.load(std::memory_order_relaxed);
        view._id          = pub._id.load(std::memory_order_relaxed);
        bool end_flag     = false;
        // A copy that mixes two names may show no terminator; the word count still bounds the
        // loop, and the check below discards the copy.
        for (size_t w = 0; w < Published::NBR_WORDS && !end_flag; ++w)
        {
            const uint64_t word = pub._name_arr[w].load(std::memory_order_relaxed);
            std::memcpy(view._name_0 + w * 8, &word, sizeof(word));
            end_flag = (std::memchr(view._name_0 + w * 8, '\0', 8) != nullptr);
        }
        // Keeps the field reads ahead of the second look at the count; an unchanged count means no
        // publication overlapped them.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (pub._seq.load(std::memory_order_relaxed) == seq) { break; }
    }
    view._name_0[NAME_SIZE - 1] = '\0';
}

const char* SampleBanker::get_sample_name(int osc) const noexcept
{
    return (_dsp_ptr != nullptr) ? _dsp_ptr->sb_get_osc_sample_name(osc) : nullptr;
}
