#pragma once

#include "zel/util/SingletonBase.h"

#include <string>

namespace zel::svnrev
{

// The build's revision number, read once from the revision keyword text compiled in.
class SvnRev : public util::SingletonBase<SvnRev>
{
public:
    static constexpr const char* KEYWORD_TEXT = "$Revision: 34937 $";

    SvnRev();

    long               get_rev_nbr() const noexcept { return _rev_nbr; }
    const std::string& get_rev_nbr_str() const noexcept { return _rev_nbr_str; }

    // Reads "<token> <number> <token>"; false leaves nbr untouched.
    static bool parse(const char* txt_ptr, long& nbr) noexcept;

private:
    long        _rev_nbr     = -1;
    std::string _rev_nbr_str = "error";
};

}  // namespace zel::svnrev
