#pragma once
// Test fixture: a fresh temporary folder that serves as the user data folder (through the override,
// as "+server_dir" sets it) and as the working root for data-root tests. Removed afterwards.

#include "engine/core/file_lock.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "engine/platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

class temp_user_folder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = platform::make_temp_folder("mv_core_");
        ASSERT_FALSE(m_root.empty());
        m_user = m_root + "/user/";
        user_data_folder_override() = vx_string(m_user.c_str());
    }

    void TearDown() override
    {
        if (!m_entered_from.empty())
            std::filesystem::current_path(m_entered_from);
        platform::set_write_fault_for_tests(platform::e_write_fault::none);
        user_data_folder_override().clear();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // Makes the folder the working directory, holding copies of the project's island12 tile files
    // (from `source_dir`) in "rom/data/tiles"; TearDown goes back.
    void enter_with_island12_tiles(const std::string& source_dir)
    {
        m_entered_from = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
        std::filesystem::create_directories("rom/data/tiles");
        for (const char* name : {"island12.xml", "island12_instances.xml"})
            std::filesystem::copy_file(std::filesystem::path(source_dir) / "rom/data/tiles" / name,
                                       std::filesystem::path("rom/data/tiles") / name);
    }

    // Full path of a path below the user data folder.
    std::string user(const std::string& relative) const { return m_user + relative; }

    static void put(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The file's bytes; empty when it cannot be read.
    static std::string contents(const std::string& path) { return file_text(path); }

    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    // Every file below the folder (relative to the user data folder) with its bytes, by path
    // relative to it; empty when the folder is missing.
    std::map<std::string, std::string> tree(const std::string& folder) const
    {
        std::map<std::string, std::string> files;
        const std::filesystem::path root = user(folder);
        if (!std::filesystem::exists(root))
            return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), root).string()] =
                    contents(entry.path().string());
        }
        return files;
    }

    std::string m_root;
    std::string m_user;
    std::filesystem::path m_entered_from;
};
