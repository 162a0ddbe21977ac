#pragma once
// Placing add-on locations into the world (authority only): the environment mods of a new world
// and one location on request. The tile choice and the add-on folder check are here for the
// callers and their tests.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "scripting/addon_files.h"
#include "world/scene/scene_addons.h"

#include <cstdint>
#include <optional>
#include <string_view>

class c_scene;
class c_world_tiles;
class c_event_game_to_logic_spawn_addon_location;
class scene_addon_holder;
class c_playlist;
class c_mission_location_descriptor;

// Most instances of one environment-mod location; a larger "env_mod_spawn_num" is cut to it.
inline constexpr std::int32_t addon_env_mod_spawn_cap = 1024;

// The tile of one placement: open ocean around the origin (empty name) or the arctic centre
// ("arctic_ocean"), else the nearest tile of that file. A new world searches wider than a
// requested spawn; the excluded cells are passed over.
[[nodiscard]] std::optional<vx_vec2i> addon_location_choose_tile(const c_world_tiles& tiles,
                                                                 std::string_view tile_name, bool new_world,
                                                                 const vx_ring_array<vx_vec2i>* excluded);

// The game-to-logic location-spawn request: the folder check, then
// scene_addon_holder::spawn_addon_location. A refused folder spawns nothing and prints one line.
// True when the location was placed.
bool handle_spawn_addon_location_event(c_scene& scene, scene_addon_holder& addons,
                                       const addon_spawn_context& context,
                                       const c_event_game_to_logic_spawn_addon_location& event);

// One requested placement of the add-on's location at the placement (the location's frame), as
// a script asks for it: every vehicle component takes the add-on's own file, zones and cargo zones
// join the world's zone list while it has room (one line when it is full), parents are linked.
// Every spawn is reported through the world's script operations.
void addon_location_spawn_requested(c_scene& scene, const addon_spawn_context& context,
                                    const c_playlist& playlist, std::int32_t addon_index,
                                    c_mission_location_descriptor& location, const vx_mat4d& placement);
