#pragma once
// Test fixture: runs each test in a fresh temporary folder, so that files written below "rom/"
// there are what the data-root functions read. The folder is removed afterwards.

#include "engine/platform/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

class rom_folder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        m_root = platform::make_temp_folder("mv_gpu_");
        ASSERT_FALSE(m_root.empty());
        std::filesystem::current_path(m_root);
    }

    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // Writes a file below "rom/".
    static void put_rom(const std::string& relative, std::string_view bytes)
    {
        const std::filesystem::path path = std::filesystem::path("rom") / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static void put_rom(const std::string& relative, const std::vector<std::uint8_t>& bytes)
    {
        put_rom(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    static void remove_rom(const std::string& relative)
    {
        std::filesystem::remove(std::filesystem::path("rom") / relative);
    }

private:
    std::filesystem::path m_previous;
    std::string m_root;
};
