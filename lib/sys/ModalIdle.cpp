/*
 * Keeps the idle hooks and the number of open modal loops for the whole process. Hooks are run in
 * the order they were added and removed by the id they were given. Nothing is locked, so all calls
 * must come from one thread.
 */
#include "sys/ModalIdle.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sys
{

namespace
{

struct Hook
{
    int          id;
    ModalIdleFct fct;
};

std::vector<Hook>& use_hooks()
{
    // Built on first use, so hooks can be added during static initialisation elsewhere.
    static std::vector<Hook> hook_arr;
    return hook_arr;
}

int  last_id      = 0;
bool running_flag = false;
// A count, not a flag: when an inner loop ends, the outer one still counts as running.
int  modal_depth  = 0;

}  // namespace

ModalLoopScope::ModalLoopScope() noexcept { ++modal_depth; }

ModalLoopScope::~ModalLoopScope() { --modal_depth; }

bool is_modal_loop_running() noexcept { return modal_depth > 0; }

int add_modal_idle(ModalIdleFct fct)
{
    ++last_id;
    if (last_id <= 0) { last_id = 1; }
    use_hooks().push_back(Hook{last_id, std::move(fct)});
    return last_id;
}

void remove_modal_idle(int id) noexcept
{
    std::erase_if(use_hooks(), [id](const Hook& h) { return h.id == id; });
}

void run_modal_idle()
{
    // A hook may open a modal loop that calls this again; the inner call does nothing.
    if (running_flag) { return; }
    running_flag = true;
    // A hook may add or remove hooks: the ids are taken first and looked up one by one.
    std::vector<int> id_arr;
    for (const Hook& h : use_hooks()) { id_arr.push_back(h.id); }
    for (int id : id_arr)
    {
        auto& hook_arr = use_hooks();
        auto  it       = std::find_if(hook_arr.begin(), hook_arr.end(),
                                      [id](const Hook& h) { return h.id == id; });
        if (it == hook_arr.end() || !it->fct) { continue; }
        ModalIdleFct fct = it->fct;  // the hook may remove itself
        try
        {
            fct();
        }
        catch (...)
        {
            // Without this reset no hook would ever run again.
            running_flag = false;
            throw;
        }
    }
    running_flag = false;
}

}  // namespace sys
