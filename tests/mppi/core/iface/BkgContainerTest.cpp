/*
 * Checks that a container of background parts runs what was pushed into it in push order, and that
 * linking the container to a DSP part leaves the pushed parts unlinked. Each test part adds its
 * letter to a string owned by the test, so the string shows both the order and the number of runs.
 */
#include "mppi/core/iface/BkgContainer.h"

#include "FakeDsp.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Appends its letter to a shared log on every process().
class LetterBkg : public mppi::BkgInterface
{
public:
    LetterBkg(char letter, std::string& log) : _letter(letter), _log(log) {}

protected:
    void                do_process() override { _log += _letter; }
    mppi::DspInterface* do_get_dsp() const override { return _dsp_ptr; }
    void                do_set_dsp(mppi::DspInterface& dsp) override { _dsp_ptr = &dsp; }

private:
    char                _letter;
    std::string&        _log;
    mppi::DspInterface* _dsp_ptr = nullptr;
};

TEST(BkgContainer, RunsItsPartsInPushOrder)
{
    std::string        log;
    LetterBkg          a('a', log), b('b', log), c('c', log);
    mppi::BkgContainer cont;
    cont.process();  // nothing pushed: nothing runs
    EXPECT_EQ(log, "");

    cont.push(a);
    cont.push(b);
    cont.push(c);
    cont.process();
    EXPECT_EQ(log, "abc");
    // pop() drops the part pushed last, so the second run adds only "ab" to the "abc" already
    // logged.
    cont.pop();
    cont.process();
    EXPECT_EQ(log, "abcab");
    cont.restore();
    EXPECT_EQ(cont.get_nbr_bkg(), 0);
    cont.process();
    EXPECT_EQ(log, "abcab");
}

TEST(BkgContainer, SetDspOnlyStoresTheLink)
{
    std::string        log;
    LetterBkg          a('a', log);
    mppi::BkgContainer cont;
    tvx::test::FakeDsp dsp(1);
    EXPECT_EQ(cont.get_dsp(), nullptr);
    cont.push(a);
    cont.set_dsp(dsp);
    EXPECT_EQ(cont.get_dsp(), &dsp);
    EXPECT_EQ(a.get_dsp(), nullptr);  // the pushed part is its owner's to link
    EXPECT_EQ(log, "");
}

}  // namespace
