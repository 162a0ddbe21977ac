/*
 * Builds the map of tile records from a catalogue of tile definitions and keeps the bookkeeping
 * that hangs on it. The catalogue is read first; add_tile then looks a definition up by path,
 * creates the record for a cell and fills it with world-space copies of the definition's markers,
 * handing objects, rocks, volcanoes and rails to the services in the context. Records are owned by
 * tile_map, while tiles is a plain pointer list over the same records for iteration. Discovery,
 * tile state requests, trade rates and the sea-floor height cache work on those shared lists.
 * release waits for running tasks and takes placed tiles out of the world before the records go.
 */
#include "world/tiles/c_world_tiles.h"

#include "engine/core/capped_name_list.h"
#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "net/messages/byte_array_delta.h"
#include "world/objects/c_object_registry.h"
#include "world/tiles/map_geometry_data.h"
#include "world/tiles/tile_instances.h"
#include "world/tiles/world_generation.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace
{

// A tile's local origin is its centre, at cell × 1000 m with height 0. Cell (2, -1) gives (2000,
// 0, -1000).
vx_mat4d tile_origin(std::int32_t x, std::int32_t z)
{
    vx_mat4d t;
    t.set_translation({static_cast<double>(x) * 1000.0, 0.0, static_cast<double>(z) * 1000.0});
    return t;
}

// The origin is a pure translation, so the local rotation is kept and only the position moves.
vx_mat4d world_transform(std::int32_t x, std::int32_t z, const vx_mat4d& local)
{
    return vx_mat4d::product(tile_origin(x, z), local);
}

// Gives the translation that world_transform would give, without a matrix product, for records
// that keep only a point.
vx_vec3d world_position(std::int32_t x, std::int32_t z, const vx_mat4d& local)
{
    const vx_vec3d t = local.translation();
    return {static_cast<double>(x) * 1000.0 + t.x, t.y, static_cast<double>(z) * 1000.0 + t.z};
}

// A null log drops the line; otherwise the line end is added here, so callers pass text without
// one.
void log_line(vx_log_output* log, const std::string& line)
{
    if (log != nullptr)
    {
        log->write((line + "\n").c_str());
    }
}

// The tile name of a listed file: after the last '/', cut at the last '.'.
std::string tile_name_of(std::string_view listed)
{
    const std::size_t slash = listed.rfind('/');
    std::string_view name = slash == std::string_view::npos ? listed : listed.substr(slash + 1);
    // The dot is searched in the bare name, after the folders are cut, so a dot in a folder name
    // cannot shorten the result. Only the last extension goes: "rom/data/tiles/a.b.xml" gives
    // "a.b".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
    {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

} // namespace

// Linear search by tile key. The returned pointer is borrowed from the list's owned record, so it
// must not be kept past that record's removal.
tile_inventory* tile_inventory_find(vx_ring_array<vx_owned_ptr<tile_inventory>>& list, std::uint64_t key)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        if (list.at(i)->key == key)
        {
            return list.at(i).get();
        }
    }
    return nullptr;
}

// Keeps one record per key as long as additions go through here. The reference is to the
// separately owned record, not to the list slot, so it survives later growth of the list.
tile_inventory& tile_inventory_find_or_add(vx_ring_array<vx_owned_ptr<tile_inventory>>& list,
                                           std::uint64_t key)
{
    if (tile_inventory* found = tile_inventory_find(list, key))
    {
        return *found;
    }
    auto record = vx_make_owned<tile_inventory>();
    record->key = key;
    return *list.push_back(std::move(record));
}

// Adds the cell unless it is already listed, so buying the same tile twice leaves a single entry
// and the order of first purchase is kept.
void tile_add_purchased(vx_ring_array<vx_vec2i>& purchased_tiles, const vx_vec2i& cell)
{
    for (const vx_vec2i& bought : purchased_tiles)
    {
        if (bought.x == cell.x && bought.y == cell.y)
        {
            return;
        }
    }
    purchased_tiles.push_back(cell);
}

// Each coordinate is padded to at least four digits, and a minus sign becomes 'n' so the file name
// holds no '-'. Cell (-3, 12) gives "working_server/tiles/tile_n0003_0012.bin". Saving and loading
// must agree on this form, or saved states are not found.
vx_string tile_state_file_path(std::int32_t x, std::int32_t z)
{
    char text[96];
    std::snprintf(text, sizeof(text), "working_server/tiles/tile_%.4d_%.4d.bin", x, z);
    for (char* c = text; *c != '\0'; ++c)
    {
        if (*c == '-')
        {
            *c = 'n';
        }
    }
    return vx_string(text);
}

vx_string c_pseudo_data_tile::get_state_file_path() const
{
    return tile_state_file_path(x, z);
}

std::optional<vx_vec2i> tile_cell_at(const vx_vec3d& position)
{
    // Tiles are centred on multiples of 1000 m, so half a cell is added before rounding down. At x
    // = 1600 this is floor(2.1) = 2; at x = -400 it is floor(0.1) = 0, and at x = -600 floor(-0.1)
    // = -1.
    const double cx = std::floor(position.x * 0.001 + 0.5);
    const double cz = std::floor(position.z * 0.001 + 0.5);
    // Also false for NaN and the infinities.
    const auto fits = [](double v) { return v >= -2147483648.0 && v <= 2147483647.0; };
    // The range is tested before the casts because converting a double that does not fit an int32
    // is undefined.
    if (!fits(cx) || !fits(cz))
    {
        return std::nullopt;
    }
    return vx_vec2i{static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cz)};
}

// Appends to the record's lists without clearing them, so it must run once per record; add_tile
// calls it right after creating one. The definition is not const because the rail step stores node
// indices in its tracks.
void c_pseudo_data_tile::populate_from_definition(c_scene_tile_definition& definition,
                                                  const tile_add_context& context, bool new_world)
{
    is_island = definition.is_island;
    is_volcanic = definition.is_volcanic;
    sea_floor_height = definition.sea_floor_height;
    tile_type = definition.tile_type;
    is_purchasable = definition.is_purchasable;
    purchase_cost = definition.purchase_cost;

    for (std::uint32_t i = 0; i < definition.tile_markers.size(); ++i)
    {
        const c_scene_object_tile_marker& marker = *definition.tile_markers.at(i);
        const auto type = static_cast<std::int32_t>(marker.marker_type);
        // Marker types are renumbered into spawn point kinds, and -1 means the marker is no spawn
        // point. Types 0 to 4 keep their number, 5 becomes 6, 9 becomes 5, 10 becomes 7 and 11
        // becomes 8. Only type 9 carries a value: with loot_type 3 it gives kind 5, value 3. Types
        // 13 and 14 go to other lists below, and the remaining types add nothing.
        std::int32_t kind = -1;
        std::uint32_t value = 0;
        if (type >= 0 && type <= 4)
        {
            kind = type;
        }
        else if (type == 5)
        {
            kind = 6;
        }
        else if (type == 9)
        {
            kind = 5;
            value = static_cast<std::uint32_t>(marker.loot_type);
        }
        else if (type == 10)
        {
            kind = 7;
        }
        else if (type == 11)
        {
            kind = 8;
        }
        if (kind >= 0)
        {
            spawn_points.push_back({world_transform(x, z, marker.transform), static_cast<std::uint32_t>(kind),
                                    value, marker.string_data, marker.is_in_ocean});
        }
        else if (type == 13)
        {
            named_points.push_back({world_position(x, z, marker.transform), marker.string_data,
                                    static_cast<std::int32_t>(marker.icon)});
        }
        else if (type == 14)
        {
            tile_trade_point point;
            point.position = world_position(x, z, marker.transform);
            point.fluid_kind = static_cast<std::uint32_t>(marker.fluid_type);
            point.selling = marker.fluid_is_sell;
            trade_points.push_back(point);
        }
    }

    const std::uint64_t key = make_tile_key(x, z);
    // Object records and mineral rocks are made from the definition only on the authority and only
    // for a new world. Adding the tiles of a loaded world therefore makes no second set of them.
    if (context.is_authority && new_world)
    {
        if (context.objects != nullptr)
        {
            for (std::uint32_t i = 0; i < definition.dynamic_markers.size(); ++i)
            {
                const c_scene_object_dynamic_marker& marker = *definition.dynamic_markers.at(i);
                if (marker.item_type != 60)
                {
                    context.objects->create_object_record(
                        world_transform(x, z, marker.transform),
                        static_cast<e_dynamic_object_type>(marker.item_type));
                }
            }
        }
        if (context.add_mineral_rock)
        {
            for (std::uint32_t i = 0; i < definition.mineral_rocks.size(); ++i)
            {
                const c_scene_object_mineral_rock& rock = *definition.mineral_rocks.at(i);
                context.add_mineral_rock(world_transform(x, z, rock.transform), rock.ore_type);
            }
        }
    }
    // One volcano per tile key: added on a new world, and on a loaded world that lacks it.
    if (context.add_volcano)
    {
        for (std::uint32_t i = 0; i < definition.volcano_markers.size(); ++i)
        {
            // Asked again for each marker, so a tile with two volcano markers gets one volcano
            // once has_volcano reports the key. Without a has_volcano callback, each marker adds
            // one.
            if (!context.has_volcano || !context.has_volcano(key))
            {
                const c_scene_object_volcano_marker& marker = *definition.volcano_markers.at(i);
                context.add_volcano(key, marker, world_transform(x, z, marker.transform));
            }
        }
    }

    if (context.is_authority)
    {
        for (std::uint32_t i = 0; i < definition.edit_areas.size(); ++i)
        {
            const c_scene_object_edit_grid& area = *definition.edit_areas.at(i);
            for (std::uint32_t j = 0; j < definition.interactables.size(); ++j)
            {
                const c_scene_object_interactable& interactable = *definition.interactables.at(j);
                // An edit area becomes a purchase area only when an interactable of type 2 targets
                // its id. The first match wins, so an area is listed at most once, and an area
                // without a match is left out.
                if (interactable.interact_type == 2 && interactable.target_object_id == area.id)
                {
                    purchase_areas.push_back({world_transform(x, z, area.transform),
                                              world_transform(x, z, interactable.transform),
                                              interactable.size, area.id});
                    break;
                }
            }
        }
    }

    if (context.rails != nullptr)
    {
        // Nodes for all tracks are added before any edge, because a link may name a track that
        // comes later in the list and needs its node_index. The definition belongs to the
        // catalogue and can serve several cells, so each placement overwrites these indices; they
        // are valid for this tile only until the same definition is placed again.
        for (std::uint32_t i = 0; i < definition.train_tracks.size(); ++i)
        {
            c_scene_object_train_track& track = *definition.train_tracks.at(i);
            track.node_index = context.rails->add_node(world_position(x, z, track.transform));
        }
        for (std::uint32_t i = 0; i < definition.train_tracks.size(); ++i)
        {
            c_scene_object_train_track& track = *definition.train_tracks.at(i);
            for (std::uint32_t l = 0; l < track.links.size(); ++l)
            {
                // Links name tracks of the same tile; one that names none adds nothing.
                for (std::uint32_t j = 0; j < definition.train_tracks.size(); ++j)
                {
                    if (definition.train_tracks.at(j)->id == track.links.at(l).id)
                    {
                        // Links are followed from each track's own side, so two tracks that name
                        // each other cause two add_edge calls, one per direction.
                        context.rails->add_edge(track.node_index, definition.train_tracks.at(j)->node_index);
                        break;
                    }
                }
            }
        }
    }
}

// Transforms are copied as they stand, still relative to the tile, unlike the world-space points
// that populate_from_definition stores.
void c_pseudo_data_tile::copy_render_meshes(const c_scene_tile_definition& definition,
                                            std::uint32_t seasonal_flags)
{
    for (std::uint32_t i = 0; i < definition.meshes.size(); ++i)
    {
        const c_scene_object_static_mesh& mesh = *definition.meshes.at(i);
        // Flags of 0 mean the mesh is shown in every season; otherwise one shared bit is enough.
        // Flags 6 with current flags 2 share bit 2 and are kept, while 6 with 1 share nothing and
        // are skipped.
        if (mesh.seasonal_flags != 0 && (mesh.seasonal_flags & seasonal_flags) == 0)
        {
            continue;
        }
        tile_render_mesh& entry = render_meshes.emplace_back();
        entry.file_name = mesh.file_name;
        entry.transform = mesh.transform;
        entry.is_volcanic_additive = mesh.is_volcanic_additive;
        entry.additive_factor = mesh.additive_factor;
    }
}

c_world_tiles::c_world_tiles()
{
    island_mask.set_count(65536);
    for (std::uint8_t& b : island_mask)
    {
        b = 255;
    }
}

c_world_tiles::~c_world_tiles()
{
    // The list holds plain pointers into records that tile_map owns, so it is emptied before the
    // map frees them.
    tiles.destroy();
    tile_map.clear();
}

void c_world_tiles::load_tile_catalogue(vx_fair_mutex& file_lock, bool headless, vx_log_output* log,
                                        c_resource_manager_deferred* resources)
{
    // Read once per world.
    if (catalogue.size() != 0)
    {
        return;
    }
    vx_ring_array<c_file_directory_entry> listed;
    list_directory(file_lock, vx_string("rom/data/tiles/"), listed, vx_string("xml"), false);
    // One line for every file that failed, not one per file.
    capped_name_list refused;
    for (std::uint32_t i = 0; i < listed.size(); ++i)
    {
        const std::string name = tile_name_of(listed.at(i).path.view());
        // This path, without the leading "rom/", is the key that find_catalogue_entry compares and
        // that add_tile keeps as the tile's file name.
        const vx_string path(("data/tiles/" + name + ".xml").c_str());
        vx_string text;
        // read_data_text returns true on failure. An unreadable file gets no entry, so its path
        // cannot be placed. A file that is read but does not parse keeps an entry with an empty
        // definition, and its path can still be found.
        if (read_data_text(file_lock, data_location_rom, path, text))
        {
            refused.add(std::string(path.view()) + " (cannot be read; skipped)");
            continue;
        }
        auto& entry = *catalogue.push_back(vx_make_owned<tile_catalogue_entry>());
        entry.path = path;
        vx_xml_document document(false);
        if (document.parse_text(text.view()))
        {
            serialise_child_definition(document, document.root(), entry.definition);
        }
        else
        {
            refused.add(std::string(path.view()) + " (does not parse; its entry is empty)");
        }
        entry.definition.assign_object_ids();
        // The tracks find the tracks they name.
        c_scene_object_train_track::resolve_links(entry.definition.train_tracks);
        // The map screen's geometry is the client's.
        if (!headless && resources != nullptr)
        {
            map_geometry_data geometry;
            geometry.load(file_lock, map_geometry_path(path));
            for (std::uint32_t k = 0; k < map_geometry_area_layer_count; ++k)
            {
                map_geometry_upload_mesh(geometry.areas[k], *resources, entry.map_geometry[k]);
            }
            for (std::uint32_t k = 0; k < map_geometry_contour_layer_count; ++k)
            {
                // Both layer kinds share one handle array: areas take the first slots and contours
                // follow, so contour layer 0 sits at index map_geometry_area_layer_count.
                map_geometry_upload_contours(geometry.contours[k], *resources,
                                             entry.map_geometry[map_geometry_area_layer_count + k]);
            }
        }
    }
    if (!refused.empty())
    {
        // Unreadable and unparsed files both count as refused: 40 listed with 2 refused logs "38
        // of 40 read whole; 2 refused".
        log_line(log, "Tile files: " + std::to_string(listed.size() - refused.count()) + " of " +
                          std::to_string(listed.size()) + " read whole; " + std::to_string(refused.count()) +
                          " refused: " + refused.text());
    }
}

// Exact, case-sensitive match on the whole path, including "data/tiles/" and ".xml". The catalogue
// keeps ownership of the entry.
tile_catalogue_entry* c_world_tiles::find_catalogue_entry(std::string_view path) const
{
    for (std::uint32_t i = 0; i < catalogue.size(); ++i)
    {
        if (catalogue.at(i)->path.view() == path)
        {
            return catalogue.at(i).get();
        }
    }
    return nullptr;
}

// The definition lies inside the catalogue entry, so all tiles placed under one path share it and
// a change to it is seen by every later placement.
c_scene_tile_definition* c_world_tiles::find_tile_definition(std::string_view path) const
{
    tile_catalogue_entry* entry = find_catalogue_entry(path);
    return entry != nullptr ? &entry->definition : nullptr;
}

c_pseudo_data_tile* c_world_tiles::find_tile(std::uint64_t key) const
{
    return tile_map.find(vx_vec2i{tile_key_x(key), tile_key_z(key)});
}

// Null both for a position that has no cell, such as NaN, and for a cell that holds no tile.
c_pseudo_data_tile* c_world_tiles::find_tile_at_position(const vx_vec3d& position) const
{
    const std::optional<vx_vec2i> cell = tile_cell_at(position);
    return cell ? tile_map.find(*cell) : nullptr;
}

// Null when the cell is outside the map's range, already holds a tile or cannot be inserted; an
// existing tile is never replaced. On success the map owns the record and the list gets a borrowed
// pointer, so both must be kept in step.
c_pseudo_data_tile* c_world_tiles::create_tile(std::int32_t x, std::int32_t z)
{
    const vx_vec2i cell{x, z};
    if (!decltype(tile_map)::in_range(cell) || tile_map.find(cell) != nullptr)
    {
        return nullptr;
    }
    auto leaf = tile_map.insert(vx_make_owned<c_pseudo_data_tile>(x, z), cell);
    if (leaf == nullptr)
    {
        return nullptr;
    }
    tiles.push_back(leaf->get());
    return leaf->get();
}

// An unknown path passes a null definition on, which add_tile answers with null.
c_pseudo_data_tile* c_world_tiles::add_tile_by_name(const tile_add_context& context, std::int32_t x,
                                                    std::int32_t z, std::string_view path, bool new_world)
{
    return add_tile(context, x, z, path, find_tile_definition(path), new_world);
}

c_pseudo_data_tile* c_world_tiles::add_tile(const tile_add_context& context, std::int32_t x, std::int32_t z,
                                            std::string_view path, c_scene_tile_definition* definition,
                                            bool new_world)
{
    // Checked before create_tile, so an unknown path does not leave an empty record occupying the
    // cell.
    if (definition == nullptr)
    {
        return nullptr;
    }
    c_pseudo_data_tile* tile = create_tile(x, z);
    if (tile == nullptr)
    {
        return nullptr;
    }
    // Set before the tree instances are loaded, since their path is derived from it;
    // update_trade_rates also finds its reference tile by this name.
    tile->file_name = vx_string(std::string(path).c_str());
    tile->populate_from_definition(*definition, context, new_world);
    tile->copy_render_meshes(*definition, context.seasonal_flags);
    if (context.add_tree && context.file_lock != nullptr)
    {
        load_tile_tree_instances(*context.file_lock, tile_instances_path(tile->file_name), context.add_tree,
                                 {x, z});
    }
    if (tile->is_island)
    {
        // Anchors use a scale of 4 units per tile instead of 1000 m: cell (3, -2) gives (12, -8).
        // sea_floor_height notices the changed list on its next call.
        island_anchors.push_back({make_tile_key(x, z), static_cast<float>(x) * 4.0f,
                                  static_cast<float>(z) * 4.0f, tile->sea_floor_height});
    }
    if (context.unlock_all_islands && tile->is_purchasable)
    {
        tile->purchased = true;
    }
    return tile;
}

// True only when the cell becomes discovered by this call. A repeat or a cell out of range gives
// false, so callers can treat true as news.
bool c_world_tiles::discover_tile(std::int32_t x, std::int32_t z)
{
    const vx_vec2i cell{x, z};
    if (!decltype(discovered_tiles)::in_range(cell) || discovered_tiles.find(cell) != nullptr)
    {
        return false;
    }
    return discovered_tiles.insert(vx_make_owned<std::uint64_t>(make_tile_key(x, z)), cell) != nullptr;
}

bool c_world_tiles::is_tile_discovered(std::int32_t x, std::int32_t z) const
{
    const vx_vec2i cell{x, z};
    return decltype(discovered_tiles)::in_range(cell) && discovered_tiles.find(cell) != nullptr;
}

vx_ring_array<vx_vec2i> c_world_tiles::discovered_cells() const
{
    vx_ring_array<std::uint64_t*> keys;
    // The stored values are the packed tile keys, so the cells are rebuilt from them rather than
    // from positions in the tree.
    discovered_tiles.query_rect(keys, vx_vec2i{-256, -256}, vx_vec2i{255, 255});
    vx_ring_array<vx_vec2i> cells;
    for (std::uint32_t i = 0; i < keys.size(); ++i)
    {
        cells.push_back(vx_vec2i{tile_key_x(*keys.at(i)), tile_key_z(*keys.at(i))});
    }
    return cells;
}

bool c_world_tiles::queue_tile_state_request(std::uint16_t peer_id, std::int32_t x, std::int32_t z)
{
    // A client decides what is queued: only cells that can hold a tile, once each, a few per peer.
    constexpr std::uint32_t per_peer_limit = 64;
    if (!decltype(tile_map)::in_range(vx_vec2i{x, z}))
    {
        return false;
    }
    std::uint32_t queued = 0;
    for (const tile_state_request& request : tile_state_requests)
    {
        if (request.peer_id != peer_id)
        {
            continue;
        }
        // A repeat of a waiting request is refused, and so is any request once 64 wait. With 63
        // waiting the new one becomes the 64th; the next call counts up to 64 and returns false.
        // Answered requests leave the list and free their place.
        if ((request.x == x && request.z == z) || ++queued >= per_peer_limit)
        {
            return false;
        }
    }
    tile_state_requests.push_back({peer_id, x, z});
    return true;
}

void c_world_tiles::discard_tile_state_requests(std::uint16_t peer_id)
{
    for (std::uint32_t i = 0; i < tile_state_requests.size();)
    {
        // The index moves on only when nothing was erased, because after an erase the next entry
        // stands at the same index.
        if (tile_state_requests.at(i).peer_id == peer_id)
        {
            tile_state_requests.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
}

// Answers each request whose peer is present and whose tile is in state 1 with its data loaded.
// The others stay queued and are tested again on the next call, so requests of a peer that has
// gone remain until discard_tile_state_requests removes them.
void c_world_tiles::answer_tile_state_requests(
    const std::function<bool(std::uint16_t peer_id)>& has_peer,
    const std::function<void(std::uint16_t peer_id, std::int32_t x, std::int32_t z,
                             vx_array<std::uint8_t>&& encoded)>& send)
{
    for (std::uint32_t i = 0; i < tile_state_requests.size();)
    {
        // Copied, not referenced, because the entry is erased before send uses its fields.
        const tile_state_request request = tile_state_requests.at(i);
        c_pseudo_data_tile* tile = tile_map.find(vx_vec2i{request.x, request.z});
        if (!has_peer(request.peer_id) || tile == nullptr || tile->state != 1 || !tile->data)
        {
            ++i;
            continue;
        }
        c_scene_tile_definition& definition = tile->data->definition;
        std::vector<std::uint8_t> written;
        {
            // The stream writes into the vector, so its scope ends before the vector is resized.
            vx_binary_stream stream(vx_binary_output{written, std::numeric_limits<std::uint32_t>::max()});
            definition.write_object_states(stream);
        }
        // The states are compared over the initial state's length, as in the state file.
        written.resize(definition.initial_state.size(), 0);
        vx_array<std::uint8_t> encoded;
        // Only the difference from the initial state is sent; the receiver needs the same initial
        // state to rebuild the rest.
        if (!byte_array_delta_encode(std::span<const std::uint8_t>(definition.initial_state.data(),
                                                                   definition.initial_state.size()),
                                     std::span<const std::uint8_t>(written.data(), written.size()), encoded))
        {
            // Beyond the delta's limit: the client keeps its initial states.
            encoded = vx_array<std::uint8_t>();
        }
        tile_state_requests.erase_at(i);
        send(request.peer_id, request.x, request.z, std::move(encoded));
    }
}

// Covers load tasks only. Save tasks stay with the worker, and release waits for them, so no state
// being written is dropped.
void c_world_tiles::withdraw_queued_loads(vx_worker_thread& worker)
{
    for (c_pseudo_data_tile* tile : tiles)
    {
        if (tile->load_task)
            (void)worker.withdraw(tile->load_task.get());
    }
}

// Brings the world back to having no tiles. The context must still refer to a live physics scene
// and world, because placed tiles are deactivated through it.
void c_world_tiles::release(const tile_activation_context& context, c_resource_manager_deferred& resources,
                            vx_worker_thread* worker)
{
    // A queued load's destructor would wait until the worker ran it.
    if (worker != nullptr)
        withdraw_queued_loads(*worker);
    for (std::uint32_t i = 0; i < tiles.size(); ++i)
    {
        c_pseudo_data_tile& tile = *tiles.at(i);
        // A tile being loaded was never placed; one being saved is placed until deactivated.
        tile.load_task.destroy();
        if (tile.save_task)
        {
            // The worker may still be using the tile the task holds, so it is taken back only
            // after the task has finished. It must be moved out before the task is destroyed, or
            // it would be freed without being deactivated.
            tile.save_task->wait_while_in_flight();
            if (!tile.data)
                tile.data = std::move(tile.save_task->tile);
            tile.save_task.destroy();
        }
        if (tile.data)
        {
            tile.data->deactivate(context);
            tile.data.destroy();
        }
        tile.state = 0;
    }
    visible_tiles.destroy();
    active_tiles.destroy();
    tiles.destroy();
    tile_map.clear();
    coastal_ocean_cells.destroy();
    ocean_paths.clear();
    planned_ocean_nodes.reset();
    discovered_tiles.clear();
    tile_state_requests.destroy();
    {
        // The lock is held just for this block, while the queue is emptied.
        vx_fair_mutex::guard lock = unload_queue_lock.lock();
        unload_queue.destroy();
    }
    oil_deposits.deposits.destroy();
    for (std::uint32_t i = 0; i < catalogue.size(); ++i)
    {
        for (c_resource_handle& handle : catalogue.at(i)->map_geometry)
        {
            resources.queue_destroy_object(handle);
        }
    }
    resources.queue_destroy_object(island_mask_texture);
}

// Rates are computed from scratch, so repeated calls do not compound. They depend on where the
// reference tile stands, so they need a new call after tiles are added.
void c_world_tiles::update_trade_rates()
{
    const c_pseudo_data_tile* refinery = nullptr;
    for (const c_pseudo_data_tile* record : tiles)
    {
        if (record->file_name.view() == "data/tiles/island_36_oil_refinery.xml")
            refinery = record;
    }
    // Without the reference tile, distances are measured from the world origin and no point is
    // exempt from the distance factor.
    const float origin_x = refinery != nullptr ? static_cast<float>(refinery->x) * 1000.0f : 0.0f;
    const float origin_z = refinery != nullptr ? static_cast<float>(refinery->z) * 1000.0f : 0.0f;
    for (c_pseudo_data_tile* record : tiles)
    {
        for (tile_trade_point& point : record->trade_points)
        {
            const float base = point.fluid_kind == 2 ? 0.25f : point.fluid_kind == 5 ? 2.0f : 1.0f;
            if (record == refinery)
            {
                point.rate = base;
                continue;
            }
            const float dx = static_cast<float>(point.position.x) - origin_x;
            const float dz = static_cast<float>(point.position.z) - origin_z;
            // The factor is 1 at the reference tile's centre and grows by 1 every 5000 m of
            // horizontal distance. At 10000 m it is 3, so a point of fluid kind 5 with base 2 gets
            // 6 when not selling and about 0.67 when selling.
            const float factor = std::sqrt(dx * dx + dz * dz) / 5000.0f + 1.0f;
            point.rate = point.selling ? base / factor : base * factor;
        }
    }
}

// The height table is rebuilt only when the island anchors differ from those it was built from. A
// call can therefore write to shared state and is not a plain read.
float c_world_tiles::sea_floor_height(double x, double z)
{
    if (!sea_floor_heights.matches(island_anchors))
        sea_floor_heights.assign(island_anchors);
    return sea_floor_heights.height_at(x, z);
}
