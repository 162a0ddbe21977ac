// The project's own vehicle files: each loads with the project's definitions without a dropped
// component or a log line, keeps every component, and writes the same tree directly and through
// the binary form.

#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_log_output.h"
#include "game/definitions/c_component_definition_library.h"
#include "game/definitions/text_table.h"
#include "vehicle/file/c_vehicle_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

class text_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string tree_of(const std::string& text)
{
    vx_xml_document document(false);
    EXPECT_TRUE(document.parse_text(text));
    return document.print();
}

std::string write_text(c_vehicle_record& vehicle, const vx_serialise_context& context)
{
    vx_archive archive(e_archive_mode::xml, true);
    serialise_child_vehicle(context, archive, archive.root(), vehicle);
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    {
        n += (at + what.size() < text.size() &&
              (text[at + what.size()] == '>' || text[at + what.size()] == ' ' ||
               text[at + what.size()] == '/'))
                 ? 1
                 : 0;
    }
    return n;
}

TEST(RomVehicleFiles, LoadQuietlyAndWriteBackTheSameTree)
{
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    text_log log;
    c_component_definition_library library;
    const std::string rom = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
    text_table_fill(file_lock, vx_string(rom.c_str()));
    library.load_all(file_lock, nullptr, {}, bank, &log, vx_string(rom.c_str()));
    ASSERT_EQ(log.lines, "");

    const std::filesystem::path folder = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris";
    std::uint32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".xml")
        {
            continue;
        }
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = read_file(entry.path());
        const vx_serialise_context context(&library, nullptr, 1);

        c_vehicle_record vehicle;
        {
            vx_archive archive(e_archive_mode::xml, false);
            ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
            serialise_child_vehicle(context, archive, archive.root(), vehicle, &log);
        }
        EXPECT_FALSE(vehicle.load_failed);
        EXPECT_EQ(log.lines, "");
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            EXPECT_TRUE(body->overlap_tally.entries.empty());
        }

        // Through the binary form.
        vx_array<std::uint8_t> bytes;
        {
            vx_archive archive(e_archive_mode::binary, true);
            serialise_child_vehicle(context, archive, archive.root(), vehicle);
            ASSERT_TRUE(archive.copy_output(bytes));
        }
        c_vehicle_record copy;
        {
            vx_archive archive(e_archive_mode::binary, false);
            ASSERT_TRUE(archive.load_input(bytes));
            serialise_child_vehicle(context, archive, archive.root(), copy, &log);
        }
        EXPECT_FALSE(copy.load_failed);

        // Both write the same tree, and every component of the file is kept.
        const std::string written = write_text(vehicle, context);
        EXPECT_EQ(tree_of(write_text(copy, context)), tree_of(written));
        EXPECT_EQ(count_of(written, "<c"), count_of(text, "<c"));
        // Files in the form this code writes come back as they are.
        if (entry.path().filename() != "buoy.xml")
        {
            EXPECT_EQ(tree_of(written), tree_of(text));
        }
    }
    EXPECT_GT(files, 0u);
}

} // namespace
