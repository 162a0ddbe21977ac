#pragma once
// world_map_lists: what a client's world map shows besides the tiles: the map vehicles, the
// objects, lines and add-on zones the server's scripts put there, and the revealed cells of the
// fog. Filled by the server's map events; each list is bounded by the events that fill it.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <vector>

struct world_map_vehicle_entry
{
    std::uint32_t vehicle_id = 0;
    vx_vec3d target_position;
    vx_vec3d previous_position;
    vx_quat target_rotation;
    vx_quat previous_rotation;
    float blend = 1.0f;
    std::uint8_t kind = 0;
    std::uint8_t flag = 0;
};

struct world_map_object_entry
{
    std::uint32_t value_a = 0;
    std::uint32_t value_b = 0;
    vx_vec3d position_a;
    vx_vec3d position_b;
    std::uint32_t value_c = 0;
    std::uint32_t value_d = 0;
    vx_string text_a;
    vx_string text_b;
    float value_e = 1.0f;
    // The key.
    std::uint32_t object_id = 0;
    std::int32_t value_g = -1;
};

struct world_map_line_entry
{
    vx_vec3d position_a;
    vx_vec3d position_b;
    float width = 1.0f;
    // The key.
    std::uint32_t line_id = 0;
    std::int32_t value = -1;
};

struct world_map_addon_zone_entry
{
    // Identity with the zone's position as translation.
    vx_mat4d transform;
    vx_string name;
    vx_string second_name;
    // The key.
    std::uint32_t zone_id = 0;
    std::uint32_t state = 0;
};

class c_scene_tile_definition;

// An island of the map data, with its tile definition when the name is one the catalogue holds.
struct world_map_island
{
    struct label
    {
        vx_vec3d position;
        vx_string text;
        std::int32_t kind = 0;
    };
    struct marker
    {
        vx_vec3d position;
        std::int32_t value_a = 0;
        bool flag = false;
        std::int32_t value_b = 0;
    };

    vx_string name;
    const c_scene_tile_definition* definition = nullptr;
    std::int32_t x = 0;
    std::int32_t z = 0;
    vx_ring_array<vx_vec3d> points_a;
    vx_ring_array<vx_vec3d> points_b;
    vx_ring_array<label> labels;
    vx_ring_array<marker> markers;
    bool flag = false;
    std::uint32_t value = 0;
};

class world_map_lists
{
public:
    // The revealed cells lie within -128..127 on both axes.
    static constexpr std::int32_t cell_min = -128;
    static constexpr std::int32_t cell_max = 127;

    world_map_lists();

    // A vehicle entry unless one with the id is there; false when nothing was added.
    bool add_vehicle(const world_map_vehicle_entry& entry);
    void remove_vehicle(std::uint32_t vehicle_id);
    // The previous place becomes the old target; the blend starts again.
    void update_vehicle(std::uint32_t vehicle_id, const vx_vec3d& position, const vx_quat& rotation);
    [[nodiscard]] const world_map_vehicle_entry* find_vehicle(std::uint32_t vehicle_id) const;

    // Objects and lines the lists hold at most each; one more is not added (false), so a script
    // adding markers every tick cannot grow the map without bound.
    static constexpr std::uint32_t object_limit = 8192;
    static constexpr std::uint32_t line_limit = 8192;

    // Objects and lines are appended; a removal takes every entry of the id, the others keep their
    // order.
    bool add_object(world_map_object_entry entry);
    void remove_object(std::uint32_t object_id);
    bool add_line(const world_map_line_entry& entry);
    void remove_line(std::uint32_t line_id);
    // Adds the zone or updates the one with its id.
    void update_addon_zone(world_map_addon_zone_entry entry);
    void remove_addon_zone(std::uint32_t zone_id);

    // The fog: every cell hidden again, one cell revealed (outside the range: ignored, false), or
    // every cell revealed.
    void reset();
    bool reveal(std::int32_t x, std::int32_t z);
    void clear();
    [[nodiscard]] bool is_revealed(std::int32_t x, std::int32_t z) const;
    [[nodiscard]] std::uint32_t revealed_count() const { return m_revealed_count; }

    vx_ring_array<world_map_vehicle_entry> vehicles;
    vx_ring_array<world_map_object_entry> objects;
    vx_ring_array<world_map_line_entry> lines;
    vx_ring_array<world_map_addon_zone_entry> addon_zones;
    // The map data's islands, in the order they came.
    vx_ring_array<vx_owned_ptr<world_map_island>> islands;

private:
    static constexpr std::int32_t cells = cell_max - cell_min + 1;
    std::vector<std::uint8_t> m_revealed;
    std::uint32_t m_revealed_count = 0;
};
