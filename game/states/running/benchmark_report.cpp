/*
 * Builds the benchmark report as one string, writes it to a file and passes the path on to the
 * simulation state and its overlay. Labels and most fixed words come from the text table by id, so
 * the label column is measured first and every labelled line is then padded to it. The entry point
 * picks the time and folder, the writer below it checks the name and opens the file, and only then
 * is the text composed. Failures end in a console line and an empty path.
 */
#include "game/states/running/benchmark_report.h"

#include "definitions/text_table.h"
#include "engine/core/folders.h"
#include "engine/core/vx_log_output.h"
#include "game/states/running/c_game_state_simulation.h"
#include "settings/c_application_data.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace
{

// The label texts; 474 and 0 count for the width but have no line.
constexpr std::array<text_id, 21> label_ids{465, 466, 467, 468, 469, 471, 473, 475, 476, 477, 479,
                                            474, 480, 481, 472, 482, 483, 485, 487, 488, 0};
// 494 is also level 0 in `report_writer::quality`, so both places show the same text.
constexpr text_id text_disabled = 494;
constexpr text_id text_enabled = 495;

// Returns its own copy, since `out` dies with this call.
std::string report_text(text_id id)
{
    vx_string out;
    return std::string(text_table_get(out, id).c_str());
}

std::string report_format(const char* pattern, auto... values)
{
    // A first pass with no buffer only measures: "%u" with 42 gives 2.
    const int size = std::snprintf(nullptr, 0, pattern, values...);
    // Covers both an empty result and a negative error return, which must not reach the size cast
    // below.
    if (size <= 0)
        return {};
    // One byte more than the text, for the terminator snprintf writes; the resize afterwards drops
    // it again.
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    (void)std::snprintf(out.data(), out.size(), pattern, values...);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// Collects the report text. `width` right-aligns the labels so the colons line up, and counts
// bytes, as both `%*s` and `std::string::size` do.
struct report_writer
{
    int width;
    std::string text;

    void line(const std::string& label, const std::string& value)
    {
        text += report_format("%*s: %s\n", width, label.c_str(), value.c_str());
    }
    void line(text_id label, const std::string& value) { line(report_text(label), value); }
    void flag(text_id label, bool on) { line(label, report_text(on ? text_enabled : text_disabled)); }
    void quality(text_id label, std::uint32_t level)
    {
        // Level 2 shows text 497; a level past the table, such as 7, is printed as the number
        // itself.
        constexpr std::array<text_id, 5> levels{494, 496, 497, 498, 499};
        line(label, level < levels.size() ? report_text(levels[level]) : std::to_string(level));
    }
    void amount(text_id label, std::uint32_t value, text_id unit)
    {
        text += report_format("%*s: %u %s\n", width, report_text(label).c_str(), value,
                              report_text(unit).c_str());
    }
};

void write_hardware(report_writer& out, const c_application_data& application)
{
    out.text += report_format("==========%s==========\n", report_text(1840).c_str());
    out.line(1844, application.os_text.c_str());
    out.line(1845, application.cpu_text.c_str());
    out.line(1846, report_format("%u", application.ram_mb) + "MB RAM");
    out.line(1847, application.gpu_vendor_text.c_str());
    out.line(1848, application.gpu_text.c_str());
    out.line(std::string("OpenGL"), application.gl_version_text.c_str());
}

void write_config(report_writer& out, const c_application_data& application)
{
    const c_persistent_data_graphics::data& g = application.graphics;
    const c_benchmark_settings& settings = application.benchmark_settings;
    using graphics = c_persistent_data_graphics::data;
    out.text += report_format("\n==========%s==========\n", report_text(1841).c_str());
    out.line(465, report_text(g.window_mode == graphics::e_window_mode::windowed ? 489 : 490));
    out.text += report_format("%*s: %ux%u\n", out.width, report_text(466).c_str(), g.resolution_width,
                              g.resolution_height);
    constexpr std::array<text_id, 3> antialiasing{491, 492, 493};
    // A negative mode becomes a huge index here, so the sign is tested before `mode` is used. Mode
    // 1 shows text 492, while 3 or a negative mode prints as a plain number.
    const auto mode = static_cast<std::size_t>(g.antialiasing_mode);
    out.line(467, g.antialiasing_mode >= 0 && mode < antialiasing.size()
                      ? report_text(antialiasing[mode])
                      : std::to_string(g.antialiasing_mode));
    out.flag(468, (g.graphics_flags & 0x2u) != 0);
    out.amount(469, g.view_distance, 470);
    out.text += "\n";
    out.flag(471, (g.graphics_flags & 0x8u) != 0);
    out.flag(473, (g.graphics_flags & 0x40u) != 0);
    out.quality(475, g.shadow_quality);
    out.quality(476, g.shadow_resolution);
    out.quality(477, g.light_volume_quality);
    out.quality(479, g.ssao_quality);
    out.text += "\n";
    // This flag and the three fields of view below come from the benchmark settings; the other
    // values in this section come from the graphics settings.
    out.flag(480, (settings.settings_flags & 0x4u) != 0);
    out.flag(481, (g.graphics_flags & 0x20u) != 0);
    out.flag(472, (g.graphics_flags & 0x10u) != 0);
    out.quality(482, g.tree_quality);
    out.quality(483, g.monitor_quality);
    out.text += "\n";
    out.amount(485, settings.fov_first_person, 486);
    out.amount(487, settings.fov_first_person_vehicle, 486);
    out.amount(488, settings.fov_third_person, 486);
}

// Without a log the line goes to standard output; either way the newline is added here, so callers
// pass none.
void report_line(vx_log_output* log, const std::string& line)
{
    if (log != nullptr)
        log->write((line + "\n").c_str());
    else
        std::printf("%s\n", line.c_str());
}

} // namespace

bool benchmark_name_usable(std::string_view name)
{
    // ".." is refused anywhere in the name, so "a..b" fails too; exactly 64 bytes still passes.
    if (name.empty() || name.size() > benchmark_name_max_bytes || name.find("..") != std::string_view::npos)
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c)
                        {
                            // Where plain `char` is signed, bytes from 0x80 up would be negative
                            // and count as control characters. The cast lets UTF-8 names through.
                            const auto byte = static_cast<unsigned char>(c);
                            return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
                        });
}

// `tm_mon` counts from 0 and `tm_year` from 1900, so day 5, month 0, year 124 gives "05-01-2024".
// The name is copied because a string view need not end in a null byte, which `%s` needs.
std::string benchmark_report_file_name(std::string_view name, const std::tm& time)
{
    return report_format("%s_%02d-%02d-%04d_%02d-%02d-%02d.txt", std::string(name).c_str(), time.tm_mday,
                         time.tm_mon + 1, time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec);
}

int benchmark_label_width()
{
    std::size_t width = 10;
    for (const text_id id : label_ids)
        width = std::max(width, report_text(id).size());
    // An `int`, because the `*` in `%*s` takes one.
    return static_cast<int>(width);
}

std::string benchmark_report_text(const c_application_data& application, const std::tm& time)
{
    report_writer out{benchmark_label_width(), {}};
    write_hardware(out, application);
    write_config(out, application);
    out.text += report_format("\n===========%s==========\n", report_text(577).c_str());
    out.text += report_format("\"%s\" %s: %02d-%02d-%04d %02d:%02d:%02d\n",
                              application.benchmark_name.c_str(), report_text(1838).c_str(), time.tm_mday,
                              time.tm_mon + 1, time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec);
    return out.text;
}

std::string write_benchmark_report_in(c_application_data& application, const std::string& folder,
                                      const std::tm& time, vx_log_output* log)
{
    // Comes before both early returns, so a refused name or a failed open also leaves no old file
    // held.
    application.benchmark_file.reset();
    const std::string name = application.benchmark_name.c_str();
    if (!benchmark_name_usable(name))
    {
        report_line(log, "[WARNING] Benchmark report: the benchmark name cannot name a file; no report");
        return {};
    }
    const std::string path = folder + benchmark_report_file_name(name, time);
    // Mode "w" empties an existing file, so a second report with the same name in the same second
    // replaces the first.
    benchmark_file_handle file(std::fopen(path.c_str(), "w"));
    if (!file)
    {
        report_line(log, "[WARNING] Benchmark report: cannot create " + path);
        return {};
    }
    const std::string text = benchmark_report_text(application, time);
    // The flush pushes buffered text out now and brings write errors to light while the file stays
    // open. An incomplete write is only logged: the handle is still kept and the path returned.
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || std::fflush(file.get()) != 0)
        report_line(log, "[WARNING] Benchmark report: could not write all of " + path);
    application.benchmark_file = std::move(file);
    return path;
}

void write_benchmark_report(c_game_state_simulation& state, vx_platform*, c_application_data& application)
{
    const std::time_t now = std::time(nullptr);
    // `localtime_r` fills this local struct instead of the static one `localtime` shares between
    // callers.
    std::tm local{};
    (void)localtime_r(&now, &local);
    std::string folder = user_data_folder().c_str();
    // An empty folder is left empty, as adding the separator would turn it into the root
    // directory.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // Stored before the overlay call, which then gets a pointer into the state's own string and
    // not into a temporary. The path is empty when no report was made, and the overlay is called
    // all the same.
    state.benchmark_path =
        vx_string(write_benchmark_report_in(application, folder, local, state.log()).c_str());
    state.presentation().show_benchmark_overlay(state.benchmark_path.c_str());
}
