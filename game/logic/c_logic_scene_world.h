#pragma once
// c_logic_scene_world: c_logic_world over the world container. The physics wait, read-back and
// post, the results, the world tick and the step preparation are the scene's own; the currency,
// clock and local player come from the scene. Steps whose subsystem the scene does not carry yet
// do nothing here (scripts, tiles, trees, weather, characters, vehicles in the broadcasts).

#include "game/logic/ai_character_drive_seat.h"
#include "game/logic/c_logic_motion_view.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/character_vitals.h"
#include "game/logic/scene_creature_world.h"
#include "game/logic/scene_handheld_world.h"
#include "game/logic/scene_held_things_world.h"
#include "game/logic/scene_sea_animal_world.h"
#include "game/logic/scene_view_world.h"

#include "net/messages/c_client_to_server_request.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/scene/c_scene_character_attachments.h"
#include "world/scene/c_scene_script_operations.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/scene_script_peers.h"

class c_scene_vehicle_component_seat;

#include "engine/core/rate_limited_log.h"

#include <functional>
#include <optional>
#include <vector>

class c_scene;
class c_scene_peer_session;

// What the events reach beyond the world; the owner fills it. Without a request queue requests
// are dropped; without a save start saves do nothing.
struct logic_scene_links
{
    c_client_to_server_request_queue* requests = nullptr;
    vx_fair_mutex* file_lock = nullptr;
    std::function<void(const vx_string& name, bool wait)> start_save;
    // The add-on location spawning's entry point; none: the event does nothing.
    std::function<void(c_scene& scene, const c_event_game_to_logic_spawn_addon_location& event)>
        spawn_addon_location;
    // Hears the sit callbacks; none: nobody does.
    c_addon_notifications* addons = nullptr;
    // Where the authority's vital reports go; none: the logic's own default.
    character_vital_reports* vital_reports = nullptr;
};

class c_logic_scene_world final : public c_logic_world, public c_logic_motion_view
{
public:
    // The session, when given, receives the world tick's events.
    c_logic_scene_world(c_scene& scene, c_scene_peer_session* session);
    c_logic_scene_world(const c_logic_scene_world&) = delete;
    c_logic_scene_world& operator=(const c_logic_scene_world&) = delete;
    // The scripts no longer reach the players through it, nor write to this world's log.
    ~c_logic_scene_world();

    // The scripts' chat and events to the players when the scene has no session view of its own.
    [[nodiscard]] script_chat_sink& script_peers() { return m_script_peers; }

    // The add-on scripts' phase: held-back events, onTick, HTTP, component actions (the lists are
    // empty on a client); errors go to the chat of every joined peer. Also loads the add-ons'
    // pending paths.
    void run_scripts() override;
    [[nodiscard]] bool physics_step_pending() override;
    std::optional<std::uint64_t> wait_physics_step() override;
    void execute_physics_commands() override;
    void read_back_physics() override;
    void apply_physics_results() override;
    [[nodiscard]] logic_currency currency() override;
    // The live character of this process's own peer; none on a dedicated server or before it
    // spawned.
    [[nodiscard]] c_scene_object_character* local_character() override;
    void character_actions(c_scene_object_character&) override {}
    // Every live character record's live character (made on its first listing), in live order.
    [[nodiscard]] std::uint32_t character_count() override;
    [[nodiscard]] c_scene_object_character& character_at(std::uint32_t index) override;
    void on_item_suppression_changed(c_scene_object_character&, std::uint32_t) override {}
    void update_rope_end(c_scene_object_character&) override {}
    void add_fire_exposure(c_scene_object_character&) override {}
    void reattach_character(c_scene_object_character&) override {}
    void rebuild_character_visuals(c_scene_object_character&) override {}
    void update_tooltips() override {}
    // On the authority: every live AI character seated in a vehicle drives its seat.
    void update_object_records(bool is_authority) override;
    void update_sea_animals(std::uint32_t& random) override { m_sea_animals.update_all(random); }
    [[nodiscard]] held_things_world* held_things() override
    {
        m_held_things.list_peers();
        return &m_held_things;
    }
    [[nodiscard]] view_world* view_surroundings() override { return &m_view; }
    [[nodiscard]] handheld_world* handheld() override { return &m_handheld; }
    [[nodiscard]] creature_world* creatures() override { return &m_creatures; }
    [[nodiscard]] float third_person_hit_distance(const vx_vec3d& origin, const vx_vec3& direction,
                                                  float length, bool is_seated) override;
    [[nodiscard]] vx_vec3d seat_body_position(const c_scene_object_character& character) override;
    void world_tick(const logic_world_tick_args& args) override;
    void prepare_physics_step(std::uint64_t network_tick) override;
    void post_physics_step(std::uint32_t rate) override;
    void place_sky_layer(const vx_vec3d&) override {}
    void update_weather_for_time_of_day() override {}
    [[nodiscard]] bool local_player_transform(vx_mat4d& transform) override;
    void tile_activity_step() override;
    // Authority: trunk capsules near every simulating vehicle body.
    void tree_update() override;
    // Trunk capsules near the local character.
    void trees_near(const vx_vec3d& position) override;
    void tile_and_tree_view_update(const vx_mat4d&, float) override {}
    void after_step_updates(c_scene_object_character*, logic_to_game_queue&) override {}
    void release_distant_controls(c_scene_object_character&, logic_to_game_queue&) override {}
    void set_listener(const vx_vec3d&, const vx_mat3&) override {}
    void update_breathing(c_scene_object_character&) override {}
    void fill_weather_ui(c_event_logic_to_game_set_weather_ui&) override {}
    void fill_wave_data_ui(c_event_logic_to_game_update_wave_data_ui&) override {}
    void fill_time_and_date(c_event_logic_to_game_set_time_and_date& event) override;
    void test_listener_interior() override {}
    [[nodiscard]] c_logic_motion_view& motion_view() override { return *this; }

    void push_request(vx_owned_ptr<c_client_to_server_request> request) override;
    void start_save(const vx_string& name, bool wait) override;
    [[nodiscard]] std::optional<vx_vec3d> ray_cast_closest(const vx_vec3d& from, const vx_vec3d& to) override;
    [[nodiscard]] std::optional<double> first_ground_hit(const vx_vec3d& from, const vx_vec3d& to) override;
    [[nodiscard]] vx_vec3 sample_wind(const vx_vec3d& position) override;
    [[nodiscard]] float ocean_wave_scale(const vx_vec3d& position) override;
    [[nodiscard]] std::optional<float> tile_terrain_height(const vx_vec3d& position) override;
    // Stand-in until the tile queries exist: the cell of the position when no tile lies there.
    [[nodiscard]] std::optional<vx_vec2i> pick_random_ocean_tile(const vx_vec3d& position, float min_radius,
                                                                 float max_radius) override;
    // The positional manager's "Sounds" volume, the environment sounds' volume, the music volume.
    void set_audio_volumes(float sounds, float environment, float music) override;
    void unlock_all_islands() override;
    void unlock_all_components() override;
    void unlock_all_component_definitions() override;
    // Particles, trees, the physics snapshot and drill speeds wait for their subsystems.
    // The 37 definitions read again; emitters keep their slots.
    void reload_particles() override;
    // Every live character's debug damage ray, into the world's damage list.
    void add_debug_damage_rays() override;
    // The developer's fire actions: the nearest tree of the position's cell within the radius
    // lit, and every burning tree put out; both announced to the remote peers.
    void ignite_nearest_tree(const vx_vec3d& position, float radius) override;
    void extinguish_all_trees() override;
    bool create_object_record(std::int32_t type, const vx_mat4d& transform) override;
    void request_physics_snapshot() override {}
    void spawn_addon_location(const c_event_game_to_logic_spawn_addon_location& event) override;
    void clear_radiation() override;
    // Every well head's drill rate factor: 1, 5 or 10 (others are taken as the nearest).
    void set_drill_speed(float speed) override;
    void add_oil(const vx_vec3d& position, float amount) override;
    [[nodiscard]] bool read_user_file(const vx_string& path, vx_string& text) override;
    void delete_save(const vx_string& name) override;
    [[nodiscard]] std::uint64_t time_now_ms() override;
    [[nodiscard]] float time_of_day() override;
    [[nodiscard]] bool is_rogue_mode() override;
    [[nodiscard]] vx_string rogue_save_name() override;
    [[nodiscard]] c_scene_vehicle_component_base* find_vehicle_component(std::uint32_t vehicle_id,
                                                                         std::uint32_t body_index,
                                                                         const vx_vec3i& voxel) override;

    // ---- the character steps
    [[nodiscard]] c_object_record* find_object_record(std::uint32_t object_id) override;
    [[nodiscard]] c_scene_object_character* find_live_character(std::uint32_t object_id) override;
    // The flat sea, the weather record as it stands, the world layers' fires, heat zones and
    // radiation, and the burning trees within forest_fire_reach.
    void sample_environment(const c_scene_object_character& character,
                            character_environment_sample& sample) override;
    [[nodiscard]] vx_ring_array<presence_zone>* presence_zones() override;
    [[nodiscard]] float clock_rate() override;
    [[nodiscard]] character_attachment_ops* attachment_ops() override { return &m_attachments; }
    [[nodiscard]] c_addon_notifications* addons() override { return links.addons; }
    [[nodiscard]] character_vital_reports* vital_reports() override { return links.vital_reports; }
    [[nodiscard]] c_scene* scene() override { return &m_scene; }
    [[nodiscard]] c_scene_object* find_tile_object(const vx_vec3d& position, std::uint32_t index) override;
    [[nodiscard]] std::optional<logic_tile_info> tile_info(const vx_vec3d& position) override;
    [[nodiscard]] bool has_edit_grid(const vx_vec3d& position, std::uint32_t id) override;

    // The world as the AI driving reads it (seats through the vehicle container).
    [[nodiscard]] c_ai_world& ai_world() { return m_ai_world; }

    logic_scene_links links;
    // The debug view flags the AI driving reads (bit 0x200: its debug lines).
    std::uint32_t debug_view_flags = 0;

    // ---- c_logic_motion_view: the container's ready entries.
    [[nodiscard]] std::uint32_t vehicle_count() override;
    [[nodiscard]] c_logic_vehicle& vehicle_at(std::uint32_t index) override;
    [[nodiscard]] bool find_body_transform(std::uint32_t vehicle_id, std::uint32_t body_index,
                                           vx_mat4d& transform) override;
    [[nodiscard]] std::uint32_t dynamic_count() override { return 0; }
    [[nodiscard]] logic_motion_source dynamic_at(std::uint32_t) override { return {}; }
    // The wildlife's motion states: the fish, by uid.
    [[nodiscard]] std::uint32_t animal_count() override;
    [[nodiscard]] logic_motion_source animal_at(std::uint32_t index) override;
    // The physics threads while no step is posted.
    [[nodiscard]] vx_worker_pool* idle_pool() override;

private:
    // The oil map's queued requests (added to the map) and its changes of the tick (to the
    // add-ons' onOilSpill).
    class oil_reports final : public c_scene_script_operations
    {
    public:
        explicit oil_reports(const logic_scene_links& links) : m_links(links) {}
        void handle_oil_request(const oil_spill_request& request, float x, float z, c_scene& scene) override;
        void report_oil_spill(const oil_spill_change& change) override;
        void vehicle_despawned(std::uint32_t vehicle_id) override;

    private:
        const logic_scene_links& m_links;
    };
    oil_reports m_oil_reports{links};

    // A ready entry of the vehicle container as the broadcasts see it.
    class entry_vehicle final : public c_logic_vehicle
    {
    public:
        explicit entry_vehicle(vehicle_local_entry& entry) : m_entry(&entry) {}
        [[nodiscard]] std::uint32_t vehicle_id() const override { return m_entry->vehicle_id; }
        [[nodiscard]] std::int32_t state() const override { return m_entry->state; }
        [[nodiscard]] std::uint32_t body_count() const override { return m_entry->vehicle->body_count(); }
        [[nodiscard]] c_scene_vehicle_body& body(std::uint32_t index) override
        {
            return *m_entry->vehicle->bodies.at(index);
        }
        [[nodiscard]] std::uint32_t main_body_index() const override { return 0; }
        [[nodiscard]] vx_mat4d body_physics_transform(std::uint32_t index) const override
        {
            return m_entry->vehicle->body_world_transform(index);
        }
        void prefetch(std::uint32_t distance) const override;

    private:
        vehicle_local_entry* m_entry;
    };

    // A seat as the AI driving sees it: a copy of its inputs, handed back by commit_inputs, its
    // occupant, its vehicle and its linked weapon or camera.
    class seat_ai_view final : public c_ai_seat_view
    {
    public:
        void bind(c_scene_vehicle_component_seat& seat, const vehicle_local_entry& entry);
        [[nodiscard]] ai_seat_inputs& inputs() override { return m_inputs; }
        [[nodiscard]] bool has_occupant() const override;
        [[nodiscard]] std::optional<ai_aim_part> aim_part() const override;
        [[nodiscard]] const ai_vehicle_state* vehicle() const override { return &m_vehicle; }
        void commit_inputs() override;

    private:
        c_scene_vehicle_component_seat* m_seat = nullptr;
        const vehicle_local_entry* m_entry = nullptr;
        ai_seat_inputs m_inputs;
        ai_vehicle_state m_vehicle;
    };

    // The world as the AI driving reads it: seats through the container, targets through the
    // object and vehicle registries.
    class scene_ai_world final : public c_ai_world
    {
    public:
        explicit scene_ai_world(c_scene& scene) : m_scene(scene) {}
        [[nodiscard]] c_ai_seat_view* find_seat(const c_vehicle_attachment& attachment) override;
        [[nodiscard]] bool find_character(std::int32_t object_id, vx_vec3d& position,
                                          vx_vec3& velocity) override;
        [[nodiscard]] bool find_vehicle_position(std::int32_t vehicle_id, vx_vec3d& position) override;

    private:
        c_scene& m_scene;
        seat_ai_view m_seat_view;
    };

    c_scene& m_scene;
    c_scene_peer_session* m_session;
    // The add-on scripts' console lines, over the scene's log once it has one.
    std::optional<rate_limited_log> m_script_log;
    // The scripts' chat and events to the players, for the whole session.
    scene_script_peers m_script_peers;
    scene_ai_world m_ai_world;
    scene_sea_animal_world m_sea_animals;
    c_scene_object_character m_no_character;
    c_scene_character_attachments m_attachments;
    scene_held_things_world m_held_things;
    scene_view_world m_view;
    scene_handheld_world m_handheld;
    scene_creature_world m_creatures;
    // The live characters of the last listing, and the fires of the world as the vital step sees
    // them (listed with the characters).
    std::vector<c_scene_object_character*> m_characters;
    std::vector<vital_fire> m_fires;
    // The ready entries, listed again by each vehicle_count().
    vx_ring_array<entry_vehicle> m_vehicles;
};
