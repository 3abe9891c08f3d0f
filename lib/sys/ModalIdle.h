#pragma once

#include <functional>

namespace sys
{

// What keeps running while a modal loop (a pop-up menu, a message box, a file dialog) holds the
// GUI thread: the editor window's timers and drawing, the host adapter's idle. Modal loops call
// run_modal_idle between their waits, about every 1/60 s. A hook that starts a modal loop of its
// own is not called again from inside it. [gui]
using ModalIdleFct = std::function<void()>;

// Answers an id for remove_modal_idle; never 0.
int  add_modal_idle(ModalIdleFct fct);
void remove_modal_idle(int id) noexcept;
// Calls every hook, in the order they were added.
void run_modal_idle();

// The longest wait of a modal loop between two idle calls, in seconds.
constexpr double MODAL_IDLE_PERIOD_S = 1.0 / 60;

// Held by a modal loop while it runs. Meanwhile the user's clicks, moves, wheel turns and keys
// given to the process's other windows are dropped: kept for the loop's end, they would act on
// controls the user saw do nothing. Exposures, timers and closes are served as before. Nests.
// [gui]
class ModalLoopScope
{
public:
    ModalLoopScope() noexcept;
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&)            = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};
bool is_modal_loop_running() noexcept;

}  // namespace sys
