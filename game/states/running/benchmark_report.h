#pragma once
// The benchmark report: on every entry into the simulation state in benchmark mode, a text file in
// the user data folder records the machine, the graphics configuration and the start time, and the
// HUD shows where the file is. The file stays open in the application data until the next report.
//
// A benchmark name that could leave the folder or garble the name (empty, a path separator, "..",
// a control character, more than 64 bytes) gives no report and one console line, as does a file
// that cannot be created; the previous report's file is closed on every path.

#include "engine/core/vx_string.h"

#include <ctime>
#include <string>
#include <string_view>

class vx_log_output;
class vx_platform;
class c_application_data;
class c_game_state_simulation;

inline constexpr std::size_t benchmark_name_max_bytes = 64;

// The name is usable in a report's file name.
[[nodiscard]] bool benchmark_name_usable(std::string_view name);
// "<name>_DD-MM-YYYY_hh-mm-ss.txt" for the local time.
[[nodiscard]] std::string benchmark_report_file_name(std::string_view name, const std::tm& time);
// The width of the label column: the longest of the 21 label texts, at least 10.
[[nodiscard]] int benchmark_label_width();
// The report's text for the local time.
[[nodiscard]] std::string benchmark_report_text(const c_application_data& application, const std::tm& time);

// Closes the previous report, then writes a new one into `folder` (ending in a separator);
// its path, or empty when none was written (one line to `log`).
std::string write_benchmark_report_in(c_application_data& application, const std::string& folder,
                                      const std::tm& time, vx_log_output* log);

// The simulation state's report at its entry: the overlay shows, the file goes into the user data
// folder, and the state and its presentation take its path.
void write_benchmark_report(c_game_state_simulation& state, vx_platform* platform,
                            c_application_data& application);
