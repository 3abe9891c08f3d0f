#pragma once

#include "../EditorRig.h"

#include "editor/sections/GuiOscilloMgr.h"
#include "engine/voice/param/FullZdmParamBase.h"

#include "mppi/param/NormalizedParamInterface.h"
#include "sys/PersistentKeyList.h"

#include <string>

namespace tvx::test
{

// The editor on the real DSP part with its scope manager; parameter 1 is a synthesis parameter
// with its own LFO (period 2, amount 3) and envelope (amount 8).
struct ScopeRig
{
    static constexpr int PARAM = 1;

    EditorRig _r;

    explicit ScopeRig(EditorRig::Stage stage = EditorRig::Stage_BUILT) : _r(stage) {}

    GuiOscilloMgr&        mgr() { return _r.gui().use_oscillo_mgr(); }
    FullZdmParamBase&     full() { return *_r.dsp().get_zdm_param(&_r.dsp().get_param_ref(PARAM)); }
    GuiOscilloMgr::Scope& scope(GuiOscilloMgr::ScopeIndex k) { return mgr().use_scope(k); }
    std::string           pref_path() { return _r.dsp().get_pref_path(); }

    // Renders nbr blocks of 64 samples.
    void render(int nbr)
    {
        for (int i = 0; i < nbr; ++i) { _r._rig.render(64); }
    }

    void set_key(const std::string& txt)
    {
        sys::PersistentKeyList keys(pref_path(), true);
        keys.set_key(GuiOscilloMgr::_key_display_0, txt);
    }
    // "<missing>" when the key is not there.
    std::string get_key()
    {
        sys::PersistentKeyList keys(pref_path(), true);
        std::string            txt;
        return (keys.get_key(GuiOscilloMgr::_key_display_0, txt) == 0) ? txt : "<missing>";
    }

    // Every pixel the scope shows has the fill colour.
    bool is_blank(GuiOscilloMgr::ScopeIndex k)
    {
        GuiOscilloMgr::Scope::Display&    d    = scope(k).use_disp_tpl();
        pengui::RenderingBufferInterface& back = d.use_back_buffer();
        const pengui::AlphaRGB            fill{GuiOscilloMgr::OSCILLO_FILL_COLOR_B,
                                    GuiOscilloMgr::OSCILLO_FILL_COLOR_G,
                                    GuiOscilloMgr::OSCILLO_FILL_COLOR_R, 0};
        const int                         stride = back.get_size().x;
        for (int y = 0; y < d.get_size().y; ++y)
        {
            for (int x = 0; x < stride; ++x)
            {
                if (!(back.get_data_ptr()[(y - d.get_margin().y1) * stride + x] == fill))
                {
                    return false;
                }
            }
        }
        return true;
    }
};

}  // namespace tvx::test
