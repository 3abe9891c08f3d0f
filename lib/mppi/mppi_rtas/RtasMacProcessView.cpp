// The process's editor view inside the host's plug-in view: creating it, attaching the editor
// to the host window and detaching it, the window's events and the host's idle time. Main thread
// only.
#include "mppi/core/iface/GuiInterface.h"
#include "mppi/gui/setup/GuiSetupInterface.h"
#include "mppi/gui/setup/SetupMLRtasShowAuto.h"
#include "mppi/gui/setup/SetupMgr.h"
#include "mppi/mppi_rtas/CBigOneControl.h"
#include "mppi/mppi_rtas/RtasLog.h"
#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "pengui/win/RenderingBufferMachO.h"
#include "pengui/win/WindowMachO.h"
#include "rtas/CPlugInView.h"
#include "rtas/CProcessGroup.h"
#include "sys/fnc.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace mppi
{

namespace
{
// Seconds between two timer calls, about 16.7 ms.
constexpr double VIEW_IDLE_PERIOD_S = 1.0 / 60;
// Contains the name under which the group's Initialize registers CreateCBigOneControl, so the two
// must change together.
const char       BIG_ONE_VIEW[]     = "!CBigOneControl[('NoID')]";
}  // namespace

// The caller owns the returned view, and null means an exception was caught. _view_ptr only points
// into that view; it is null if AddView2 gives something other than a CBigOneControl, and
// SetViewPort then attaches no editor.
CPlugInView* RtasMacProcess::CreateCPlugInView()
{
    rtas_log::info("RtasMacProcess::CreateCPlugInView");
    std::unique_ptr<CNoResourceView> view;
    try
    {
        view = std::make_unique<CNoResourceView>();
        rtas_log::info("CNoResourceView created : %1%", static_cast<const void*>(view.get()));
        view->SetSize(_view_width, _view_height);
        _view_ptr = dynamic_cast<CBigOneControl*>(
            view->AddView2(BIG_ONE_VIEW, 0, 0, _view_width, _view_height, 1));
        rtas_log::info("width : %1% - height : %2% - _view_ptr : %3%", _view_width,
                       _view_height, static_cast<const void*>(_view_ptr));
        return view.release();
    }
    catch (...)
    {
        rtas_log::error("RtasWinProcess::CreateCPlugInView : an exception occured");
        _view_ptr = nullptr;  // the view owns it and goes with it
        return nullptr;
    }
}

// Stops the callbacks that were installed with this process as their user data. Each reference is
// cleared once removed, so a second call does nothing.
void RtasMacProcess::remove_view_handlers() noexcept
{
    if (_view_timer != nullptr)
    {
        RemoveEventLoopTimer(_view_timer);
        _view_timer = nullptr;
    }
    if (_view_evt_handler != nullptr)
    {
        RemoveEventHandler(_view_evt_handler);
        _view_evt_handler = nullptr;
    }
}

// A port attaches the editor and null detaches it; the base class is told first in both cases.
// Attaching needs the control made by CreateCPlugInView, and without it only the base call takes
// effect.
void RtasMacProcess::SetViewPort(OpaqueGrafPtr* port)
{
    rtas_log::run_guarded(
        "RtasMacProcess::SetViewPort exception : %1%",
        "RtasMacProcess::SetViewPort unkown exception",
        [&]
        {
            rtas_log::info("RtasMacProcess::SetViewPort begin");
            rtas_log::info("RtasMacProcess::SetViewPort CEffectProcess::SetViewPort");
            CProcess::SetViewPort(port);
            if (port != nullptr)
            {
                rtas_log::info("RtasMacProcess::SetViewPort port non null");
                if (_view_ptr != nullptr)
                {
                    // A second port without null between: the first pair would call on.
                    remove_view_handlers();
                    _view_ptr->set_win_ptr(_win_ptr);
                    _win_ref = GetWindowFromPort(port);
                    rtas_log::info("_win_tr : %1%", static_cast<const void*>(&_win_ptr));
                    std::vector<EventTypeSpec> type_arr;
                    // Without an editor window the list stays empty, and the handler is installed
                    // for no event types.
                    if (_win_ptr != nullptr)
                    {
                        int         nbr      = 0;
                        const auto* handled_arr = _win_ptr->get_handled_event_arr(nbr);
                        for (int i = 0; i < nbr; ++i)
                        {
                            type_arr.push_back({handled_arr[i].ev_class, handled_arr[i].kind});
                        }
                    }
                    rtas_log::info("InstallEventHandler");
                    // The callbacks get this as a raw pointer, so the handler and the timer must
                    // be removed before the process goes away. The references stored here are what
                    // remove_view_handlers works from.
                    InstallEventHandler(GetWindowEventTarget(_win_ref), &event_handler_proc,
                                        uint32_t(type_arr.size()), type_arr.data(), this,
                                        &_view_evt_handler);
                    rtas_log::info("InstallEventLoopTimer");
                    // The delay of 0 makes the first tick due at once; later ones follow at the
                    // idle period.
                    InstallEventLoopTimer(GetCurrentEventLoop(), 0, VIEW_IDLE_PERIOD_S,
                                          &idle_proc, this, &_view_timer);
                    if (_win_ptr != nullptr && _gui_ptr != nullptr)
                    {
                        Rect bounds;
                        GetPortBounds(port, &bounds);
                        // The port's corner is negated: a port with left 10 and top 20 gives an
                        // offset of -10, -20.
                        _win_ptr->set_offset(-bounds.left, -bounds.top);
                        if (_win_ptr->get_rd_ptr() != nullptr)
                        {
                            _win_ptr->get_rd_ptr()->set_offset(0, 0);
                        }
                        rtas_log::info("gui_ptr->open ...");
                        _gui_ptr->open((_win_ref != nullptr) ? _win_ref->host_window_ptr
                                                             : nullptr);
                        rtas_log::info("_win_ptr->idle");
                        _win_ptr->idle();
                        rtas_log::info("done");
                    }
                }
            }
            else
            {
                // Goes before the close, so no event or timer tick is delivered to an editor that
                // is shutting down.
                remove_view_handlers();
                if (_gui_ptr != nullptr) { _gui_ptr->close(); }
            }
            rtas_log::info("RtasMacProcess::SetViewPort end");
        });
}

// Returns 0 only when the editor window took the event; eventNotHandledErr lets the event loop
// pass it on to other handlers. The function is noexcept, so an exception getting past these
// catches would end the host process, and each one is logged and answered as not handled.
OSStatus RtasMacProcess::event_handler_proc(EventHandlerCallRef, EventRef evt,
                                            void* user_data_ptr) noexcept
{
    try
    {
        const uint32_t ev_class = GetEventClass(evt);
        const uint32_t kind     = GetEventKind(evt);
        // Drawing and bounds changes are turned away before the window layer sees them, even if
        // they are in its list of handled events.
        if (ev_class == pengui::PlatformEvent::CLASS_WINDOW &&
            (kind == pengui::PlatformEvent::WINDOW_DRAW_CONTENT ||
             kind == pengui::PlatformEvent::WINDOW_BOUNDS_CHANGED))
        {
            return eventNotHandledErr;
        }
        auto* proc_ptr = static_cast<RtasMacProcess*>(user_data_ptr);
        if (proc_ptr == nullptr || proc_ptr->_win_ptr == nullptr || evt == nullptr)
        {
            return eventNotHandledErr;
        }
        return (proc_ptr->_win_ptr->handle_event(evt->platform_event) != 0) ? 0
                                                                            : eventNotHandledErr;
    }
    catch (const std::runtime_error& e)
    {
        rtas_log::error("runtime_error catched in AUPlugInView::event_handler_proc : '%1%'",
                        e.what());
    }
    catch (const std::bad_alloc&)
    {
        rtas_log::error("bad_alloc catched in AUPlugInView::event_handler_proc.");
    }
    catch (...)
    {
        rtas_log::error("Unknow exception catched in AUPlugInView::event_handler_proc.");
    }
    return eventNotHandledErr;
}

// The event loop's turn for the editor's timers: the window layer keeps them itself and fires
// those due, so drags glide, meters move and the editor's fast and slow ticks run while the
// host's view is attached.
void RtasMacProcess::idle_proc(EventLoopTimerRef, void* user_data_ptr) noexcept
{
    try
    {
        auto* proc_ptr = static_cast<RtasMacProcess*>(user_data_ptr);
        if (proc_ptr != nullptr && proc_ptr->_win_ptr != nullptr)
        {
            proc_ptr->_win_ptr->fire_due_timers(sys::get_time_stamp());
        }
    }
    catch (...)
    {
        // The next tick comes; nothing of it may reach the host.
    }
}

// The host's idle call: the base class first, then the editor window, then the control inside the
// host view. Each of the last two is skipped while its pointer is null, so this also works with no
// editor attached.
void RtasMacProcess::DoTokenIdle()
{
    try
    {
        CProcess::DoTokenIdle();
        if (_win_ptr != nullptr) { _win_ptr->idle(); }
        if (_view_ptr != nullptr)
        {
            // The control's idle runs with the plug-in's own resource file current, and the
            // previous one is put back for the host afterwards.
            const short prev_rsc = CProcessGroup::UseResourceFile();
            _view_ptr->DoIdle(nullptr);
            CProcessGroup::RestoreResourceFile(prev_rsc);
        }
    }
    catch (...)
    {
        // Idle time comes again; nothing of it may reach the host.
    }
}

// Gives the editor window an idle turn before the base class updates the control; the result is
// the base class's alone. Unlike DoTokenIdle, it lets exceptions through to the caller.
ComponentResult RtasMacProcess::UpdateControlGraphic(long index, long value)
{
    if (_win_ptr != nullptr) { _win_ptr->idle(); }
    return CProcess::UpdateControlGraphic(index, value);
}

void RtasMacProcess::show_rtas_menu()
{
    // The cast gives null both for an editor without the setup interface and when there is no
    // editor at all, so either case ends in the warning.
    auto* setup_ptr = dynamic_cast<GuiSetupInterface*>(_gui_ptr);
    if (setup_ptr == nullptr)
    {
        rtas_log::write(zel::zdbg::Debugger::Level_WARNING,
                        "Warning : Gui class does not inherit from GuiSetupInterface ...");
        return;
    }
    rtas_log::info("show rtas menu ...");
    SetupMgr& mgr = setup_ptr->use_setup_mgr();
    // Set before update_gui, so the setup line refreshes with the menu flag already on.
    mgr.show_rtas_menu(true);
    SetupMLRtasShowAuto line;
    // The line object lives only for this call and has to know its manager before it can update
    // the editor.
    line.set_setup_mgr(mgr);
    line.update_gui();
}

}  // namespace mppi
