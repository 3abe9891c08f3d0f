/*
 * Forwards both blocking requests to one Linux implementation, which holds the dialog work; only
 * the mode differs.
 */
#include "sys/FileSelector.h"

#include "sys/linux/FileSelectorImpl.h"

#include <algorithm>

namespace sys
{

FileSelector::FileSelector() : _impl_ptr(std::make_unique<FileSelectorImpl>(*this)) {}

FileSelector::~FileSelector() = default;

void FileSelector::set_filter_list(const std::vector<Filter>& filter_list)
{
    _filter_list   = filter_list;
    // Index 4 with three new filters becomes 2, and an empty list turns 0 into -1. A negative
    // index is not raised.
    _active_filter = std::min(_active_filter, int(_filter_list.size()) - 1);
}

int FileSelector::select_file_for_opening()
{
    return _impl_ptr->select_file(FileSelectorImpl::Mode_OPEN);
}

int FileSelector::select_file_for_saving()
{
    return _impl_ptr->select_file(FileSelectorImpl::Mode_SAVE);
}

}  // namespace sys
