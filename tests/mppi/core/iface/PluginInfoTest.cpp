#include "mppi/core/iface/PluginInfo.h"
#include "mppi/core/iface/ChunkPluginId.h"
#include "mppi/core/iface/PropertyName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(PluginInfo, FourCharacterCodesPutTheFirstCharacterHighest)
{
    const mppi::PluginInfo& info = mppi::PluginInfo::use_instance();
    EXPECT_EQ(info.company_fcc_id(), 0x566E746Cu);  // 'V' 'n' 't' 'l'
    EXPECT_EQ(info.company_fcc_id_rtas(), 0x566E746Cu);
    EXPECT_EQ(info.plugin_fcc_id(), 0x5453524Eu);  // 'T' 'S' 'R' 'N'
    EXPECT_EQ(mppi::PluginInfo::make_fcc("\xFF\x01\x02\x03"), 0xFF010203u);
}

TEST(PluginInfo, EveryValueOfTheRecord)
{
    const mppi::PluginInfo& info = mppi::PluginInfo::use_instance();
    EXPECT_EQ(&info, &mppi::PluginInfo::use_instance());
    EXPECT_EQ(info.company_name(), "Vantrel");
    EXPECT_EQ(info.rtas_company_name(), "Vantrel\nVntl\n");  // trailing line feed kept
    EXPECT_EQ(info.plugin_type(), 1);
    EXPECT_EQ(info.version_au(), 66051u);
    EXPECT_EQ(info.version_int(), 123);
    EXPECT_EQ(info.version_float(), 1.23f);
    EXPECT_TRUE(info.is_au_automation_old());
    EXPECT_TRUE(info.is_preset_shared());
    EXPECT_FALSE(info.is_nrpn_erroneous());
}

// Three spellings with three uses: the folder, the product name of files and keys, and the DSP
// part's display name. None may stand in for another.
TEST(PluginInfo, NameSpellingsStayApart)
{
    const mppi::PluginInfo& info = mppi::PluginInfo::use_instance();
    EXPECT_EQ(info.plugin_path(), "Vantrel/Tessaron");
    EXPECT_EQ(info.plugin_name(), "TessaronVX");
    EXPECT_EQ(info.company_name() + "/" + info.plugin_name(), "Vantrel/TessaronVX");
    EXPECT_NE(info.plugin_name(), "Tessaron VX");
}

TEST(ChunkPluginId, SetNameCopiesExactlyFourBytes)
{
    // A shorter text followed by bytes of its neighbour: still four bytes are taken.
    const unsigned char src[8] = {'V', 'Z', 0, 'M', 'x', 'y', 'z', 'w'};
    mppi::ChunkPluginId id;
    id.set_name(src);
    EXPECT_EQ(std::memcmp(id.get_name(), src, 4), 0);
    EXPECT_EQ(std::memcmp(mppi::ChunkPluginId::_id_plugin_id, "PIID", 4), 0);
}

TEST(PropertyName, VocabularyTexts)
{
    const std::pair<const char*, const char*> rows[] = {
        {mppi::prop::HIDE_PARAMETERS, "hide_parameters"},
        {mppi::prop::CAN_MONO, "can_mono"},
        {mppi::prop::CAN_SCALED_VAL, "can_scaled_val"},
        {mppi::prop::PLUGIN_VERSION, "plugin_version"},
        {mppi::prop::PLUGIN_NAME, "plugin_name"},
        {mppi::prop::MANUFACTURER, "manufacturer"},
        {mppi::prop::PLUGIN_CATEGORY, "plugin_category"},
        {mppi::prop::CAN_TEMPO, "can_tempo"},
        {mppi::prop::PARAM_QUANTIZATION, "param_quantization"},
        {mppi::prop::CAN_RESIZE_WINDOW, "can_resize_window"},
        {mppi::prop::INTERFACE_STANDARD, "interface_standard"},
        {mppi::prop::INTERFACE_INFO, "interface_info"},
    };
    for (const auto& [constant, text] : rows) { EXPECT_STREQ(constant, text); }
}
