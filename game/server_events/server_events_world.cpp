// The tile, map, object, research and economy events. The tiles and objects a server streams are
// its own: on the authority the tile and object cases (64 to 68, 74 to 81) change nothing. The
// map lists are the map screen's and are not saved; research and money go through the logic's
// appliers, which leave what the authority holds as it is.

#include "game/server_events/server_events_world.h"
#include "engine/core/math/vx_vec.h"

#include "engine/core/rate_limited_log.h"
#include "game/logic/c_game_logic.h"
#include "game/server_events/c_server_event_applier.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_events.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/events/map_render_data.h"
#include "world/live_objects/c_object_live_set.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/objects/world_fire_node.h"
#include "world/scene/c_scene.h"
#include "world/tiles/tile_cell.h"
#include "world/tiles/tile_instances.h"
#include "world/tiles/world_map_lists.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// A rod's length changed by a weld or cut: the live rod and its string take it, within the
// lengths a rod is made with.
void follow_drill_rod_length(c_scene& scene, std::uint32_t object_id)
{
    // On the authority the record is null by choice, so this returns at once and its rods stay as
    // they are. An unknown id takes the same way out.
    c_object_record* record = scene.objects.is_authority ? nullptr : scene.objects.find_record(object_id);
    if (record == nullptr || record->type != dynamic_object_type_drill_rod)
        return;
    // The count in the record is whatever the last update wrote, so it is forced into 1 to
    // drill_rod_segments_max before use: a stored 0 becomes 1.
    const std::int32_t segments = std::clamp(record->drill_segments, 1, drill_rod_segments_max);
    // Null both for a record with no live object and for a live object that is not a movable.
    const c_scene_object_movable* movable = record->live_object ? record->live_object->as_movable() : nullptr;
    // A live rod has a cap of its own, which may be lower than the record's. Comparing it with the
    // uncapped count would make a rod above that cap look changed on every update.
    const auto live_segments =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(segments), movable_drill_segments_max);
    // With no live movable there is nothing to bring into line, so that counts as following.
    const bool live_follows = movable == nullptr || movable->segment_count == live_segments;
    // Nothing is done only when all three agree: the stored count was already in range, the live
    // rod has the capped count, and the rod state, if there is one, has the same count. A stored 0
    // fails the first test, because segments is then 1, and goes on to be corrected.
    if (segments == record->drill_segments && live_follows &&
        (!record->drill_rod_state || record->drill_rod_state->segments == segments))
        return;
    // Hands over the clamped count, not the one that arrived in the record.
    record->set_dynamic_value(scene.physics, segments);
    if (record->drill_rod_state)
    {
        // The ends depend on the length, so both are worked out again from the record's transform;
        // -1.0 and 1.0 pick the two opposite ends.
        record->drill_rod_state->lower_end = drill_rod_end(record->transform, segments, -1.0);
        record->drill_rod_state->upper_end = drill_rod_end(record->transform, segments, 1.0);
    }
}

// World units along one tile edge. A tile's centre lies at its index times this value, so tile 2
// is centred on 2000 and reaches from 1500 to 2500.
constexpr float tile_size = 1000.0f;
// The sprite table's first map icon.
constexpr std::int32_t map_icon_sprite_base = 31;
// Layer list n takes the definition's mesh map_layer_meshes[n - 1] (counted from 1).
constexpr std::uint32_t map_layer_meshes[map_render_data::layer_count] = {1, 3, 2, 5, 6, 7, 4, 11, 10, 9, 8};
// How many numbered items map_data_apply adds for each island that has a tile definition.
constexpr std::uint32_t numbered_map_meshes = 10;

// Square on the ground plane around the tile's centre, minimum corner first. Tile (2, -1) has its
// centre at (2000, -1000) and gives (1500, -1500) to (2500, -500).
map_render_bounds island_bounds(std::int32_t x, std::int32_t z)
{
    const float cx = tile_size * static_cast<float>(x);
    const float cz = tile_size * static_cast<float>(z);
    return {{cx - tile_size * 0.5f, cz - tile_size * 0.5f}, {cx + tile_size * 0.5f, cz + tile_size * 0.5f}};
}

// Moves only along x and z, to the same centre that island_bounds uses, so the meshes drawn with
// this transform and their bounds agree.
vx_mat4 island_transform(std::int32_t x, std::int32_t z)
{
    vx_mat4 transform;
    transform.set_translation({tile_size * static_cast<float>(x), 0.0f, tile_size * static_cast<float>(z)});
    return transform;
}

// Turns a label kind into a sprite index by adding the base: kind 1 gives sprite 32 and kind 14
// gives 45. The kind is not checked here, so callers must test its range first.
map_icon_item label_icon(const vx_vec3d& position, std::int32_t kind, const map_render_bounds& bounds)
{
    return {position, nullptr, kind + map_icon_sprite_base, bounds};
}

// Bounds of zero size, with both corners on the point, for labels that belong to no tile. The
// position is narrowed from double to float on the way.
map_render_bounds point_bounds(const vx_vec3d& position)
{
    const vx_vec2 at(static_cast<float>(position.x), static_cast<float>(position.z));
    return {at, at};
}

// T has to be the type whose kind_id matched event.type_id; the switch cases below keep that
// pairing, and a new case must do the same.
template <typename T>
const T& world_as(const c_server_to_client_event& event)
{
    return server_event_as<T>(event);
}

// ---- tiles (client only)
void init_tile(c_scene& scene, const c_server_to_client_event_init_tile& e)
{
    // The tile is applied before the instance file is considered, so the early return below costs
    // only the trees, not the tile.
    scene.tiles.apply_init_tile(e.tile_x, e.tile_z, e.file_name.view(), e.flag, 0);
    // Only a tile file of the catalogue names an instance file; the reader keeps the path below
    // the tile folder.
    if (scene.tile_file_lock == nullptr || scene.tiles.find_catalogue_entry(e.file_name.view()) == nullptr)
    {
        return;
    }
    // Each entry holds a position relative to the tile's centre in x, y and z, and in w one more
    // value that is passed on to add_tree unchanged.
    vx_ring_array<vx_vec4> trees;
    tile_instances_load(*scene.tile_file_lock, tile_instance_path(e.file_name.view()), trees);
    // All trees of the tile are added under this one key, built the same way as the keys of the
    // island anchors.
    const std::uint64_t key = make_tile_key(e.tile_x, e.tile_z);
    for (const vx_vec4& tree : trees)
    {
        // Shifts x and z from tile space to world space and leaves y alone: on tile 3 a tree at x
        // = -20 lands at 2980.
        scene.trees.add_tree({tile_size * e.tile_x + tree.x, tree.y, tile_size * e.tile_z + tree.z}, tree.w,
                             key);
    }
}

// Returns true when the event belongs to this group, whether or not it changed anything, and false
// when the next group should be tried. The other apply functions here follow the same rule, and
// apply_world_event relies on it to stop at the first match.
bool apply_tile_event(c_scene& scene, c_server_to_client_event& event)
{
    switch (event.type_id)
    {
    case c_server_to_client_event_initialise_island_positions::kind_id:
    {
        // The complete list is gathered first and handed over in a single call, so the tiles get
        // every anchor of the event together.
        std::vector<island_anchor> anchors;
        for (const c_island_position_entry& island :
             world_as<c_server_to_client_event_initialise_island_positions>(event).islands)
        {
            anchors.push_back({make_tile_key(island.tile_x, island.tile_z), island.value_a, island.value_b,
                               island.value_c});
        }
        scene.tiles.apply_island_positions(nullptr, anchors);
        return true;
    }
    case c_server_to_client_event_init_tile::kind_id:
        init_tile(scene, world_as<c_server_to_client_event_init_tile>(event));
        return true;
    case c_server_to_client_event_add_tile::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_add_tile>(event);
        scene.tiles.apply_add_tile(e.tile_x, e.tile_z, e.flag);
        return true;
    }
    case c_server_to_client_event_remove_tile::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_remove_tile>(event);
        scene.tiles.queue_tile_unload(e.tile_x, e.tile_z);
        return true;
    }
    case c_server_to_client_event_update_tile_state::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_update_tile_state>(event);
        // Built anew for each event from the scene's own subsystems, so unlock_all_islands is read
        // from the settings at the moment the event is applied. It is a local that refers to the
        // scene and lives only until this case returns.
        tile_activation_context activation{scene.physics,
                                           scene.ladders,
                                           scene,
                                           &scene.tiles.tile_inventories,
                                           game_settings_get().unlock_all_islands,
                                           &scene.audio_context.table.bank,
                                           &scene.audio_context};
        activation.resources = scene.effect_resources;
        activation.file_lock = scene.tile_file_lock;
        scene.tiles.apply_update_tile_state(e.tile_x, e.tile_z, {e.state.data(), e.state.size()}, activation);
        return true;
    }
    default:
        return false;
    }
}

// ---- scene objects (client only)
// The fire node of a record's live object; empty when it has none.
const vx_shared_ptr<world_fire_node>* live_fire_node(const c_object_record& record)
{
    // Hands back the address of the live object's own pointer and takes no share in the node. The
    // result is good only while that live object exists, so callers use it at once and do not
    // store it.
    if (!record.live_object || !record.live_object->fire_node)
        return nullptr;
    return &record.live_object->fire_node;
}

// Reached from apply_world_event only on a client. For the flare and fire events an id without a
// record is not an error: the event counts as handled and nothing changes.
bool apply_object_event(c_scene& scene, c_server_to_client_event& event)
{
    switch (event.type_id)
    {
    case c_server_to_client_event_add_object::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_add_object>(event);
        // The record has to exist and hold the event's data before the live object is spawned,
        // because the spawn is given nothing but the record.
        c_object_record& record =
            scene.objects.get_or_create_record(e.object_id, {e.object_data.data(), e.object_data.size()});
        scene.objects.spawn_object_client(record);
        return true;
    }
    case c_server_to_client_event_update_object::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_update_object>(event);
        // This must come before follow_drill_rod_length, which reads the new segment count out of
        // the record. The other way round the rod would be compared with its old length.
        scene.objects.apply_record_data(e.object_id, {e.update_data.data(), e.update_data.size()});
        follow_drill_rod_length(scene, e.object_id);
        return true;
    }
    case c_server_to_client_event_remove_object::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_remove_object>(event);
        scene.objects.remove_record(scene.physics, e.object_id);
        return true;
    }
    case c_server_to_client_event_sync_object_physics::kind_id:
    {
        // The authority's own objects are the simulated ones: its sync records change nothing.
        const auto& e = world_as<c_server_to_client_event_sync_object_physics>(event);
        // This flag belongs to the object set and is separate from context.state.is_authority,
        // which apply_world_event tests before it calls this function.
        if (!scene.objects.is_authority)
            scene.objects.apply_physics_state(scene.physics, e.object_id,
                                              {e.physics_state.data(), e.physics_state.size()});
        return true;
    }
    case c_server_to_client_event_set_flare_lit::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_set_flare_lit>(event);
        if (c_object_record* record = scene.objects.find_record(e.object_id))
        {
            // Lit is stored as 2 and unlit as 1; this event never writes 0.
            record->flare_state = e.is_lit ? 2 : 1;
        }
        return true;
    }
    case c_server_to_client_event_set_fire_lit::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_set_fire_lit>(event);
        if (c_object_record* record = scene.objects.find_record(e.object_id))
        {
            // The value goes to one place: to the node when the object is live and has one,
            // otherwise to the record. With a live node the record's own flag is not touched here.
            if (const vx_shared_ptr<world_fire_node>* node = live_fire_node(*record))
                fire_node_set_lit(*node, e.is_lit);
            else
                record->is_fire_lit = e.is_lit;
        }
        return true;
    }
    case c_server_to_client_event_set_fire_explode::kind_id:
    {
        // Only a live fire node bursts.
        const auto& e = world_as<c_server_to_client_event_set_fire_explode>(event);
        if (const c_object_record* record = scene.objects.find_record(e.object_id))
        {
            if (const vx_shared_ptr<world_fire_node>* node = live_fire_node(*record))
                fire_node_explode(*node);
        }
        return true;
    }
    case c_server_to_client_event_sync_fire_magnitude::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_sync_fire_magnitude>(event);
        c_object_record* record = scene.objects.find_record(e.object_id);
        // A magnitude that is NaN or infinite drops the whole event, the lit flag included. The
        // test is needed because the clamp further down would let a NaN through.
        if (record == nullptr || !std::isfinite(e.magnitude))
            return true;
        if (const vx_shared_ptr<world_fire_node>* node = live_fire_node(*record))
        {
            fire_node_set_magnitude(*node, e.magnitude);
            fire_node_set_lit(*node, e.is_lit);
        }
        else
        {
            // Without a live node the record keeps the state, with the magnitude held to 0 to 1:
            // 1.7 is stored as 1.
            record->fire_magnitude = std::clamp(e.magnitude, 0.0f, 1.0f);
            record->is_fire_lit = e.is_lit;
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- animals (every process: the host hears its own events too)
namespace
{

// The live animal of a record with the id; null when it has none.
c_scene_object_animal* live_animal(c_scene& scene, std::uint32_t object_id)
{
    c_object_record* record = scene.objects.find_record(object_id);
    if (record == nullptr || !record->live_object)
        return nullptr;
    return record->live_object->as_animal();
}

// Called before the authority test in apply_world_event, so unlike the tile and object groups it
// runs on the authority as well.
bool apply_animal_event(c_scene& scene, c_server_to_client_event& event)
{
    switch (event.type_id)
    {
    case c_server_to_client_event_set_shark_state::kind_id:
    {
        // Values that are not finite keep the animal's old ones.
        const auto& e = world_as<c_server_to_client_event_set_shark_state>(event);
        c_scene_object_animal* animal = live_animal(scene, e.object_id);
        // Both vectors are tested before anything is written, so one bad value leaves direction,
        // target and state all unchanged and the animal never holds a mix of old and new.
        if (animal == nullptr || !vx_vec3_is_finite(e.vector) || !vx_vec3_is_finite(e.position))
            return true;
        animal->swim_direction = e.vector;
        animal->target_position = e.position;
        // The event carries the state as 32 raw bits, which are read here as a signed integer.
        animal->behaviour_state = static_cast<std::int32_t>(e.value.bits);
        return true;
    }
    case c_server_to_client_event_sync_creature_state::kind_id:
    {
        // Only live creatures take it; a state outside 0 to 10 drops the event.
        const auto& e = world_as<c_server_to_client_event_sync_creature_state>(event);
        c_object_record* record = scene.objects.find_record(e.object_id);
        c_scene_object_creature* creature =
            record != nullptr && record->live_object ? record->live_object->as_creature() : nullptr;
        // The result is ignored on purpose: whether or not the creature took the state, the event
        // has been dealt with and no other group should see it.
        if (creature != nullptr)
            (void)creature_apply_state(*creature, e);
        return true;
    }
    case c_server_to_client_event_launch_animal_from_perch::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_launch_animal_from_perch>(event);
        c_object_record* record = scene.objects.find_record(e.object_id);
        if (record == nullptr)
            return true;
        // The record is cleared even when no live animal exists, so the perch flag does not
        // outlast the event on an object that is not live.
        record->is_animal_perch = false;
        if (c_scene_object_animal* animal = live_animal(scene, e.object_id))
            animal->launch_from_perch(scene.physics);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// ---- the map (every process: the lists are the map screen's)
namespace
{

// One rate-limited line when a map list is full and an entry is dropped.
void map_list_full(server_event_context& context, const char* what)
{
    // The text in `what` serves as the key given to the log and as the start of the message, for
    // example "map object dropped: the map list is full". Without a logic or a log the entry is
    // dropped silently.
    if (context.state.logic != nullptr && context.state.logic->applier_log() != nullptr)
        context.state.logic->applier_log()->write(what, std::string(what) + " dropped: the map list is full");
}

} // namespace

bool apply_map_event(server_event_context& context, c_scene& scene, c_server_to_client_event& event)
{
    world_map_lists& map = scene.map_lists;
    // May be null. The cases that send render data test it first, while those that only edit the
    // lists work without it.
    logic_to_game_queue* queue = context.state.logic_to_game_events;
    switch (event.type_id)
    {
    case c_server_to_client_event_add_map_vehicle::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_add_map_vehicle>(event);
        // Position and rotation are each given twice because the entry has two slots for both; a
        // new vehicle starts with the two slots equal.
        map.add_vehicle({e.vehicle_id, e.position, e.position, e.rotation, e.rotation, 1.0f, e.kind,
                         static_cast<std::uint8_t>(e.flag ? 1 : 0)});
        return true;
    }
    case c_server_to_client_event_remove_map_vehicle::kind_id:
        map.remove_vehicle(world_as<c_server_to_client_event_remove_map_vehicle>(event).vehicle_id);
        return true;
    case c_server_to_client_event_update_map_vehicle::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_update_map_vehicle>(event);
        map.update_vehicle(e.vehicle_id, e.position, e.rotation);
        return true;
    }
    case c_server_to_client_event_add_map_object::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_add_map_object>(event);
        // A false result means the list had no room. The entry is then lost with a log line, but
        // the event still counts as handled.
        if (!map.add_object({e.value_a, e.value_b, e.position_a, e.position_b, e.value_c.as<std::uint32_t>(),
                             e.value_d.as<std::uint32_t>(), e.text_a, e.text_b, e.value_e, e.value_f,
                             e.value_g}))
            map_list_full(context, "map object");
        return true;
    }
    case c_server_to_client_event_remove_map_object::kind_id:
        map.remove_object(world_as<c_server_to_client_event_remove_map_object>(event).map_object_id);
        return true;
    case c_server_to_client_event_add_map_line::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_add_map_line>(event);
        if (!map.add_line({e.position_a, e.position_b, e.value_a, e.value_b.as<std::uint32_t>(), e.value_c}))
            map_list_full(context, "map line");
        return true;
    }
    case c_server_to_client_event_remove_map_line::kind_id:
        map.remove_line(world_as<c_server_to_client_event_remove_map_line>(event).map_line_id);
        return true;
    case c_server_to_client_event_initialise_map_data::kind_id:
    {
        // Runs before the queue is tested because it also rebuilds the map lists. Without a queue
        // only the returned render data goes unused.
        vx_owned_ptr<map_render_data> data =
            map_data_apply(map, scene.tiles, world_as<c_server_to_client_event_initialise_map_data>(event));
        if (queue != nullptr)
        {
            queue_logic_event_set_map_render_data(*queue, data);
        }
        return true;
    }
    case c_server_to_client_event_reveal_tile::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_reveal_tile>(event);
        map.reveal(e.tile_x, e.tile_z);
        return true;
    }
    case c_server_to_client_event_set_map_label::kind_id:
    {
        // Unlike the map data event, this one leaves the map lists alone; its whole effect is the
        // render data sent through the queue.
        vx_owned_ptr<map_render_data> data =
            map_labels_render_data(world_as<c_server_to_client_event_set_map_label>(event));
        if (queue != nullptr)
        {
            queue_logic_event_set_map_label_render_data(*queue, data);
        }
        return true;
    }
    case c_server_to_client_event_remove_map_label::kind_id:
        // There is no list entry to remove, so without a queue this event does nothing.
        if (queue != nullptr)
        {
            queue_logic_event_remove_map_label_render_data(
                *queue, static_cast<std::int32_t>(
                            world_as<c_server_to_client_event_remove_map_label>(event).map_label_id));
        }
        return true;
    case c_server_to_client_event_clear_fow::kind_id:
        map.clear();
        return true;
    case c_server_to_client_event_update_map_addon_zone::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_update_map_addon_zone>(event);
        world_map_addon_zone_entry zone;
        // The event gives only a position, so the translation is the only part of the zone's
        // transform that is set.
        zone.transform.set_translation(e.position);
        zone.name = e.name;
        zone.zone_id = e.zone_index;
        zone.state = e.state;
        map.update_addon_zone(std::move(zone));
        return true;
    }
    case c_server_to_client_event_remove_map_addon_zone::kind_id:
        map.remove_addon_zone(world_as<c_server_to_client_event_remove_map_addon_zone>(event).zone_index);
        return true;
    default:
        return false;
    }
}

// ---- research, money and per-tile stores
bool apply_economy_event(server_event_context& context, c_scene& scene, c_server_to_client_event& event)
{
    // Either pointer may be null. A case that lacks one it needs skips its work and still returns
    // true.
    c_game_logic* logic = context.state.logic;
    logic_to_game_queue* queue = context.state.logic_to_game_events;
    switch (event.type_id)
    {
    case c_server_to_client_event_set_currency::kind_id:
        if (logic != nullptr)
        {
            const auto& e = world_as<c_server_to_client_event_set_currency>(event);
            logic->inventory().apply_set_currency(e.currency, e.research_points);
        }
        return true;
    case c_server_to_client_event_set_master_data::kind_id:
        if (logic != nullptr && context.state.logic_peers != nullptr)
        {
            const auto& e = world_as<c_server_to_client_event_set_master_data>(event);
            // The peer id is wider than the 16 bits the applier takes. Without this test 65536
            // would be cut to 0 and the data would go to a different peer.
            if (e.peer_id <= 0xFFFF)
            {
                logic->world_events().apply_set_master_data(*context.state.logic_peers,
                                                            static_cast<std::uint16_t>(e.peer_id),
                                                            e.value.as<std::uint32_t>());
            }
        }
        return true;
    case c_server_to_client_event_set_unlocked_research::kind_id:
    {
        // The list is assigned: applied again it stays the same.
        vx_ring_array<std::uint32_t>& unlocked = scene.game_data.unlocked_research;
        // The list is emptied first because push_back only appends; otherwise a repeated event
        // would add every id a second time.
        unlocked.destroy();
        for (const std::uint32_t id : world_as<c_server_to_client_event_set_unlocked_research>(event).items)
        {
            unlocked.push_back(id);
        }
        return true;
    }
    case c_server_to_client_event_add_local_research::kind_id:
        if (logic != nullptr && queue != nullptr)
        {
            const auto& e = world_as<c_server_to_client_event_add_local_research>(event);
            logic->inventory().apply_add_local_research(*queue, static_cast<std::int32_t>(e.value_a),
                                                        e.value_b.as<std::int32_t>(), e.name,
                                                        e.value_c.as<std::int32_t>());
        }
        return true;
    case c_server_to_client_event_remove_local_research::kind_id:
        if (logic != nullptr && queue != nullptr)
        {
            const auto& e = world_as<c_server_to_client_event_remove_local_research>(event);
            logic->inventory().apply_remove_local_research(*queue, e.value_a.as<std::int32_t>(),
                                                           e.value_b.as<std::int32_t>(), e.name);
        }
        return true;
    case c_server_to_client_event_unlock_research::kind_id:
        if (logic != nullptr && queue != nullptr)
        {
            const auto& e = world_as<c_server_to_client_event_unlock_research>(event);
            logic->inventory().apply_unlock_research(*queue, e.value_a.as<std::int32_t>(),
                                                     e.value_b.as<std::int32_t>(), e.name);
        }
        return true;
    case c_server_to_client_event_update_workbench_inventory::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_update_workbench_inventory>(event);
        // A key not seen before gets a new entry, so the counts are kept even if nothing was
        // stored for it yet.
        tile_inventory& record = tile_inventory_find_or_add(scene.tiles.tile_inventories, e.inventory_key);
        record.item_count = e.value_a;
        record.second_count = e.value_b;
        // The two counts above are taken in any case, but capacity and rate only as a pair: if one
        // of them is not finite, both keep their old values.
        if (std::isfinite(e.value_c) && std::isfinite(e.value_d))
        {
            record.capacity = e.value_c;
            record.rate = e.value_d;
        }
        return true;
    }
    case c_server_to_client_event_sync_mineral_deposit::kind_id:
    {
        const auto& e = world_as<c_server_to_client_event_sync_mineral_deposit>(event);
        // An index past the end of the rock list is ignored.
        if (e.deposit_index < scene.minerals.rocks.size())
        {
            // The count is stored signed, so larger values stop at the signed maximum: 3000000000
            // becomes 2147483647 and not a negative number.
            scene.minerals.rocks.at(e.deposit_index).count =
                static_cast<std::int32_t>(std::min<std::uint32_t>(e.value, 0x7FFFFFFF));
        }
        return true;
    }
    case c_server_to_client_event_purchase_island::kind_id:
        if (logic != nullptr)
        {
            const auto& e = world_as<c_server_to_client_event_purchase_island>(event);
            logic->world_events().apply_purchase_island(e.tile_x, e.tile_z);
        }
        return true;
    case c_server_to_client_event_teleport_dynamic_object::kind_id:
        if (logic != nullptr && queue != nullptr)
        {
            const auto& e = world_as<c_server_to_client_event_teleport_dynamic_object>(event);
            logic->apply_teleport_dynamic_object(*queue, e.object_id, e.position, e.flag);
        }
        return true;
    default:
        return false;
    }
}

} // namespace

vx_string tile_instance_path(std::string_view file_name)
{
    return tile_instances_path(vx_string(file_name));
}

// Replaces the stored islands with those of the event and builds the matching render data in the
// same pass. The lists in `map` are changed directly, while the render data belongs to the caller,
// who passes it on or lets it go.
vx_owned_ptr<map_render_data> map_data_apply(world_map_lists& map, const c_world_tiles& tiles,
                                             const c_server_to_client_event_initialise_map_data& e)
{
    auto data = vx_make_owned<map_render_data>();
    // The old content goes before the loops refill it. The reveals at the end must stay after the
    // reset, or it could undo them.
    map.islands.destroy();
    map.reset();
    for (const c_map_island_entry& entry : e.islands)
    {
        const map_render_bounds bounds = island_bounds(entry.tile_x, entry.tile_z);
        // The list holds owning pointers, so this reference is to the island itself and not to a
        // slot in the list.
        world_map_island& island = *map.islands.push_back(vx_make_owned<world_map_island>());
        island.x = entry.tile_x;
        island.z = entry.tile_z;
        island.flag = entry.flag;
        island.value = entry.value.as<std::uint32_t>();
        island.name = entry.name;
        island.points_a = entry.points_a;
        island.points_b = entry.points_b;
        for (const map_label_record& label : entry.labels)
        {
            island.labels.push_back({label.position, label.text, label.first_value});
        }
        for (const map_data_position_entry& marker : entry.markers)
        {
            island.markers.push_back({marker.position, marker.value_a, marker.flag, marker.value_b});
        }
        // An island without a name is not looked up. It still gets its labels and markers, but the
        // layer and numbered items below need a definition.
        if (!entry.name.is_empty())
        {
            island.definition = tiles.find_tile_definition(entry.name.view());
        }
        for (const map_label_record& label : entry.labels)
        {
            // Kinds 1 to 14 get an icon, sprites 32 to 45. A label of any other kind, 0 included,
            // still adds its text below.
            if (label.first_value >= 1 && label.first_value <= 14)
            {
                map_render_data_add_item(data->icons, label_icon(label.position, label.first_value, bounds));
            }
            map_render_data_add_label(*data, {label.position, label.text, 0, bounds, {}, {}});
        }
        if (island.definition != nullptr)
        {
            const vx_mat4 transform = island_transform(entry.tile_x, entry.tile_z);
            // Layers are counted from 1, as map_render_data_add_layer is given them, so the loop
            // includes layer_count itself. All items of an island share one transform and one set
            // of bounds.
            for (std::uint32_t layer = 1; layer <= map_render_data::layer_count; ++layer)
            {
                // The meshes (map_layer_meshes[layer - 1]) are drawn only where there is a window.
                map_render_data_add_layer(*data, layer, {transform, nullptr, bounds});
            }
            for (std::uint32_t k = 0; k < numbered_map_meshes; ++k)
            {
                map_render_data_add_item(data->numbered, {transform, nullptr, nullptr, bounds});
            }
        }
    }
    for (const c_revealed_tile_entry& cell : e.revealed_tiles)
    {
        map.reveal(cell.tile_x, cell.tile_z);
    }
    return data;
}

// Builds render data for loose labels without touching the map lists. It differs from
// map_data_apply in that kind 0 gets an icon too, the label's second value is passed on instead of
// 0, and the bounds are the label's own point.
vx_owned_ptr<map_render_data> map_labels_render_data(const c_server_to_client_event_set_map_label& e)
{
    auto data = vx_make_owned<map_render_data>();
    for (const map_label_record& label : e.labels)
    {
        const map_render_bounds bounds = point_bounds(label.position);
        // Accepts 0 to 14, which gives sprites 31 to 45; outside that range only the text is
        // added.
        if (label.first_value >= 0 && label.first_value < 15)
        {
            map_render_data_add_item(data->icons, label_icon(label.position, label.first_value, bounds));
        }
        map_render_data_add_label(*data, {label.position, label.text, label.second_value, bounds, {}, {}});
    }
    return data;
}

// Offers the event to one group after another until one of them claims it. Without a scene the
// event is dropped, even one that would only need the logic, such as the currency event.
void apply_world_event(server_event_context& context, c_server_to_client_event& event)
{
    c_scene* scene = context.state.scene;
    if (scene == nullptr)
    {
        return;
    }
    if (apply_animal_event(*scene, event))
    {
        return;
    }
    // The authority streams its own tiles and objects.
    if (!context.state.is_authority && (apply_tile_event(*scene, event) || apply_object_event(*scene, event)))
    {
        return;
    }
    // On the authority, tile and object events also get this far, since their groups were skipped.
    // Neither this group nor the last one has a case for them, so they end without effect.
    if (apply_map_event(context, *scene, event))
    {
        return;
    }
    (void)apply_economy_event(context, *scene, event);
}

// Only places the request in the queue, which takes over ownership; no tile changes here.
void queue_request_update_tile_state(c_client_to_server_request_queue& queue, std::int32_t tile_x,
                                     std::int32_t tile_z)
{
    auto request = vx_make_owned<c_client_to_server_request_update_tile_state>();
    request->tile_x = tile_x;
    request->tile_z = tile_z;
    queue.push(std::move(request));
}
