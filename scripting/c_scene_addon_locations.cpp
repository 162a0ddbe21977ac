/*
 * Places add-on locations in the world by choosing a tile, spawning the location's components
 * there and then tying child components to the vehicles of their parents. A new world does this
 * for the environment locations of its active playlists, with several instances on chosen tiles; a
 * request event loads one playlist into a shared test slot and places a single location from it.
 * Both routes need authority and end in spawn_location_instance. Zones are moved into the scene's
 * own list, while the other component records last just for the placement.
 */
#include "scripting/c_scene_addon_locations.h"
#include "engine/core/math/vx_mat.h"

#include "engine/core/data_file.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/safe_path.h"
#include "scripting/missions/addon_zone_spawn.h"
#include "scripting/scene_addon_holder.h"
#include "settings/c_server_config.h"
#include "world/events/c_event_game_to_logic.h"
#include "world/scene/c_scene.h"
#include "world/script_operators/script_operations.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>

namespace
{

// With tiles 1000 units wide in placement_of, this point lies at tile (0, 114).
constexpr vx_vec3d arctic_centre{0.0, 0.0, 114000.0};

// The same add-on: kind 4 compares the path as stored, other kinds the resolved path.
bool playlist_matches(const c_playlist& playlist, const vx_string& active_path)
{
    // The two texts must match character for character, so a difference in case or slashes from
    // what resolved_path() returns means no match.
    return playlist.resolved_path().view() == active_path.view();
}

// The tile's y is the world's z axis: tile (3, -2) gives the translation (3000, 0, -2000). The
// factor is a double, so large indices cannot overflow an integer product.
vx_mat4d placement_of(const vx_vec2i& tile)
{
    vx_mat4d placement;
    placement.set_translation({1000.0 * tile.x, 0.0, 1000.0 * tile.y});
    return placement;
}

// Without a log the line is dropped, so callers need no check of their own.
void print_addon_line(const addon_spawn_context& context, std::string_view line)
{
    if (context.log != nullptr)
        (void)context.log->write("addon_location", line);
}

// The first record of each component id, found in one step each.
class spawned_index
{
public:
    // Accepts both a list of owning pointers and a list of plain ones, since &*record yields a
    // plain pointer from either. The entries must not be null, and the index must not outlive the
    // records, which it does not own.
    template <typename List>
    explicit spawned_index(List& list)
    {
        // emplace does nothing when the key exists, which is what keeps the first record of a
        // repeated id.
        for (auto& record : list)
            m_records.emplace(record->unique_id, &*record);
    }
    [[nodiscard]] addon_zone_record* find(std::uint32_t component_id) const
    {
        const auto found = m_records.find(component_id);
        return found == m_records.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::uint32_t, addon_zone_record*> m_records;
};

// Components of kinds 0, 5, 7 and 10 with a parent take the vehicle their location spawned for
// the parent component. A fire whose parent spawned no vehicle is attached to none.
void link_parents(const c_mission_location_descriptor& location,
                  vx_ring_array<vx_owned_ptr<addon_zone_record>>& local,
                  vx_ring_array<addon_zone_record*>& zones)
{
    // The indexes are built after the whole instance has been spawned, so a child listed ahead of
    // its parent still finds it.
    const spawned_index local_index(local);
    const spawned_index zone_index(zones);
    for (const vx_owned_ptr<addon_component_record>& entry : location.components)
    {
        if (!entry)
            continue;
        const addon_component_record& component = *entry;
        const std::int32_t type = component.component_type;
        if ((type != addon_component_zone && type != addon_component_fire && type != addon_component_button &&
             type != addon_component_cargo_zone) ||
            component.vehicle_parent_id == 0)
            continue;
        // Zones and cargo zones were moved to the world's list and are reachable through the zones
        // argument; fires and buttons are still in the local list. Looking in the wrong index
        // would find nothing.
        const bool is_zone = type == addon_component_zone || type == addon_component_cargo_zone;
        addon_zone_record* child = (is_zone ? zone_index : local_index).find(component.id);
        // A zone that was not kept because the world's list was full has no record, so there is
        // nothing to link.
        if (child == nullptr)
            continue;
        // The component's vehicle_parent_id is a component id within the location, but the
        // record's field of the same name takes a spawned vehicle's id. If component 7 names
        // parent 3 and component 3 spawned vehicle 120, the child record receives 120.
        const addon_zone_record* parent = local_index.find(component.vehicle_parent_id);
        const std::uint32_t vehicle_id = parent != nullptr ? parent->global_vehicle_id : 0;
        if (parent != nullptr)
        {
            child->vehicle_parent_id = vehicle_id;
            child->parent_vehicle = parent->live_vehicle;
        }
        // Runs even without a parent record, so the live fire is then given 0.
        if (type == addon_component_fire && child->live_object != nullptr)
            child->live_object->fire_vehicle_parent_id = static_cast<std::int32_t>(vehicle_id);
    }
}

// "<path>/vehicle_<id>.xml" with the add-on's location kind.
void set_vehicle_file(addon_component_record& component, const vx_string& path, std::int32_t kind)
{
    // The longest name, with a ten digit id, takes 22 characters and the terminator, so 32 are
    // enough.
    char name[32];
    std::snprintf(name, sizeof(name), "vehicle_%u.xml", component.id);
    component.vehicle_file_name = vx_string_concat_text(vx_string_concat_text(path, "/"), name);
    component.vehicle_file_store = kind;
}

// One add-on whose location is placed, and what the placement notes.
struct location_spawner
{
    // The spawner is filled by position, so the order of these members matters to the places that
    // build it. It holds references and is meant to live no longer than the call that made it.
    c_scene& scene;
    const addon_spawn_context& context;
    const c_playlist& playlist;
    // -1 stands for an add-on that is not in the world's playlist list, such as one loaded into
    // the test slot.
    std::int32_t addon_index = -1;
    // A new world's placement: a vehicle component keeps the file it names (the add-on's own file
    // otherwise), and path nodes join the add-on node list.
    bool new_world = false;
    // A requested placement notes what it made here.
    test_location_record* lists = nullptr;
};

// Path nodes of one placement into the add-on node list, linked one way within it.
void add_path_nodes(c_scene& scene, const c_mission_location_descriptor& location, const vx_mat4d& placement)
{
    // (component id, index in the add-on node list) of this placement's path nodes.
    std::unordered_map<std::uint32_t, std::uint32_t> nodes;
    // All nodes are added before any link is made, because a node may link to one that comes later
    // in the component list.
    for (const vx_owned_ptr<addon_component_record>& entry : location.components)
    {
        if (!entry || entry->component_type != addon_component_path_node)
            continue;
        // The component's transform is relative to the location, so the placement is applied on
        // the left to reach world space. Height is then dropped, and just x and z are stored.
        const vx_vec3d at = (placement * vx_mat4d_from_mat4(entry->spawn_transform)).translation();
        auto node = vx_make_owned<addon_node>();
        node->position = {static_cast<float>(at.x), static_cast<float>(at.z)};
        node->tags = entry->name;
        // A repeated id keeps its first node.
        nodes.emplace(entry->id, scene.tiles.addon_nodes.size());
        // The map entry above took the list's size before this push, which is the index this node
        // now gets. With 40 nodes already in the list, the first one here is 40.
        scene.tiles.addon_nodes.push_back(std::move(node));
    }
    for (const vx_owned_ptr<addon_component_record>& entry : location.components)
    {
        if (!entry || entry->component_type != addon_component_path_node)
            continue;
        const auto own = nodes.find(entry->id);
        if (own == nodes.end())
            continue;
        for (const std::uint32_t linked : entry->graph_links)
        {
            // Links to ids that are not path nodes of this placement are skipped. The stored
            // indices refer to the whole scene list, so removing or reordering its nodes would
            // break them.
            const auto target = nodes.find(linked);
            if (target != nodes.end())
                scene.tiles.addon_nodes.at(own->second)->links.push_back(target->second);
        }
    }
}

// Keeps a zone or cargo zone in the world's zone list; a full list keeps nothing, said once per
// placement.
addon_zone_record* keep_zone(const location_spawner& spawner, const c_mission_location_descriptor& location,
                             vx_owned_ptr<addon_zone_record> zone, bool& full_said)
{
    // Ownership passes to the world's list, and the returned pointer is a plain one to the kept
    // record, or null if it was refused.
    addon_zone_record* kept = addon_zone_list_append(spawner.scene.addon_zones, std::move(zone));
    if (kept == nullptr && !full_said)
    {
        full_said = true;
        print_addon_line(spawner.context, "Add-on \"" + std::string(spawner.playlist.folder_path.view()) +
                                              "\" location " + std::to_string(location.id) +
                                              ": the world holds " + std::to_string(addon_zone_list_limit) +
                                              " add-on zones; no further zone made");
    }
    return kept;
}

// Spawns every component of one instance of the location at the placement (the location's
// frame), keeps zones and cargo zones in the world's list, then links parents.
void spawn_location_instance(const location_spawner& spawner, c_mission_location_descriptor& location,
                             const vx_mat4d& placement)
{
    const c_playlist& playlist = spawner.playlist;
    // Filled by position. The folder path is a view into the playlist, so the playlist's path must
    // not change while the components are being spawned.
    const addon_zone_spawn_services services{
        spawner.scene.objects,
        spawner.scene.vehicle_registry,
        spawner.context.file_lock,
        &spawner.scene.tiles,
        spawner.context.log,
        spawner.scene.script_operators != nullptr ? &spawner.scene.script_operators->notifications : nullptr,
        nullptr,
        playlist.folder_path.view(),
        playlist.file_store,
        location.id};
    // The first list owns the records of components that are not zones and destroys them on
    // return; the second merely points at zones owned by the world.
    vx_ring_array<vx_owned_ptr<addon_zone_record>> local;
    vx_ring_array<addon_zone_record*> zones;
    bool full_said = false;
    for (vx_owned_ptr<addon_component_record>& entry : location.components)
    {
        if (!entry)
            continue;
        addon_component_record& component = *entry;
        // A requested placement always points vehicles at the add-on's own folder. The name is
        // written into the component itself, so with several instances in a new world the first
        // one fills it and the later ones find it set.
        if (component.component_type == addon_component_vehicle &&
            (!spawner.new_world || component.vehicle_file_name.is_empty()))
            set_vehicle_file(component, playlist.folder_path, playlist.file_store);
        auto zone = vx_make_owned<addon_zone_record>();
        addon_zone_record_init(*zone);
        const bool is_zone = component.component_type == addon_component_zone ||
                             component.component_type == addon_component_cargo_zone;
        // Tested before spawning, so that nothing is created for a zone that could not be stored.
        // The empty pointer passed to keep_zone is there to get the message written.
        if (is_zone && spawner.scene.addon_zones.size() >= addon_zone_list_limit)
        {
            (void)keep_zone(spawner, location, vx_owned_ptr<addon_zone_record>(), full_said);
            continue;
        }
        (void)addon_zone_record_spawn_component(*zone, services, component, placement, playlist.file_store,
                                                spawner.addon_index, true);
        // A record with a vehicle is noted by its vehicle id alone; the object id is used when
        // there is no vehicle. A component that produced neither is not noted.
        if (spawner.lists != nullptr)
        {
            if (zone->global_vehicle_id != 0)
                spawner.lists->vehicle_ids.push_back(zone->global_vehicle_id);
            else if (zone->dynamic_object_id != 0)
                spawner.lists->object_ids.push_back(zone->dynamic_object_id);
        }
        if (!is_zone)
        {
            local.push_back(std::move(zone));
            continue;
        }
        // Read before the append, when the size equals the position the new zone will take. The
        // zone_ids list therefore holds positions in the world's list, not component ids.
        const std::uint32_t index = spawner.scene.addon_zones.size();
        if (addon_zone_record* kept = keep_zone(spawner, location, std::move(zone), full_said))
        {
            zones.push_back(kept);
            if (spawner.lists != nullptr)
                spawner.lists->zone_ids.push_back(index);
        }
    }
    if (spawner.new_world)
        add_path_nodes(spawner.scene, location, placement);
    // Has to come last: it needs the finished records of all components, and the local ones are
    // gone once this function returns.
    link_parents(location, local, zones);
}

// The add-on's place in the world's list; -1 when it is not in it.
std::int32_t addon_index_of(const playlist_list& list, const c_playlist& playlist)
{
    for (std::uint32_t i = 0; i < list.playlists.size(); ++i)
    {
        // Compares addresses, not paths, so another playlist object loaded from the same folder is
        // not found.
        if (list.playlists.at(i).get() == &playlist)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

} // namespace

std::optional<vx_vec2i> addon_location_choose_tile(const c_world_tiles& tiles, std::string_view tile_name,
                                                   bool new_world, const vx_ring_array<vx_vec2i>* excluded)
{
    // The exclusion list counts just for a new world; otherwise it is ignored even when one is
    // passed.
    const vx_ring_array<vx_vec2i>* exclusion = new_world ? excluded : nullptr;
    vx_vec2i cell;
    float distance = 0.0f;
    // No name means a random ocean tile around the origin, within 25000 units for a new world and
    // 8000 for a request.
    if (tile_name.empty())
    {
        if (tiles.pick_random_ocean_tile({}, 0.0f, new_world ? 25000.0f : 8000.0f, cell, distance, exclusion))
            return cell;
        return std::nullopt;
    }
    if (tile_name == "arctic_ocean")
    {
        if (tiles.pick_random_ocean_tile(arctic_centre, 0.0f, new_world ? 20000.0f : 8000.0f, cell, distance,
                                         exclusion))
            return cell;
        return std::nullopt;
    }
    // A named tile is the nearest match, not a random one, so repeated calls differ just through
    // the exclusion list. Any name containing "track" is searched three times as far, 150000 units
    // against 50000.
    const vx_vec3d centre = tile_file_in_far_region(tile_name) ? arctic_centre : vx_vec3d{};
    const float radius = tile_name.find("track") != std::string_view::npos ? 150000.0f : 50000.0f;
    const auto found = tiles.find_nearest_tile_by_name(centre, radius, tile_name, exclusion);
    if (!found)
        return std::nullopt;
    // The tile's z goes into the y of the result, which is how placement_of reads it.
    return vx_vec2i{found->tile->x, found->tile->z};
}

// For a caller that already has a placement. It passes no record list, so the spawned ids are not
// noted, and path nodes are not added. The location is not const because vehicle components get
// their file name written into it.
void addon_location_spawn_requested(c_scene& scene, const addon_spawn_context& context,
                                    const c_playlist& playlist, std::int32_t addon_index,
                                    c_mission_location_descriptor& location, const vx_mat4d& placement)
{
    const location_spawner spawner{scene, context, playlist, addon_index, false, nullptr};
    spawn_location_instance(spawner, location, placement);
}

bool handle_spawn_addon_location_event(c_scene& scene, scene_addon_holder& addons,
                                       const addon_spawn_context& context,
                                       const c_event_game_to_logic_spawn_addon_location& event)
{
    const std::string_view path = event.playlist_path.view();
    // A non-null result is the reason for refusing the path. The log line gives that reason, the
    // location id and the kind, but not the path itself.
    if (const char* refusal = check_addon_playlist_path(event.file_location_kind, path))
    {
        print_addon_line(context, std::string("Add-on location ") + std::to_string(event.location_id) +
                                      " not spawned: " + refusal + " (kind " +
                                      std::to_string(event.file_location_kind) + ")");
        return false;
    }
    // Works on a copy and leaves the event unchanged: "mods\a" becomes "mods/a".
    std::string normal(path);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    return addons.spawn_addon_location(scene, context, normal, event.file_location_kind, event.location_id);
}

void scene_addon_holder::spawn_env_mod_locations(c_scene& scene, const addon_spawn_context& context,
                                                 const vx_ring_array<c_server_playlist>& active)
{
    if (!context.authority)
        return;
    for (const c_server_playlist& entry : active)
    {
        // The search does not stop at a match, so two playlists with the same resolved path are
        // both placed.
        for (vx_owned_ptr<c_playlist>& playlist : playlists.playlists)
        {
            if (playlist_matches(*playlist, entry.path))
                spawn_playlist_env_mod_locations(scene, context, *playlist);
        }
    }
}

void scene_addon_holder::spawn_playlist_env_mod_locations(c_scene& scene, const addon_spawn_context& context,
                                                          c_playlist& playlist)
{
    if (!context.authority)
        return;
    for (std::uint32_t location_index = 0; location_index < playlist.locations.size(); ++location_index)
    {
        c_mission_location_descriptor& location = *playlist.locations.at(location_index);
        if (!location.is_env_mod)
            continue;
        // A count of 0 asks for as many instances as there are tile records, which in effect means
        // every tile that the chooser can supply, up to the cap below.
        std::uint32_t count =
            location.env_mod_spawn_num == 0 ? scene.tiles.tile_record_count() : location.env_mod_spawn_num;
        // The message is written before the cut, so it shows the number originally asked for.
        if (count > static_cast<std::uint32_t>(addon_env_mod_spawn_cap))
        {
            print_addon_line(context, "Add-on location " + std::to_string(location.id) + " of \"" +
                                          std::string(playlist.name.view()) + "\": " + std::to_string(count) +
                                          " instances cut to " + std::to_string(addon_env_mod_spawn_cap));
            count = addon_env_mod_spawn_cap;
        }
        // Tiles already chosen are handed back as exclusions to keep the instances on different
        // tiles. All tiles are picked before the first spawn.
        vx_ring_array<vx_vec2i> used;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::optional<vx_vec2i> tile =
                addon_location_choose_tile(scene.tiles, location.tile.view(), true, &used);
            // Running out of tiles is not an error: if 5 are wanted and 3 can be found, 3
            // instances are placed.
            if (!tile)
                break;
            used.push_back(*tile);
        }
        const location_spawner spawner{scene, context, playlist, addon_index_of(playlists, playlist), true};
        for (const vx_vec2i& tile : used)
            spawn_location_instance(spawner, location, placement_of(tile));
    }
}

bool scene_addon_holder::spawn_addon_location(c_scene& scene, const addon_spawn_context& context,
                                              std::string_view path, std::int32_t kind,
                                              std::uint32_t location_id)
{
    if (!context.authority)
        return false;
    // The slot is shared by all requests, and clearing it discards the playlist of the previous
    // one, so pointers into that playlist must not be kept.
    c_playlist& playlist = playlists.test_slot;
    playlist.clear();
    const addon_load_context load{context.file_lock, context.log};
    // When load_playlist is set it replaces the folder loader. A failure here leaves the slot
    // without the earlier playlist.
    if (load_playlist ? !load_playlist(playlist, path, kind) : !playlist.load_folder(load, path, kind))
        return false;
    // Set after loading so that both loaders end with the same path and store, which the vehicle
    // file names and spawn services depend on.
    playlist.folder_path = addon_path_slashes(path);
    playlist.file_store = kind;
    c_mission_location_descriptor* location = nullptr;
    // The loop runs to the end, so the last location with a repeated id is the one placed.
    for (vx_owned_ptr<c_mission_location_descriptor>& candidate : playlist.locations)
    {
        if (candidate && candidate->id == location_id)
            location = candidate.get();
    }
    if (location == nullptr)
        return false;
    const std::optional<vx_vec2i> tile =
        addon_location_choose_tile(scene.tiles, location->tile.view(), false, nullptr);
    if (!tile)
        return false;
    // Unlike the new world route, this one passes the scene's test_location, where the ids of the
    // spawned things are noted.
    const location_spawner spawner{scene, context, playlist, -1, false, &scene.test_location};
    spawn_location_instance(spawner, *location, placement_of(*tile));
    // True means that a tile was found and the placement ran; it does not tell whether each
    // component spawned.
    return true;
}
