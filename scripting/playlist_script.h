#pragma once
// playlist_script: one add-on script of the world, with its host. Its text is read again from the
// add-on folder whenever it starts and never saved.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_archive.h"
#include "scripting/c_playlist_lua_script.h"

#include <cstdint>

struct playlist_script
{
    // Unique within the world; names the script's data file.
    std::uint32_t script_id = 0;
    vx_string text;
    c_playlist_lua_script host;
    // Location kind and path of the add-on folder.
    std::int32_t store = 4;
    vx_string path{"data/missions/autosave"};
    // The add-on time budget: this script's onTick time in the current window, and whether the
    // last window found it over its share.
    std::uint64_t budget_window_us = 0;
    bool budget_warned = false;

    // "s": "script_id" (default 0), "store" (default 0), "path" (default "data/missions/autosave");
    // binary 4, 4 bytes and the string.
    void serialise(vx_archive& archive, vx_xml_node* node);
};

// "scripts" with items "s" (always written, in "scene").
void serialise_addon_script_list(vx_archive& archive, vx_xml_node* parent,
                                 vx_ring_array<vx_owned_ptr<playlist_script>>& list);
