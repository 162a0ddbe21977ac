#pragma once
// c_playlist: one add-on (a folder with "playlist.xml" and "script.lua") with its locations, and
// its folder load.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/missions/addon_location_counters.h"
#include "scripting/playlist_script.h"

#include <cstdint>
#include <string_view>

class rate_limited_log;

// What a folder load needs: the file lock and, for its console lines, a log (null: none).
struct addon_load_context
{
    vx_fair_mutex& file_lock;
    rate_limited_log* log = nullptr;
};

// The location block (location_id_counter, locations, component_id_counter) is the base.
class c_playlist : public addon_location_counters
{
public:
    // The name of an add-on whose "playlist.xml" does not parse.
    static constexpr const char* unnamed = "Unnamed Addon";

    // The folder, relative to its location kind ("data/missions/<name>" or a configured path).
    vx_string folder_path;
    // The location kind the folder was found in.
    std::int32_t file_store = 4;
    vx_string name;
    // Its text is the add-on's "script.lua" and its path the folder; its host never starts.
    playlist_script script;

    // Back to a new playlist's values (the script's state closed).
    void clear();
    // Reads the folder: "playlist.xml" and "script.lua" (missing: no script text), then the
    // document's "playlist" element; a text that does not parse leaves the name "Unnamed Addon"
    // and no locations. False when the path fails the folder check (nothing is read) or
    // "playlist.xml" cannot be read. Each failure other than a missing file prints one line.
    bool load_folder(const addon_load_context& context, std::string_view path, std::int32_t kind);
    // Parses the text and reads its "playlist" element; false (nothing read) when it does not parse.
    bool load_file(std::string_view text);

    // The path a configured add-on path is compared with: the folder path for kind 4, else the
    // kind's root followed by it.
    [[nodiscard]] vx_string resolved_path() const;

    // "folder_path" (default ""), "file_store" (0), "name" (""), then "locations".
    void serialise(vx_archive& archive, vx_xml_node* node);
};
