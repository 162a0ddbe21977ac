/*
 * Gives each tile test its own disk sandbox by pointing the process's current folder and the user
 * data folder override at a new temporary root, then restoring both. The current folder belongs to
 * the whole process, so tests built on this must not run side by side in one process. The put
 * helpers use relative paths and therefore work only between SetUp and TearDown.
 */
#pragma once
// Test fixture: each test runs in a fresh temporary folder holding "rom/data/tiles/" and
// "rom/data/meshes/" (copies of the project's tiles and their physics meshes) and a user data folder "user/";
// both are removed afterwards.

#include "engine/core/folders.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

class tile_folder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both old values are read before the check below can end SetUp early, because TearDown
        // runs even then and restores them.
        m_previous = std::filesystem::current_path();
        m_previous_user = user_data_folder_override();
        m_root = platform::make_temp_folder("mv_tiles_");
        ASSERT_FALSE(m_root.empty());
        std::filesystem::current_path(m_root);
        std::filesystem::create_directories("rom/data/tiles");
        std::filesystem::create_directories("user");
        for (const char* folder : {"rom/data/tiles", "rom/data/meshes"})
        {
            std::filesystem::create_directories(folder);
            // The source must be an absolute path, since the current folder has already changed.
            std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / folder, folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        user_data_folder_override() = vx_string((m_root + "/user/").c_str());
    }

    void TearDown() override
    {
        user_data_folder_override() = m_previous_user;
        // The folder is left before it is deleted, as some platforms refuse to remove a current
        // folder.
        std::filesystem::current_path(m_previous);
        // With an error code a failed removal doesn't throw, so leftovers can't fail a test.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // Writes a file below "rom/".
    static void put_rom(const std::string& relative, std::string_view bytes)
    {
        put(std::filesystem::path("rom") / relative, bytes);
    }
    static void put_rom(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        put_rom(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // Writes a file below the user data folder.
    static void put_user(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        put(std::filesystem::path("user") / relative,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    vx_fair_mutex file_lock;

private:
    static void put(const std::filesystem::path& path, std::string_view bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_previous;
    vx_string m_previous_user;
    std::string m_root;
};
