/*
 * Runs the life of one 1000 m tile: it builds the four sea floor cells, places the tile's objects
 * in the world, restores saved state, indexes the physics meshes by box and takes everything out
 * again. Activation follows a fixed order, since restored state and purchases decide where the
 * meshes stand when they are indexed. Deactivation tells the world first and drops the index after
 * the objects are released. In between, the tile answers box searches and terrain heights and can
 * pack its object states for a file.
 */
#include "world/tiles/c_simulating_tile.h"
#include "engine/core/math/vx_mat.h"

#include "engine/core/folders.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/formats/physics_mesh_file.h"
#include "engine/serialise/vx_binary_stream.h"
#include "world/tiles/c_world_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Object states of the definition, whole: the buffer grows as the objects write.
std::vector<std::uint8_t> write_object_states(c_scene_tile_definition& definition)
{
    std::vector<std::uint8_t> bytes;
    vx_binary_stream stream(vx_binary_output{bytes, std::numeric_limits<std::uint32_t>::max()});
    definition.write_object_states(stream);
    return bytes;
}

// Moves a bought island's object 1000 m down; a child keeps the new place under its parent.
void move_down(vx_physics_scene& physics, c_scene_object& object)
{
    vx_mat4d moved = object.transform;
    vx_vec3d position = moved.translation();
    position.y -= 1000.0;
    moved.set_translation(position);
    object.set_transform(physics, moved);
    if (object.parent != nullptr)
    {
        // Worked out from the new world transform, so parent times local gives the lowered place
        // again.
        object.transform_local = object.parent->transform.inverse() * object.transform;
    }
}

bool box_is_finite(const vx_aabbd& box)
{
    for (const vx_vec3d& corner : {box.min, box.max})
    {
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z))
        {
            return false;
        }
    }
    return true;
}

// The box a transform puts a local box in: the box around its eight moved corners.
vx_aabbd moved_box(const vx_mat4d& transform, const vx_vec3d& lo, const vx_vec3d& hi)
{
    vx_aabbd out;
    for (int i = 0; i < 8; ++i)
    {
        // The three low bits of i pick the high or low side for x, y and z: i = 5 takes hi.x, lo.y
        // and hi.z.
        const vx_vec3d corner{(i & 1) != 0 ? hi.x : lo.x, (i & 2) != 0 ? hi.y : lo.y,
                              (i & 4) != 0 ? hi.z : lo.z};
        const vx_vec3d p = vx_mat4d_transform_point(transform, corner);
        // The first corner starts the box, so the default contents of out play no part in it.
        out.min =
            i == 0 ? p
                   : vx_vec3d{std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
        out.max =
            i == 0 ? p
                   : vx_vec3d{std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
    }
    return out;
}

} // namespace

c_simulating_tile::c_simulating_tile(std::int32_t x_, std::int32_t z_)
    : x(x_), z(z_), noise(tile_noise(x_, z_, 83547384u)), bird_noise(tile_noise(x_, z_, 13454268u))
{
}

// Cell i + 2 j is column i along x and row j along z, and tile_terrain_height_at relies on that
// order. Tile 1 has cell corners at lattice 2 and 4 on each axis, which is 500 m and 1000 m.
void c_simulating_tile::build_sea_floor(const vx_ring_array<island_floor_entry>& islands)
{
    for (int i = 0; i < 2; ++i)
    {
        for (int j = 0; j < 2; ++j)
        {
            // Lattice cells of 250 m: the cell's smaller corner.
            cells[static_cast<std::size_t>(i + 2 * j)].build(4 * x - 2 + 2 * i, 4 * z - 2 + 2 * j, islands);
        }
    }
}

void c_simulating_tile::load_physics_meshes(vx_fair_mutex& file_lock)
{
    definition.build_physics_shapes(file_lock, unreadable_physics_meshes);
}

void c_simulating_tile::activate(const tile_activation_context& context)
{
    if (activated)
    {
        return;
    }
    activated = true;
    // The first cell stands for all four, since build_sea_floor fills them together and deactivate
    // releases them together. A floor built ahead is kept; otherwise it is built now, from an
    // empty list if the context has no islands.
    if (!cells[0].is_built())
    {
        const vx_ring_array<island_floor_entry> none;
        build_sea_floor(context.islands != nullptr ? *context.islands : none);
    }
    scene_platform_context platform{context.file_lock};
    definition.place_objects(x, z, context.physics, context.ladders, &platform, context.resources);
    definition.register_heaters(context.world);
    definition.link_logic_objects(context.physics, context.sound_bank, context.audio_context);
    for (std::uint32_t i = 0; i < definition.fires.size(); ++i)
    {
        c_scene_object_fire& fire = *definition.fires.at(i);
        // The node is filled in before the world receives it, and node_added lets deactivate
        // remove just the nodes that went in.
        fire.node.radius = fire.size;
        fire.node.position = fire.transform.translation();
        fire.layer_node = context.world.add_fire_node(fire.node);
        fire.node_added = true;
    }

    // Recorded after placing and linking but before any saved state is applied, so it holds the
    // tile's starting state, and its size is the measure for saved blocks.
    const std::vector<std::uint8_t> initial = write_object_states(definition);
    definition.initial_state.set_count(static_cast<std::uint32_t>(initial.size()));
    if (!initial.empty())
    {
        std::memcpy(definition.initial_state.data(), initial.data(), initial.size());
    }
    // A saved block of another size does not fit the states these objects write, so it is ignored
    // and the tile keeps its starting state.
    if (definition.saved_state.size() != 0 &&
        definition.saved_state.size() == definition.initial_state.size())
    {
        vx_binary_stream stream(
            std::span<const std::uint8_t>(definition.saved_state.data(), definition.saved_state.size()));
        definition.sync_object_states(context.physics, stream);
    }

    const std::uint64_t key = make_tile_key(x, z);
    for (std::uint32_t i = 0; i < definition.mission_zones.size(); ++i)
    {
        // Only zones of type 0 are registered, under the same tile key that deactivate uses to
        // remove them.
        if (definition.mission_zones.at(i)->zone_type == 0)
        {
            context.world.add_tile_weather_zone(key, *definition.mission_zones.at(i));
        }
    }
    if (context.inventories != nullptr)
    {
        inventory = tile_inventory_find(*context.inventories, key);
    }
    if (inventory != nullptr)
    {
        for (std::uint32_t i = 0; i < definition.physics_objects.size(); ++i)
        {
            c_scene_object_physics_static& object = *definition.physics_objects.at(i);
            // For these objects the lava material is enough; the meshes below must be volcanic too
            // before they get the tile's inventory.
            if (object.physics_material == physics_material_lava)
            {
                object.inventory = inventory;
            }
        }
        for (std::uint32_t i = 0; i < definition.physics_meshes.size(); ++i)
        {
            c_scene_object_physics_mesh_static& mesh = *definition.physics_meshes.at(i);
            if (mesh.physics_material == physics_material_lava && mesh.is_volcanic)
            {
                mesh.inventory = inventory;
            }
        }
    }
    for (const std::size_t q : {0u, 2u, 1u, 3u})
    {
        cells[q].enter(context.physics);
    }
    // Comes after the restore, so that cannot overwrite the hiding, and before the mesh index, so
    // hidden meshes are indexed at their lowered place.
    if (context.unlock_all_islands)
    {
        for (std::uint32_t i = 0; i < definition.interactables.size(); ++i)
        {
            if (definition.interactables.at(i)->interact_type == 3)
            {
                hide_purchase_objects(context.physics, *definition.interactables.at(i));
            }
        }
    }
    // The static mesh index: each physics mesh's group where it stands now (placed, restored and
    // perhaps hidden).
    mesh_groups.destroy();
    mesh_index.clear();
    // Entry numbers and mesh numbers part ways when a mesh has no group: with meshes 0, 1 and 2
    // and no group for 1, entries 0 and 1 hold objects 0 and 2.
    for (std::uint32_t i = 0; i < definition.physics_meshes.size(); ++i)
    {
        if (definition.physics_meshes.at(i)->mesh_group != nullptr)
        {
            tile_physics_mesh_group& entry = mesh_groups.emplace_back();
            entry.object = i;
        }
    }
    // A separate pass, so that no entry is added once an object holds the address of a slot in
    // mesh_groups.
    for (std::uint32_t index = 0; index < mesh_groups.size(); ++index)
    {
        tile_physics_mesh_group& group = mesh_groups.at(index);
        c_scene_object_physics_mesh_static& object = *definition.physics_meshes.at(group.object);
        group.created = object.mesh_group;
        group.transform = object.transform;
        // The object empties the slot when its group leaves the scene (removed or released).
        object.tile_slot = &group.created;
        group.created->update_bounds();
        // An empty group keeps its entry but gets no box, so a search does not return it.
        if (group.created->objects.size() == 0)
        {
            continue;
        }
        vx_aabbd box = moved_box(group.transform, group.created->bounds_min, group.created->bounds_max);
        // Boxes are stored relative to the tile's centre: in tile x = 2 a mesh from 1900 to 2100
        // is stored as -100 to 100. find_mesh_groups has to shift its box by the same origin.
        const vx_vec3d origin{static_cast<double>(x) * 1000.0, 0.0, static_cast<double>(z) * 1000.0};
        box.min = box.min - origin;
        box.max = box.max - origin;
        if (box_is_finite(box))
        {
            mesh_index.insert(box, vx_make_owned<std::uint32_t>(index));
        }
    }
    context.world.on_tile_activated(*this);
}

void c_simulating_tile::deactivate(const tile_activation_context& context)
{
    if (!activated)
    {
        return;
    }
    activated = false;
    // Told first, while the tile's objects and mesh groups are still in place.
    context.world.on_tile_deactivating(*this);
    for (std::uint32_t i = 0; i < definition.fires.size(); ++i)
    {
        c_scene_object_fire& fire = *definition.fires.at(i);
        if (fire.node_added)
        {
            context.world.remove_fire_node(fire.node);
            fire.layer_node.reset();
            fire.node_added = false;
        }
    }
    // Releasing an object empties its slot in mesh_groups through tile_slot, so the groups may be
    // destroyed only afterwards.
    definition.release_objects(context.physics, context.ladders, context.resources);
    mesh_index.clear();
    mesh_groups.destroy();
    context.world.remove_tile_weather_zones(make_tile_key(x, z));
    for (c_sea_floor_cell& cell : cells)
    {
        // No resource manager is passed, so the render geometry is not queued for destruction
        // here. The cells forget their heights, which makes the next activation build the floor
        // again.
        cell.release(context.physics);
    }
    inventory = nullptr;
}

// The layout is two bytes of path length, low byte first, then the path without a terminator, then
// the states. A length of 300 is written as 0x2C, 0x01. An empty result means there is nothing to
// save or the path is too long for two bytes.
vx_array<std::uint8_t> c_simulating_tile::state_file_bytes()
{
    const std::uint32_t path_length = path.length();
    if (path_length > 0xffffu)
    {
        return {};
    }
    std::vector<std::uint8_t> states = write_object_states(definition);
    if (states.empty())
    {
        return {};
    }
    // The block has the size of the initial state: bytes not written stay 0. A tile never
    // activated has no initial state and writes nothing.
    states.resize(definition.initial_state.size(), 0);
    if (states.empty())
    {
        return {};
    }
    vx_array<std::uint8_t> file(2 + path_length + static_cast<std::uint32_t>(states.size()));
    file.data()[0] = static_cast<std::uint8_t>(path_length);
    file.data()[1] = static_cast<std::uint8_t>(path_length >> 8);
    if (path_length != 0)
    {
        std::memcpy(file.data() + 2, path.c_str(), path_length);
    }
    std::memcpy(file.data() + 2 + path_length, states.data(), states.size());
    return file;
}

bool c_simulating_tile::save_object_states(vx_fair_mutex& file_lock, const vx_string& state_path)
{
    const vx_array<std::uint8_t> file = state_file_bytes();
    // Also false when there is nothing to write, and then the file is not touched.
    return !file.empty() && write_user_file(file_lock, state_path, file);
}

// Finds the interactable's objects by parent_id. Each call lowers them by a further 1000 m, so it
// should run once per placement.
void c_simulating_tile::hide_purchase_objects(vx_physics_scene& physics,
                                              c_scene_object_interactable& interactable)
{
    interactable.is_purchased = true;
    interactable.is_enabled = false;
    for (std::uint32_t i = 0; i < definition.meshes.size(); ++i)
    {
        c_scene_object_static_mesh& mesh = *definition.meshes.at(i);
        if (mesh.parent_id == interactable.id)
        {
            move_down(physics, mesh);
            // The previous transform drops by the same 1000 m, so the two do not show the move as
            // motion between them.
            vx_vec3d previous = mesh.transform_previous.translation();
            previous.y -= 1000.0;
            mesh.transform_previous.set_translation(previous);
        }
    }
    for (std::uint32_t i = 0; i < definition.physics_meshes.size(); ++i)
    {
        c_scene_object_physics_mesh_static& mesh = *definition.physics_meshes.at(i);
        if (mesh.parent_id == interactable.id)
        {
            move_down(physics, mesh);
        }
    }
}

// Returns groups by their stored boxes, so a hit is a candidate and not a proven contact with the
// mesh. The pointers reach into mesh_groups and must not be used after the tile is deactivated.
vx_ring_array<tile_physics_mesh_group*> c_simulating_tile::find_mesh_groups(const vx_aabbd& box)
{
    vx_ring_array<tile_physics_mesh_group*> found;
    if (!box_is_finite(box))
    {
        return found;
    }
    const vx_vec3d origin{static_cast<double>(x) * 1000.0, 0.0, static_cast<double>(z) * 1000.0};
    vx_ring_array<vx_bounds_octree<std::uint32_t>::item*> items;
    mesh_index.query(items, vx_aabbd(box.min - origin, box.max - origin));
    for (std::uint32_t i = 0; i < items.size(); ++i)
    {
        const std::uint32_t index = *items.at(i)->data;
        // A group whose object was removed has left the scene.
        if (index < mesh_groups.size() && mesh_groups.at(index).created != nullptr)
        {
            found.push_back(&mesh_groups.at(index));
        }
    }
    return found;
}

float tile_terrain_height_at(const c_simulating_tile& tile, double px, double pz)
{
    double u = (px - static_cast<double>(tile.x) * 1000.0 + 500.0) / 1000.0;
    double v = (pz - static_cast<double>(tile.z) * 1000.0 + 500.0) / 1000.0;
    // Tested before the clamp, because a NaN would pass through it and make the casts to int
    // undefined.
    if (!std::isfinite(u) || !std::isfinite(v))
    {
        return static_cast<float>(tile.cells[0].centre_offset);
    }
    u = std::clamp(u, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    // In tile 0, px = 125 gives u = 0.625, so c is 1 and the cell is asked for 0.5, half way from
    // 0 m to 250 m. A position outside the tile reads the height at its edge.
    const int c = std::min(static_cast<int>(std::floor(2.0 * u)), 1);
    const int r = std::min(static_cast<int>(std::floor(2.0 * v)), 1);
    return tile.cells[static_cast<std::size_t>(c + 2 * r)].height_at(2.0 * (2.0 * u - c),
                                                                     2.0 * (2.0 * v - r));
}

namespace
{

float lattice(std::int32_t i, std::int32_t j, float seed)
{
    // The fractional part of a scaled sine serves as a repeatable pseudo-random value, from 0 up
    // to but not including 1.
    const float value = std::fabs(
        std::sin((static_cast<float>(i) + seed) * 12.9898f + (static_cast<float>(j) + seed) * 78.233f) *
        43758.547f);
    return value - std::floor(value);
}

std::int32_t floor_div(std::int32_t a, std::int32_t n)
{
    // Division rounds towards zero, so -1 / 32 is 0 and the correction makes it -1. n must be
    // positive, since only the sign of a is looked at.
    const std::int32_t q = a / n;
    return (a % n != 0 && (a < 0)) ? q - 1 : q;
}

} // namespace

// Adds five layers with cells of 32, 16, 8, 4 and 2 tiles. Their weights run from 0.5 down to
// 0.03125 and add up to 0.96875, so the result lies from 0 to below 1.
float tile_noise(std::int32_t x, std::int32_t z, std::uint32_t seed)
{
    const auto s = static_cast<float>(seed);
    float sum = 0.0f;
    float weight = 0.5f;
    for (std::int32_t n = 32;; n /= 2, weight /= 2.0f)
    {
        const std::int32_t cx = floor_div(x, n);
        const std::int32_t cz = floor_div(z, n);
        // Adding n turns a negative remainder into a distance from the cell's lower edge: x = -1
        // with n = 32 gives 31 / 32, which fits the cell -1 from floor_div.
        const float fx = static_cast<float>((n + x % n) % n) / static_cast<float>(n);
        const float fz = static_cast<float>((n + z % n) % n) / static_cast<float>(n);
        // Neighbour cells wrap instead of overflowing at the ends of the integer range.
        const auto next = [](std::int32_t c)
        { return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + 1u); };
        const float l00 = lattice(cx, cz, s) * weight;
        const float l10 = lattice(next(cx), cz, s) * weight;
        const float l01 = lattice(cx, next(cz), s) * weight;
        const float l11 = lattice(next(cx), next(cz), s) * weight;
        const float near = l00 + (l10 - l00) * fx;
        const float far = l01 + (l11 - l01) * fx;
        sum += near + (far - near) * fz;
        // The layer with n = 2 is the last, and this return is the loop's only way out.
        if (n / 2 <= 1)
        {
            return sum;
        }
    }
}
