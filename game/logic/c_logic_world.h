#pragma once
// What the logic tick drives in the world, one call per step of the tick. The world container
// implements it (c_logic_scene_world); steps whose subsystem does not exist yet do nothing there.
// Tests record the calls.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/events/event_queues.h"
#include "world/scene/character_seat_ops.h"

#include <cstdint>
#include <optional>

class c_addon_notifications;
class c_client_to_server_request;
class c_object_record;
class c_scene;
class c_scene_object;
class c_scene_object_interactable;
class character_attachment_ops;
class character_vital_reports;
struct character_environment_sample;
struct presence_zone;
class c_event_game_to_logic_spawn_addon_location;
class c_scene_object_character;
class c_scene_vehicle_component_base;
class c_logic_motion_view;
class held_things_world;
class handheld_world;
class creature_world;
class view_world;

// The values the world tick takes from the logic.
struct logic_world_tick_args
{
    vx_vec3d view_position;
    float view_distance = 0.0f;
    bool is_simulation_paused = false;
    std::uint64_t last_tick = 0;
    std::uint64_t network_tick = 0;
};

// The tile record under a position, as the interactions read it.
struct logic_tile_info
{
    bool is_purchasable = false;
    bool purchased = false;
    std::uint32_t purchase_cost = 0;
    // The tile's cell as a tile key (x in the low 32 bits, z in the high).
    std::uint64_t reference = 0;
};

struct logic_currency
{
    std::int32_t money = 0;
    std::int32_t research_points = 0;
};

class c_logic_world
{
public:
    // ---- the stepping part of the tick, in its order
    virtual void run_scripts() = 0;
    [[nodiscard]] virtual bool physics_step_pending() = 0;
    // Waits for the posted step; the nanoseconds waited, none when the server tick already
    // waited for it.
    virtual std::optional<std::uint64_t> wait_physics_step() = 0;
    virtual void execute_physics_commands() = 0;
    virtual void read_back_physics() = 0;
    virtual void apply_physics_results() = 0;
    [[nodiscard]] virtual logic_currency currency() = 0;
    // The live character of the local player's record, or null (always on a dedicated server).
    [[nodiscard]] virtual c_scene_object_character* local_character() = 0;
    // The character's own per-tick actions.
    virtual void character_actions(c_scene_object_character& character) = 0;
    // Every live character, in the world's object order.
    [[nodiscard]] virtual std::uint32_t character_count() = 0;
    [[nodiscard]] virtual c_scene_object_character& character_at(std::uint32_t index) = 0;
    virtual void on_item_suppression_changed(c_scene_object_character& character, std::uint32_t slot) = 0;
    // The rope end held by the character follows its hand, or is let go.
    virtual void update_rope_end(c_scene_object_character& character) = 0;
    // Adds the fire exposure of nearby burning vehicle bodies.
    virtual void add_fire_exposure(c_scene_object_character& character) = 0;
    virtual void reattach_character(c_scene_object_character& character) = 0;
    virtual void rebuild_character_visuals(c_scene_object_character& character) = 0;
    virtual void update_tooltips() = 0;
    // Per object record: seat pilots and sea creatures (authority only), rain shelter and ground
    // placement, other live objects' updates.
    virtual void update_object_records(bool is_authority) = 0;
    // Every live sea animal's behaviour, its draws from `random`; called on the authority only.
    virtual void update_sea_animals(std::uint32_t& /*random*/) {}
    // What the handle forces reach (its peers listed for this tick); null: nothing is held.
    [[nodiscard]] virtual held_things_world* held_things() { return nullptr; }
    // What the handheld equipment reaches; null: loose items, whistle calls, transponders and the
    // locator do nothing.
    [[nodiscard]] virtual handheld_world* handheld() { return nullptr; }
    // What the creature step reaches; null: no creature takes a step.
    [[nodiscard]] virtual creature_world* creatures() { return nullptr; }
    // What the viewpoint steps read and write; null: they do nothing.
    [[nodiscard]] virtual view_world* view_surroundings() { return nullptr; }
    // Distance to the nearest hit behind the view origin, up to `length`; `length` when none.
    [[nodiscard]] virtual float third_person_hit_distance(const vx_vec3d& origin, const vx_vec3& direction,
                                                          float length, bool is_seated) = 0;
    // The position of the vehicle body of the character's seat.
    [[nodiscard]] virtual vx_vec3d seat_body_position(const c_scene_object_character& character) = 0;
    virtual void world_tick(const logic_world_tick_args& args) = 0;
    virtual void prepare_physics_step(std::uint64_t network_tick) = 0;
    virtual void post_physics_step(std::uint32_t rate) = 0;

    // ---- every tick
    virtual void place_sky_layer(const vx_vec3d& view_position) = 0;
    // Photo mode while the world does not step.
    virtual void update_weather_for_time_of_day() = 0;
    // The transform of the local player's record; false when there is none.
    [[nodiscard]] virtual bool local_player_transform(vx_mat4d& transform) = 0;
    virtual void tile_activity_step() = 0;
    virtual void tree_update() = 0;
    virtual void trees_near(const vx_vec3d& position) = 0;
    virtual void tile_and_tree_view_update(const vx_mat4d& view_transform, float view_distance) = 0;
    // After a stepping tick: explosion, meteor and volcano shakes, per-character animation,
    // equipment and handle forces.
    virtual void after_step_updates(c_scene_object_character* local_character,
                                    logic_to_game_queue& events) = 0;
    // The keypad and held buttons too far from the eye are let go.
    virtual void release_distant_controls(c_scene_object_character& character,
                                          logic_to_game_queue& events) = 0;
    virtual void set_listener(const vx_vec3d& position, const vx_mat3& rotation) = 0;
    virtual void update_breathing(c_scene_object_character& character) = 0;
    virtual void fill_weather_ui(c_event_logic_to_game_set_weather_ui& event) = 0;
    virtual void fill_wave_data_ui(c_event_logic_to_game_update_wave_data_ui& event) = 0;
    virtual void fill_time_and_date(c_event_logic_to_game_set_time_and_date& event) = 0;
    virtual void test_listener_interior() = 0;

    // The broadcasts' view of the world.
    [[nodiscard]] virtual c_logic_motion_view& motion_view() = 0;

    // ---- what the presentation's events reach
    // Onto the local client's outgoing request queue (peer 0 on the server): the request meets the
    // request table's rights like any other.
    virtual void push_request(vx_owned_ptr<c_client_to_server_request> request) = 0;
    // A save under the name (empty: the world's own); with `wait` it has finished on return.
    virtual void start_save(const vx_string& name, bool wait) = 0;
    // The closest hit of the segment (group 127, mask 255); none when nothing is hit.
    [[nodiscard]] virtual std::optional<vx_vec3d> ray_cast_closest(const vx_vec3d& from,
                                                                   const vx_vec3d& to) = 0;
    // The wind sampled at the position, tornadoes included.
    [[nodiscard]] virtual vx_vec3 sample_wind(const vx_vec3d& position) = 0;
    [[nodiscard]] virtual float ocean_wave_scale(const vx_vec3d& position) = 0;
    // The terrain height of the tile covering the position; none without a tile with a definition.
    [[nodiscard]] virtual std::optional<float> tile_terrain_height(const vx_vec3d& position) = 0;
    // A random ocean tile cell within the ring (metres) around the position; none when none is free.
    [[nodiscard]] virtual std::optional<vx_vec2i>
    pick_random_ocean_tile(const vx_vec3d& position, float min_radius, float max_radius) = 0;
    // The "Sounds" volume, the "Environment" volume and the music volume (music x master, 0..1).
    virtual void set_audio_volumes(float sounds, float environment, float music) = 0;
    // The game settings' unlock-all switches; components also refresh the library's unlocks.
    virtual void unlock_all_islands() = 0;
    virtual void unlock_all_components() = 0;
    // Every shown definition's name joins the world's unlock list (once, any case), then the
    // library's unlocks are refreshed.
    virtual void unlock_all_component_definitions() = 0;
    virtual void reload_particles() = 0;
    // The damage ray of every live character into the world's pending damage list.
    virtual void add_debug_damage_rays() = 0;
    virtual void ignite_nearest_tree(const vx_vec3d& position, float radius) = 0;
    virtual void extinguish_all_trees() = 0;
    // An object record of the type; false (nothing made) for a type the registry does not know.
    virtual bool create_object_record(std::int32_t type, const vx_mat4d& transform) = 0;
    virtual void request_physics_snapshot() = 0;
    // The add-on location spawning's entry point; nothing when it is not there.
    virtual void spawn_addon_location(const c_event_game_to_logic_spawn_addon_location& event) = 0;
    // Clears the world's radiation data (not the request: the logic sends that).
    virtual void clear_radiation() = 0;
    virtual void set_drill_speed(float speed) = 0;
    virtual void add_oil(const vx_vec3d& position, float amount) = 0;
    // Reads a file below the user folder; false when it cannot be read.
    [[nodiscard]] virtual bool read_user_file(const vx_string& path, vx_string& text) = 0;
    // Deletes "saves/<name>" below the user folder (the name is checked by the caller).
    virtual void delete_save(const vx_string& name) = 0;
    [[nodiscard]] virtual std::uint64_t time_now_ms() = 0;
    [[nodiscard]] virtual float time_of_day() = 0;
    [[nodiscard]] virtual bool is_rogue_mode() = 0;
    [[nodiscard]] virtual vx_string rogue_save_name() = 0;
    // The component at the voxel of a ready vehicle's body; null when any of them is missing.
    [[nodiscard]] virtual c_scene_vehicle_component_base* find_vehicle_component(std::uint32_t /*vehicle_id*/,
                                                                                 std::uint32_t /*body_index*/,
                                                                                 const vx_vec3i& /*voxel*/)
    {
        return nullptr;
    }
    // The vehicle, body and voxel of a component a character is linked to.
    [[nodiscard]] virtual c_vehicle_attachment
    component_place(const c_scene_vehicle_component_base& component)
    {
        return vehicle_place_of(component);
    }

    // ---- what the character steps reach
    [[nodiscard]] virtual c_object_record* find_object_record(std::uint32_t /*object_id*/) { return nullptr; }
    // The live character of the record with the id; null when there is none.
    [[nodiscard]] virtual c_scene_object_character* find_live_character(std::uint32_t /*object_id*/)
    {
        return nullptr;
    }
    // The sea, weather, temperatures, radiation, fires and heat zones at the character.
    virtual void sample_environment(const c_scene_object_character& /*character*/,
                                    character_environment_sample& /*sample*/)
    {
    }
    // The world's presence zones; null when it has none.
    [[nodiscard]] virtual vx_ring_array<presence_zone>* presence_zones() { return nullptr; }
    // The world clock's rate: 1, or 400 while fast-forwarding.
    [[nodiscard]] virtual float clock_rate() { return 1.0f; }
    // Null: attachments are not made.
    [[nodiscard]] virtual character_attachment_ops* attachment_ops() { return nullptr; }
    // Null: the logic's own (events on the authority, requests on a client).
    [[nodiscard]] virtual character_vital_reports* vital_reports() { return nullptr; }
    // Null: no add-on hears the sit callbacks.
    [[nodiscard]] virtual c_addon_notifications* addons() { return nullptr; }
    // The object with the number in the tile under the position (a tile ladder); null when absent.
    [[nodiscard]] virtual c_scene_object* find_tile_object(const vx_vec3d& /*position*/,
                                                           std::uint32_t /*index*/)
    {
        return nullptr;
    }

    // ---- what the interactions and appliers reach
    // The tile record under the position; none without one.
    [[nodiscard]] virtual std::optional<logic_tile_info> tile_info(const vx_vec3d& /*position*/)
    {
        return std::nullopt;
    }
    // The id of the edit grid a workbench interactable opens; none when it has none.
    [[nodiscard]] virtual std::optional<std::uint32_t>
    interactable_edit_grid(const c_scene_object_interactable& /*interactable*/)
    {
        return std::nullopt;
    }
    // The edit grid with the runtime id in the loaded tile under the position; false when absent.
    [[nodiscard]] virtual bool has_edit_grid(const vx_vec3d& /*position*/, std::uint32_t /*id*/)
    {
        return false;
    }
    // The world container the event appliers change; null when there is none.
    [[nodiscard]] virtual c_scene* scene() { return nullptr; }
    // The height of the first thing the segment meets (groups 127/255) that is not a vehicle body,
    // passing over vehicle bodies; none when it meets nothing else. No physics step may run.
    [[nodiscard]] virtual std::optional<double> first_ground_hit(const vx_vec3d& /*from*/,
                                                                 const vx_vec3d& /*to*/)
    {
        return std::nullopt;
    }
    // A projectile of the kind in the local world, at once.
    virtual void spawn_projectile(std::int32_t /*kind*/, const vx_vec3d& /*position*/,
                                  const vx_vec3& /*velocity*/, std::uint16_t /*peer_id*/)
    {
    }

protected:
    ~c_logic_world() = default;
};
