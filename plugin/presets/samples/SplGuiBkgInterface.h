#pragma once

// The background part's sample folders and sample ids, for the editor, the bank-file loader
// and the DSP object at start-up. Paths in portable form. [gui]
class SplGuiBkgInterface
{
public:
    virtual ~SplGuiBkgInterface() = default;

    void add_search_path(const char* path_0) { do_add_search_path(path_0); }
    void set_preset_path(int index, const char* path_0) { do_set_preset_path(index, path_0); }
    // Throws std::runtime_error when no id is left.
    long make_key(const char* path_0, int chn) { return do_make_key(path_0, chn); }
    void update_path(long id, const char* path_0, int chn) { do_update_path(id, path_0, chn); }

protected:
    virtual void do_add_search_path(const char* path_0)               = 0;
    virtual void do_set_preset_path(int index, const char* path_0)    = 0;
    virtual long do_make_key(const char* path_0, int chn)             = 0;
    virtual void do_update_path(long id, const char* path_0, int chn) = 0;
};
