/*
 * Checks the revision number reported for the build and the parser that extracts it from a keyword
 * text.
 */
#include "zel/svnrev/SvnRev.h"

#include <gtest/gtest.h>

namespace
{

using zel::svnrev::SvnRev;

TEST(SvnRev, RevisionOfThisBuild)
{
    const SvnRev& rev = SvnRev::use_instance();
    EXPECT_EQ(rev.get_rev_nbr(), 34937);
    EXPECT_EQ(rev.get_rev_nbr_str(), "34937");
}

TEST(SvnRev, KeywordTexts)
{
    long nbr = -1;
    EXPECT_FALSE(SvnRev::parse("$Revision$", nbr));
    EXPECT_FALSE(SvnRev::parse("$Revision: $", nbr));
    EXPECT_FALSE(SvnRev::parse("$Revision: 12", nbr));  // no closing token
    // A failed parse leaves the output untouched, so the initial -1 survives all three.
    EXPECT_EQ(nbr, -1);
    EXPECT_TRUE(SvnRev::parse("  $Rev:  812 $ ", nbr));
    EXPECT_EQ(nbr, 812);
}

}  // namespace
