#pragma once
// c_application_data: the state that outlives the game states and the world. The dedicated
// server fills only the running values it copies from the configuration (save name, seed,
// playlists, physics timestep, wildlife, fish spawn rate); the client preference and graphics
// records keep their construction values.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/root/vx_platform.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "settings/addon_spawn_caps.h"
#include "settings/c_persistent_data_graphics.h"
#include "settings/c_server_config.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

class vx_network_api;
class vx_http_queue;

// An owned object of a type this folder only names; whoever builds it hands over its destroy
// function with it.
template <typename T>
using c_application_slot = std::unique_ptr<T, void (*)(T*)>;

// Hotbars of the vehicle editor (component definition names) and of the microcontroller editor
// (node numbers as decimal text).
struct c_editor_hotbars
{
    std::array<std::uint8_t, 6> switches{0, 1, 1, 1, 1, 1};
    vx_ring_array<vx_string> recent;
    std::array<vx_string, 10> component_hotbar{"01_block", "02_wedge", "03_pyramid", "04_invpyramid"};
    std::array<vx_string, 10> logic_hotbar{"7", "8", "2", "3"};
};

// Client preferences, and three simulation values the server takes from its configuration.
struct c_client_preferences
{
    std::uint32_t first_value = 0;
    std::array<std::uint8_t, 4> first_switches{0, 0, 1, 1};
    // Mode handed to the logic tick; 3 while the simulation's mode override is set.
    std::uint32_t game_mode = 1;
    // The second is tested by the chat-overlay rule of the event application.
    std::array<std::uint8_t, 4> second_switches{1, 0, 0, 0};
    std::uint8_t further_switch = 0;
    // In the order of the set-audio-volumes event.
    std::array<float, 5> volumes{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::uint8_t display_switch = 1;
    float display_value_a = 0.2f;
    float display_value_b = 1.0f;
    std::array<std::uint32_t, 3> view_values{70, 70, 70};
    // Physics steps per second: 60, 120 or 180; 0 for the default.
    float physics_timestep = 0.0f;
    bool wildlife_enabled = true;
    // 0 to 3.
    std::uint32_t fish_spawn_rate = 2;
    std::uint32_t further_value = 5;
    std::array<vx_string, 2> texts;
    // Mouse look: bit 0 inverts x, bit 1 inverts y; the sensitivity (0 to 1) and the factor of
    // the horizontal movement.
    std::uint32_t mouse_invert_bits = 0;
    float mouse_sensitivity = 0.1f;
    float mouse_horizontal_factor = 1.0f;
    c_editor_hotbars editor_hotbars;
    std::uint32_t editor_value = 0;
    // The player's default look.
    c_character_visual_data character_look = c_character_visual_data::construct_player_default();
    std::array<std::uint8_t, 8> further_bytes{};
    vx_string last_text;
    std::uint32_t last_value = 1;
};

// Closes the benchmark report's file.
struct benchmark_file_closer
{
    void operator()(std::FILE* file) const
    {
        if (file != nullptr)
            std::fclose(file);
    }
};
using benchmark_file_handle = std::unique_ptr<std::FILE, benchmark_file_closer>;

// What a benchmark report records beside the graphics settings.
struct c_benchmark_settings
{
    // 0x4 vehicle foam.
    std::uint32_t settings_flags = 0;
    // Degrees.
    std::uint32_t fov_first_person = 90;
    std::uint32_t fov_first_person_vehicle = 90;
    std::uint32_t fov_third_person = 90;
};

// Offline characters kept beyond the player slots when the configuration names no number.
inline constexpr std::uint32_t offline_character_spare = 64;
// The caps the configuration gives, each 0 taking its default.
[[nodiscard]] addon_spawn_caps addon_spawn_caps_of(const c_server_config& config);

class c_application_data final : public vx_application_data
{
public:
    c_application_data() = default;
    ~c_application_data() override;

    // Set to 1, with leave_value, when the local player leaves the running game.
    std::uint32_t leave_request = 0;

    // Copies the configuration's running values; the playlists are appended.
    void take_running_values(const c_server_config& config);

    // The join-request callback's handler (client only; the dedicated server registers none).
    // A connect text "+connect <player id>" stores the id (read as strtoull does, 0 when there are
    // no digits) in join_target and sets join_requested; any other text changes nothing.
    void on_join_request(std::string_view connect_text, std::uint64_t& join_target);

    // The application's own HTTP requests; built by the platform start-up. The add-on scripts'
    // requests are the world's (its script list).
    c_application_slot<vx_http_queue> http_queue{nullptr, nullptr};
    std::array<std::uint8_t, 4> view_flags{};
    c_client_preferences preferences;
    c_persistent_data_graphics::data graphics;
    vx_string save_name;
    // The save the pause menu offers to resume, as the logic last named it.
    vx_string resume_save_name;
    // The HUD's clock panel is shown (a client setting).
    std::uint8_t clock_shown = 1;
    std::uint32_t seed = 0;
    // Threads of the "vehicle_tick" pool; 0: the hardware threads less two, at least one.
    std::uint32_t vehicle_tick_threads = 0;
    // Per-vehicle caps of wheels, connectors and rope hooks or winches; 0: the built-in caps.
    std::uint32_t vehicle_wheel_cap = 0;
    std::uint32_t vehicle_connector_cap = 0;
    std::uint32_t vehicle_rope_cap = 0;
    // The microcontroller scripts' HTTP port range and time budget (ms per tick).
    std::uint32_t microcontroller_http_port_first = 0;
    std::uint32_t microcontroller_http_port_last = 0;
    std::uint32_t microcontroller_script_budget_ms = 5;
    // The add-on scripts' time budget (ms per tick, all add-ons together) and the least time between
    // two saves asked for by scripts (0: no limit).
    std::uint32_t addon_script_budget_ms = 8;
    std::uint32_t script_save_interval_s = 60;
    // Characters of players who are not connected that the world keeps, the oldest going first.
    std::uint32_t offline_character_limit = offline_character_spare + 32;
    // What add-ons may keep in the world, each and together.
    addon_spawn_caps spawn_caps;
    // "+safe": the add-ons' scripts are kept (with their saved data) but never run, so that an
    // admin can clean a world whose add-ons stall it.
    bool addons_paused = false;
    // The microcontroller caps and the logic share (c_server_config).
    std::uint32_t microcontroller_block_limit = 16384;
    std::uint32_t vehicle_microcontroller_block_limit = 32768;
    std::uint32_t vehicle_logic_tick_share = 8192;
    std::uint32_t vehicle_tick_share = 4096;
    // The add-on scripts' HTTP port range; a first of 0 or a first above the last turns it off.
    std::uint32_t addon_http_port_first = 1024;
    std::uint32_t addon_http_port_last = 65535;
    std::array<std::uint8_t, 3> mode_flags{};
    bool join_requested = false;
    bool connection_failed = false;
    std::array<std::uint8_t, 2> further_flags{};
    bool benchmark_mode = false;
    // The open benchmark report (closed when the next one starts) and the benchmark save's name.
    benchmark_file_handle benchmark_file;
    vx_string benchmark_name;
    // The machine as the client found it at start; empty on the server.
    vx_string os_text;
    vx_string cpu_text;
    vx_string gpu_vendor_text;
    vx_string gpu_text;
    vx_string gl_version_text;
    std::uint32_t ram_mb = 0;
    c_benchmark_settings benchmark_settings;
    // A mission is being tested from the mission editor; never on the server.
    bool mission_test = false;
    vx_ring_array<c_server_playlist> playlists;
    vx_string status_text;
    // The network thread, transport, session and peers; built by the server's start-up.
    c_application_slot<vx_network_api> network{nullptr, nullptr};
    std::uint32_t leave_value = 0;
    std::uint8_t leave_flag = 1;
    std::array<vx_string, 5> system_texts;
};

// The player id of a connect text, or nothing when it does not begin with "+connect ".
[[nodiscard]] std::optional<std::uint64_t> parse_join_request(std::string_view connect_text);
