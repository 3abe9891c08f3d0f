#include "mppi/gui/setup/SetupMLAbout.h"

#include "basic/LocaleC.h"
#include "mppi/core/iface/DspInterface.h"
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/core/iface/HostGuiInterface.h"
#include "mppi/core/iface/PropertyName.h"
#include "mppi/gui/setup/SetupMgr.h"
#include "mppi/gui/setup/WebSiteJumpInterface.h"
#include "sys/SimpleMessageBox.h"
#include "zel/svnrev/SvnRev.h"

namespace mppi
{

const char SetupMLAbout::TITLE_0[] = "About...";

SetupMLAbout::SetupMLAbout()
    : _copyright_txt(std::string("Copyright (c) Vantrel - ") +
                     WebSiteJumpInterface::MAKER_WEB_SERVER_0)
{
}

std::string SetupMLAbout::make_text() const
{
    SetupMgr&     mgr     = use_setup_mgr();
    DspInterface* dsp_ptr = mgr.use_gui().get_dsp();
    std::string   txt;
    double        version = 0;
    // Without a DSP part the name stays empty and the version prints as 0.00.
    if (dsp_ptr != nullptr)
    {
        txt     = dsp_ptr->get_string_property(prop::PLUGIN_NAME);
        version = dsp_ptr->get_property(prop::PLUGIN_VERSION);
    }
    char version_0[128];
    // Version 1.2 at revision 345 reads 1.20.345.
    basic::snprintf_c(version_0, sizeof(version_0), "\nVersion  %.2lf.%ld\n\n", version,
                      zel::svnrev::SvnRev::use_instance().get_rev_nbr());
    txt += version_0;
    txt += _copyright_txt;
    txt += "\n\n";
    // An empty custom text is skipped along with its blank line, leaving no gap before the host's
    // information.
    if (!_custom_txt.empty())
    {
        txt += _custom_txt;
        txt += "\n\n";
    }
    txt += mgr.use_host_gui().get_string_property(prop::INTERFACE_INFO);
    return txt;
}

int SetupMLAbout::do_act()
{
    sys::SimpleMessageBox box;
    box.ask(TITLE_0, make_text(), sys::SimpleMessageBox::Type_OK, 0);
    return 0;
}

}  // namespace mppi
