/*
 * Checks the particle records at three levels: single texts parsed in memory, the whole table
 * loaded from a temporary folder whose files are then damaged, and the project's own files. The
 * loader finds "rom/" through the working folder, so the file tests switch that folder for their
 * duration. A recording log captures what the loader reports, one entry per line, so that tests
 * can count and search the lines.
 */
#include "effects_audio/records/particle_definition.h"

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// The loader sends several lines in one write, so the text is split at each newline: "a\nb\n"
// gives two entries. A last line without a newline is kept as well.
class recording_log final : public vx_log_output
{
public:
    // One entry per line written.
    void write(const char* text) override
    {
        std::string all(text);
        for (std::size_t start = 0; start < all.size();)
        {
            const std::size_t end = all.find('\n', start);
            lines.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end == std::string::npos ? all.size() : end + 1;
        }
    }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// Runs the test body from another working folder and goes back afterwards.
class working_folder
{
public:
    // The old folder is stored by the initialiser, before the body changes it. The working folder
    // belongs to the whole process, so code running meanwhile on other threads sees the change
    // too.
    explicit working_folder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    // Runs on an early return from a failed ASSERT as well, so later tests start from the original
    // folder.
    ~working_folder() { std::filesystem::current_path(m_previous); }
    working_folder(const working_folder&) = delete;
    working_folder& operator=(const working_folder&) = delete;

private:
    std::filesystem::path m_previous;
};

// The file name and index are left out because a reset keeps them. A new field has to be added
// here, or the tests on defaults will not notice it.
bool same_record(const particle_definition& a, const particle_definition& b)
{
    return a.spawn_magnitude == b.spawn_magnitude && a.velocity_damping == b.velocity_damping &&
           a.wind_factor == b.wind_factor && a.velocity_base == b.velocity_base &&
           a.velocity_variation == b.velocity_variation &&
           a.velocity_acceleration == b.velocity_acceleration && a.scale_start == b.scale_start &&
           a.scale_end == b.scale_end && a.color_start == b.color_start && a.color_end == b.color_end &&
           a.color_variation == b.color_variation && a.lifetime == b.lifetime &&
           a.lifetime_variation == b.lifetime_variation && a.is_dissolve == b.is_dissolve &&
           a.is_strip == b.is_strip && a.is_fire == b.is_fire && a.strip_threshold == b.strip_threshold;
}

struct text_case
{
    const char* what;
    const char* text;
    // Null: the text is read.
    const char* failure;
    // A plain function pointer, so the lambdas in the table cannot capture. It is called for
    // failing texts too, to check what the record holds afterwards.
    void (*expect)(const particle_definition& d);
};

TEST(ParticleDefinition, TextsReadByTheArchiveRules)
{
    const text_case cases[] = {
        {"an empty definition gives the defaults", "<definition/>", nullptr,
         [](const particle_definition& d) { EXPECT_TRUE(same_record(d, particle_definition{})); }},
        {"only the text true is true", "<definition is_strip=\"True\" is_fire=\"1\" is_dissolve=\"false\"/>",
         nullptr,
         [](const particle_definition& d)
         {
             EXPECT_FALSE(d.is_strip);
             EXPECT_FALSE(d.is_fire);
             EXPECT_FALSE(d.is_dissolve);
         }},
        {"a vector with only x keeps the other defaults",
         "<definition><velocity_base x=\"2.5\"/></definition>", nullptr,
         [](const particle_definition& d) {
             // x comes from the text, while y keeps its default of 1 and z its default of 0.
             EXPECT_EQ(d.velocity_base, (vx_vec3{2.5f, 1.0f, 0.0f}));
         }},
        {"a colour channel keeps its low 8 bits", "<definition><color_start r=\"300\" g=\"7\"/></definition>",
         nullptr,
         [](const particle_definition& d) {
             // 300 is 256 + 44, so 44 remains; b and a are absent and stay at 255.
             EXPECT_EQ(d.color_start, (vx_color{44, 7, 255, 255}));
         }},
        {"a scalar may be a child element", "<definition><lifetime>2.5</lifetime></definition>", nullptr,
         [](const particle_definition& d) { EXPECT_EQ(d.lifetime, 2.5f); }},
        {"non-finite values read their defaults",
         "<definition lifetime=\"nan\" wind_factor=\"inf\" scale_end=\"-inf\"><velocity_base x=\"nan\" "
         "y=\"3\"/>"
         "</definition>",
         nullptr,
         [](const particle_definition& d)
         {
             EXPECT_EQ(d.lifetime, 1.0f);
             EXPECT_EQ(d.wind_factor, 1.0f);
             EXPECT_EQ(d.scale_end, 1.0f);
             // Only the bad component falls back: x returns to 0, y takes the 3 from the text and
             // z was never given.
             EXPECT_EQ(d.velocity_base, (vx_vec3{0.0f, 3.0f, 0.0f}));
         }},
        {"lifetimes, spawn magnitude and strip threshold are at least 0",
         "<definition lifetime=\"-2\" lifetime_variation=\"-1\" spawn_magnitude=\"-5\" "
         "strip_threshold=\"-1\" "
         "velocity_damping=\"-0.5\"/>",
         nullptr,
         [](const particle_definition& d)
         {
             EXPECT_EQ(d.lifetime, 0.0f);
             EXPECT_EQ(d.lifetime_variation, 0.0f);
             EXPECT_EQ(d.spawn_magnitude, 0.0f);
             EXPECT_EQ(d.strip_threshold, 0.0f);
             EXPECT_EQ(d.velocity_damping, -0.5f) << "only the four are bounded";
         }},
        {"text that is not a number reads 0", "<definition scale_start=\"big\"/>", nullptr,
         [](const particle_definition& d) { EXPECT_EQ(d.scale_start, 0.0f); }},
        {"another root leaves the defaults", "<particle lifetime=\"3\"/>",
         "the file has no root \"definition\"",
         [](const particle_definition& d) { EXPECT_TRUE(same_record(d, particle_definition{})); }},
        {"a broken document leaves the defaults", "<definition lifetime=\"3\"", "the file does not parse",
         [](const particle_definition& d) { EXPECT_TRUE(same_record(d, particle_definition{})); }},
    };
    for (const text_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        particle_definition d;
        // Values unlike the defaults, so the checks at the end show that reading a text leaves the
        // name and slot alone.
        d.file_name = "kept.xml";
        d.index = 9;
        // Leftovers of an earlier read must not survive.
        d.lifetime = 42.0f;
        d.is_fire = true;
        const char* failure = d.read_text(c.text);
        if (c.failure == nullptr)
        {
            EXPECT_EQ(failure, nullptr);
        }
        else
        {
            EXPECT_STREQ(failure, c.failure);
        }
        c.expect(d);
        EXPECT_EQ(d.file_name, vx_string("kept.xml"));
        EXPECT_EQ(d.index, 9u);
    }
}

TEST(ParticleDefinition, ALongTextIsNotParsed)
{
    particle_definition d;
    std::string text = "<definition lifetime=\"3\">";
    // The padding alone is exactly the limit, so the tags push the text over it. The document is
    // otherwise valid, so a lifetime of 1 rather than 3 shows that it was not parsed.
    text.append(particle_definition_file_max_bytes, ' ');
    text += "</definition>";
    EXPECT_STREQ(d.read_text(text), "the file is longer than 64 KiB");
    EXPECT_EQ(d.lifetime, 1.0f);
}

// A slot whose file vanished or broke holds the defaults again after a reload, with one line
// naming the file; the others read without a line.
TEST(ParticleDefinition, ReloadRestoresTheDefaultsOfAVanishedOrBrokenFile)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("particle_definition_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(root / "rom/graphics/particles");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next load.
    const auto write = [&](const char* name, const std::string& text)
    { std::ofstream(root / "rom/graphics/particles" / name) << text; };
    // 2 differs from the default lifetime of 1, so it tells a slot that was read from one that was
    // reset.
    for (const char* name : particle_definition_files)
        write(name, "<definition lifetime=\"2\"/>");
    {
        // The inner block puts the working folder back before the temporary tree is removed; some
        // platforms refuse to delete the current folder.
        working_folder folder(root);
        vx_fair_mutex lock;
        recording_log log;
        std::array<particle_definition, particle_definition_count> definitions;
        particle_definitions_load(definitions, lock, &log);
        EXPECT_TRUE(log.lines.empty());
        EXPECT_EQ(definitions[13].lifetime, 2.0f);
        EXPECT_EQ(definitions[13].file_name, vx_string("sparks.xml"));
        EXPECT_EQ(definitions[13].index, 13u);

        // Three kinds of failure follow: slot 13 has no file, slot 29 has an unclosed tag and slot
        // 30 is one byte over the limit.
        std::filesystem::remove(root / "rom/graphics/particles/sparks.xml");
        write("flash.xml", "<definition lifetime=\"2\"");
        write("ash.xml", std::string(particle_definition_file_max_bytes + 1, ' '));
        // Loads into the same array, whose slots still hold 2, so a lifetime of 1 must come from
        // the reset and not from a fresh record.
        particle_definitions_load(definitions, lock, &log);
        EXPECT_EQ(definitions[13].lifetime, 1.0f);
        EXPECT_EQ(definitions[29].lifetime, 1.0f);
        EXPECT_EQ(definitions[30].lifetime, 1.0f);
        // The neighbour of a failed slot still reads its own file.
        EXPECT_EQ(definitions[12].lifetime, 2.0f);
        ASSERT_EQ(log.lines.size(), 3u);
        // Lines follow slot order, so sparks, flash and ash appear as 0, 1 and 2.
        EXPECT_NE(log.lines[0].find("\"graphics/particles/sparks.xml\""), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[1].find("\"graphics/particles/flash.xml\""), std::string::npos) << log.lines[1];
        EXPECT_NE(log.lines[2].find("64 KiB"), std::string::npos) << log.lines[2];

        // A data folder without any particle file says so once.
        std::filesystem::remove_all(root / "rom/graphics/particles");
        // The log keeps adding entries, so the three earlier lines are cleared before counting
        // again.
        log.lines.clear();
        particle_definitions_load(definitions, lock, &log);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("no file found"), std::string::npos) << log.lines[0];
    }
    std::filesystem::remove_all(root);
}

// The project's own 37 files read cleanly, with finite values and lifetimes that end.
TEST(ParticleDefinition, TheProjectFilesReadWithoutALine)
{
    working_folder folder(MV_SOURCE_DIR);
    vx_fair_mutex lock;
    recording_log log;
    std::array<particle_definition, particle_definition_count> definitions;
    particle_definitions_load(definitions, lock, &log);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    for (const particle_definition& d : definitions)
    {
        SCOPED_TRACE(d.file_name.c_str());
        EXPECT_GT(d.lifetime, 0.0f);
        // Keeps the lifetime minus its full variation above 0.
        EXPECT_LT(d.lifetime_variation, d.lifetime);
        EXPECT_TRUE(std::isfinite(d.scale_start) && std::isfinite(d.scale_end));
        // A file that merely repeated all the defaults would fail here as well, since it could not
        // be told from one that was never read.
        EXPECT_FALSE(same_record(d, particle_definition{})) << "the file was read";
    }
    // Spot checks that names and slots line up: 4 is "exhaust_strip.xml" and 0 is "fire.xml".
    EXPECT_TRUE(definitions[4].is_strip);
    EXPECT_TRUE(definitions[0].is_fire);
}

} // namespace
