/*
 * Builds the Linux dialog implementation with a reference to the selector and forwards the
 * blocking request to it.
 */
#include "sys/DirectorySelector.h"

#include "sys/linux/DirectorySelectorImpl.h"

namespace sys
{

DirectorySelector::DirectorySelector() : _impl_ptr(std::make_unique<DirectorySelectorImpl>(*this))
{
}

DirectorySelector::~DirectorySelector() = default;

int DirectorySelector::select_directory() { return _impl_ptr->select_directory(); }

}  // namespace sys
