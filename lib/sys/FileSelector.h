#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sys
{

class FileSelectorImpl;

// Asks the user for a file to open or a name to save under. Blocks until the dialog closes;
// results: 0 chosen (get_filename() holds the path), 1 cancelled, -1 no valid reply.
// The stored name changes only on success. [gui]
class FileSelector
{
public:
    class Filter
    {
    public:
        std::string _name;     // display name, e.g. "All files"
        std::string _pattern;  // one pattern or a comma-separated list, e.g. "*.wav,*.aif"
    };

    FileSelector();
    virtual ~FileSelector();
    FileSelector(const FileSelector&)            = delete;
    FileSelector& operator=(const FileSelector&) = delete;

    void               set_title(const std::string& title) { _title = title; }
    const std::string& get_title() const noexcept { return _title; }
    void               set_filename(const std::string& filename) { _filename = filename; }
    const std::string& get_filename() const noexcept { return _filename; }

    // The active index is brought back inside the new list.
    void                       set_filter_list(const std::vector<Filter>& filter_list);
    const std::vector<Filter>& get_filter_list() const noexcept { return _filter_list; }
    void                       set_active_filter(int index) noexcept { _active_filter = index; }
    int                        get_active_filter() const noexcept { return _active_filter; }

    int select_file_for_opening();
    int select_file_for_saving();

private:
    std::string                       _filename;
    int                               _active_filter = 0;
    std::vector<Filter>               _filter_list{Filter{"All files", "*.*"}};
    std::string                       _title;
    std::unique_ptr<FileSelectorImpl> _impl_ptr;
};

}  // namespace sys
