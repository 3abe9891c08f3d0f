#pragma once

#include "basic/bkgload/BkgLoadObjInterface.h"

namespace dsp
{

// What the DSP side asks the sample loader for: the key under which the loader keeps the
// sample, the file and the channel to read. Copied by the sample factory.
class SplLoadObjInfo : public basic::BkgLoadObjInfoInterface
{
public:
    static constexpr long PATH_SIZE = 1024;

    // Longer paths are cut to PATH_SIZE - 1 characters.
    void        set_info(long key, const char* path_0, int chn) noexcept;
    const char* get_pathname() const noexcept { return _path; }
    int         get_chn_info() const noexcept { return _chn; }

protected:
    long do_get_key() const override { return _key; }

private:
    char _path[PATH_SIZE] = {};
    long _key             = 0;
    int  _chn             = -1;
};

}  // namespace dsp
