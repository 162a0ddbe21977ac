#pragma once
// start_session: brings the world into a playable state when the simulation is built. On the
// authority it rebuilds "working_server" from the chosen save ("saves/<name>", or
// "data/benchmark/<name>" of the game data in benchmark mode) and loads the world from it; with
// no name, or no folder of that name, it makes a new world and saves it at once under that name
// ("autosave_server" without one), never over another save. The name becomes the world's save
// name, where later saves go. A save whose replace was cut between its two renames is taken back
// from its old-folder sibling before the folder counts as missing.
//
// A save folder that exists but cannot be copied or whose "scene.xml" cannot be loaded
// (unreadable, unparsable, version not 4) is never replaced by a new world: the start is
// refused with an "[ERROR]" line naming the save and the reason, the save folder is left as it
// was, and the caller ends start-up with a non-zero exit. On the authority the tile
// layout is generated from the seed (the rail graph merged, tree states sized); the ocean path
// graph is built on every side. Add-on scripts and location spawning are not part of the world
// yet; their places are marked below.

#include "engine/core/vx_string.h"
#include "world/scene/c_save_supervisor.h"

enum class e_session_start_result : std::uint8_t
{
    loaded,    // the world came from the save
    new_world, // no save name, or no save folder of that name
    refused,   // the save exists but cannot be loaded; start-up must stop
};

struct c_session_start_settings
{
    // A client runs the start without touching the disk.
    bool authority = true;
    bool dedicated = true;
    // Copies a benchmark save of the game data instead of a user save.
    bool benchmark = false;
    bool debug_unlock = false;
};

// Reads the save name, seed and add-ons from the context's application data; the seed of a
// loaded world is written back to it. `error` (when given) receives the refusal's text.
e_session_start_result start_session(c_save_supervisor_context& context, c_save_supervisor& saves,
                                     const c_session_start_settings& settings, vx_string* error = nullptr);
