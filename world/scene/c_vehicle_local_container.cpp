/*
 * Holds the scene's vehicle entries and carries each from its adding through its load to its ticks
 * and its removal. An entry is added first, then a load task builds its vehicle on the save
 * worker, and only a finished load is attached to the scene; on a client the entry then waits for
 * the server's state before it counts as ready. The tick runs over the ready vehicles in entry
 * order. Wide passes may spread over the tick worker's pool, each range writing its own vehicles,
 * and results that reach shared things are handed on afterwards at each vehicle's turn.
 */
#include "world/scene/c_vehicle_local_container.h"
#include "engine/core/math/vx_vec.h"
#include "world/scene/character_seat_ops.h"

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/threads.h"
#include "engine/serialise/vx_xml_document.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/byte_array_delta.h"
#include "net/messages/network_messages.h"
#include "net/messages/network_roles.h"
#include "net/messages/server_to_client_events_41_86.h"
#include "settings/c_game_data.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/bodies/vehicle_body_fire_map_steps.h"
#include "vehicle/components/radio_links_update.h"
#include "vehicle/components/vehicle_currency_account.h"
#include "vehicle/file/vehicle_state.h"
#include "world/scene/character_detach_ops.h"
#include "world/scene/vehicle_apart_pass_tally.h"
#include "world/scene/vehicle_turn_prefetch.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

// An empty optional stands for no worker. The posting methods test for it and refuse the load, so
// a container made without workers keeps its entries in the added state instead of queueing tasks
// that nobody would run.
std::optional<vx_worker_thread> start_container_worker(bool start, const char* name)
{
    if (!start)
        return std::nullopt;
    return std::optional<vx_worker_thread>(std::in_place, name);
}

// The console: the process's console writer while one is set (the server's output may be a pipe
// that nobody reads).
vx_log_output& console_sink()
{
    return console_log();
}

} // namespace

// A setting of 0 chooses by hardware: from four usable cores up, two are left free, otherwise one
// thread is used. 8 cores give 6 threads, 4 give 2, 3 give 1. The test against 3 also keeps the
// unsigned subtraction from wrapping at 0 or 1 cores. A non-zero setting is passed through without
// a limit.
std::uint32_t vehicle_tick_thread_count(std::uint32_t setting)
{
    if (setting != 0)
        return setting;
    const unsigned hardware = platform::usable_core_count();
    return hardware > 3 ? hardware - 2 : 1;
}

// A linear ramp on the size of the rotation, whichever way it turns: up to 2 gives 0, 6 gives (6 -
// 2) * 0.125 = 0.5, and 10 or more gives 1.
float vehicle_rotor_harm(float rotation)
{
    return std::clamp((std::fabs(rotation) - 2.0f) * 0.125f, 0.0f, 1.0f);
}

// Four voxels to the unit, rounded to the nearest with halves going up. 0.3 becomes floor(1.7) = 1
// and -0.3 becomes floor(-0.7) = -1. The floor matters below zero: a bare cast cuts toward zero
// and would put -0.3 into voxel 0.
vx_vec3i vehicle_voxel_of(const vx_vec3d& position)
{
    return {static_cast<std::int32_t>(std::floor(position.x * 4.0 + 0.5)),
            static_cast<std::int32_t>(std::floor(position.y * 4.0 + 0.5)),
            static_cast<std::int32_t>(std::floor(position.z * 4.0 + 0.5))};
}

// Turns one component's contacts into harm on what they touched. Harm on a character is written
// into its owner record as a negative number; a creature's rotor and steam damage goes out through
// damage_creature as a positive amount instead, and only with authority. Owners of other kinds are
// left alone.
void vehicle_apply_contact_harm(const vehicle_harm_component& component, bool authority,
                                const std::function<void(std::uint32_t, float)>& damage_creature)
{
    constexpr std::int32_t character_kind = 2;
    constexpr std::int32_t creature_kind = 12;
    const bool rotor = component.group == e_vehicle_harm_group::rotor;
    // Worked out for each group but read only in the rotor cases, where it is squared: a rotation
    // of 6 gives h = 0.5, so a character gets -10000 * 0.25 = -2500 and a creature 1000 * 0.25 =
    // 250.
    const float h = vehicle_rotor_harm(component.value);
    for (const vehicle_harm_contact& contact : component.contacts)
    {
        vehicle_harm_owner* owner = contact.owner;
        if (owner == nullptr)
            continue;
        // The mask has 32 bits, so the index is taken modulo 32 to keep the shift defined. Part 33
        // therefore tests bit 1, the same bit as part 1.
        if (rotor && (component.part_mask & (1u << (contact.part_index % 32))) == 0)
            continue;
        if (owner->kind == character_kind)
        {
            // Through the first object only while standing free; through the second (the
            // ragdoll's) always, except that a rotor needs the ragdoll.
            const bool touched =
                (contact.touched_object == owner->first_object && !owner->is_ragdoll && !owner->is_carried) ||
                (contact.touched_object == owner->second_object && (!rotor || owner->is_ragdoll));
            if (!touched)
                continue;
            switch (component.group)
            {
            case e_vehicle_harm_group::rotor:
                // Harm is negative, so the minimum is the strongest: a slower rotor handled later
                // cannot lessen what a faster one already wrote.
                owner->first_harm = std::min(owner->first_harm, -10000.0f * h * h);
                break;
            case e_vehicle_harm_group::exhaust:
            case e_vehicle_harm_group::exhaust_jet:
                // Overwrites where the rotor case keeps the minimum, so of several exhaust
                // contacts on one character the last one handled counts.
                owner->second_harm = -component.value;
                break;
            case e_vehicle_harm_group::steam:
                owner->first_harm = -component.value;
                break;
            }
        }
        else if (owner->kind == creature_kind && !owner->is_carried)
        {
            switch (component.group)
            {
            case e_vehicle_harm_group::rotor:
                // Without authority, or with no callback given, the contact has no effect on the
                // creature here.
                if (authority && damage_creature)
                    damage_creature(owner->object_id, h * h * 1000.0f);
                break;
            case e_vehicle_harm_group::exhaust:
            case e_vehicle_harm_group::exhaust_jet:
                // A creature takes exhaust through its first object only, and in first_harm, while
                // a character takes it in second_harm.
                if (contact.touched_object == owner->first_object)
                    owner->first_harm = -component.value;
                break;
            case e_vehicle_harm_group::steam:
                if (authority && damage_creature)
                    damage_creature(owner->object_id, component.value * 0.016f);
                break;
            }
        }
    }
}

// ---- c_vehicle_local_thread_task_load

void c_vehicle_local_thread_task_load::run()
{
    // The same task object can be posted twice: first to build the vehicle, and later by
    // release_spent_load with release_only set. That second run just frees the prepared bodies and
    // the text on the worker, and must not touch the entry, which may be gone by then.
    if (release_only)
    {
        body_builds.destroy();
        text = vx_array<std::uint8_t>();
        return;
    }
    c_scene_vehicle& vehicle = *entry->vehicle;
    vx_log_output* sink = log != nullptr ? log : &console_sink();
    // A non-null file_lock marks a load from a file, whose text has to be read before anything
    // below can use it. The other loads arrive with their text already in place. A failure is
    // recorded in load_failed, and the task then ends like any other, so whoever waits for it
    // still sees it done.
    if (file_lock != nullptr && !read_file())
    {
        vehicle.load_failed = true;
        const std::string line = "[ERROR] Vehicle " + std::to_string(vehicle.vehicle_id) +
                                 " cannot be loaded: its file cannot be read\n";
        sink->write(line.c_str());
        return;
    }
    // Set by post_load_task from the result of its decompression. That result is reported here, in
    // the task, so that bad data ends as a failed load instead of a refused post.
    if (!text_usable)
    {
        vehicle.load_failed = true;
        const std::string line = "[ERROR] Vehicle " + std::to_string(vehicle.vehicle_id) +
                                 " cannot be loaded: the data does not inflate\n";
        sink->write(line.c_str());
        return;
    }
    vehicle_load_inputs inputs;
    inputs.physics = physics;
    // The library is only read while the world runs; the currency is the one value the load
    // changes, in single atomic steps.
    inputs.definitions = const_cast<c_component_definition_library*>(definitions);
    // Declared outside the branch because inputs keeps a pointer to it, so it has to live until
    // load_from_data returns. Without game data the optional stays empty and inputs.account is
    // left as it was.
    std::optional<vehicle_atomic_currency_account> account;
    if (game_data != nullptr)
    {
        account.emplace(const_cast<c_game_data*>(game_data)->currency.value);
        inputs.account = &*account;
        inputs.infinite_money = infinite_money;
    }
    // Only a view of the task's text: the array must not be changed or freed while the vehicle is
    // being built from it.
    inputs.data = std::span<const std::uint8_t>(text.data(), text.size());
    inputs.body_builds = &body_builds;
    inputs.binary = is_binary != 0;
    inputs.first_spawn = is_first_spawn != 0;
    inputs.player_created = is_player_created != 0;
    inputs.log = sink;
    inputs.memory_budget = memory_budget;
    inputs.time_budget = time_budget;
    inputs.part_caps = part_caps;
    inputs.logic = logic_limits;
    inputs.render_seam = render_seam;
    inputs.file_name = file_path.view();
    vehicle.load_from_data(inputs);
    // The state file is read only into a vehicle that was built, since its run-time part is
    // written straight into that vehicle. Loads that did not come from a file have no state file
    // to read.
    if (!vehicle.load_failed && file_lock != nullptr && !state_path.is_empty())
        read_state_file();
}

// Reads and parses the state file on the worker, so that the tick later finds it ready. None of
// its failures fails the vehicle. A file whose size cannot be taken, such as a missing one, is
// passed over silently, one that is too large sets a flag, and one that cannot be read or parsed
// is logged.
void c_vehicle_local_thread_task_load::read_state_file()
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(
        std::string(user_data_folder().view()) + std::string(state_path.view()), error);
    if (error)
        return;
    // The size is compared before any byte is read, so an oversized file costs no memory. The
    // limit is the one used for the vehicle's own file.
    if (size > file_size_limit)
    {
        state_too_large = true;
        return;
    }
    vx_array<std::uint8_t> bytes;
    if (!read_user_file(*file_lock, state_path, bytes))
    {
        log_vehicle_state_unread(state_lines, state_path, "the file cannot be read");
        return;
    }
    // Owned through a pointer because the parsed document outlives this call: it moves to
    // parsed_state, and attach_loaded passes it on to the entry.
    auto parsed = vx_make_owned<vx_archive>(e_archive_mode::xml, false);
    if (!parsed->load_input(bytes))
    {
        log_vehicle_state_unread(state_lines, state_path, parsed->get_document()->parse_error());
        return;
    }
    // The run-time part goes in here, off the tick; the vehicle is not in the scene yet.
    if (is_first_spawn == 0 && vx_xml_document::first_child(parsed->root(), "vehicle_state") != nullptr)
    {
        rate_limited_log lines(log != nullptr ? *log : console_sink());
        (void)serialise_vehicle_state(*entry->vehicle, {nullptr, nullptr, 1u << serialise_flag_runtime_state},
                                      *parsed, parsed->root(), &lines);
        // Tells the later reader of the document that its run-time part is already in the vehicle
        // and need not be applied again. It stays unset for a first spawn or when the document has
        // no vehicle_state element.
        state_runtime_applied = true;
    }
    // Handed over whether or not the run-time part was applied, so the file need not be parsed a
    // second time.
    parsed_state = std::move(parsed);
}

// Each vehicle's warning goes out under the same key; the path and the reason are only in the
// text, so they do not tell one line from another for the limiter.
void log_vehicle_state_unread(rate_limited_log* lines, const vx_string& path, const std::string& reason)
{
    (void)rate_limited_log_or_console(lines).write(
        "vehicle_state_read", "[WARNING] Vehicle state file " + std::string(path.view()) +
                                  " not read: " + reason + "; the vehicle starts without it");
}

// Fills text from the vehicle's file, going through a string because that is what the reader
// produces. The swap comes last, so text changes only on success. An empty file succeeds and
// leaves empty text.
bool c_vehicle_local_thread_task_load::read_file()
{
    vx_string read;
    if (!read_user_file_compressed(*file_lock, file_path, read, file_size_limit))
        return false;
    vx_array<std::uint8_t> plain(static_cast<std::uint32_t>(read.length()));
    // Skipped for an empty file, as an array of length zero need not have a pointer that memcpy
    // may be given.
    if (read.length() != 0)
        std::memcpy(plain.data(), read.c_str(), read.length());
    std::swap(text, plain);
    return true;
}

// ---- c_vehicle_local_container

c_vehicle_local_container::c_vehicle_local_container() : c_vehicle_local_container(true) {}

// Creates both workers or neither. The tick pool starts with the count chosen by hardware;
// set_tick_threads can replace it later. With no workers, loads are refused and the tick's passes
// get a null pool.
c_vehicle_local_container::c_vehicle_local_container(bool with_workers)
    : save_worker(start_container_worker(with_workers, "vehicle_save"))
{
    if (with_workers)
        tick_worker.emplace("vehicle_tick", vehicle_tick_thread_count(0), true);
}

// Replaces the tick pool when the wanted thread count differs from the present one. A container
// without a pool stays without, and an equal count changes nothing, which spares the wait and the
// restart of the threads. The setting is resolved first, so 0 compares as the count it stands for.
void c_vehicle_local_container::set_tick_threads(std::uint32_t setting)
{
    const std::uint32_t count = vehicle_tick_thread_count(setting);
    if (!tick_worker || tick_worker->thread_count() == count)
        return;
    // No body task may be queued or running when the pool goes.
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        // The vehicle of a loading entry may still be under construction on the save worker, so
        // its body list must not be walked here.
        if (entry->is_loading() || !entry->vehicle)
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
            body->wait_tick_task();
    }
    tick_worker.reset();
    tick_worker.emplace("vehicle_tick", count, true);
}

c_vehicle_local_container::~c_vehicle_local_container()
{
    // Queued loads never run; a running one finishes while its entry is deleted.
    if (save_worker)
    {
        for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
        {
            if (entry->load_task)
                save_worker->withdraw(entry->load_task.get());
        }
    }
    // Done in the destructor's body, while the save worker still exists, because a running load
    // has to be able to finish as its entry goes. Left to member destruction, this would depend on
    // the order in which the members are declared.
    entries.destroy();
}

// The map is only a hint. Its position is used after the entry found there proves to have the id;
// otherwise the whole list is scanned. A stale map thus costs time but gives no wrong entry, and
// an unknown id costs a full scan.
std::optional<std::uint32_t> c_vehicle_local_container::index_of(std::uint32_t id) const
{
    if (const auto known = m_index_by_id.find(id); known != m_index_by_id.end())
    {
        if (known->second < entries.size() && entries.at(known->second)->vehicle_id == id)
            return known->second;
    }
    for (std::uint32_t i = 0; i < entries.size(); ++i)
    {
        if (entries.at(i)->vehicle_id == id)
            return i;
    }
    return std::nullopt;
}

// Rebuilds the map after positions have shifted. try_emplace keeps the first position stored for
// an id, the same one that the scan in index_of would find.
void c_vehicle_local_container::index_entries()
{
    m_index_by_id.clear();
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        m_index_by_id.try_emplace(entries.at(i)->vehicle_id, i);
}

// Entries are held through their own pointers, so the returned address survives additions and the
// removal of other entries. It ends with this entry's own removal.
vehicle_local_entry* c_vehicle_local_container::get_entry(std::uint32_t id) const
{
    const std::optional<std::uint32_t> index = index_of(id);
    return index ? entries.at(*index).get() : nullptr;
}

// Gives the pose of the physics object itself, so it needs a ready vehicle whose body has one. On
// false the caller's transform is left untouched.
bool c_vehicle_local_container::get_body_transform(std::uint32_t id, std::uint32_t body_index,
                                                   vx_mat4d& transform) const
{
    const c_scene_vehicle_body* body = get_body(id, body_index);
    if (body == nullptr || body->physics_object == nullptr)
        return false;
    transform = body->physics_object->get_transform();
    return true;
}

bool c_vehicle_local_container::get_vehicle_transform(std::uint32_t id, vx_mat4d& transform) const
{
    const vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr || !entry->is_ready_with_bodies())
        return false;
    transform = entry->vehicle->transform;
    return true;
}

bool c_vehicle_local_container::get_vehicle_bounds(std::uint32_t id, vx_aabbd& bounds) const
{
    const vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr || !entry->is_ready_with_bodies())
        return false;
    return entry->vehicle->compute_world_bounds(bounds);
}

// Null stands for an unknown id, a vehicle that is not ready or an index past the last body, so
// callers need just the one test. The body stays owned by its vehicle.
c_scene_vehicle_body* c_vehicle_local_container::get_body(std::uint32_t id, std::uint32_t body_index) const
{
    const vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr || !entry->is_ready() || body_index >= entry->vehicle->body_count())
        return nullptr;
    return entry->vehicle->bodies.at(body_index).get();
}

// Less strict than get_body: it asks only that the entry is not loading, so the vehicle returned
// need not be ready yet.
c_scene_vehicle* c_vehicle_local_container::get_vehicle(std::uint32_t id) const
{
    const vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr || entry->is_loading())
        return nullptr;
    return entry->vehicle.get();
}

vehicle_local_entry* c_vehicle_local_container::add_vehicle(const vehicle_add_arguments& arguments)
{
    return add_vehicle(arguments, vx_make_owned<c_scene_vehicle>(arguments.transform));
}

// Adds the entry without starting a load; one of the post methods must follow to fill the vehicle.
// When the entry is refused, the vehicle passed in is destroyed on return, since this call owns
// it.
vehicle_local_entry* c_vehicle_local_container::add_vehicle(const vehicle_add_arguments& arguments,
                                                            vx_owned_ptr<c_scene_vehicle> vehicle)
{
    // A second entry with the id could never be found; nothing is added.
    if (index_of(arguments.vehicle_id) || !vehicle)
        return nullptr;
    auto entry = vx_make_owned<vehicle_local_entry>();
    entry->vehicle_id = arguments.vehicle_id;
    entry->name = arguments.name;
    entry->edit_grid_position = arguments.edit_grid_position;
    entry->vehicle = std::move(vehicle);
    entry->vehicle->vehicle_id = arguments.vehicle_id;
    entry->vehicle->is_static = arguments.is_static != 0;
    entry->vehicle->world_static = arguments.is_static != 0;
    entry->vehicle->vehicle_detail = vehicle_detail;
    entry->map_kind = arguments.map_kind;
    entry->is_render_vehicle = arguments.is_render_vehicle;
    entry->is_first_spawn = arguments.is_first_spawn;
    entry->is_editable = arguments.is_editable;
    entry->is_invulnerable = arguments.is_invulnerable;
    entry->custom_tooltip = arguments.custom_tooltip;
    // Taken before the move into the list empties the local pointer. The lock is needed only for
    // the two changes to shared members that follow, so the entry is filled in before it is taken.
    vehicle_local_entry* added = entry.get();
    const std::unique_lock guard(entries_guard);
    // The size before the push is the position the new entry is about to get, so this line has to
    // stay ahead of push_back.
    m_index_by_id.try_emplace(added->vehicle_id, entries.size());
    entries.push_back(std::move(entry));
    return added;
}

// Starts a load from a compressed block. True means that the load was posted, not that it worked.
// Since an entry must still be in the added state, and posting moves it on to loading, a second
// load for the same entry is refused.
bool c_vehicle_local_container::post_load_task(std::uint32_t id, std::span<const std::uint8_t> file_block,
                                               vx_array<std::uint8_t> base_state, vx_physics_scene* physics,
                                               const c_game_data* game_data,
                                               const c_component_definition_library* definitions,
                                               std::uint8_t is_first_spawn, std::uint8_t is_player_created)
{
    vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr || entry->state != vehicle_state_added || !save_worker)
        return false;
    auto task = vx_make_owned<c_vehicle_local_thread_task_load>();
    // Inflated here on the calling thread, so the caller's block need not outlive this call. A
    // failure does not stop the post; the task reports it.
    task->text_usable = byte_array_decompress(file_block, task->text);
    // These bytes are the base that the server's state deltas are later applied to. An empty base
    // leaves what the entry already holds.
    if (base_state.size() != 0)
        std::swap(entry->state_bytes, base_state);
    return post_load(*entry, std::move(task), physics, game_data, definitions, is_first_spawn,
                     is_player_created);
}

// As post_load_task, but for text that is not compressed. The text is swapped into the task, so no
// copy is made, and there is no base state.
bool c_vehicle_local_container::post_load_text_task(std::uint32_t id, vx_array<std::uint8_t> text,
                                                    vx_physics_scene* physics, const c_game_data* game_data,
                                                    const c_component_definition_library* definitions,
                                                    std::uint8_t is_first_spawn,
                                                    std::uint8_t is_player_created)
{
    vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr || entry->state != vehicle_state_added || !save_worker)
        return false;
    auto task = vx_make_owned<c_vehicle_local_thread_task_load>();
    std::swap(task->text, text);
    return post_load(*entry, std::move(task), physics, game_data, definitions, is_first_spawn,
                     is_player_created);
}

// Only the paths and the limit are stored here; the file itself is opened on the worker. The mutex
// is kept by address, so it has to outlive the task. An empty state_path means that no state file
// is looked for.
bool c_vehicle_local_container::post_load_file_task(std::uint32_t id, vx_fair_mutex& file_lock,
                                                    vx_string path, std::uint32_t size_limit,
                                                    vx_physics_scene* physics, const c_game_data* game_data,
                                                    const c_component_definition_library* definitions,
                                                    std::uint8_t is_first_spawn,
                                                    std::uint8_t is_player_created, vx_string state_path)
{
    vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr || entry->state != vehicle_state_added || !save_worker)
        return false;
    auto task = vx_make_owned<c_vehicle_local_thread_task_load>();
    task->file_lock = &file_lock;
    task->file_path = std::move(path);
    task->file_size_limit = size_limit;
    task->state_path = std::move(state_path);
    return post_load(*entry, std::move(task), physics, game_data, definitions, is_first_spawn,
                     is_player_created);
}

// The common end of the three posting methods. Each field must be set before the post, since the
// worker may start on the task at once. The caller has already checked that the save worker exists
// and that the entry is in the added state.
bool c_vehicle_local_container::post_load(vehicle_local_entry& entry,
                                          vx_owned_ptr<c_vehicle_local_thread_task_load> task,
                                          vx_physics_scene* physics, const c_game_data* game_data,
                                          const c_component_definition_library* definitions,
                                          std::uint8_t is_first_spawn, std::uint8_t is_player_created)
{
    entry.state = vehicle_state_loading;
    task->entry = &entry;
    task->physics = physics;
    task->game_data = game_data;
    if (game_data != nullptr)
    {
        // The flag is copied now, so the worker does not have to read the settings while the game
        // may be changing them. Game data without settings of its own falls back to the general
        // ones.
        const c_game_settings& settings =
            game_data->settings != nullptr ? *game_data->settings : game_settings_get();
        task->infinite_money = settings.infinite_money;
    }
    task->definitions = definitions;
    task->is_first_spawn = is_first_spawn;
    task->is_player_created = is_player_created;
    task->log = load_log;
    // Made at the first load and then shared by the later ones, so the limit on warning lines runs
    // across loads instead of starting afresh with each. Tasks hold its address, so it must not be
    // rebuilt while loads are out.
    if (!m_state_file_log)
        m_state_file_log.emplace(log_or_console(load_log));
    task->state_lines = &*m_state_file_log;
    task->memory_budget = load_memory_budget;
    task->time_budget = load_time_budget;
    task->part_caps = load_part_caps;
    task->logic_limits = logic_limits;
    task->render_seam = scene_links.render_seam;
    // The entry takes ownership before the post because the worker is given a bare pointer: the
    // task has to stay alive until it is withdrawn or has run.
    entry.load_task = std::move(task);
    save_worker->post(entry.load_task.get());
    return true;
}

// Takes a vehicle out in an order that matters. Its load is ended first, so that no thread is
// still building it; then whatever holds on to its bodies lets go, the vehicle is detached, and
// only then is the entry erased. False means that the id is unknown.
bool c_vehicle_local_container::remove_vehicle(std::uint32_t id, vx_physics_scene& physics)
{
    const std::optional<std::uint32_t> index = index_of(id);
    if (!index)
        return false;
    vehicle_local_entry& entry = *entries.at(*index);
    if (entry.load_task)
    {
        // A queued load is taken back; only a running one is waited for.
        if (!save_worker || !save_worker->withdraw(entry.load_task.get()))
            entry.load_task->wait_while_in_flight();
        // The load is over or was taken back, so its memory can go to the worker to be freed. With
        // the task moved out, the links made for the detach below carry no prepared bodies.
        release_spent_load(std::move(entry.load_task));
    }
    // Taken only after the wait for a running load, so other users of this lock are not held up
    // for the length of a build.
    const std::unique_lock guard(entries_guard);
    if (entry.vehicle)
    {
        // Door seals of other vehicles against this one let go before its bodies leave (a
        // vehicle still being built on the load worker has none).
        for (const vx_owned_ptr<vehicle_local_entry>& other : entries)
        {
            if (other.get() == &entry || !other->vehicle ||
                (other->load_task && other->load_task->in_flight()))
                continue;
            for (const vx_owned_ptr<c_scene_vehicle_body>& other_body : other->vehicle->bodies)
            {
                for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry.vehicle->bodies)
                    other_body->release_door_seals(&physics, body.get());
            }
        }
        // Its bodies' water tasks finish before their physics objects go.
        entry.vehicle->wait_body_tasks();
        // Nobody keeps sitting in, climbing or holding on to it, and nothing stays stuck to it.
        vehicle_eject_characters(physics, &entry.vehicle->bodies);
        entry.vehicle->detach_from_scene(scene_links_for(physics, entry));
    }
    // The index from the top still holds, as nothing in between adds or erases entries. The
    // reference named entry is dead from here on.
    entries.erase_at(*index);
    if (entries.empty())
        entries.destroy();
    // Each entry behind the erased one has moved down by one, so the stored positions have to be
    // made again.
    index_entries();
    return true;
}

// Removes from the front until nothing is left, each vehicle going through the full detach of
// remove_vehicle. The id is read afresh every round because the list shifts down after each
// removal.
void c_vehicle_local_container::remove_all(vx_physics_scene& physics)
{
    // Queued loads first, so that removing the earlier entries does not wait for them.
    if (save_worker)
    {
        for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
        {
            if (entry->load_task)
                save_worker->withdraw(entry->load_task.get());
        }
    }
    while (!entries.empty())
        remove_vehicle(entries.at(0)->vehicle_id, physics);
}

// True only while a finished task is still kept. An entry whose task has been released gives
// false, and a failed load counts as done too, so load_failed has to be asked separately.
bool c_vehicle_local_container::is_load_done(const vehicle_local_entry& entry)
{
    return entry.load_task && entry.load_task->is_done();
}

// The client's step between load and attach: once a load is over, the server is asked for the
// vehicle's state, and apply_initial_vehicle_state completes the entry when the answer comes. With
// authority nothing needs asking.
void c_vehicle_local_container::request_vehicle_states(bool authority,
                                                       const std::function<void(std::uint32_t)>& request)
{
    if (authority)
        return;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (entry->state != vehicle_state_loading || !is_load_done(*entry))
            continue;
        // Moved on before the request goes out, so the next call skips this entry and the server
        // is asked once for each load.
        entry->state = vehicle_state_requested;
        // A delta that arrived during the load changed only the stored bytes. The vehicle is
        // finished now, so it can take them in.
        if (entry->is_state_unread)
            read_state(*entry);
        request(entry->vehicle_id);
    }
}

// Starts from the shared links and fills in what depends on the scene and the entry. The result
// points into this container and, while a load task is kept, into that task, so it should be used
// at once and not stored.
vehicle_scene_links c_vehicle_local_container::scene_links_for(vx_physics_scene& physics,
                                                               const vehicle_local_entry& entry)
{
    vehicle_scene_links links = scene_links;
    links.physics = &physics;
    // A client's bodies only show the server's: they follow their received targets, free of
    // gravity and forces, so nothing of the client's own physics sinks them.
    links.is_authority = network_is_authority();
    links.is_first_spawn = entry.is_first_spawn != 0;
    links.container_lists = {&connectors, &belt_links, &docking_doors, &nuclear_links};
    // The load's prepared bodies, while its task is kept.
    links.body_builds = entry.load_task ? &entry.load_task->body_builds : nullptr;
    links.log = load_log != nullptr ? load_log : &console_sink();
    return links;
}

// Brings a finished load into the scene and empties its task of what is still wanted. False means
// that no finished load is there, which is also the answer on a second call, as the task has been
// released by then.
bool c_vehicle_local_container::attach_loaded(vehicle_local_entry& entry, vx_physics_scene& physics)
{
    if (!is_load_done(entry))
        return false;
    // Set again because set_vehicle_detail skips loading entries: a change made during the load
    // would otherwise miss this vehicle.
    entry.vehicle->vehicle_detail = vehicle_detail;
    entry.vehicle->attach_to_scene(scene_links_for(physics, entry));
    entry.vehicle->tick_account.set_held(entry.vehicle->held_parts(), tick_share);
    // The state the task read ahead stays with the entry for the streaming to apply.
    entry.state_read_ahead = !entry.load_task->state_path.is_empty();
    // May be null although state_read_ahead is true: then a path was given but no document came of
    // it. The flags beside it tell whether size was the reason and whether the run-time part is
    // already in the vehicle.
    entry.read_ahead_state = std::move(entry.load_task->parsed_state);
    entry.read_ahead_too_large = entry.load_task->state_too_large;
    entry.read_ahead_runtime_applied = entry.load_task->state_runtime_applied;
    // Has to come last: the attach above uses the task's prepared bodies, and the lines before
    // this one still read from the task.
    release_spent_load(std::move(entry.load_task));
    return true;
}

// Sends a used load task back to the worker so that its large buffers are freed there and not on
// the caller's thread. An empty pointer just clears out earlier tasks that are finished.
void c_vehicle_local_container::release_spent_load(vx_owned_ptr<c_vehicle_local_thread_task_load> task)
{
    // A posted task must stay alive until the worker is through with it, so it is dropped at a
    // later call, once it is no longer in flight. This sweep keeps the list from growing with each
    // load.
    std::erase_if(spent_loads, [](const vx_owned_ptr<c_vehicle_local_thread_task_load>& spent)
                  { return !spent->in_flight(); });
    if (!task)
        return;
    // Set before the post, as the worker may run the task at once and would otherwise build the
    // vehicle again.
    task->release_only = true;
    // Without the worker (or when it refuses) the task is freed here, as before.
    if (save_worker && save_worker->post(task.get()))
        spent_loads.push_back(std::move(task));
}

// Keeps the value for vehicles added later and gives it to those present. Loading ones belong to
// the worker for now and get it in attach_loaded.
void c_vehicle_local_container::set_vehicle_detail(std::uint32_t detail)
{
    vehicle_detail = detail;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (!entry->is_loading())
            entry->vehicle->vehicle_detail = detail;
    }
}

// Reads the stored server bytes into the vehicle, networks part only. It must not run while the
// load worker is still building the vehicle; apply_delta_vehicle_state puts the reading off in
// that case. The unread mark is cleared first, so bytes that do not parse are not tried again
// until a new delta comes.
bool c_vehicle_local_container::read_state(vehicle_local_entry& entry)
{
    entry.is_state_unread = false;
    if (entry.state_bytes.size() == 0)
        return false;
    vx_archive archive(e_archive_mode::binary, false);
    if (!archive.load_input(entry.state_bytes))
        return false;
    entry.vehicle->serialise_state(archive, archive.root(), vehicle_state_networks);
    // The state changes damage levels only: the damage chunks of bodies that draw are rebuilt.
    for (vx_owned_ptr<c_scene_vehicle_body>& body : entry.vehicle->bodies)
    {
        if (body->render_seam != nullptr)
            body->render_seam->rebuild_all_damage_chunks(*body);
    }
    // An overrun is known only at the end, so false here differs from the earlier ones: the
    // vehicle has already taken in what was read.
    return !archive.overrun();
}

// A null result covers an unknown or unready vehicle, a bad body index and a voxel outside the
// map. Both ends are checked with care for the half-open range: -256 and 255 pass, 256 does not.
c_scene_vehicle_component_base* c_vehicle_local_container::find_component(std::uint32_t id,
                                                                          std::uint32_t body_index,
                                                                          const vx_vec3i& voxel) const
{
    // The voxel map spans -256 to 255 on each axis; nothing outside it is looked up.
    constexpr std::int32_t half_extent = 256;
    const auto inside = [](std::int32_t v) { return v >= -half_extent && v < half_extent; };
    const c_scene_vehicle_body* body = get_body(id, body_index);
    if (body == nullptr || !inside(voxel.x) || !inside(voxel.y) || !inside(voxel.z))
        return nullptr;
    return body->get_component_at_voxel(voxel);
}

// Appends to the list without clearing it. The pointers are borrowed and hold only as long as
// their vehicles stay in the container.
void c_vehicle_local_container::collect_compartment_sets(
    vx_ring_array<const c_scene_vehicle_body*>& list) const
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (!entry->is_ready())
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
            list.push_back(body.get());
    }
}

// ---- appliers

vehicle_local_entry*
c_vehicle_local_container::apply_add_vehicle(const c_server_to_client_event_add_vehicle& event)
{
    // The event's fields are named neutrally, so this mapping is what gives each flag its meaning.
    // It has to agree with the side that fills the event: two flags swapped here would still
    // compile. Null comes back when the id is already present.
    vehicle_add_arguments arguments;
    arguments.vehicle_id = event.vehicle_id;
    arguments.transform = event.transform;
    arguments.name = event.name;
    arguments.custom_tooltip = event.text;
    arguments.edit_grid_position = event.position;
    arguments.map_kind = static_cast<std::int32_t>(event.value.as<std::uint32_t>());
    arguments.is_static = event.flag_a ? 1 : 0;
    arguments.is_render_vehicle = event.flag_b ? 1 : 0;
    arguments.is_first_spawn = event.flag_c ? 1 : 0;
    arguments.is_editable = event.flag_d ? 1 : 0;
    arguments.is_invulnerable = event.flag_e ? 1 : 0;
    return add_vehicle(arguments);
}

// The message carries two blocks: the compressed vehicle, which is built on the worker, and the
// state bytes, which become the base for later deltas. The state is copied because the message is
// read-only and the base has to be handed over.
bool c_vehicle_local_container::apply_set_vehicle_data(
    const c_network_message_server_to_client_set_vehicle_data& message, vx_physics_scene* physics,
    const c_game_data* game_data, const c_component_definition_library* definitions)
{
    vx_array<std::uint8_t> base;
    base.assign_bytes(message.vehicle_state);
    return post_load_task(
        message.vehicle_id,
        std::span<const std::uint8_t>(message.vehicle_data.data(), message.vehicle_data.size()),
        std::move(base), physics, game_data, definitions, message.load_flag_a ? 1 : 0,
        message.load_flag_b ? 1 : 0);
}

// Completes a client's vehicle when the answer to its state request arrives. The order within the
// test matters: attaching changes the scene, so it comes last and runs only for an entry that is
// waiting in the requested state.
bool c_vehicle_local_container::apply_initial_vehicle_state(std::uint32_t id,
                                                            std::span<const std::uint8_t> delta,
                                                            vx_physics_scene& physics)
{
    vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr || entry->state != vehicle_state_requested || !attach_loaded(*entry, physics))
        return false;
    vx_array<std::uint8_t> full;
    // The result goes into a separate array because the old base is still being read while the new
    // one is made. It takes the base's place only afterwards.
    byte_array_delta_apply(entry->state_bytes, delta, full);
    std::swap(entry->state_bytes, full);
    read_state(*entry);
    entry->state = vehicle_state_ready;
    return true;
}

// Later deltas count from the result of this one, so the stored bytes are brought forward whatever
// state the entry is in; dropping one during a load would spoil those that follow. Only the
// reading into the vehicle waits.
bool c_vehicle_local_container::apply_delta_vehicle_state(std::uint32_t id,
                                                          std::span<const std::uint8_t> delta)
{
    vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr)
        return false;
    vx_array<std::uint8_t> full;
    byte_array_delta_apply(entry->state_bytes, delta, full);
    std::swap(entry->state_bytes, full);
    // The base follows the server's copy at once; the vehicle reads it once its load is over.
    if (entry->load_task && !is_load_done(*entry))
        entry->is_state_unread = true;
    else
        read_state(*entry);
    return true;
}

// Takes a compressed pose block for one tick. A vehicle that is not ready yet ignores it, as does
// a block that does not inflate or load.
bool c_vehicle_local_container::apply_sync_vehicle_physics(std::uint32_t id,
                                                           std::span<const std::uint8_t> block,
                                                           std::int32_t tick)
{
    vehicle_local_entry* entry = get_entry(id);
    if (entry == nullptr || !entry->is_ready())
        return false;
    vx_array<std::uint8_t> bytes;
    if (!byte_array_decompress(block, bytes))
        return false;
    vx_archive archive(e_archive_mode::binary, false);
    if (!archive.load_input(bytes))
        return false;
    entry->vehicle->serialise_state(archive, archive.root(), vehicle_state_transform);
    // Reading the block has left the received pose in each body's motion. It is set as the target
    // for the given tick, and interpolate_vehicles then moves the bodies toward it.
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
        body->set_target_transform(tick, body->motion.transform);
    return true;
}

// The direction arrives split up: x and y in value_pair, z in value.
bool c_vehicle_local_container::apply_train_connector_state(
    const c_server_to_client_event_set_train_connector_state& event)
{
    const vehicle_local_entry* entry = get_entry(event.vehicle_id);
    if (entry == nullptr || !entry->is_ready_with_bodies())
        return false;
    // A client mirrors the state; no constraint is made or destroyed here.
    const vx_vec3 direction(event.value_pair[0].as<float>(), event.value_pair[1].as<float>(),
                            event.value.as<float>());
    entry->vehicle->set_train_connector(nullptr, nullptr, false, event.voxel, event.position, direction,
                                        event.state ? 1 : 0);
    return true;
}

// Acts only on a body of a ready vehicle that has a physics object. The impulse is passed on with
// a limit of 150 and the body's own mass, not applied raw.
bool c_vehicle_local_container::apply_body_impulse(const c_server_to_client_event_handle_force& event,
                                                   vx_physics_scene& physics)
{
    c_scene_vehicle_body* body = get_body(event.vehicle_id, event.body_index);
    if (body == nullptr || body->physics_object == nullptr)
        return false;
    physics.apply_impulse_clamped(body->physics_object, event.impulse, event.point, true, 150.0f,
                                  body->physics_object->mass);
    return true;
}

// ---- per tick

void c_vehicle_local_container::find_carriers()
{
    // Finds for each body the compartment of a larger body that its centre lies in. The listing
    // comes first because it clears last tick's hosts and gathers the spheres and centres that the
    // later steps read.
    list_carrier_bodies();
    carrier_index.clear();
    carriers.clear();
    // In vehicle and body order, as the numbers rise.
    for (std::uint32_t i = 0; i < carrier_bodies.size(); ++i)
    {
        const carrier_body& found = carrier_bodies[i];
        if (found.carries == 0)
            continue;
        // The number put into the index is the place in carriers, which in turn holds the place in
        // carrier_bodies. If bodies 1 and 3 carry, they get numbers 0 and 1 and carriers is {1,
        // 3}. The add must therefore come before the push.
        carrier_index.add(static_cast<std::uint32_t>(carriers.size()), found.reach_centre, found.reach);
        carriers.push_back(i);
    }
    // Nothing more to do: the listing has already cleared each body's host.
    if (carriers.empty())
        return;
    // The lookups below run side by side and only read the index, so it has to be complete before
    // they start.
    carrier_index.build();
    // Each body writes only its own host; what it reads of the carriers nothing here writes.
    auto hosts = [this](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t v = begin; v < end; ++v)
        {
            for (std::uint32_t i = carrier_body_first[v]; i < carrier_body_first[v + 1]; ++i)
                find_host(carrier_bodies[i]);
        }
    };
    carrier_split.run(carrier_pool(), static_cast<std::uint32_t>(carrier_vehicles.size()),
                      carrier_vehicles_a_range, hosts);
}

// Null when there is no pool or too few vehicles to be worth spreading. It counts
// carrier_vehicles, so it gives a useful answer only after list_carrier_bodies has filled that
// list.
vx_worker_pool* c_vehicle_local_container::carrier_pool()
{
    const bool spread = carrier_vehicles.size() >= vehicle_network_steps::least_spread;
    return tick_worker && spread ? &*tick_worker : nullptr;
}

// Two passes: a plain one that gives each vehicle its stretch of carrier_bodies, and one that may
// be spread and fills the stretches. As the stretches do not overlap, the ranges need no lock.
void c_vehicle_local_container::list_carrier_bodies()
{
    carrier_vehicles.clear();
    carrier_body_first.clear();
    std::uint32_t count = 0;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (!entry->is_ready())
            continue;
        carrier_vehicles.push_back(entry->vehicle.get());
        carrier_body_first.push_back(count);
        count += entry->vehicle->body_count();
    }
    // One closing value past the last vehicle, so that vehicle v owns the places from first[v] up
    // to first[v + 1]. Vehicles with 2, 1 and 3 bodies give 0, 2, 3, 6.
    carrier_body_first.push_back(count);
    // Sized before the fill because the ranges write by index and the array must not move under
    // them. Elements kept from the last tick are written over below.
    carrier_bodies.resize(count);
    // Each vehicle's own bodies: their hosts cleared, their spheres and centres read.
    auto spheres = [this](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t v = begin; v < end; ++v)
        {
            const c_scene_vehicle& vehicle = *carrier_vehicles[v];
            for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
            {
                carrier_body& found = carrier_bodies[carrier_body_first[v] + b];
                found.vehicle = &vehicle;
                found.body = vehicle.bodies.at(b).get();
                found.index = b;
                // Cleared for every listed body, so find_host has to write only when it finds
                // something.
                found.body->host_compartment = nullptr;
                vx_vec3d centre;
                double reach = 0.0;
                // The centre and reach mean something only when this is true; find_carriers leaves
                // the others out of the index.
                found.carries = vehicle.carrier_reach(b, centre, reach) ? 1 : 0;
                found.reach_centre = centre;
                found.reach = reach;
                found.centre = vehicle.body_world_transform(b).translation();
            }
        }
    };
    carrier_split.run(carrier_pool(), static_cast<std::uint32_t>(carrier_vehicles.size()),
                      carrier_vehicles_a_range, spheres);
}

// Looks through the carriers whose sphere holds the body's centre and keeps the smallest one that
// is still larger than the body. It writes to its own body alone, which is what lets many of these
// run side by side.
void c_vehicle_local_container::find_host(const carrier_body& carried) const
{
    c_scene_vehicle_body& body = *carried.body;
    const vx_vec3d& centre = carried.centre;
    // The fewest voxels above the body's own win; of equal counts the first added.
    std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t best_voxels = std::numeric_limits<std::uint32_t>::max();
    carrier_index.for_each_holding(
        centre,
        [&](std::uint32_t index)
        {
            const carrier_body& found = carrier_bodies[carriers[index]];
            const c_scene_vehicle_body& holder = *found.body;
            // A body cannot host itself, and a host must have strictly more voxels, so two bodies
            // cannot host each other. For a body of 50 voxels inside holders of 400, 200 and 200,
            // the 200 with the lower number wins. The tie rule makes the result independent of the
            // order in which the index visits carriers.
            if (&holder == &body || holder.voxel_count <= body.voxel_count ||
                holder.voxel_count > best_voxels || (holder.voxel_count == best_voxels && index > best))
                return;
            const void* compartment = nullptr;
            float level = 0.0f;
            // The sphere is only a rough test; this asks the vehicle itself about the point. It
            // comes after the cheap comparisons, and a false leaves the best holder so far in
            // place.
            if (!found.vehicle->query_water_level(found.index, centre, compartment, level))
                return;
            body.host_compartment = compartment;
            body.host_water_level = level;
            best = index;
            best_voxels = holder.voxel_count;
        });
    // Without a holder host_compartment stays null from the listing. The water level and velocity
    // are not reset, so they count only while a compartment is set.
    if (best == std::numeric_limits<std::uint32_t>::max())
        return;
    const carrier_body& chosen = carrier_bodies[carriers[best]];
    const c_scene_vehicle_body& holder = *chosen.body;
    vx_vec3 velocity;
    if (holder.physics_object != nullptr)
    {
        const vx_vec3d offset = chosen.centre - centre;
        const vx_vec3 d(static_cast<float>(offset.x), static_cast<float>(offset.y),
                        static_cast<float>(offset.z));
        velocity = holder.physics_object->linear_velocity +
                   vx_vec3_cross(holder.physics_object->angular_velocity, d);
    }
    body.host_velocity = velocity;
}

// Moves a client's bodies toward the poses received from the server. With authority the bodies are
// not driven by targets, so nothing is done.
void c_vehicle_local_container::interpolate_vehicles(vx_physics_scene& physics, std::uint64_t network_tick,
                                                     bool authority)
{
    if (authority)
        return;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (!entry->is_ready_with_bodies())
            continue;
        // The received tick is 32 bits: the difference is taken in 32 bits, so it survives a wrap.
        const auto target = static_cast<std::uint32_t>(entry->vehicle->bodies.at(0)->motion.target_tick);
        // A network tick of 4294967298 is 2 in 32 bits; with a target of 4294967294 the wrapped
        // difference is 4, as it should be. Body 0 can speak for the vehicle because a sync gives
        // each of its bodies the same tick.
        const auto since = static_cast<std::int32_t>(static_cast<std::uint32_t>(network_tick) - target);
        // A target still ahead of the local tick gives a negative difference, which counts as 0
        // and not as a huge unsigned number.
        entry->vehicle->interpolate_bodies(physics, since > 0 ? static_cast<std::uint32_t>(since) : 0u,
                                           authority);
    }
}

// One tick of the container. Fires, extinguishing points and jet hits are gathered while vehicles
// step and are acted on and cleared near the end, so what one vehicle causes on another does not
// depend on which of them came first in the list.
void c_vehicle_local_container::update(const vehicle_update_context& context)
{
    // Runs before anything steps, so the hosts of all vehicles come from one and the same set of
    // poses.
    find_carriers();
    // The components' view of the world: the body arguments with the physics scene.
    vehicle_body_tick_args component_args = context.body_args;
    component_args.physics_scene = context.physics;
    // A vehicle over its share steps its parts on its turns only.
    parts_stepping.clear();
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        // Position in this list is the number by which a vehicle is known to network_steps and to
        // the prefetch for the rest of the tick, so the list must not change once it is filled.
        if (entry->is_ready() && entry->vehicle->parts_step)
            parts_stepping.push_back(entry->vehicle.get());
    }
    vx_worker_pool* pool = tick_worker ? &*tick_worker : nullptr;
    // Decides which vehicles step apart. The answers of any_apart and apart used below rest on it,
    // so it has to come first.
    network_steps.plan(parts_stepping, pool);
    // With vehicles stepping apart, each vehicle's start points (engine islands, components'
    // noise) are kept by the vehicle and handed on in vehicle order once all have started: one
    // stepping apart makes them on its own thread, reading only itself.
    const bool recorded = network_steps.any_apart();
    const vehicle_turn_prefetch stepping_ahead(parts_stepping);
    for (std::uint32_t i = 0; i < parts_stepping.size(); ++i)
    {
        // Only a hint to the processor for speed; no result depends on it.
        stepping_ahead.bodies_ahead_of(i, [](const c_scene_vehicle_body& body)
                                       { __builtin_prefetch(&body.collision_cooldown, 1); });
        c_scene_vehicle& vehicle = *parts_stepping[i];
        ++vehicle.tick_count;
        if (!recorded)
            vehicle.publish_engine_sources(&context.engine_sources);
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
        {
            if (body->collision_cooldown != 0)
                --body->collision_cooldown;
        }
        // Three cases. With nothing recorded, points go straight out and the networks step here. A
        // vehicle stepping apart is left for step_apart below. The remaining vehicles of a
        // recorded tick store their points for the replay, then step here as usual.
        if (!recorded)
            vehicle.emit_component_points(component_args);
        else if (network_steps.apart(i))
            continue;
        else
            vehicle.record_start_points(&context.engine_sources, component_args);
        vehicle.step_networks();
        vehicle.finish_network_step();
    }
    if (recorded)
    {
        // Takes the vehicles skipped in the loop above. It must be over before the replay, which
        // needs the start points of all of them.
        network_steps.step_apart(pool, [&](c_scene_vehicle& vehicle)
                                 { vehicle.record_start_points(&context.engine_sources, component_args); });
        for (c_scene_vehicle* vehicle : parts_stepping)
            vehicle->start_points.replay(&context.engine_sources,
                                         component_args.component_context.noise_sources);
    }
    // Starts only when the networks of all stepping vehicles are done, both those stepped here and
    // those stepped apart.
    simulate_parts(component_args, context.physics, pool);
    // With the bodies ticked side by side, each vehicle's records reach the world at its turn;
    // the others tick there.
    const std::optional<std::uint32_t> bodies_from = tick_bodies_apart(context, pool);
    // Present only when bodies were ticked side by side; the loop below uses its presence to
    // choose between ticking bodies in place and handing on their records.
    std::optional<vehicle_apart_pass_tally> bodies_tally;
    if (bodies_from)
        bodies_tally.emplace(*bodies_from);
    // Counts only vehicles that pass the same test as the one that filled parts_stepping, so it
    // runs in step with that list. If one of the two tests is changed, the other has to follow, or
    // apart() is asked about the wrong vehicle.
    std::uint32_t turn = 0;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (!entry->is_ready() || !entry->vehicle->parts_step)
            continue;
        c_scene_vehicle& vehicle = *entry->vehicle;
        // May add to the fires and extinguishing points, which are dealt with after all vehicles
        // have had their turn.
        vehicle.tick(entry->is_invulnerable != 0, pending_component_fires, extinguish_points);
        const std::uint32_t i = turn++;
        if (!bodies_tally)
        {
            tick_bodies_of(vehicle, context, std::nullopt);
        }
        else
        {
            stepping_ahead.records_ahead_of(i);
            // A vehicle not ticked apart ticks its bodies now, at its own turn, starting from the
            // random state that the vehicles before it have left. It then goes through hand_on
            // like the others, which keeps the vehicle order.
            if (!network_steps.apart(i))
                tick_bodies_of(vehicle, context, random_state());
            bodies_tally->hand_on(vehicle, network_steps.apart(i), context.physics);
        }
        // Reset only after the vehicle's bodies have ticked, so that the next tick starts from
        // empty data.
        vehicle.tick_data = {};
        vehicle.step_islands(context.islands);
        // A vehicle ticked apart pushed its wires' outputs there.
        if (!bodies_tally || !network_steps.apart(i))
            vehicle.propagate_logic_links();
    }
    // When the hand-on met a case that depends on the order of vehicles, the counter for ticking
    // bodies one by one is set.
    if (bodies_tally && bodies_tally->met_order_dependence())
        bodies_one_by_one_ticks = simulate_one_by_one_after;
    // Every vehicle has stepped: the radios pair, belts and couplings join, the rockets' wash
    // reaches what it touches.
    if (scene_links.radio_links != nullptr)
        radio_links_update(*scene_links.radio_links);
    pair_ammo_connectors();
    // The pulls of the last search were spent by the connectors' post tick; the new ones wait for
    // the next.
    clear_coupling_pulls();
    update_couplings(context.physics, context.authority, context.session);
    hand_on_rocket_wash();
    // A copy, since the context is read-only and the step needs the tick's physics scene and
    // authority filled in.
    vehicle_train_step trains = context.trains;
    trains.physics = context.physics;
    trains.authority = context.authority;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (entry->is_ready() && entry->vehicle->parts_step)
            entry->vehicle->step_train_bogies(trains);
    }
    // The bodies' jets that hit a vehicle body put out its fires there.
    for (const particle_strip_hit& hit : strip_hits)
    {
        // A negative id or index means that no vehicle body was hit. The test has to come before
        // the casts, which would turn -1 into a very large unsigned number.
        if (hit.vehicle_id >= 0 && hit.body_index >= 0)
            extinguish_points.push_back({static_cast<std::uint32_t>(hit.vehicle_id),
                                         static_cast<std::uint32_t>(hit.body_index), hit.point});
    }
    strip_hits.destroy();
    for (const vehicle_extinguish_point& point : extinguish_points)
    {
        // Looked up by id because a point carries no pointer, and checked afresh: the vehicle may
        // be unknown or loading, or the index may lie past its last body.
        const vehicle_local_entry* entry = get_entry(point.vehicle_id);
        if (entry == nullptr || entry->is_loading() || point.body_index >= entry->vehicle->body_count())
            continue;
        const vx_mat4d body_transform = entry->vehicle->body_world_transform(point.body_index);
        // Points are in world space but fires are kept by voxel of the body, so the point is first
        // taken into the body's own space. A local x of 1.1 then falls into voxel floor(4.9) = 4.
        const vx_vec3d local = body_transform.inverse().transform_point(point.position);
        entry->vehicle->extinguish_at_voxel(point.body_index, vehicle_voxel_of(local));
    }
    // Components listed this tick (an engine's first damage, hot flammable coolant) catch fire.
    for (const vehicle_component_fire& fire : pending_component_fires)
    {
        // Comes after the extinguishing loop, so a component that catches fire now is not put out
        // by points gathered in the same tick.
        if (fire.component != nullptr && fire.body != nullptr)
            fire.body->fires.ignite_component(fire.body->compartments, *fire.component);
    }
    pending_component_fires.destroy();
    finish_tick(context);
    extinguish_points.destroy();
}

// Goes through the rocket lists of all ready vehicles, including those whose parts do not step
// this tick. The contacts are only read here, not cleared.
void c_vehicle_local_container::hand_on_rocket_wash()
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (!entry->is_ready())
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
        {
            for (c_scene_vehicle_component_dynamic_base* component : body->tick_lists.rocket)
            {
                const c_scene_vehicle_component_solid_rocket* rocket = component->as_solid_rocket();
                // The list holds components by their base type, so one that is not a solid rocket
                // is passed over.
                if (rocket == nullptr)
                    continue;
                for (const rocket_wash_contact& contact : rocket->wash_contacts)
                    rocket_wash.apply(*rocket, contact);
            }
        }
    }
}

// Closes the tick at each vehicle's turn: body results reach the physics scene, harm reaches
// characters and creatures, and at the end the networks are closed. The first step is for all
// listed vehicles, the other two only for those whose parts stepped.
void c_vehicle_local_container::finish_tick(const vehicle_update_context& context)
{
    list_harming_vehicles(context);
    network_steps_ending.clear();
    const vehicle_turn_prefetch finishing_ahead(finishing);
    for (std::uint32_t i = 0; i < finishing.size(); ++i)
    {
        finishing_ahead.records_ahead_of(i);
        c_scene_vehicle& vehicle = *finishing[i];
        // Asleep: no task went out, and no force may wake it.
        if (context.physics != nullptr && !body_results_apart.hand_on(i, vehicle, *context.physics) &&
            vehicle.tick_account.state() != vehicle_tick_account::e_state::asleep)
            vehicle.apply_body_tick_results(*context.physics, context.authority);
        // A vehicle that sat this tick out has had its body results handled above, but it made no
        // harm and has no network step to close.
        if (!vehicle.parts_step)
            continue;
        network_steps_ending.push_back(&vehicle);
        // Set by the scan in list_harming_vehicles under the same index; it spares most of the
        // work for a vehicle with nothing harmful.
        if (finishing_harm[i] == 0)
            continue;
        for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
        {
            const vx_ring_array<vehicle_harm_component>* components = vehicle.harm_components(b, harm_owners);
            if (components == nullptr)
                continue;
            for (const vehicle_harm_component& component : *components)
                vehicle_apply_contact_harm(component, context.authority, context.damage_creature);
        }
    }
    end_network_steps();
}

// Lists every ready vehicle with bodies, not just the harmful ones; which of them may do harm is
// marked in finishing_harm at the same index. When the pass is spread, body results are made here
// as well.
void c_vehicle_local_container::list_harming_vehicles(const vehicle_update_context& context)
{
    finishing.clear();
    for (const vx_owned_ptr<vehicle_local_entry>& entry : entries)
    {
        if (entry->is_ready_with_bodies())
            finishing.push_back(entry->vehicle.get());
    }
    const auto count = static_cast<std::uint32_t>(finishing.size());
    // Given its full size before the ranges start, so each writes only its own elements and the
    // list does not grow under them.
    finishing_harm.assign(count, 0);
    // Called even when nothing is spread, because finish_tick asks hand_on about each index
    // whenever there is a physics scene.
    body_results_apart.begin(count);
    vx_worker_pool* pool =
        tick_worker && count >= vehicle_network_steps::least_spread ? &*tick_worker : nullptr;
    // Spread, the bodies' results are made here too (each vehicle's own bodies, which the harm
    // scan does not read) and handed on at the finish's turns.
    vx_physics_scene* apart_physics = pool != nullptr ? context.physics : nullptr;
    // Each vehicle its own parts: the harm scan only reads, the results write the vehicle's own
    // bodies; the tick's end writes none of what either reads.
    auto scan = [&](std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t i = begin; i < end; ++i)
        {
            finishing_harm[i] = finishing[i]->may_harm() ? 1 : 0;
            // Skipped without a pool or a physics scene. With a scene but no pool, finish_tick
            // applies the results itself at the vehicle's turn.
            if (apart_physics != nullptr)
                body_results_apart.apply(i, *finishing[i], *apart_physics, context.authority);
        }
    };
    harm_split.run(pool, count, carrier_vehicles_a_range, scan);
}

// Closes the network steps gathered by finish_tick, possibly side by side. It has to come after
// that loop, once all results and harm are through.
void c_vehicle_local_container::end_network_steps()
{
    // Nothing above reads what the ends write (the slots' charge, the networks' stores and
    // centres), and no two vehicles own a network or share a slot.
    constexpr std::uint32_t vehicles_a_range = 16;
    auto end = [this](std::uint32_t begin, std::uint32_t last)
    {
        for (std::uint32_t i = begin; i < last; ++i)
            network_steps_ending[i]->end_network_step();
    };
    const auto count = static_cast<std::uint32_t>(network_steps_ending.size());
    // Below the threshold the pool is null and the ends are not spread, as with the other passes.
    vx_worker_pool* pool =
        tick_worker && count >= vehicle_network_steps::least_spread ? &*tick_worker : nullptr;
    network_end_split.run(pool, count, vehicles_a_range, end);
    // Emptied at once, so that this list keeps no pointer to a vehicle that may be removed before
    // the next tick.
    network_steps_ending.clear();
}
