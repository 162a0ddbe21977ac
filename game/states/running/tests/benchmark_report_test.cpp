// The benchmark report's file over the built-in English texts, in a temporary folder.

#include "definitions/text_table.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/files.h"
#include "game/states/running/benchmark_report.h"
#include "settings/c_application_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Keeps the log in memory so that a case can count its lines: a report that succeeds is expected
// to log nothing, a refused one exactly one line.
class recording_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "recording"; }
    std::vector<std::string> lines;
};

// Reads in binary mode so that line ends arrive untranslated and the text can be compared byte for
// byte. A file that does not open gives an empty string, which then fails the comparison.
std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BenchmarkReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected layout is in English, so the text table has to be filled before a case
        // writes a report.
        text_table_fill_builtin();
        m_folder = platform::make_temp_folder("mv_benchmark_");
        // Calling back() on an empty string is undefined, so the assertion leaves SetUp first; a
        // fatal failure here also makes gtest skip the test body.
        ASSERT_FALSE(m_folder.empty());
        if (m_folder.back() != '/')
            m_folder += '/';
        application.benchmark_name = vx_string("harbour");
        application.os_text = vx_string("Linux 6.1");
        application.cpu_text = vx_string("Test CPU");
        application.ram_mb = 16384;
        application.gpu_vendor_text = vx_string("Vendor");
        application.gpu_text = vx_string("Renderer");
        application.gl_version_text = vx_string("3.3");
        c_persistent_data_graphics::data& g = application.graphics;
        g.window_mode = c_persistent_data_graphics::data::e_window_mode::fullscreen;
        g.resolution_width = 1920;
        g.resolution_height = 1080;
        g.antialiasing_mode = 2;
        g.view_distance = 2500;
        // The quality settings run through 0 to 4 so that each word appears in the report: 0 gives
        // Disabled, 1 Low, 2 Medium, 3 High and 4 Ultra.
        g.shadow_quality = 0;
        g.shadow_resolution = 4;
        g.light_volume_quality = 1;
        g.ssao_quality = 2;
        g.tree_quality = 3;
        g.monitor_quality = 4;
        g.graphics_flags = 0x2u | 0x40u | 0x10u;
        application.benchmark_settings.settings_flags = 0x4u;
        application.benchmark_settings.fov_first_person = 90;
        application.benchmark_settings.fov_first_person_vehicle = 75;
        application.benchmark_settings.fov_third_person = 100;
        time.tm_mday = 7;
        // std::tm counts months from 0 and years from 1900, so 2 is March and 126 is 2026. The
        // one-digit day, month, hour, minute and second make the report show its zero padding, as
        // in 07-03-2026 09:05:03.
        time.tm_mon = 2;
        time.tm_year = 2026 - 1900;
        time.tm_hour = 9;
        time.tm_min = 5;
        time.tm_sec = 3;
    }
    void TearDown() override
    {
        // A written report stays open in the application data, so it is released before its folder
        // goes; some platforms refuse to delete an open file. The error_code overload keeps a
        // failed removal from throwing out of TearDown.
        application.benchmark_file.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    c_application_data application;
    std::tm time{};
    recording_log log;
    std::string m_folder;
};

// Labels are right-aligned to 20 columns, the length of the longest ones, "Light Volume Quality"
// and "First Person Vehicle". A longer label would widen the column and change each labelled line
// here.
constexpr const char* expected_report = "==========Hardware==========\n"
                                        "                  OS: Linux 6.1\n"
                                        "                 CPU: Test CPU\n"
                                        "                 RAM: 16384MB RAM\n"
                                        "          GPU Vendor: Vendor\n"
                                        "                 GPU: Renderer\n"
                                        "              OpenGL: 3.3\n"
                                        "\n==========Config==========\n"
                                        "         Window Mode: Fullscreen\n"
                                        "          Resolution: 1920x1080\n"
                                        "   Antialiasing Mode: TAA\n"
                                        "               VSync: Enabled\n"
                                        "       View Distance: 2500 Meters\n"
                                        "\n"
                                        "         Motion Blur: Disabled\n"
                                        "               Bloom: Enabled\n"
                                        "      Shadow Quality: Disabled\n"
                                        "   Shadow Resolution: Ultra\n"
                                        "Light Volume Quality: Low\n"
                                        "        SSAO Quality: Medium\n"
                                        "\n"
                                        "        Vehicle Foam: Enabled\n"
                                        "          Ocean Foam: Disabled\n"
                                        "   Ocean Reflections: Enabled\n"
                                        "        Tree Quality: High\n"
                                        "     Monitor Quality: Ultra\n"
                                        "\n"
                                        "        First Person: 90 degrees\n"
                                        "First Person Vehicle: 75 degrees\n"
                                        "        Third Person: 100 degrees\n"
                                        "\n===========Benchmark==========\n"
                                        "\"harbour\" Begin: 07-03-2026 09:05:03\n";

// The file is read back while the application still holds it open, so the text matches only if the
// writer has flushed it before returning. In the file name the time's colons become hyphens.
TEST_F(BenchmarkReport, TheFileHoldsTheExactLayoutAndStaysOpen)
{
    EXPECT_EQ(benchmark_label_width(), 20);
    const std::string path = write_benchmark_report_in(application, m_folder, time, &log);
    EXPECT_EQ(path, m_folder + "harbour_07-03-2026_09-05-03.txt");
    EXPECT_TRUE(application.benchmark_file);
    EXPECT_EQ(file_text(path), expected_report);
    EXPECT_TRUE(log.lines.empty());
}

// The name resolves to whole seconds, so the same time gives the same path. The second write has
// to truncate the file: with appending, the 16384 of the first report would still be found.
TEST_F(BenchmarkReport, ASecondReportInTheSameSecondReplacesTheFirst)
{
    const std::string first = write_benchmark_report_in(application, m_folder, time, &log);
    ASSERT_FALSE(first.empty());
    application.ram_mb = 8192;
    const std::string second = write_benchmark_report_in(application, m_folder, time, &log);
    EXPECT_EQ(second, first);
    EXPECT_NE(application.benchmark_file.get(), nullptr);
    const std::string text = file_text(second);
    EXPECT_NE(text.find("RAM: 8192MB RAM\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("16384"), std::string::npos) << text;
    // Counting the folder's entries shows that the second write left no extra file beside the
    // report.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(BenchmarkReport, NoReportForAnUnusableNameOrFolderAndThePreviousFileCloses)
{
    struct refusal_case
    {
        const char* name;
        bool folder_missing;
    };
    // One character more than the accepted length, as 64 passes at the end of this test. The
    // string has to outlive the loop, because its case holds only the c_str() pointer.
    const std::string long_name(65, 'a');
    for (const refusal_case& c :
         {refusal_case{"", false}, refusal_case{"a/b", false}, refusal_case{"a\\b", false},
          refusal_case{"..", false}, refusal_case{"x..y", false}, refusal_case{"tab\there", false},
          refusal_case{long_name.c_str(), false}, refusal_case{"harbour", true}})
    {
        SCOPED_TRACE(c.name);
        // Each round first writes a good report, so that there is an open file whose closing the
        // refused call can show.
        application.benchmark_name = vx_string("harbour");
        ASSERT_FALSE(write_benchmark_report_in(application, m_folder, time, &log).empty());
        ASSERT_TRUE(application.benchmark_file);
        // Drops the line logged by the previous round's refusal; otherwise the count of 1 below
        // would hold for the first case only.
        log.lines.clear();
        application.benchmark_name = vx_string(c.name);
        const std::string folder = c.folder_missing ? m_folder + "missing/" : m_folder;
        EXPECT_EQ(write_benchmark_report_in(application, folder, time, &log), "");
        EXPECT_FALSE(application.benchmark_file) << "the previous report is closed";
        EXPECT_EQ(log.lines.size(), 1u);
        // A missing folder is a refusal: the writer must not create it.
        EXPECT_FALSE(std::filesystem::exists(m_folder + "missing"));
    }
    EXPECT_TRUE(benchmark_name_usable(std::string(64, 'a')));
    EXPECT_TRUE(benchmark_name_usable("harbour run 2"));
}

} // namespace
