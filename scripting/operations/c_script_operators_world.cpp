// Script operations on the world's small services: map ids, custom commands, money and research, tiles, ocean
// paths and HTTP.
//
// A position from a script names a tile by floor(v / 1000 + 0.5) in x and z. A position that is not finite,
// or whose tile leaves the grid (-128..127), names no tile: nothing is found and no record is made for it.

#include "net/messages/server_to_client_event_pushes.h"
#include "scripting/operations/c_script_operators.h"
#include "world/script_operators/c_script_operators_silent.h"

#include "game/application/c_addon_notifications.h"
#include "scripting/addon_files.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/tiles/c_sea_floor_cell.h"
#include "world/tiles/tile_cell.h"

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace
{

// Tiles are centred on whole multiples of this size rather than starting there. Tile 0 therefore
// covers -500 up to but not including 500, and a coordinate of exactly 500 gives floor(0.5 + 0.5)
// = 1, the next tile.
constexpr double world_tile_size = 1000.0;
constexpr double world_grid_first = -128.0;
constexpr double world_grid_last = 127.0;
// How far from the origin the start tile is looked for.
constexpr float start_tile_search_radius = 200000.0f;
// The spawn point kind of the start position.
constexpr std::uint32_t start_spawn_point_kind = 6;
// Scripts see and give the tile inventory's amounts ten times larger than stored.
constexpr float tile_amount_scale = 10.0f;

// The grid cell of the position's tile, or none.
std::optional<vx_vec2i> world_tile_cell(const vx_mat4d& position)
{
    // Elements 12, 13 and 14 of the matrix are its translation. The height at 13 is not looked at
    // here, so only x and z decide whether a position names a tile.
    const double x = position.m[12];
    const double z = position.m[14];
    if (!std::isfinite(x) || !std::isfinite(z))
        return std::nullopt;
    const double tile_x = std::floor(x / world_tile_size + 0.5);
    const double tile_z = std::floor(z / world_tile_size + 0.5);
    // The range is tested while the values are still doubles, because converting a double that
    // does not fit into a 32-bit integer is undefined. Both ends count as on the grid: x = 127499
    // gives 127 and passes, x = 127500 gives 128 and is turned away.
    const auto on_grid = [](double v) { return v >= world_grid_first && v <= world_grid_last; };
    if (!on_grid(tile_x) || !on_grid(tile_z))
        return std::nullopt;
    return vx_vec2i{static_cast<std::int32_t>(tile_x), static_cast<std::int32_t>(tile_z)};
}

// Stricter than world_tile_cell in one way, since the height must be finite too, and looser in
// another, since the grid bounds are not applied. It guards the calls that hand the whole
// translation to the world.
bool world_finite_position(const vx_mat4d& position)
{
    return std::isfinite(position.m[12]) && std::isfinite(position.m[13]) && std::isfinite(position.m[14]);
}

// Gives the centre of the tile at height 0, which maps back to the same cell: tile 3 gives 3000,
// and floor(3 + 0.5) is 3 again.
vx_vec3d world_tile_origin(std::int32_t tile_x, std::int32_t tile_z)
{
    return {static_cast<double>(tile_x) * world_tile_size, 0.0,
            static_cast<double>(tile_z) * world_tile_size};
}

// A horizontal position that single precision holds.
bool world_fits_float(const vx_vec3d& position)
{
    // Narrowing a double beyond the float range is undefined, so find_ocean_path checks this
    // before its casts. Comparing against the largest float rejects values such as 1e300 that are
    // finite as doubles.
    const auto fits = [](double v)
    { return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()); };
    return fits(position.x) && fits(position.z);
}

std::vector<vx_string> world_tag_list(const vx_ring_array<vx_string>& tags)
{
    return std::vector<vx_string>(tags.begin(), tags.end());
}

} // namespace

void c_script_operators::bind_logic_links(std::function<c_addon_notifications*()> addons,
                                          std::function<void(std::uint32_t vehicle_id)> eject_characters)
{
    links.addons = std::move(addons);
    links.eject_characters = std::move(eject_characters);
}

// A null scene is allowed: the operations here test world and then return zero, null or false, or
// do nothing. The spawn state is reset because it was worked out for the scene bound before and
// must not carry over to the new one.
void c_script_operators::bind_world(c_scene* scene, c_resource_manager_deferred* resources)
{
    world = scene;
    resource_manager = resources;
    spawn_caps_trimmed = false;
    spawn_census.mark_stale();
}

// With a null session, set_tile_inventory still changes the record but sends it to no peer.
void c_script_operators::bind_session(c_scene_peer_session* peers)
{
    session = peers;
}

void c_script_operators::bind_addons(c_addon_notifications* notified)
{
    addons = notified;
}

// The counter is raised before it is returned, so a counter at 0 gives 1 as the first id. A result
// of 0 means that no world is bound. The count lives in the scene, so binding the same scene again
// continues it.
std::uint32_t c_script_operators::next_map_id()
{
    if (world == nullptr)
        return 0;
    return ++world->script_ui_id_counter;
}

void c_script_operators::run_custom_command(const vx_string& command)
{
    if (addons == nullptr)
        return;
    // The server's own command: every word, empty ones between two blanks included, as from
    // peer -1 with admin and auth rights. One call puts at most custom_command_max_bytes on the
    // add-ons.
    const vx_string text(addon_cut_utf8(command.view(), custom_command_max_bytes));
    // The words are views into text, not copies, so text has to stay alive and unchanged until the
    // add-on call returns. Splitting after the cut keeps the words in step with the shortened
    // command.
    const std::string_view line = text.view();
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last word is added without a blank after it.
    // The end test comes first, so line[i] is not read there. "a  b" with two blanks gives "a", ""
    // and "b"; an empty command gives one empty word.
    for (std::size_t i = 0; i <= line.size(); ++i)
    {
        if (i == line.size() || line[i] == ' ')
        {
            words.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    addons->playlists_on_custom_command(text, words, custom_command_peer_id, true, true);
}

// The amount replaces the balance and is not added to it. No range is applied, so a negative
// amount is stored as given; without a world it is dropped.
void c_script_operators::set_currency(std::int32_t amount)
{
    if (world != nullptr)
        world->game_data.currency = amount;
}

// A result of 0 can mean an empty balance or that no world is bound.
std::int32_t c_script_operators::get_currency()
{
    return world != nullptr ? world->game_data.currency.load() : 0;
}

void c_script_operators::set_research_points(std::int32_t amount)
{
    if (world != nullptr)
        world->game_data.research_points = amount;
}

std::int32_t c_script_operators::get_research_points()
{
    return world != nullptr ? world->game_data.research_points : 0;
}

// The returned pointer refers to the world's own tile, so it should not be kept beyond the world's
// use of that tile. Null covers a missing world, a position that is not finite and a failed
// lookup.
c_pseudo_data_tile* c_script_operators::get_tile_at(const vx_mat4d& position)
{
    if (world == nullptr || !world_finite_position(position))
        return nullptr;
    return world->tiles.find_tile_at_position(position.translation());
}

// Leaves one table on the Lua stack when a tile is found, with the same position in the table, in
// out_position and in the return value. The two early exits leave the whole result to
// push_fallback_start_tile.
vx_vec3d c_script_operators::push_start_tile(vx_vec3d& out_position, lua_State* state)
{
    if (world == nullptr)
        return push_fallback_start_tile(out_position, state);
    // This is both the centre of the search and the default answer: if the tile found has no spawn
    // point of the start kind, the result stays at (0, 8, 0). If it has several, the first one in
    // the list wins.
    out_position = vx_vec3d(0.0, 8.0, 0.0);
    const std::optional<c_world_tiles::nearest_tile> found = world->tiles.find_nearest_tile_by_name(
        out_position, start_tile_search_radius, game_settings_get().base_island.view(), nullptr);
    if (!found || found->tile == nullptr)
        return push_fallback_start_tile(out_position, state);
    const c_pseudo_data_tile& tile = *found->tile;
    for (const tile_spawn_point& point : tile.spawn_points)
    {
        if (point.kind == start_spawn_point_kind)
        {
            out_position = point.transform.translation();
            break;
        }
    }
    lua_createtable(state, 0, 4);
    // The name is pushed with its length, so the view needs no terminating zero.
    lua_pushlstring(state, tile.file_name.view().data(), tile.file_name.view().size());
    // lua_setfield pops the value it stores. The table is thus at -2 each time a value has just
    // been pushed, and on top again once all four fields are set.
    lua_setfield(state, -2, "name");
    lua_pushnumber(state, out_position.x);
    lua_setfield(state, -2, "x");
    lua_pushnumber(state, out_position.y);
    lua_setfield(state, -2, "y");
    lua_pushnumber(state, out_position.z);
    lua_setfield(state, -2, "z");
    return out_position;
}

bool c_script_operators::find_ocean_transform(const vx_mat4d& position, float min_distance,
                                              float max_distance, vx_vec3d& out_position)
{
    // Cleared before any check, so a false result comes with a zero position instead of the
    // caller's old one.
    out_position = vx_vec3d();
    if (world == nullptr || !world_finite_position(position))
        return false;
    vx_vec2i tile;
    // The search call requires this output, but the result here does not use it.
    float distance_squared = 0.0f;
    if (!world->tiles.pick_random_ocean_tile(position.translation(), min_distance, max_distance, tile,
                                             distance_squared, nullptr))
        return false;
    // The answer is the centre of the chosen tile at height 0, not a random point inside it.
    out_position = world_tile_origin(tile.x, tile.y);
    return true;
}

bool c_script_operators::find_tile_transform(const vx_mat4d& position, const vx_string& tile_file,
                                             float search_distance, vx_vec3d& out_position)
{
    out_position = vx_vec3d();
    if (world == nullptr || !world_finite_position(position))
        return false;
    const std::optional<c_world_tiles::nearest_tile> found = world->tiles.find_nearest_tile_by_name(
        position.translation(), search_distance, tile_file.view(), nullptr);
    // A result can be present and still hold a null tile, so both are tested before the tile is
    // read.
    if (!found || found->tile == nullptr)
        return false;
    out_position = world_tile_origin(found->tile->x, found->tile->z);
    return true;
}

// The outputs are zeroed first and stay so on false. Reading is not passive: a tile on the grid
// that has no record yet gets one here, so a query can lengthen the inventory list.
bool c_script_operators::get_tile_inventory(const vx_mat4d& position, std::uint32_t& out_first_count,
                                            std::uint32_t& out_second_count, float& out_first_amount,
                                            float& out_second_amount)
{
    out_first_count = 0;
    out_second_count = 0;
    out_first_amount = 0.0f;
    out_second_amount = 0.0f;
    const std::optional<vx_vec2i> cell = world_tile_cell(position);
    if (world == nullptr || !cell)
        return false;
    const tile_inventory& record =
        tile_inventory_find_or_add(world->tiles.tile_inventories, make_tile_key(cell->x, cell->y));
    out_first_count = record.item_count;
    out_second_count = record.second_count;
    // A stored amount of 2.5 reaches the script as 25. The counts are not scaled.
    out_first_amount = record.capacity * tile_amount_scale;
    out_second_amount = record.rate * tile_amount_scale;
    return true;
}

bool c_script_operators::set_tile_inventory(const vx_mat4d& position, std::uint32_t first_count,
                                            std::uint32_t second_count, float first_amount,
                                            float second_amount, vx_network_api* /*peers*/)
{
    const std::optional<vx_vec2i> cell = world_tile_cell(position);
    if (world == nullptr || !cell)
        return false;
    // This reference is read again for every peer below, so nothing may add or remove records
    // until the loop has ended.
    tile_inventory& record =
        tile_inventory_find_or_add(world->tiles.tile_inventories, make_tile_key(cell->x, cell->y));
    record.item_count = first_count;
    record.second_count = second_count;
    // Undoes the scaling of get_tile_inventory: a script's 50 is stored as about 5.
    record.capacity = first_amount * 0.1f;
    record.rate = second_amount * 0.1f;
    if (session != nullptr)
    {
        const std::uint16_t host_peer_id = session->local_peer_id();
        for_each_peer(*session,
                      [&](c_scene_peer& peer)
                      {
                          // The host is recognised by its flag or by the session's local peer id;
                          // either is enough to skip it.
                          if (peer.is_host() || peer.peer_id() == host_peer_id)
                              return;
                          // Built anew for each peer because the events are moved into that peer's
                          // queue. A shared list would hold only emptied pointers after the first
                          // peer.
                          c_server_to_client_event_list made;
                          // Peers receive the stored amounts, not the tenfold ones that scripts
                          // use.
                          queue_event_update_workbench_inventory(made, record.key, record.item_count,
                                                                 record.second_count, record.capacity,
                                                                 record.rate);
                          for (vx_owned_ptr<c_server_to_client_event>& event : made)
                              peer.append_update_event(std::move(event));
                      });
    }
    return true;
}

bool c_script_operators::is_tile_purchased(const vx_mat4d& position)
{
    const c_pseudo_data_tile* tile = get_tile_at(position);
    // The purchased flag counts only on a tile that can be bought; with is_purchasable off the
    // answer is false whatever the flag says.
    return tile != nullptr && tile->is_purchasable && tile->purchased;
}

// Takes the height from x, z and the island anchors without looking up a tile. A result of 0 also
// stands for a missing world or a position that is not finite.
float c_script_operators::get_ocean_floor(const vx_mat4d& position)
{
    if (world == nullptr || !world_finite_position(position))
        return 0.0f;
    const vx_vec3d at = position.translation();
    return sea_floor_height_at(at.x, at.z, world->tiles.island_anchors);
}

// Returns 1 or 0 for found or not, not the number of waypoints. The search is flat, so the heights
// of start and goal are ignored.
std::int32_t c_script_operators::find_ocean_path(const vx_vec3d& start, const vx_vec3d& goal,
                                                 vx_ring_array<vx_vec3d>& out_path,
                                                 const vx_ring_array<vx_string>& required_tags,
                                                 const vx_ring_array<vx_string>& excluded_tags)
{
    if (world == nullptr || !world_fits_float(start) || !world_fits_float(goal))
        return 0;
    const std::vector<vx_string> required = world_tag_list(required_tags);
    const std::vector<vx_string> excluded = world_tag_list(excluded_tags);
    vx_ring_array<vx_vec2> waypoints;
    const bool found = world->tiles.find_ocean_path(
        vx_vec2(static_cast<float>(start.x), static_cast<float>(start.z)),
        vx_vec2(static_cast<float>(goal.x), static_cast<float>(goal.z)), waypoints, required, excluded);
    // The second component of a flat waypoint is the world's z. Points are appended without
    // clearing out_path, so earlier entries stay in front, and whatever the search left in
    // waypoints is copied even when it reports no path.
    for (const vx_vec2& waypoint : waypoints)
        out_path.push_back(vx_vec3d(static_cast<double>(waypoint.x), 0.0, static_cast<double>(waypoint.y)));
    return found ? 1 : 0;
}
