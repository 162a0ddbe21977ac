/*
 * Gives each test its own folder of XML definitions under the system's temporary path, and a
 * library to load from it. Definitions have to be written before load() is called, because that is
 * when the folder is read.
 */
#pragma once
// A temporary definition folder for research tests, and a library loaded from it.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class research_folder : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
        // Suite and test name keep the folders of different tests apart. Parameterised tests have
        // slashes in those names, so the path can nest and create_directories has to make the
        // parents too.
        folder = std::filesystem::temp_directory_path() /
                 ("mv_research_" + std::to_string(unit.random_seed()) + "_" +
                  unit.current_test_suite()->name() + "_" + unit.current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A definition file with the given attributes, e.g. value="250" flags="2048".
    void write_definition(const std::string& name, const std::string& attributes = "") const
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when the function returns. The attributes go in as given, without escaping.
        std::ofstream(folder / (name + ".xml"), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition name=\"Name of " << name << "\" "
            << attributes << ">\n<voxels><voxel flags=\"1\"/></voxels>\n</definition>\n";
    }
    [[nodiscard]] vx_string folder_text() const { return vx_string((folder.string() + "/").c_str()); }

    // Texts, then the library from the folder.
    void load()
    {
        text_table_fill(file_lock, folder_text());
        library.load_all(file_lock, nullptr, {}, bank, nullptr, folder_text());
    }

    [[nodiscard]] research_item& component(const char* name)
    {
        research_item* item = library.find_tech_by_component_name(vx_string(name));
        EXPECT_NE(item, nullptr) << name;
        // A failed lookup marks the test as failed but still returns a valid reference, so the
        // test can run on.
        return item != nullptr ? *item : library.tech_tree_root;
    }
    [[nodiscard]] research_item& tech(std::int32_t id)
    {
        research_item* item = library.find_tech_by_id(id);
        EXPECT_NE(item, nullptr) << id;
        return item != nullptr ? *item : library.tech_tree_root;
    }

    std::filesystem::path folder;
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    // Declared last and so destroyed first, before the bank and the lock that load_all was given.
    c_component_definition_library library;
};
