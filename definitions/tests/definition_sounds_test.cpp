/*
 * Checks which sound names and how many sound elements survive when definition XML is read. The
 * fixture writes a body into one XML file, loads its folder through the library, and the cases
 * then compare three results of that load: the definition's fields, the file names gathered in the
 * bank, and the lines the bank logged. The last case runs the project's own definitions through
 * the same path and expects no refusals.
 */
#include "definitions/c_component_definition_library.h"
#include "definitions/inventory_item_table.h"
#include "definitions/testing/source_definitions.h"
#include "definitions/tests/captured_log.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "effects_audio/sound_bank/sound_name_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Definition files of our own in a temporary folder, read through the library into one bank.
class DefinitionSounds : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test name keeps the cases' folders apart, and the removal below clears what an
        // interrupted earlier run left behind.
        folder = std::filesystem::temp_directory_path() /
                 ("mv_sounds_" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        text_table_fill(file_lock, vx_string((folder.string() + "/").c_str()));
        // Has to be set before load(), since the cases count the lines logged during loading.
        bank.log = &log;
    }
    void TearDown() override
    {
        // Item rows hold a pointer to a definition and outlive this fixture. Resolving them
        // against an empty library keeps them from pointing into the fixture's library once it is
        // destroyed.
        inventory_item_table_resolve_definitions(c_component_definition_library());
        std::filesystem::remove_all(folder);
    }

    // Wraps body and attributes in a definition, writes it as sounding.xml, loads the folder and
    // looks the result up by the file's name without extension. The returned reference points into
    // the fixture's library, so it is good only while that library keeps the definition.
    const c_component_definition& load(const std::string& body, const std::string& attributes = "")
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before load_all reads the file.
        std::ofstream(folder / "sounding.xml", std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition category=\"1\" " << attributes
            << ">\n"
            << body << "<voxels><voxel flags=\"1\"/></voxels>\n</definition>\n";
        library.load_all(file_lock, nullptr, {}, bank, nullptr, vx_string((folder.string() + "/").c_str()));
        // Static, so the reference returned after a failed lookup stays valid; the EXPECT below
        // doesn't end the case, which then goes on with an empty definition.
        static const c_component_definition none;
        const c_component_definition* found = library.find_by_name(vx_string("sounding"));
        EXPECT_NE(found, nullptr);
        return found != nullptr ? *found : none;
    }

    std::filesystem::path folder;
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    captured_log log;
    c_component_definition_library library;
};

TEST_F(DefinitionSounds, RefusedNamesBecomeEmptyAndTheRestLoads)
{
    // 6 + 250 + 4 = 260 characters with a good prefix and ending, so length is the sole reason to
    // refuse it.
    const std::string too_long = "audio/" + std::string(250, 'x') + ".ogg";
    // Five names are bad, each in its own way or place: a loop that climbs out with "..", a start
    // outside audio/, an end that is .wav, an overlong start attribute and an absolute loop
    // attribute. The two good names sit beside bad ones in the same layers, which shows that a
    // refusal empties one field and not the layer.
    const c_component_definition& definition =
        load("<sfx_datas><sfx_data sfx_name=\"hum\"><sfx_layers>"
             "<sfx_layer sfx_filename_loop=\"audio/../../server_config.ogg\" "
             "sfx_filename_end=\"audio/fx/end.ogg\"/>"
             "<sfx_layer sfx_filename_start=\"music/theme.ogg\" sfx_filename_loop=\"audio/fx/hum.ogg\"/>"
             "<sfx_layer sfx_filename_end=\"audio/fx/end.wav\" sfx_gain=\"nan\" sfx_loop_start_time=\"inf\"/>"
             "</sfx_layers></sfx_data></sfx_datas>",
             "audio_filename_start=\"" + too_long + "\" audio_filename_loop=\"/abs/loop.ogg\"");

    ASSERT_EQ(definition.sfx_datas.size(), 1u);
    const sfx_data& data = definition.sfx_datas.at(0);
    ASSERT_EQ(data.layers.size(), 3u);
    EXPECT_TRUE(data.layers.at(0).filename_loop.is_empty());
    EXPECT_EQ(data.layers.at(0).filename_end, "audio/fx/end.ogg");
    EXPECT_TRUE(data.layers.at(1).filename_start.is_empty());
    EXPECT_EQ(data.layers.at(1).filename_loop, "audio/fx/hum.ogg");
    EXPECT_TRUE(data.layers.at(2).filename_end.is_empty());
    EXPECT_EQ(data.layers.at(2).gain, 1.0f) << "a value that is not finite reads its default";
    // The "inf" start time falls back like the "nan" gain, here to 0.75.
    EXPECT_EQ(data.layers.at(2).loop_start_time, 0.75f);
    EXPECT_TRUE(definition.audio_filename_start.is_empty());
    EXPECT_TRUE(definition.audio_filename_loop.is_empty());
    EXPECT_TRUE(definition.registered_audio[0].is_empty());

    // One line per refused name, for variant 0 only, naming the file and the key.
    EXPECT_EQ(log.count("\n"), 5u) << log.lines;
    // Were all eight variants reporting, the five refusals would give 40 lines.
    EXPECT_EQ(log.count("\"sounding.xml\""), 5u) << log.lines;
    for (const char* key :
         {"\"sfx_filename_loop\" refused, not a path", "\"sfx_filename_start\" refused, not below",
          "\"sfx_filename_end\" refused, not an", "\"audio_filename_start\" refused, longer",
          "\"audio_filename_loop\" refused, not a path"})
        EXPECT_EQ(log.count(key), 1u) << key << "\n" << log.lines;
    // The good names are in the bank, the refused ones are not.
    ASSERT_EQ(bank.file_names.size(), 2u);
    // Names appear in layer order: end.ogg comes from layer 0, hum.ogg from layer 1.
    EXPECT_EQ(bank.file_names.at(0), "audio/fx/end.ogg");
    EXPECT_EQ(bank.file_names.at(1), "audio/fx/hum.ogg");
    // The other seven variants hold the same result.
    for (std::uint8_t v = 1; v < 8; ++v)
        EXPECT_TRUE(definition.mirror_variants[v]->sfx_datas.at(0).layers.at(0).filename_loop.is_empty());
}

TEST_F(DefinitionSounds, SoundDefinitionsStopAtTheirLimit)
{
    std::string body = "<sfx_datas>";
    for (int i = 0; i < 70; ++i)
        body += "<sfx_data sfx_name=\"s" + std::to_string(i) + "\"/>";
    body += "</sfx_datas>";
    const c_component_definition& many = load(body);
    ASSERT_EQ(many.sfx_datas.size(), sfx_data_max_count);
    // The first 64 of the 70 are kept, s0 to s63, and the other 6 are reported in a single line.
    EXPECT_EQ(many.sfx_datas.at(63).name, "s63");
    EXPECT_EQ(log.count("6 \"sfx_data\" elements past 64 skipped"), 1u) << log.lines;
}

TEST_F(DefinitionSounds, LayersStopAtTheirLimit)
{
    std::string body = "<sfx_datas><sfx_data><sfx_layers>";
    for (int i = 0; i < 20; ++i)
        body += "<sfx_layer sfx_filename_loop=\"audio/l" + std::to_string(i) + ".ogg\"/>";
    body += "</sfx_layers></sfx_data></sfx_datas>";
    const c_component_definition& layered = load(body);
    ASSERT_EQ(layered.sfx_datas.size(), 1u);
    // Of 20 layers 16 stay, so the log speaks of 4 skipped.
    EXPECT_EQ(layered.sfx_datas.at(0).layers.size(), sfx_layer_max_count);
    EXPECT_EQ(log.count("4 \"sfx_layer\" elements past 16 skipped"), 1u) << log.lines;
}

TEST(RomDefinitionSounds, EveryNameOfTheProjectsDefinitionsPasses)
{
    c_component_definition_library library;
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    captured_log log;
    bank.log = &log;
    load_source_definitions(library, file_lock, bank, nullptr, MV_SOURCE_DIR);
    // Done before the first ASSERT, which would leave the function on failure and destroy the
    // local library while item rows might still point into it.
    inventory_item_table_resolve_definitions(c_component_definition_library());
    ASSERT_FALSE(library.definitions.empty());
    // Without at least one name the loop at the end would pass without checking anything.
    EXPECT_GT(bank.file_names.size(), 0u);
    EXPECT_EQ(bank.refused, 0u);
    EXPECT_TRUE(log.lines.empty()) << log.lines;
    for (const vx_string& name : bank.file_names)
        EXPECT_EQ(check_sound_name(name.view()), e_sound_name_check::ok) << name.c_str();
}

} // namespace
