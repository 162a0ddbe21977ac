#pragma once
// c_microprocessor_library: the microcontroller designs saved under "data/microprocessors/" in the
// user data folder, one loaded design per file. `load_all` fills it once when the game's data is
// set up; `microprocessor_library_scan` brings it up to date with the folder.
//
// A file that cannot be read or does not parse leaves its entry stale with a reset design and its
// path kept: nothing here writes over a player's file. The server only reads designs.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "vehicle/microcontroller/graph/c_microprocessor_definition.h"

#include <cstdint>

class c_resource_manager_deferred;
class vx_log_output;

class c_microprocessor_library_entry
{
public:
    // Its file path is the entry's path.
    c_microprocessor_definition design;
    // The file's time (seconds since 1970) when it was last loaded.
    std::uint64_t modification_time = 0;
    // "data/microprocessors/" followed by the file name.
    vx_string path;
    // The data location the file is read from (data_location_user for the user folder).
    std::int32_t location_kind = 4;
    // Set while the file is missing or failed to load.
    bool stale = false;
};

class c_microprocessor_library
{
public:
    static constexpr const char* folder = "data/microprocessors/";

    // Stores the services, then one entry (add_entry) per ".xml" file of the folder, in listing
    // order. A missing folder adds none.
    void load_all(vx_fair_mutex& lock, c_resource_manager_deferred* resource_manager,
                  vx_log_output* log_output = nullptr);
    // Appends a new entry for the user file and loads it; false (the entry then stale) when the
    // file could not be read or parsed.
    bool add_entry(const vx_string& path, std::uint64_t time);

    // Not owned; set by load_all.
    vx_fair_mutex* file_lock = nullptr;
    c_resource_manager_deferred* resources = nullptr;
    vx_log_output* log = nullptr;
    vx_ring_array<vx_owned_ptr<c_microprocessor_library_entry>> entries;
};

// Marks every entry stale, then for each listed file clears the flag of the entries with its path
// and reloads those older than the file (stale again when the reload fails); a file no entry has
// gets add_entry. Entries of deleted files stay, stale. Nothing without load_all first.
void microprocessor_library_scan(c_microprocessor_library& library);

// Writes the design as a design file (both passes) below the user data folder, whole or not at
// all. The path must be "data/microprocessors/" + a name + ".xml" that stays below the folder;
// false for any other path or when the write fails.
[[nodiscard]] bool microprocessor_definition_save(c_microprocessor_definition& design, vx_fair_mutex& lock,
                                                  const vx_string& path);
// Reads the text (location 4: the user folder; any other: the data location), then resets the
// design and reads the file into it. True only when the text was read and parsed; a text that
// does not parse leaves the design reset.
[[nodiscard]] bool microprocessor_definition_load(c_microprocessor_definition& design, vx_fair_mutex& lock,
                                                  const vx_string& path, std::int32_t location_kind,
                                                  vx_log_output* log = nullptr);
// The design reset first whatever happens, then microprocessor_definition_load; after a load the
// symbol mesh is built, the load status set to 0 and the design marked loaded.
[[nodiscard]] bool microprocessor_definition_load_file(vx_fair_mutex& lock,
                                                       c_resource_manager_deferred* resources,
                                                       c_microprocessor_definition& design,
                                                       const vx_string& path, std::int32_t location_kind,
                                                       vx_log_output* log = nullptr);
// "Workshop Microcontrollers" for location 1, else "Microcontrollers".
[[nodiscard]] vx_string microprocessor_library_title(std::int32_t location_kind);
