// Copy and paste of a main parameter's LFO and envelope settings through the controls of its
// panels, on the editor's master manager and the real DSP part.
#include "../EditorRig.h"

#include "editor/panes/main/ZdmMainParamMgr.h"
#include "editor/sections/CopyPasteModulation.h"

#include "basic/SharedPtr.h"
#include "mppi/core/iface/MasterMgr2.h"
#include "mppi/gui/copy/CopyCtrlListener.h"
#include "mppi/gui/panel/ModParamMgr.h"
#include "mppi/gui/copy/PasteCtrlListener.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "pengui/ctrl/pot/Knob.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace tvx::test
{
namespace
{

// Entries run through both panels in one numbering that the clipboard's get_entry shares: an LFO
// slot is its own entry, and envelope slot s is entry NBR_LFO + s.
constexpr int NBR_LFO  = mppi::LfoParamMgr::NBR_SLOTS;
constexpr int NBR_ADSR = mppi::AdsrParamMgr::NBR_SLOTS;

// The panels of one main parameter i as the panes bind them: LFO slots 0 to 5 to i+1 .. i+6,
// envelope slots 0 and 2 to 7 to i+7 .. i+13. Slots named in skip get no listener; slots named in
// bare get a listener without a control.
struct ModPanel
{
    ZdmMainParamMgr                                                _mgr;
    std::array<basic::SharedPtr<pengui::Knob>, NBR_LFO + NBR_ADSR> _knob_arr;

    // Each slot gets its index, then its control, then its listener, and associate_param comes
    // last, once all slots are filled. A bare slot gets index -1, and its knob is created but
    // never handed to the manager.
    ModPanel(EditorRig& r, int main, std::set<int> skip = {}, std::set<int> bare = {})
    {
        _mgr.set_master_mgr_ptr(&r.gui().use_master_mgr());
        _mgr.set_index(main);
        for (int entry = 0; entry < NBR_LFO + NBR_ADSR; ++entry)
        {
            const int index = index_of(main, entry);
            // Unbound and skipped entries leave their place in _knob_arr empty.
            if (index < 0 || skip.count(entry) > 0) { continue; }
            basic::SharedPtr<mppi::NumParamListenerBase> listener(new mppi::ModParamCtrlListener);
            _knob_arr[size_t(entry)] = basic::SharedPtr<pengui::Knob>(new pengui::Knob);
            const bool ctrl_flag     = bare.count(entry) == 0;
            if (entry < NBR_LFO)
            {
                _mgr.use_lfo_mgr().set_index(entry, ctrl_flag ? index : -1);
                if (ctrl_flag) { _mgr.use_lfo_mgr().set_ctrl(entry, _knob_arr[size_t(entry)]); }
                _mgr.use_lfo_mgr().set_ctrl_listener(entry, listener);
            }
            else
            {
                const int slot = entry - NBR_LFO;
                _mgr.use_adsr_mgr().set_index(slot, ctrl_flag ? index : -1);
                if (ctrl_flag) { _mgr.use_adsr_mgr().set_ctrl(slot, _knob_arr[size_t(entry)]); }
                _mgr.use_adsr_mgr().set_ctrl_listener(slot, listener);
            }
        }
        _mgr.associate_param();
    }

    // The parameter index of an entry, -1 for the slots no pane binds.
    static int index_of(int main, int entry)
    {
        if (entry < 6) { return main + 1 + entry; }
        if (entry < NBR_LFO) { return -1; }
        const int slot = entry - NBR_LFO;
        if (slot == mppi::AdsrParamMgr::SPARE) { return -1; }
        // The envelope slots after the spare one close the gap it leaves. With main 1, slot 0
        // gives 8, slot 2 gives 9 and slot 3 gives 10.
        return main + 7 + ((slot == 0) ? 0 : slot - 1);
    }

    // Valid only for a bound entry that was not skipped; for others there is no knob to
    // dereference.
    pengui::Knob& knob(int entry) { return *_knob_arr[size_t(entry)]; }
};

struct ClipRig
{
    EditorRig            _r;
    // Refers into _r, so _r has to stay declared before it. Panels take a pointer to the rig's
    // master manager and are therefore declared after the ClipRig in each test, which destroys
    // them first.
    CopyPasteModulation& _clip = _r.data()._copy_paste;

    ClipRig() { _clip.set_master_mgr(_r.gui().use_master_mgr()); }

    // Copy and paste take no panel argument: they act on whichever manager is current in the
    // master. Null leaves no panel selected.
    void select(mppi::NumParamMgrInterface2* mgr_ptr)
    {
        _r.gui().use_master_mgr().set_current_mgr_ptr(mgr_ptr);
    }
    float param(int index) { return _r.dsp().get_param_ref(index).get_val(); }
};

TEST(CopyPasteModulation, PasteBeforeAnyCopyChangesNothing)
{
    ClipRig  c;
    ModPanel a(c._r, 1);
    c.select(&a._mgr);
    a.knob(1).set_val_user(0.3, 200);
    // Counted after the knob edit, so that only a write made by the paste could change the number.
    const size_t nbr_writes = c._r.host()._pi_write_arr.size();
    c._clip.paste();
    EXPECT_EQ(c._r.host()._pi_write_arr.size(), nbr_writes);
    EXPECT_DOUBLE_EQ(a.knob(1).get_val(), 0.3);
    for (int e = 0; e < CopyPasteModulation::NBR_ENTRIES; ++e)
    {
        EXPECT_FALSE(c._clip.get_entry(e).valid_flag) << e;
    }
}

TEST(CopyPasteModulation, PasteRestoresAMovedControlAndItsSubParameterAsAUserEdit)
{
    ClipRig  c;
    ModPanel a(c._r, 1);
    c.select(&a._mgr);
    a.knob(1).set_val_user(0.25, 200);  // LFO amount
    a.knob(NBR_LFO + 3).set_val_user(0.6, 200);
    c._clip.copy();
    for (int e = 0; e < CopyPasteModulation::NBR_ENTRIES; ++e)
    {
        // The range check comes first because index_of returns a non-negative number for entries
        // past the last envelope slot too, which would then pass for bound.
        const bool bound_flag = e < NBR_LFO + NBR_ADSR && ModPanel::index_of(1, e) >= 0;
        EXPECT_EQ(c._clip.get_entry(e).valid_flag, bound_flag) << e;
    }
    EXPECT_FLOAT_EQ(c._clip.get_entry(1).value, 0.25f);

    a.knob(1).set_val_user(0.9, 200);
    a.knob(NBR_LFO + 3).set_val_user(0.1, 200);
    // Entry 1 of main parameter 1 is index 1 + 1 + 1 = 3. This confirms that the move to 0.9
    // reached the DSP part, so the 0.25 found there later must come from the paste.
    EXPECT_FLOAT_EQ(c.param(3), 0.9f);
    // Drops the writes of the knob moves above, leaving only those of the paste to be examined.
    c._r.host()._pi_write_arr.clear();
    c._r._clock.advance(1.0);  // older holds do not matter
    c._clip.paste();

    EXPECT_FLOAT_EQ(float(a.knob(1).get_val()), 0.25f);
    EXPECT_FLOAT_EQ(c.param(3), 0.25f);
    EXPECT_FLOAT_EQ(float(a.knob(NBR_LFO + 3).get_val()), 0.6f);
    EXPECT_FLOAT_EQ(c.param(ModPanel::index_of(1, NBR_LFO + 3)), 0.6f);
    // One user edit per bound slot.
    std::set<long> written;
    for (const ParamCall& w : c._r.host()._pi_write_arr)
    {
        // 200 is the priority the knob edits in these tests use, so a pasted value reaches the
        // host with the same rank as a move by the user.
        EXPECT_EQ(w._priority, 200) << w._index;
        written.insert(w._index);
    }
    EXPECT_EQ(written.count(3), 1u);
    EXPECT_EQ(written.count(ModPanel::index_of(1, NBR_LFO + 3)), 1u);
}

TEST(CopyPasteModulation, SlotsWithoutListenerOrControlAreInvalidAndSkipped)
{
    ClipRig  c;
    ModPanel a(c._r, 1, {4}, {5});  // no listener in LFO slot 4, no control in slot 5
    // Panel a covers parameters 2 to 14 and panel b 16 to 28. The ranges do not overlap, so a
    // value found in b can only have come through the clipboard.
    ModPanel b(c._r, 15);
    // Each slot gets a different value, 0.1 to 0.4, so a paste into the wrong slot would show.
    for (int e : {0, 1, 2, 3}) { a.knob(e).set_val_user(0.1 * (e + 1), 200); }
    c.select(&a._mgr);
    c._clip.copy();
    EXPECT_FALSE(c._clip.get_entry(4).valid_flag);
    EXPECT_FALSE(c._clip.get_entry(5).valid_flag);

    b.knob(4).set_val_user(0.77, 200);
    b.knob(5).set_val_user(0.66, 200);
    c.select(&b._mgr);
    c._clip.paste();
    for (int e : {0, 1, 2, 3})
    {
        // The tolerance covers the float precision of a pasted value: 0.1 as a double is not
        // exactly representable as a float.
        EXPECT_NEAR(b.knob(e).get_val(), 0.1 * (e + 1), 1e-6) << e;
        EXPECT_NEAR(c.param(ModPanel::index_of(15, e)), 0.1 * (e + 1), 1e-6) << e;
    }
    // Compared as an exact double, since an invalid entry must leave the knob untouched.
    EXPECT_DOUBLE_EQ(b.knob(4).get_val(), 0.77);
    EXPECT_DOUBLE_EQ(b.knob(5).get_val(), 0.66);

    // Back from b, which has every slot: now a's missing slots are skipped on paste.
    c._clip.copy();
    // A new copy replaces the whole state of an entry: slot 4 was invalid after the copy from a
    // and is valid now.
    EXPECT_TRUE(c._clip.get_entry(4).valid_flag);
    c.select(&a._mgr);
    c._clip.paste();
    // The clipboard holds a valid value for slot 5 here, yet the paste must leave that slot's
    // listener without a control.
    EXPECT_EQ(a._mgr.use_lfo_mgr().use_sub_mgr(5).use_ctrl_listener_ptr()->has_ci(), false);
}

TEST(CopyPasteModulation, NoPanelOrAnotherKindOfManagerDoesNothing)
{
    ClipRig             c;
    ModPanel            a(c._r, 1);
    // A manager of a different class from the panels' ZdmMainParamMgr, to be ignored just like a
    // null pointer.
    mppi::ModParamMgr   other;
    CopyPasteModulation lone;  // no master at all
    a.knob(0).set_val_user(0.4, 200);
    c.select(&a._mgr);
    lone.copy();
    for (mppi::NumParamMgrInterface2* mgr_ptr : {static_cast<mppi::NumParamMgrInterface2*>(nullptr),
                                                 static_cast<mppi::NumParamMgrInterface2*>(&other)})
    {
        c.select(mgr_ptr);
        c._clip.copy();
        EXPECT_FALSE(c._clip.get_entry(0).valid_flag);
    }
    // Puts a valid 0.4 on the clipboard. Without it the pastes below would have nothing to write,
    // and the unchanged 0.8 would prove nothing about the selected manager.
    c.select(&a._mgr);
    c._clip.copy();
    a.knob(0).set_val_user(0.8, 200);
    for (mppi::NumParamMgrInterface2* mgr_ptr : {static_cast<mppi::NumParamMgrInterface2*>(nullptr),
                                                 static_cast<mppi::NumParamMgrInterface2*>(&other)})
    {
        c.select(mgr_ptr);
        c._clip.paste();
        EXPECT_DOUBLE_EQ(a.knob(0).get_val(), 0.8);
    }
    c.select(&a._mgr);
    // Panel a is current again, but this object was never given a master manager and so cannot
    // reach it.
    lone.paste();
    EXPECT_DOUBLE_EQ(a.knob(0).get_val(), 0.8);
}

TEST(CopyPasteModulation, EditorHoldsTheClipboardAndItsListenersUnwired)
{
    ClipRig            c;
    ZDMalvarinGuiData& d = c._r.data();
    // Both listeners start without a clipboard; set_copy_paste below supplies it.
    EXPECT_EQ(d._copy_listener.use_copy_paste(), nullptr);
    EXPECT_EQ(d._paste_listener.use_copy_paste(), nullptr);
    EXPECT_EQ(d._edit.use_copy_pb().get_nbr_listeners(), 0);
    EXPECT_EQ(d._edit.use_paste_pb().get_nbr_listeners(), 0);

    // An edition with panels wires them; then only event 0 copies or pastes.
    ModPanel a(c._r, 1);
    c.select(&a._mgr);
    d._copy_listener.set_copy_paste(d._copy_paste);
    d._paste_listener.set_copy_paste(d._copy_paste);
    a.knob(2).set_val_user(0.35, 200);
    d._copy_listener.send_custom_event(1, nullptr);
    EXPECT_FALSE(c._clip.get_entry(2).valid_flag);
    d._copy_listener.send_custom_event(0, nullptr);
    EXPECT_TRUE(c._clip.get_entry(2).valid_flag);
    a.knob(2).set_val_user(0.95, 200);
    d._paste_listener.send_custom_event(2, nullptr);
    // Event 2 has left the later value in place, although the clipboard already holds 0.35 from
    // the copy.
    EXPECT_DOUBLE_EQ(a.knob(2).get_val(), 0.95);
    d._paste_listener.send_custom_event(0, nullptr);
    EXPECT_NEAR(a.knob(2).get_val(), 0.35, 1e-6);
}

}  // namespace
}  // namespace tvx::test
