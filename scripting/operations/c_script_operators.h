#pragma once
// c_script_operators: the world's implementation of the script operations. It holds nothing of
// its own beyond a few pointers, filled when the session starts; every operation looks things up
// in the world and changes them there. The server owns it for its whole run and plugs it into the
// game logic (logic_script_operations), which binds its links and world through that view.
//
// It implements every group interface of world/script_operators/, each in its own source file
// (c_script_operators_<group>.cpp; seats beside objects, notify for the notifications), and
// hands them out together as one script_operations. Where a domain is not built yet its
// operations do nothing and give their not-found value.

#include "game/logic/logic_script_operations.h"
#include "scripting/operations/addon_spawn_census.h"
#include "scripting/operations/addon_tick_spawns.h"
#include "scripting/operations/addon_zone_index.h"
#include "settings/addon_spawn_caps.h"
#include "world/scene/vehicle_placement.h"
#include "world/script_operators/script_operations.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

class c_addon_notifications;
class c_server_config;
class c_resource_manager_deferred;
class c_scene;
class c_scene_peer_session;
class c_scene_object_character;

// The longest command text run_custom_command hands the add-ons, in bytes (cut on a UTF-8
// boundary), and the peer id it names: -1 in 16 bits.
inline constexpr std::size_t custom_command_max_bytes = 4096;
inline constexpr std::uint16_t custom_command_peer_id = 0xFFFF;
class rate_limited_log;
struct volcano_record;

// The clock's time of day as scripts read it (getTime): hours of max(1, L / 24) ticks; a day of
// no ticks reads all zeros.
struct script_time_of_day
{
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    float percent = 0.0f;
    float daylight_factor = 0.0f;
};
[[nodiscard]] script_time_of_day script_time_of_day_at(std::int32_t tick, std::int32_t day_length);
// The day number of a date whose day and month count from 0 (getDateValue, get_date).
[[nodiscard]] std::int32_t script_day_value(std::int32_t day, std::int32_t month, std::int32_t year);

class c_script_operators final : public script_object_operations,
                                 public script_vehicle_operations,
                                 public script_component_operations,
                                 public script_environment_operations,
                                 public script_world_operations,
                                 public script_addon_operations,
                                 public script_http_operations,
                                 public script_notification_operations,
                                 public logic_script_operations
{
public:
    c_script_operators() = default;
    c_script_operators(const c_script_operators&) = delete;
    c_script_operators& operator=(const c_script_operators&) = delete;
    ~c_script_operators() = default;

    // The API's own state (the tutorial flag, the caller, the settings owed).
    script_api_state api;
    // The running game's world; null until the session starts.
    c_scene* world = nullptr;
    // Tags and names of the world's add-on zones to their list positions (zone queries).
    addon_zone_index zone_index;
    // The deferred render-resource manager of the session (ropes make and release theirs through
    // it); null until the session starts.
    c_resource_manager_deferred* resource_manager = nullptr;
    // The add-ons that hear of the world's custom commands; null until the session starts.
    c_addon_notifications* addons = nullptr;
    // The peers whose updates the operations' events go to; null: nobody is sent anything.
    c_scene_peer_session* session = nullptr;

    // ---- vehicle operations' links, lent by the game logic (c_script_operators_vehicles.cpp)
    struct vehicle_links
    {
        // The add-ons told of spawns, teleports and despawns; none: nobody is told.
        std::function<c_addon_notifications*()> addons;
        // Frees every character attached to the vehicle; none: nothing is freed.
        std::function<void(std::uint32_t vehicle_id)> eject_characters;
        // Where the spawn cap is reported; null: the console.
        rate_limited_log* log = nullptr;
    } links;
    // Script spawns (file and add-on) in one tick across every add-on; a further one is refused,
    // so that a looping script cannot stall the tick reading vehicle files.
    static constexpr std::uint32_t vehicle_spawns_per_tick = 64;
    std::uint32_t vehicle_spawns_this_tick = 0;
    // Object spawns (characters, animals, creatures, equipment, objects, fires) and seat requests
    // of one add-on in one tick; the other add-ons keep their own.
    static constexpr std::uint32_t object_spawns_per_tick = addon_tick_spawns::spawns_per_tick;
    addon_tick_spawns object_spawns_this_tick;
    // The script phase starts: the spawn counts start again, what the add-ons keep is counted
    // again at the next spawn, and the first phase of a world trims it to the caps.
    void begin_script_tick() override;
    // The script phase ends: setGameSetting's requests go, once each.
    void end_script_tick() override;
    // Whether the calling add-on may make one more object or seat request this tick (counted when
    // it may); a refusal writes one rate-limited line naming it.
    bool take_object_spawn();
    [[nodiscard]] bool addon_spawns_spent(std::string_view addon) override;
    // What add-ons may keep in the world (the server sets them from its configuration), what
    // they keep, and whether this world was trimmed to the caps yet.
    addon_spawn_caps spawn_caps;
    // The server's configuration, read when it starts: its caps replace spawn_caps at the first
    // script phase of each world. Null: spawn_caps stay as set.
    const c_server_config* configuration = nullptr;
    addon_spawn_census spawn_census;
    bool spawn_caps_trimmed = false;
    // Whether the calling add-on may keep one more of the kind (counted when it may); a refusal
    // writes one rate-limited line naming it. A call of no add-on is not counted.
    bool take_addon_spawn(e_addon_spawn_kind kind);
    // The record's owner: the calling add-on, when there is one.
    void mark_addon_spawn(c_object_record& record) const;
    // A spawn's point moved off the records it would overlap (spawn_spreading); false, with a
    // line, when no free place is near. Asked after the caps, so that a refused spawn costs no
    // search (one refused here stays counted until the next tick's count).
    bool spread_addon_spawn(vx_mat4d& transform, float size) const;

    // ---- the game logic's view (logic_script_operations)
    script_operations& operations() override { return m_operations; }
    void bind_logic_links(std::function<c_addon_notifications*()> addons,
                          std::function<void(std::uint32_t vehicle_id)> eject_characters) override;
    void bind_world(c_scene* scene, c_resource_manager_deferred* resources) override;
    void bind_session(c_scene_peer_session* peers) override;
    void bind_addons(c_addon_notifications* notified) override;
    // Queues the add-ons' vehicle event of the kind (0 spawned, 3 teleported) for the next script
    // phase.
    void queue_vehicle_script_event(std::int32_t kind, std::uint32_t vehicle_id, std::int32_t peer_id,
                                    const vx_vec3d& position, std::int32_t cost);
    // The file's base name: after the last '/', up to the last '.'.
    [[nodiscard]] static vx_string vehicle_file_base_name(std::string_view path);
    // The safe move: the target pushed horizontally out to 100 m from every other vehicle within
    // 100 m of it (along the line from that vehicle, the x axis when they coincide), pass after
    // pass, at most 16.
    static constexpr double safe_move_clearance = 100.0;
    static constexpr std::uint32_t safe_move_passes = 16;
    [[nodiscard]] vx_vec3d safe_move_target(std::uint32_t vehicle_id, const vx_vec3d& target) const;
    // The placement rule's caller for a script's spawn or move: the API function and the add-on
    // when the call came through the API, `path` and "an add-on script" otherwise.
    [[nodiscard]] vehicle_placement_caller script_placement_caller(std::string_view path) const;

    // ---- objects (script_object_operations; c_script_operators_objects.cpp and _seats.cpp)
    c_object_record* spawn_object(const vx_mat4d& transform, std::int32_t kind) override;
    void despawn_object(std::uint32_t object_id, bool is_instant) override;
    c_object_record* spawn_character(const vx_mat4d& transform, std::int32_t outfit) override;
    c_object_record* spawn_animal(const vx_mat4d& transform, std::int32_t kind, float size) override;
    c_object_record* spawn_creature(const vx_mat4d& transform, std::int32_t kind, float size) override;
    c_object_record* spawn_equipment(const vx_mat4d& transform, std::int32_t item_type,
                                     std::int32_t integer_value, float float_value) override;
    c_object_record* find_object(std::uint32_t object_id) override;
    bool set_character_item(std::uint32_t object_id, std::uint32_t slot, std::uint32_t item_type,
                            bool is_active, vx_network_api* peers, std::int32_t integer_value,
                            float float_value) override;
    c_inventory_slot* get_character_item(std::uint32_t object_id, std::uint32_t slot) override;
    bool set_creature_move_target(std::uint32_t object_id, const vx_vec3d& position) override;
    c_object_record* spawn_fire(const vx_mat4d& transform, float size, float magnitude, bool is_lit,
                                bool is_explosive, std::uint32_t parent_vehicle_id, float random_factor,
                                float explosion_magnitude) override;
    void set_fire_data(std::uint32_t object_id, bool is_lit, bool is_explosive,
                       vx_network_api* peers) override;
    bool get_fire_data(std::uint32_t object_id, bool& out_is_lit) override;
    bool get_character_vehicle(std::uint32_t object_id, std::uint32_t& out_vehicle_id) override;
    vx_string set_seated(vx_string& out_message, script_request_queue& requests, std::uint32_t object_id,
                         const script_component_address& seat) override;
    void set_object_transform(vx_network_api* peers, std::uint32_t object_id, const vx_vec3d& position,
                              bool teleport) override;
    bool object_exists(std::uint32_t object_id) override;

    // ---- vehicles (script_vehicle_operations; c_script_operators_vehicles.cpp)
    vehicle_registry_record* spawn_vehicle_file(vx_platform* platform, const vx_string& path,
                                                const vx_mat4d& transform, std::int32_t file_store,
                                                std::int32_t owner_peer_id) override;
    vehicle_registry_record* spawn_addon_vehicle(vx_platform* platform, std::uint32_t addon_index,
                                                 std::int32_t component_id, const vx_mat4d& transform,
                                                 std::int32_t owner_peer_id) override;
    bool set_vehicle_transform(std::uint32_t vehicle_id, const vx_mat4d& transform, std::uint16_t peer_id,
                               vx_mat4d& out_transform, bool is_safe) override;
    bool is_location_clear(const vx_mat4d& transform, const vx_vec3& size) override;
    void reset_vehicle_state(std::uint32_t vehicle_id) override;
    void despawn_vehicle(std::uint32_t vehicle_id, bool is_instant) override;
    bool get_vehicle_transform(std::uint32_t vehicle_id, vx_mat4d& out_transform, const vx_vec3i& voxel,
                               bool use_voxel) override;
    bool get_vehicle_name(std::uint32_t vehicle_id, vx_string& out_name, bool& out_is_simulating) override;
    bool get_vehicle_local(std::uint32_t vehicle_id, bool& out_is_local) override;
    bool push_vehicle_data(lua_State* state, std::uint32_t vehicle_id) override;
    void set_vehicle_transponder(std::uint32_t vehicle_id, bool is_active) override;
    void clean_vehicles() override;
    void add_vehicle_damage(std::uint32_t vehicle_id, float damage, float radius, std::int32_t voxel_x,
                            std::int32_t voxel_y, std::int32_t voxel_z) override;
    bool spawn_vehicle_rope(vx_network_api* peers, std::uint32_t vehicle_id, const vx_vec3i& voxel,
                            std::uint32_t second_vehicle_id, const vx_vec3i& second_voxel, float rope_length,
                            std::int32_t rope_kind) override;
    void eject_vehicle_characters(std::uint32_t vehicle_id) override;
    std::uint32_t get_vehicle_fire_count(std::uint32_t vehicle_id) override;
    void set_vehicle_tooltip(std::uint32_t vehicle_id, const vx_string& text) override;
    bool vehicle_exists(std::uint32_t vehicle_id) override;
    std::uint32_t vehicle_record_id(const vehicle_registry_record& record) override;

    // ---- components (script_component_operations; c_script_operators_components.cpp)
    void set_vehicle_seat(const script_component_address& address,
                          const script_seat_controls& controls) override;
    int push_vehicle_sign(lua_State* state, const script_component_address& address) override;
    int push_vehicle_button(lua_State* state, const script_component_address& address) override;
    int push_vehicle_dial(lua_State* state, const script_component_address& address) override;
    int push_vehicle_tank(lua_State* state, const script_component_address& address) override;
    int push_vehicle_battery(lua_State* state, const script_component_address& address) override;
    int push_vehicle_hopper(lua_State* state, const script_component_address& address) override;
    int push_vehicle_weapon(lua_State* state, const script_component_address& address) override;
    int push_vehicle_seat(lua_State* state, const script_component_address& address) override;
    int push_vehicle_rope_hook(lua_State* state, const script_component_address& address) override;
    bool apply_button(vx_network_api* peers, const script_component_address& address,
                      bool is_pressed) override;
    bool apply_keypad(vx_network_api* peers, const script_component_address& address, float value,
                      float second_value) override;
    bool apply_tank(vx_network_api* peers, const script_component_address& address, float amount,
                    std::int32_t fluid_type) override;
    bool apply_battery(vx_network_api* peers, const script_component_address& address, float charge) override;
    bool apply_hopper(vx_network_api* peers, const script_component_address& address, std::int32_t amount,
                      std::int32_t resource_type) override;
    bool apply_weapon(vx_network_api* peers, const script_component_address& address,
                      std::int32_t ammunition) override;
    queued_component_action* queue_button_press(std::uint32_t vehicle_id, const vx_vec3i& voxel) override;
    void press_button_by_name(std::uint32_t vehicle_id, const vx_string& name) override;
    queued_component_action* queue_keypad_value(std::uint32_t vehicle_id, const vx_vec3i& voxel, float value,
                                                float second_value) override;
    void set_keypad_by_name(std::uint32_t vehicle_id, const vx_string& name, float value,
                            float second_value) override;
    queued_component_action* queue_tank_value(std::uint32_t vehicle_id, const vx_vec3i& voxel, float amount,
                                              std::int32_t fluid_type) override;
    void set_tank_by_name(std::uint32_t vehicle_id, const vx_string& name, float amount,
                          std::int32_t fluid_type) override;
    queued_component_action* queue_battery_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                 float charge) override;
    void set_battery_by_name(std::uint32_t vehicle_id, const vx_string& name, float charge) override;
    queued_component_action* queue_hopper_value(std::uint32_t vehicle_id, const vx_vec3i& voxel, float amount,
                                                std::int32_t resource_type) override;
    void set_hopper_by_name(std::uint32_t vehicle_id, const vx_string& name, float amount,
                            std::int32_t resource_type) override;
    queued_component_action* queue_weapon_value(std::uint32_t vehicle_id, const vx_vec3i& voxel,
                                                float ammunition) override;
    void set_weapon_by_name(std::uint32_t vehicle_id, const vx_string& name, float ammunition) override;

    // ---- environment (script_environment_operations; c_script_operators_environment.cpp)
    void spawn_explosion(const vx_mat4d& transform, float magnitude) override;
    bool spawn_tsunami(vx_network_api* peers, const vx_mat4d& transform, float magnitude) override;
    bool spawn_whirlpool(vx_network_api* peers, const vx_mat4d& transform, float magnitude) override;
    bool spawn_meteor(vx_network_api* peers, const vx_mat4d& transform, float magnitude,
                      bool large_impact) override;
    bool spawn_meteor_shower(vx_network_api* peers, const vx_mat4d& transform, float magnitude,
                             bool large_impact) override;
    bool spawn_tornado(vx_network_api* peers, const vx_mat4d& transform) override;
    bool spawn_volcano_eruption(vx_network_api* peers, const vx_mat4d& transform) override;
    void push_volcanos(lua_State* state) override;
    void set_oil_spill(lua_State* state, const vx_vec3d& position, float amount) override;
    float get_oil_spill(lua_State* state, const vx_vec3d& position) override;
    bool push_oil_deposits(lua_State* state) override;
    void get_date(std::int32_t& out_day_value, std::int32_t& out_day, std::int32_t& out_month,
                  std::int32_t& out_year) override;
    int push_weather(lua_State* state, const vx_vec3d& position) override;
    void set_weather(vx_network_api* peers, float fog, float rain, float wind) override;
    int push_time(lua_State* state) override;
    std::int32_t get_clock_rate() override;

    // ---- world (script_world_operations; c_script_operators_world.cpp)
    std::uint32_t next_map_id() override;
    void run_custom_command(const vx_string& command) override;
    void set_currency(std::int32_t amount) override;
    std::int32_t get_currency() override;
    void set_research_points(std::int32_t amount) override;
    std::int32_t get_research_points() override;
    c_pseudo_data_tile* get_tile_at(const vx_mat4d& position) override;
    vx_vec3d push_start_tile(vx_vec3d& out_position, lua_State* state) override;
    bool find_ocean_transform(const vx_mat4d& position, float min_distance, float max_distance,
                              vx_vec3d& out_position) override;
    bool find_tile_transform(const vx_mat4d& position, const vx_string& tile_file, float search_distance,
                             vx_vec3d& out_position) override;
    bool get_tile_inventory(const vx_mat4d& position, std::uint32_t& out_first_count,
                            std::uint32_t& out_second_count, float& out_first_amount,
                            float& out_second_amount) override;
    bool set_tile_inventory(const vx_mat4d& position, std::uint32_t first_count, std::uint32_t second_count,
                            float first_amount, float second_amount, vx_network_api* peers) override;
    bool is_tile_purchased(const vx_mat4d& position) override;
    float get_ocean_floor(const vx_mat4d& position) override;
    std::int32_t find_ocean_path(const vx_vec3d& start, const vx_vec3d& goal,
                                 vx_ring_array<vx_vec3d>& out_path,
                                 const vx_ring_array<vx_string>& required_tags,
                                 const vx_ring_array<vx_string>& excluded_tags) override;

    // ---- add-ons (script_addon_operations; c_script_operators_addons.cpp)
    void push_zones_with_tags(lua_State* state, const vx_string& tags) override;
    void push_all_zones(lua_State* state) override;
    void push_zones_matching(lua_State* state) override;
    bool is_in_transform_area(const vx_mat4d& position, const vx_mat4d& area, const vx_vec3& size) override;
    bool is_in_zone(const vx_string& display_name, const vx_vec3d& position, bool& out_is_inside) override;
    void push_addon_count(lua_State* state) override;
    bool push_addon_data(lua_State* state, std::uint32_t addon_index) override;
    bool push_location_data(lua_State* state, std::uint32_t addon_index,
                            std::uint32_t location_index) override;
    bool push_location_component_data(lua_State* state, std::uint32_t addon_index,
                                      std::uint32_t location_index, std::uint32_t component_index) override;
    bool spawn_addon_component(lua_State* state, const script_operator_context& context,
                               std::uint32_t addon_index, std::uint32_t location_index,
                               std::uint32_t component_index, const vx_mat4d& transform,
                               std::int32_t script_index, std::uint32_t parent_vehicle_id) override;
    bool spawn_addon_location(lua_State* state, const script_operator_context& context,
                              std::uint32_t addon_index, std::uint32_t location_index,
                              const vx_mat4d& transform, std::int32_t script_index,
                              vx_mat4d& out_transform) override;
    vx_string get_addon_path(const vx_string& folder_name, bool is_rom) override;
    std::int32_t find_addon_by_name(vx_string name) override;
    void push_addon_index_by_path(lua_State* state, vx_string path, std::int32_t path_store) override;
    std::int32_t find_location_by_name(std::uint32_t addon_index, vx_string location_name) override;
    bool spawn_named_addon_location(lua_State* state, c_application_data* application, vx_platform* platform,
                                    vx_string path, std::int32_t path_store, vx_string location_name,
                                    const vx_mat4d& transform) override;

    // ---- HTTP (script_http_operations; c_script_operators_http.cpp)
    void http_get(std::int32_t port, const vx_string& request) override;
    void dispatch_http_reply(const vx_string& callback_name, const vx_string& reply, std::int32_t port,
                             const vx_string& request) override;

    // ---- notifications (script_notification_operations; c_script_operators_notify.cpp)
    void notify_vehicle_damaged(std::uint32_t vehicle_id, const vx_vec3i& voxel, std::int32_t damage,
                                std::int32_t body_id) override;
    void notify_addon_component_spawned(vx_platform* platform, std::uint32_t spawned_id,
                                        const vx_string& display_name, std::int32_t component_kind,
                                        std::int32_t file_store, std::int32_t addon_index) override;
    void notify_character_killed(c_network_peer* owner) override;
    void notify_player_killed(std::uint64_t steam_id, std::string_view name, std::uint16_t peer_id,
                              bool is_admin, bool is_auth) override;
    void notify_forest_fire_spawned(const vx_vec3d& position, std::int32_t objective_id) override;
    void notify_forest_fire_extinguished(const vx_vec3d& position, std::int32_t objective_id) override;
    void notify_oil_spill(std::int32_t tile_x, std::int32_t tile_z, float change, float amount,
                          std::int32_t vehicle_id) override;

    // ---- seat and placement helpers (c_script_operators_seats.cpp)
    // The seat request of both: the texts of the failures, "" when one was queued. A voxel of null
    // finds the seat by name.
    vx_string seat_request(script_request_queue& requests, std::uint32_t object_id, std::uint32_t vehicle_id,
                           const vx_vec3i* voxel, const vx_string* seat_name);
    // A script's move of a live character: freed, moved with its bodies, stopped.
    void place_character(c_object_record& record, c_scene_object_character& character,
                         const vx_vec3d& position, bool teleport);

    // ---- environment helpers (c_script_operators_environment.cpp)
    // Starts the ocean's wave at the centre, tells the add-ons and every peer; true.
    bool start_script_wave(const vx_vec3d& centre, const vx_mat4d& transform, float magnitude,
                           bool whirlpool);
    [[nodiscard]] bool is_deep_water(const vx_vec3d& point) const;
    void send_meteor(const vx_vec3d& start, const vx_vec3& velocity, float size, bool large_impact);
    [[nodiscard]] c_pseudo_data_tile* volcano_tile(const volcano_record& volcano) const;

private:
    script_operations m_operations{*this, api};
};
