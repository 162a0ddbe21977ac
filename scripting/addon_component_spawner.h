#pragma once
// addon_location_spawn_component: a stand-in spawner of location components until the add-on
// components spawn as their own zones and objects. Vehicles go through the registry's
// add_vehicle_file (and its path check), zones (kinds 0 and 10) into the world's add-on zone
// list, path nodes nowhere (the placement makes them graph nodes), creatures through the
// registry's creature creator (kinds outside the table refused with a line), animals through the
// animal creator by their descriptor, every other kind an object record of its kind.

#include "engine/core/math/vx_mat_types.h"
#include "scripting/addon_location.h"

#include <cstdint>
#include <string_view>

class c_scene;
struct addon_spawn_context;

inline constexpr std::int32_t addon_spawn_mode_new_world = 0;
inline constexpr std::int32_t addon_spawn_mode_requested = 2;

// The object record type of a component kind, or 0 for kinds spawned otherwise.
[[nodiscard]] std::int32_t addon_component_object_type(std::int32_t component_type);

// The animal record a component's animal descriptor makes: 0 and 4 a shark of size 1 and 11, 1 a
// whale, 5 a kraken, any other kind 3 at size 1.
struct addon_animal_kind
{
    std::int32_t kind = 3;
    float size = 1.0f;
};
[[nodiscard]] addon_animal_kind addon_animal_kind_of(std::int32_t descriptor);

// Spawns the component at placement × its spawn transform and fills the record.
void addon_location_spawn_component(c_scene& scene, const addon_spawn_context& context,
                                    addon_spawned_record& record, const addon_component_record& component,
                                    const vx_mat4d& placement, std::int32_t mode, std::int32_t file_kind,
                                    std::string_view playlist_path, std::int32_t location_index);
