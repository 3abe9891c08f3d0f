#pragma once

#include <string>

// Where else a sample file may be: asked by a sample loading object whose file did not open.
// [bkg]
class SplPathTweakerInterface
{
public:
    virtual ~SplPathTweakerInterface() = default;

    // Candidate number index (0 first) for the file named by path, into path; false when there
    // is no such candidate (path then unchanged).
    bool tweak_path(std::string& path, const int& index) { return do_tweak_path(path, index); }

protected:
    virtual bool do_tweak_path(std::string& path, const int& index) = 0;
};
