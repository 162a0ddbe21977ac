/*
 * Looks up each character mesh path in the game data and sums up the result in a single log line.
 */
#include "world/characters/character_mesh_report.h"

#include "engine/core/capped_name_list.h"
#include "engine/core/data_file.h"
#include "engine/core/vx_log_output.h"
#include "world/characters/character_mesh_paths.h"

#include <string>
#include <vector>

void report_character_meshes(vx_fair_mutex& file_lock, vx_log_output& log)
{
    const std::vector<std::string> paths = character_mesh_paths_all();
    capped_name_list missing;
    for (const std::string& path : paths)
    {
        // The data/ prefix serves the lookup only; the list keeps the bare path.
        if (data_file_missing(file_lock, data_location_rom, vx_string(("data/" + path).c_str())))
            missing.add(path);
    }
    // count() has to include the missing paths that text() leaves unnamed, or too many would be
    // reported as found.
    std::string line = "Character meshes: " + std::to_string(paths.size() - missing.count()) + " of " +
                       std::to_string(paths.size()) + " files found";
    if (!missing.empty())
        line += "; missing: " + missing.text();
    log.write((line + "\n").c_str());
}
