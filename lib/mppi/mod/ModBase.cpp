#include "mppi/mod/ModBase.h"

#include <atomic>

namespace mppi
{

namespace
{
// Elements may be built by several plug-in instances at once on different threads.
std::atomic<int> next_id{0};
}  // namespace

ModBase::ModBase() : _id(generate_id()) {}

ModBase::ModBase(const std::string& name) : _name(name), _id(generate_id()) {}

int ModBase::generate_id() noexcept { return next_id.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace mppi
