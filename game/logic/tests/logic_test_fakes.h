/*
 * Lets c_game_logic run without a real world or network: the fakes implement the interfaces it
 * works through and answer from public fields that a test fills beforehand. Many of the world's
 * methods add their name to one list, so a test can check which steps a tick took and in what
 * order. Posting a physics step raises a pending flag in the world and waiting for the step lowers
 * it, which links the calls of successive ticks. The session hands out peers by index, and what
 * the logic sends a peer stays in that peer's own lists for the test to read. Pointers in the
 * fakes are plain and not owned, so the objects behind them must outlive the logic's use of them.
 */
#pragma once
// Fakes of the logic's world and session: the world records the calls of the tick by name and
// serves a fixture of vehicles, objects and animals; the session holds peers with event lists.

#include "game/logic/c_game_logic.h"
#include "game/logic/character_vitals.h"
#include "net/messages/c_client_to_server_request.h"
#include "settings/c_peer_sent_state.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/environment/presence_zone.h"
#include "world/objects/c_object_record.h"

#include <functional>
#include <optional>

#include <deque>
#include <string>
#include <vector>

// A vehicle reduced to an id, a state, some bodies and one transform per body. The transforms are
// kept apart from the bodies, so moving one does not touch the body object.
class fake_vehicle final : public c_logic_vehicle
{
public:
    // Bodies and transforms get the same count here and are matched by index from then on.
    fake_vehicle(std::uint32_t id, std::uint32_t bodies) : m_id(id), m_bodies(bodies), transforms(bodies) {}

    std::uint32_t vehicle_id() const override { return m_id; }
    // Only reported, not acted on: the fake world lists a vehicle whatever its state, so leaving
    // out vehicles that are not ready is up to the caller.
    std::int32_t state() const override { return entry_state; }
    std::uint32_t body_count() const override { return static_cast<std::uint32_t>(m_bodies.size()); }
    // The index is not checked; it must be below body_count(). The same holds for
    // body_physics_transform.
    c_scene_vehicle_body& body(std::uint32_t index) override { return m_bodies[index]; }
    std::uint32_t main_body_index() const override { return 0; }
    vx_mat4d body_physics_transform(std::uint32_t index) const override { return transforms[index]; }

    // Moves body j to the position (rotation kept).
    void place(std::uint32_t j, const vx_vec3d& position) { transforms[j].set_translation(position); }

    // Ready by default. A test sets another value to present a vehicle that is not ready.
    std::int32_t entry_state = vehicle_entry_ready;

private:
    std::uint32_t m_id;
    std::deque<c_scene_vehicle_body> m_bodies;

public:
    // Open for tests to write, but its size must stay equal to the number of bodies, since
    // body_count() is taken from the bodies and used as the limit for this list.
    std::vector<vx_mat4d> transforms;
};

// A peer whose answers are plain fields. Only the id and the host flag are given at construction;
// the rest start from defaults that a test overrides.
class fake_peer final : public c_logic_peer
{
public:
    fake_peer(std::uint16_t id_, bool host_) : id(id_), host(host_) {}

    std::uint16_t peer_id() const override { return id; }
    bool is_host() const override { return host; }
    vx_vec3d reported_position() const override { return position; }
    // The ride data is copied out even when the peer is not riding, so a caller has to go by the
    // return value and not by the contents of r.
    bool ride(logic_peer_ride& r) const override
    {
        r = riding;
        return is_riding;
    }
    // Clearing has_update makes the peer answer null, the case in which the logic has no list to
    // write events to.
    c_server_to_client_event_list* update_events() override { return has_update ? &events : nullptr; }
    c_object_record* character_record() override { return character; }
    std::uint32_t claim_count() const override { return claims; }
    // Also moves the reported position, so the next reported_position() returns the new place at
    // once, without the peer having to report it.
    void set_teleported(const vx_vec3d& at) override
    {
        teleported = true;
        position = at;
    }
    // Nothing in the fake sets this back to false; a test that expects a second teleport clears it
    // itself.
    bool teleported = false;
    bool is_admin() const override { return admin; }
    bool is_authorised() const override { return authorised; }
    c_network_message_list* large_messages() override { return &messages; }
    c_peer_sent_state* sent_state() override { return &sent; }

    std::uint16_t id;
    bool admin = false;
    bool authorised = false;
    bool host;
    vx_vec3d position;
    bool is_riding = false;
    logic_peer_ride riding;
    std::uint32_t claims = 0;
    bool has_update = true;
    // Events pile up over ticks and broadcasts until the test empties the list, so counts taken
    // after several passes are totals unless it is cleared in between.
    c_server_to_client_event_list events;
    // Not owned. Null stands for a peer without a character record.
    c_object_record* character = nullptr;
    c_network_message_list messages;
    c_peer_sent_state sent;
};

// Holds the peers in the order they were added and a tick that only the test moves.
class fake_session final : public c_logic_peer_session
{
public:
    // The returned reference stays valid while more peers are added, because a deque does not move
    // its elements when it grows at the end. Ids are not checked for duplicates.
    fake_peer& add(std::uint16_t id, bool host = false) { return peers.emplace_back(id, host); }
    void remove(std::uint16_t id)
    {
        // Removes every peer with this id and does nothing when there is none. Erasing can shift
        // the remaining peers, so references obtained from add() have to be fetched again
        // afterwards.
        std::erase_if(peers, [&](const fake_peer& p) { return p.id == id; });
    }

    std::uint64_t network_tick() const override { return tick; }
    std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
    // The index is a position, not a peer id. With ids 0, 1 and 2 added and 1 removed, index 1
    // gives the peer with id 2.
    c_logic_peer& peer_at(std::uint32_t index) override { return peers[index]; }

    // Starts well above zero. Tests raise it before a logic tick or set it outright.
    std::uint64_t tick = 1000;
    std::deque<fake_peer> peers;
};

// World and motion view in one object, so the vehicles, objects and animals a test puts here serve
// both interfaces. Methods that return data mostly read a field; methods that act mostly record
// their name, and some do nothing at all.
class fake_world final : public c_logic_world, public c_logic_motion_view
{
public:
    void run_scripts() override { calls.push_back("run_scripts"); }
    bool physics_step_pending() override { return step_pending; }
    // Ends the pending step and hands back a fixed wait time. It answers the same way when no step
    // was posted, so the recorded name is what shows that the logic chose to wait.
    std::optional<std::uint64_t> wait_physics_step() override
    {
        calls.push_back("wait_physics_step");
        step_pending = false;
        return wait_ns;
    }
    void execute_physics_commands() override { calls.push_back("execute_physics_commands"); }
    void read_back_physics() override { calls.push_back("read_back_physics"); }
    void apply_physics_results() override { calls.push_back("apply_physics_results"); }
    // Fixed amounts, different from each other so that swapped fields show up in a test.
    logic_currency currency() override { return {1234, 56}; }
    c_scene_object_character* local_character() override { return local; }
    void character_actions(c_scene_object_character&) override { calls.push_back("character_actions"); }
    std::uint32_t character_count() override { return static_cast<std::uint32_t>(characters.size()); }
    c_scene_object_character& character_at(std::uint32_t index) override { return *characters[index]; }
    // The slot becomes part of the recorded text, for example "suppression_changed 2", so a test
    // can check which slot changed.
    void on_item_suppression_changed(c_scene_object_character&, std::uint32_t slot) override
    {
        calls.push_back("suppression_changed " + std::to_string(slot));
    }
    void update_rope_end(c_scene_object_character&) override {}
    void add_fire_exposure(c_scene_object_character&) override {}
    void reattach_character(c_scene_object_character&) override { calls.push_back("reattach_character"); }
    void rebuild_character_visuals(c_scene_object_character&) override {}
    void update_tooltips() override { calls.push_back("update_tooltips"); }
    void update_object_records(bool authority) override
    {
        // The two texts differ, so a test can see from the list whether the logic ran the update
        // with authority.
        calls.push_back(authority ? "update_object_records authority" : "update_object_records");
    }
    // Returning the full length means that nothing stands in the camera's way.
    float third_person_hit_distance(const vx_vec3d&, const vx_vec3&, float length, bool) override
    {
        return length;
    }
    vx_vec3d seat_body_position(const c_scene_object_character&) override { return {}; }
    void world_tick(const logic_world_tick_args& args) override
    {
        calls.push_back("world_tick");
        // Keeps the arguments of the latest tick only; an earlier tick's arguments are
        // overwritten.
        last_world_tick = args;
    }
    void prepare_physics_step(std::uint64_t) override { calls.push_back("prepare_physics_step"); }
    // Raises the flag that physics_step_pending() reports, so after one post the next query finds
    // a step under way until wait_physics_step() clears it.
    void post_physics_step(std::uint32_t rate) override
    {
        posted_rate = rate;
        calls.push_back("post_physics_step");
        step_pending = true;
    }
    void place_sky_layer(const vx_vec3d&) override { calls.push_back("place_sky_layer"); }
    void update_weather_for_time_of_day() override { calls.push_back("update_weather_for_time_of_day"); }
    // The transform is written even when there is no player; the return value alone tells whether
    // it counts.
    bool local_player_transform(vx_mat4d& transform) override
    {
        transform = player_transform;
        return has_player;
    }
    void tile_activity_step() override { calls.push_back("tile_activity_step"); }
    void tree_update() override { calls.push_back("tree_update"); }
    void trees_near(const vx_vec3d&) override { calls.push_back("trees_near"); }
    void tile_and_tree_view_update(const vx_mat4d&, float) override
    {
        calls.push_back("tile_and_tree_view_update");
    }
    void after_step_updates(c_scene_object_character*, logic_to_game_queue&) override
    {
        calls.push_back("after_step_updates");
    }
    void release_distant_controls(c_scene_object_character&, logic_to_game_queue&) override
    {
        calls.push_back("release_distant_controls");
    }
    void set_listener(const vx_vec3d&, const vx_mat3&) override { calls.push_back("set_listener"); }
    void update_breathing(c_scene_object_character&) override { calls.push_back("update_breathing"); }
    void fill_weather_ui(c_event_logic_to_game_set_weather_ui&) override {}
    void fill_wave_data_ui(c_event_logic_to_game_update_wave_data_ui&) override {}
    void fill_time_and_date(c_event_logic_to_game_set_time_and_date&) override {}
    void test_listener_interior() override { calls.push_back("test_listener_interior"); }
    // The world is its own view, so the vehicle and motion source methods below read the same
    // fields a test fills.
    c_logic_motion_view& motion_view() override { return *this; }
    held_things_world* held_things() override { return held; }

    std::uint32_t vehicle_count() override { return static_cast<std::uint32_t>(vehicles.size()); }
    c_logic_vehicle& vehicle_at(std::uint32_t index) override { return vehicles[index]; }
    // Succeeds only if the id matches and the body index is in range: for a vehicle with two
    // bodies, index 1 is found and index 2 is not. On failure the transform is left as the caller
    // had it. The vehicle's state plays no part.
    bool find_body_transform(std::uint32_t vehicle_id, std::uint32_t body_index, vx_mat4d& transform) override
    {
        for (fake_vehicle& vehicle : vehicles)
        {
            if (vehicle.vehicle_id() == vehicle_id && body_index < vehicle.body_count())
            {
                transform = vehicle.transforms[body_index];
                return true;
            }
        }
        return false;
    }
    std::uint32_t dynamic_count() override { return static_cast<std::uint32_t>(dynamics.size()); }
    logic_motion_source dynamic_at(std::uint32_t index) override { return dynamics[index]; }
    std::uint32_t animal_count() override { return static_cast<std::uint32_t>(animals.size()); }
    logic_motion_source animal_at(std::uint32_t index) override { return animals[index]; }
    vx_worker_pool* idle_pool() override { return pool; }

    // ---- the events' calls, each recorded with its arguments
    void push_request(vx_owned_ptr<c_client_to_server_request> request) override
    {
        // Takes over ownership and keeps the requests in the order pushed. They are not entered in
        // calls, so their order relative to other calls cannot be read from there.
        requests.push_back(std::move(request));
    }
    void start_save(const vx_string& name, bool wait) override
    {
        // The quotes mark where the name ends: the name "a" gives "start_save 'a'" or, when
        // waiting, "start_save 'a' wait".
        calls.push_back("start_save '" + std::string(name.view()) + (wait ? "' wait" : "'"));
    }
    std::optional<vx_vec3d> ray_cast_closest(const vx_vec3d& from, const vx_vec3d& to) override
    {
        calls.push_back("ray_cast_closest");
        // Calling an empty std::function throws, so it is tested first; without a handler the ray
        // reports no hit.
        return ray_hit ? ray_hit(from, to) : std::nullopt;
    }
    std::optional<double> first_ground_hit(const vx_vec3d&, const vx_vec3d&) override
    {
        // The text tells whether a physics step was pending at the time of the query, so a test
        // can check that ground rays are cast outside a step.
        calls.push_back(step_pending ? "first_ground_hit during a step" : "first_ground_hit");
        return ground_height;
    }
    vx_vec3 sample_wind(const vx_vec3d&) override { return wind; }
    float ocean_wave_scale(const vx_vec3d& position) override
    {
        // The position is kept even when no wave function is set, so a test can check where the
        // logic sampled while the scale stays 0.
        wave_samples.push_back(position);
        return wave_scale ? wave_scale(position) : 0.0f;
    }
    std::optional<float> tile_terrain_height(const vx_vec3d& position) override
    {
        // Without a terrain function there is no height at any position. This query is not
        // recorded.
        return terrain ? terrain(position) : std::nullopt;
    }
    std::optional<vx_vec2i> pick_random_ocean_tile(const vx_vec3d&, float, float) override
    {
        // Position and distances are ignored, which makes the random choice fixed for a test; an
        // unset tile means none was found.
        return ocean_tile;
    }
    void set_audio_volumes(float first, float groups, float main_source) override
    {
        // Stored in parameter order, so index 1 is the groups' volume. Only the latest call's
        // values remain.
        volumes = {first, groups, main_source};
        calls.push_back("set_audio_volumes");
    }
    void unlock_all_islands() override { calls.push_back("unlock_all_islands"); }
    void unlock_all_components() override { calls.push_back("unlock_all_components"); }
    void unlock_all_component_definitions() override { calls.push_back("unlock_all_component_definitions"); }
    void reload_particles() override { calls.push_back("reload_particles"); }
    void add_debug_damage_rays() override { calls.push_back("add_debug_damage_rays"); }
    void ignite_nearest_tree(const vx_vec3d&, float radius) override
    {
        // The cast drops the fraction, so a radius of 12.9 is recorded as 12. Tests that compare
        // the text should use whole numbers.
        calls.push_back("ignite_nearest_tree " + std::to_string(static_cast<int>(radius)));
    }
    void extinguish_all_trees() override { calls.push_back("extinguish_all_trees"); }
    // Accepts any type and reports success, so refusals of a type cannot be tested with this fake.
    // The transform of the latest call is kept for checking.
    bool create_object_record(std::int32_t type, const vx_mat4d& transform) override
    {
        calls.push_back("create_object_record " + std::to_string(type));
        object_transform = transform;
        return true;
    }
    void request_physics_snapshot() override { calls.push_back("request_physics_snapshot"); }
    void spawn_addon_location(const c_event_game_to_logic_spawn_addon_location&) override
    {
        calls.push_back("spawn_addon_location");
    }
    void clear_radiation() override { calls.push_back("clear_radiation"); }
    void set_drill_speed(float) override { calls.push_back("set_drill_speed"); }
    void add_oil(const vx_vec3d&, float amount) override
    {
        // Recorded as a whole number: an amount of 200.0 gives "add_oil 200".
        calls.push_back("add_oil " + std::to_string(static_cast<int>(amount)));
    }
    // Reports failure and leaves the output string alone, so callers take their path for a file
    // that cannot be read.
    bool read_user_file(const vx_string& path, vx_string&) override
    {
        calls.push_back("read_user_file " + std::string(path.view()));
        return false;
    }
    void delete_save(const vx_string& name) override
    {
        calls.push_back("delete_save " + std::string(name.view()));
    }
    // A constant time keeps values derived from it the same on every run.
    std::uint64_t time_now_ms() override { return 4242; }
    float time_of_day() override { return 0.25f; }
    bool is_rogue_mode() override { return rogue_mode; }
    vx_string rogue_save_name() override { return rogue_name; }
    // The one component the world holds, at (control_vehicle, body 0, control_voxel).
    c_scene_vehicle_component_base* find_vehicle_component(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                           const vx_vec3i& voxel) override
    {
        // The single control is tried before the list, so it wins if both claim the same place.
        // While control is null the test fails here and the list is still searched, even for the
        // default place of vehicle 0.
        if (vehicle_id == control_vehicle && body_index == 0 && voxel == control_voxel && control != nullptr)
            return control;
        for (const placed_component& placed : components)
        {
            if (placed.vehicle_id == vehicle_id && placed.body_index == body_index && placed.voxel == voxel)
                return placed.component;
        }
        return nullptr;
    }
    // The reverse of find_vehicle_component: from a component back to its vehicle, body and voxel.
    c_vehicle_attachment component_place(const c_scene_vehicle_component_base& component) override
    {
        if (&component == control)
            return {control_vehicle, 0, control_voxel, true};
        for (const placed_component& placed : components)
        {
            if (placed.component == &component)
                return {placed.vehicle_id, placed.body_index, placed.voxel, true};
        }
        // A component that was not placed is reported as sitting in vehicle 0, body 0, at its own
        // voxel. The last field is true here too, so it does not tell a placed component from an
        // unplaced one.
        return {0, 0, component.voxel_position, true};
    }
    // Further components of ready vehicles, by place.
    struct placed_component
    {
        std::uint32_t vehicle_id = 0;
        std::uint32_t body_index = 0;
        vx_vec3i voxel;
        c_scene_vehicle_component_base* component = nullptr;
    };
    // Points to components the test owns; an entry added here is found by both lookups above.
    std::vector<placed_component> components;
    // Tile objects by their number (one tile under every position), the tile's record and the
    // edit grids there.
    c_scene_object* find_tile_object(const vx_vec3d&, std::uint32_t index) override
    {
        for (c_scene_object* object : tile_objects)
        {
            // The object's index is signed, hence the cast. The first match is returned, so
            // indices should be unique within the list.
            if (object->index == static_cast<std::int32_t>(index))
                return object;
        }
        return nullptr;
    }
    std::optional<logic_tile_info> tile_info(const vx_vec3d&) override { return tile; }
    // Gives the same grid for whichever interactable is asked about, or none while edit_grid is
    // unset.
    std::optional<std::uint32_t> interactable_edit_grid(const c_scene_object_interactable&) override
    {
        return edit_grid;
    }
    // The value is tested before it is read. With edit_grid set to 5, id 5 is found and id 6 is
    // not; unset, no id is found.
    bool has_edit_grid(const vx_vec3d&, std::uint32_t id) override { return edit_grid && *edit_grid == id; }
    void spawn_projectile(std::int32_t kind, const vx_vec3d&, const vx_vec3&, std::uint16_t) override
    {
        // Only the kind is recorded; position, direction and the last argument are dropped.
        calls.push_back("spawn_projectile " + std::to_string(kind));
    }
    std::vector<c_scene_object*> tile_objects;
    std::optional<logic_tile_info> tile;
    std::optional<std::uint32_t> edit_grid;
    c_scene_vehicle_component_base* control = nullptr;
    std::uint32_t control_vehicle = 0;
    vx_vec3i control_voxel;

    // ---- the character steps: records and live characters by object id
    c_object_record* find_object_record(std::uint32_t object_id) override
    {
        // Id 0 gets no special treatment, unlike in find_live_character, so a record with id 0 can
        // be found. The first match is returned.
        for (c_object_record* record : records)
        {
            if (record->id == object_id)
                return record;
        }
        return nullptr;
    }
    c_scene_object_character* find_live_character(std::uint32_t object_id) override
    {
        // Object id 0 stands for no object. Without this check a character whose logic state holds
        // 0 would be returned for it.
        if (object_id == 0)
            return nullptr;
        for (c_scene_object_character* character : characters)
        {
            if (character->logic_state.object_id == object_id)
                return character;
        }
        return nullptr;
    }
    void sample_environment(const c_scene_object_character&, character_environment_sample& sample) override
    {
        // Replaces the whole sample with the prepared one, the same for every character.
        sample = environment;
    }
    vx_ring_array<presence_zone>* presence_zones() override { return &zones; }
    float clock_rate() override { return rate; }
    character_attachment_ops* attachment_ops() override { return ops; }
    c_addon_notifications* addons() override { return addon_sink; }
    // A real world container for the appliers that change its records; none by default.
    c_scene* scene() override { return scene_container; }
    // Null unless a test supplies a scene. Appliers that change the container's records need it
    // set.
    c_scene* scene_container = nullptr;
    handheld_world* handheld() override { return handheld_equipment; }
    // Null by default, like the other optional parts of the world here, so a test has to set it
    // before it can exercise the steps that use it.
    handheld_world* handheld_equipment = nullptr;
    creature_world* creatures() override { return creature_reach; }
    creature_world* creature_reach = nullptr;

    // Records stay owned by the test. The lookup dereferences the entries, so none may be null.
    std::vector<c_object_record*> records;
    character_environment_sample environment;
    vx_ring_array<presence_zone> zones;
    float rate = 1.0f;
    character_attachment_ops* ops = nullptr;
    c_addon_notifications* addon_sink = nullptr;

    // One list for the recorded calls, in the order they were made. The fake does not clear it, so
    // a test that looks at a single tick clears it beforehand.
    std::vector<std::string> calls;
    std::vector<vx_owned_ptr<c_client_to_server_request>> requests;
    std::function<std::optional<vx_vec3d>(const vx_vec3d&, const vx_vec3d&)> ray_hit;
    // Unset means that the ground ray hits nothing.
    std::optional<double> ground_height;
    vx_vec3 wind;
    std::function<float(const vx_vec3d&)> wave_scale;
    std::vector<vx_vec3d> wave_samples;
    std::function<std::optional<float>(const vx_vec3d&)> terrain;
    std::optional<vx_vec2i> ocean_tile;
    std::array<float, 3> volumes{};
    vx_mat4d object_transform;
    bool rogue_mode = false;
    vx_string rogue_name;
    // Set by post_physics_step and cleared by wait_physics_step. A test can also set it directly
    // to start with a step already under way.
    bool step_pending = false;
    std::uint32_t posted_rate = 0;
    std::uint64_t wait_ns = 500000;
    c_scene_object_character* local = nullptr;
    held_things_world* held = nullptr;
    // Serves both the access by index and the search by object id. The characters belong to the
    // test, and entries must not be null.
    std::vector<c_scene_object_character*> characters;
    logic_world_tick_args last_world_tick;
    bool has_player = false;
    vx_mat4d player_transform;
    // A deque keeps references to vehicles valid while a test adds more at the end, which a vector
    // would not.
    std::deque<fake_vehicle> vehicles;
    // Threads the broadcasts may share their vehicles over.
    vx_worker_pool* pool = nullptr;
    std::vector<logic_motion_source> dynamics;
    std::vector<logic_motion_source> animals;
};
