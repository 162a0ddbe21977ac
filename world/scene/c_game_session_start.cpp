#include "world/scene/c_game_session_start.h"

#include "definitions/component_unlock_all.h"
#include "engine/core/data_file.h"
#include "engine/core/folder_replace.h"
#include "engine/core/folders.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/safe_path.h"
#include "engine/platform/files.h"
#include "settings/c_application_data.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"
#include "world/scene/offline_characters.h"
#include "world/tiles/world_generation.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{

void print(c_save_supervisor_context& context, const std::string& line)
{
    if (context.log != nullptr)
        context.log->write((line + "\n").c_str());
}

e_session_start_result refuse(c_save_supervisor_context& context, const vx_string& name,
                              const std::string& reason, vx_string* error)
{
    const std::string line = "[ERROR] Save \"" + std::string(name.view()) + "\" cannot be loaded: " + reason;
    print(context, line);
    if (error != nullptr)
        *error = vx_string(line.c_str());
    return e_session_start_result::refused;
}

// A save cut between the two renames of its replace is still there under the old name; what other
// interrupted saves left beside the saves goes (a folder set aside whose save is missing comes
// back instead), so that nothing half-copied waits for the next save.
void recover_interrupted_saves(c_save_supervisor_context& context, const vx_string& name,
                               const vx_string& source)
{
    if (!name.is_empty() && recover_folder_replace(context.file_lock, source))
        print(context, "Save \"" + std::string(name.view()) + "\" taken back from an interrupted save");
    remove_folder_replace_leftovers(
        context.file_lock, "saves",
        [&](std::string_view leftover)
        { print(context, "Removed \"saves/" + std::string(leftover) + "\", left by an interrupted save"); });
}

// What the vehicle registry mended while loading, and each record kept without a usable transform,
// once per start: which file and why.
void print_vehicle_fixups(c_save_supervisor_context& context, const vehicle_registry& registry)
{
    const vehicle_registry_fixups& fixups = registry.load_fixups;
    if (fixups.any())
        print(context, "[WARNING] Vehicle records mended: " + std::to_string(fixups.repeated_ids) +
                           " repeated ids dropped, " + std::to_string(fixups.bad_transforms) +
                           " transforms not finite or not invertible replaced, counter " +
                           std::to_string(registry.vehicle_counter));
    constexpr std::size_t named_records = 16;
    for (std::size_t i = 0; i < fixups.refused_ids.size() && i < named_records; ++i)
    {
        const std::uint32_t id = fixups.refused_ids[i];
        print(context, "[WARNING] Vehicle " + std::to_string(id) + " (" +
                           std::string(make_vehicle_file_path(id).view()) +
                           ") is kept but not loaded in this run: its saved transforms are not "
                           "finite or cannot be inverted");
    }
    if (fixups.refused_ids.size() > named_records)
        print(context, "[WARNING] " + std::to_string(fixups.refused_ids.size() - named_records) +
                           " more vehicles are kept but not loaded for the same reason");
}

// Every character of the loaded world waits for its player: those over the limit go, the oldest first.
void bound_loaded_offline_characters(c_save_supervisor_context& context)
{
    const std::uint32_t limit = context.application.offline_character_limit;
    const std::vector<offline_character_despawn> gone = bound_offline_characters(context.scene, limit);
    if (gone.empty())
        return;
    const auto valued = std::count_if(gone.begin(), gone.end(),
                                      [](const offline_character_despawn& one) { return one.held_value; });
    print(context, "[WARNING] " + std::to_string(gone.size()) +
                       " saved characters of players not connected despawned (" + std::to_string(valued) +
                       " holding items of value): more than " + std::to_string(limit) + " are kept");
}

// Authority: "working_server" rebuilt from the save folder and the world loaded from it. A
// missing folder (or no name) is a new world; a folder that cannot be copied or loaded refuses.
e_session_start_result load_save_folder(c_save_supervisor_context& context,
                                        const c_session_start_settings& settings, const vx_string& name,
                                        vx_string* error)
{
    c_scene& scene = context.scene;
    delete_user_directory(context.file_lock, "working_server");
    const vx_string source =
        vx_string_concat(vx_string(settings.benchmark ? "data/benchmark/" : "saves/"), name);
    vx_string resolved;
    if (settings.benchmark)
        resolve_data_path(data_location_system, source, resolved);
    else
        resolved = vx_string_concat(user_data_folder(), source);
    bool exists = false;
    if (!settings.benchmark)
        recover_interrupted_saves(context, name, source);
    if (!name.is_empty())
    {
        auto guard = context.file_lock.lock();
        exists = platform::is_folder(resolved.c_str());
    }
    if (!exists)
        return e_session_start_result::new_world;
    const std::uint8_t kind = settings.benchmark ? data_location_system : data_location_user;
    if (!copy_directory_to_user_data(context.file_lock, source, "working_server/", kind))
    {
        delete_user_directory(context.file_lock, "working_server");
        return refuse(context, name, "the save folder cannot be copied", error);
    }
    vx_string reason;
    if (!scene.load_working_scene(context.file_lock, settings.dedicated, &reason))
    {
        delete_user_directory(context.file_lock, "working_server");
        return refuse(context, name, std::string(reason.view()), error);
    }
    context.application.seed = scene.tiles.seed;
    print_vehicle_fixups(context, scene.vehicle_registry);
    if (settings.dedicated)
        bound_loaded_offline_characters(context);
    return e_session_start_result::loaded;
}

// The seed into every part that keeps a copy, and the sea from it: the same bits on every
// machine, the checksum lets them be compared.
void seed_world(c_save_supervisor_context& context, std::uint32_t seed)
{
    c_scene& scene = context.scene;
    scene.seed_a = seed;
    scene.seed_b = seed;
    scene.tiles.seed = seed;
    scene.clock.world_seed = seed;
    scene.seed_sky_presentation(seed);
    // The sea from the seed, the same bits on every machine: the checksum lets them be compared.
    // The wave-amplitude map is the tiles' island mask. Fields nobody reads (an empty server) wait
    // for their first query.
    scene.ocean.set_deferral(true);
    scene.ocean.start(seed, &scene.tiles.island_mask);
    char line[80];
    std::snprintf(line, sizeof(line), "Ocean: wave field for seed %u, checksum %08x",
                  static_cast<unsigned>(seed), static_cast<unsigned>(scene.ocean.start_checksum()));
    print(context, line);
}

// Authority: the layout from the seed; a loaded world gets the same one and its bought tiles, a
// new world its loot.
void generate_tiles(c_save_supervisor_context& context, std::uint32_t seed, bool loaded)
{
    c_scene& scene = context.scene;
    tile_add_context parts = scene.tile_add_parts(true);
    parts.file_lock = &context.file_lock;
    parts.add_tree = [&scene](const vx_vec3d& position, float value, std::uint64_t key)
    { scene.trees.add_tree(position, value, key); };
    world_generation_settings generation;
    generation.seed = seed;
    generation.base_island = game_settings_get().base_island;
    generation.new_world = !loaded;
    generation.file_lock = &context.file_lock;
    generation.log = context.log;
    generation.purchased_tiles = &scene.tiles.purchased_tiles;
    (void)scene.tiles.generate_world(parts, generation);
    // A new world's deposits join the world layers, which save them.
    for (const generated_oil_deposit& deposit : scene.tiles.oil_deposits.deposits)
        scene.layers.add_oil_deposit(deposit.position, deposit.amount, deposit.radius, deposit.capacity);
    scene.tiles.oil_deposits.deposits.destroy();
    if (!loaded)
        scene.tiles.scatter_loot(scene.objects);
    scene.trees.fit_tree_states();
    scene.paths.merge_close_nodes();
    scene.paths.update_edges();
}

// The add-ons with their console lines: a loaded world's active paths (its scripts came with the
// scene), or a new world's configured ones. Nothing without the world's add-ons.
void start_addons(c_save_supervisor_context& context, rate_limited_log* addon_log, bool loaded)
{
    c_scene& scene = context.scene;
    if (scene.addons != nullptr)
        scene.addons->start(scene, scene_addon_start{context.file_lock, context.application, addon_log},
                            loaded);
}

// The new world is on disk before anyone plays it: a world that cannot be kept is not started.
bool save_new_world(c_save_supervisor_context& context, c_save_supervisor& saves)
{
    return saves.start_save(context, vx_string()) && saves.wait_for_save() == e_save_task_result::succeeded;
}

void unlock_everything(c_scene& scene)
{
    scene.game_data.currency += 1000000;
    scene.game_data.research_points += 1000;
    unlock_all_component_definitions(scene.definitions, scene.game_data.unlocked_components,
                                     scene.game_data.unlocked_research);
}

// The ocean path graph: the open cells and the add-on path nodes, built when a route is first
// asked for.
void plan_ocean_paths(c_scene& scene)
{
    std::vector<ocean_addon_node> addon_nodes;
    addon_nodes.reserve(scene.tiles.addon_nodes.size());
    for (const vx_owned_ptr<addon_node>& node : scene.tiles.addon_nodes)
        addon_nodes.push_back({{node->position.x, node->position.y}, &node->links, node->tags.view()});
    scene.tiles.plan_ocean_path_graph(addon_nodes);
}

} // namespace

e_session_start_result start_session(c_save_supervisor_context& context, c_save_supervisor& saves,
                                     const c_session_start_settings& settings, vx_string* error)
{
    c_scene& scene = context.scene;
    c_application_data& application = context.application;
    const vx_string name = application.save_name;
    const e_save_name_check check = check_save_name(name.view());
    if (check != e_save_name_check::ok && check != e_save_name_check::empty)
        return refuse(context, name, save_name_check_text(check), error);

    // The world's save: every later save without a name of its own goes there.
    scene.save_name = name;
    // The graphics' tree detail sets the trees' level-of-detail distances.
    scene.trees.set_tree_detail(static_cast<int>(application.graphics.tree_quality));
    bool loaded = false;
    if (settings.authority)
    {
        const e_session_start_result folder = load_save_folder(context, settings, name, error);
        if (folder == e_session_start_result::refused)
            return folder;
        loaded = folder == e_session_start_result::loaded;
    }

    seed_world(context, application.seed);
    // The dedicated server has no map screen: the catalogue skips the map geometry.
    scene.tiles.load_tile_catalogue(context.file_lock, settings.dedicated, context.log, nullptr);
    if (settings.authority)
        generate_tiles(context, application.seed, loaded);
    if (loaded)
        scene.load_tree_state(context.file_lock);

    std::optional<rate_limited_log> addon_lines;
    if (context.log != nullptr)
        addon_lines.emplace(*context.log);
    rate_limited_log* const addon_log = addon_lines ? &*addon_lines : nullptr;
    if (loaded && settings.authority)
        start_addons(context, addon_log, true);
    if (!loaded)
    {
        scene.game_data.reset_for_new_game(application);
        if (settings.authority)
            start_addons(context, addon_log, false);
        if (settings.authority && !game_settings_difficulty().rogue_mode && !save_new_world(context, saves))
        {
            // The save printed its one line with the reason.
            if (error != nullptr)
                *error = vx_string(
                    ("The new world could not be saved as \"saves/" + std::string(name.view()) + "\"")
                        .c_str());
            return e_session_start_result::refused;
        }
    }

    if (settings.debug_unlock)
        unlock_everything(scene);
    // The ocean path graph last, on every side.
    plan_ocean_paths(scene);
    return loaded ? e_session_start_result::loaded : e_session_start_result::new_world;
}
