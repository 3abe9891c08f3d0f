/*
 * Measures a preset table by its end marks: presets are counted up to the row of null pointers,
 * and a preset's records up to the one whose parameter is -1.
 */
#include "mppi/mpc/MPCPresetConf.h"

#include <gtest/gtest.h>

namespace mpc_preset_conf_test
{
namespace
{

const mppi::MPCPresetConf::ParamData tuned[] = {
    {667, 0, 13, 0.64}, {808, 0, 13, 0.64}, {949, 0, 13, 0.64}, {1090, 0, 13, 0.64}, {-1, 0, 0, 0}};
const mppi::MPCPresetConf::ParamData nothing[]  = {{-1, 0, 0, 0}};
const mppi::MPCPresetConf::ConfData  conf_arr[] = {
     {tuned, "tuned filters"}, {nothing, "Nothing Connected"}, {nullptr, nullptr}};

TEST(MPCPresetConf, CountsPresetsAndRecordsUpToTheirEndMarks)
{
    const mppi::MPCPresetConf conf(conf_arr);
    ASSERT_EQ(conf.get_nbr_presets(), 2);
    EXPECT_STREQ(conf.use_preset(0).name_0, "tuned filters");
    EXPECT_EQ(mppi::MPCPresetConf::get_nbr_records(conf.use_preset(0)), 4);
    EXPECT_EQ(mppi::MPCPresetConf::get_nbr_records(conf.use_preset(1)), 0);
    // The last record before the end mark, so counting and reading agree on where the list stops.
    EXPECT_EQ(conf.use_preset(0).data_ptr[3].param, 1090);
    EXPECT_EQ(conf.use_preset(0).data_ptr[3].lvl, 0.64);
    // Having no table counts as having no presets.
    EXPECT_EQ(mppi::MPCPresetConf(nullptr).get_nbr_presets(), 0);
}

}  // namespace
}  // namespace mpc_preset_conf_test
