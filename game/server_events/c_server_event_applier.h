#pragma once
// apply_server_events: applies the events of one server update to this process's game, in list
// order, through the same cases on a client and on the authority's own client (peer 0). The
// cases are grouped by what they change: the session and interface (server_events_session.cpp),
// characters, players and inventory (server_events_characters.cpp), vehicles
// (server_events_vehicles.cpp), the world (server_events_world.cpp) and the environment
// (server_events_environment.cpp).
//
// Every field is outside input: on a client it comes from the server, on peer 0 many fields are
// what another client chose and the server only relayed. Each lookup is guarded and a miss
// changes nothing; floats that are not finite are taken as 0 or the event is ignored.
//
// Runs on the thread that runs the session step. The tick rate is written through its setter
// (which takes its lock); logic-to-game events and requests go through their locked queues.

#include "engine/core/math/vx_vec_types.h"
#include "game/states/c_game_state.h"
#include "net/messages/c_client_to_server_request.h"
#include "net/messages/c_server_to_client_event.h"
#include "world/characters/creature_definitions.h"
#include "world/events/event_queues.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class vx_platform;
class c_application_data;
class c_client_session;
class c_game_logic;
class c_game_state_spawning;
class c_logic_peer_session;
class c_logic_world;
class c_resource_manager_deferred;
class c_scene;
class c_scene_peer_session;
class rate_limited_log;
class weather_peer_events;
struct c_character_input_state;
struct character_input_record;
struct sound_handle;

// What the motion-state appliers report for one motion-state event (types 127 to 129).
enum class e_motion_state_result : std::uint8_t
{
    applied,
    // Not newer than the newest state already queued for its object: not appended.
    stale,
};

// Where the motion-state events go until their appliers exist.
class c_motion_state_sink
{
public:
    virtual ~c_motion_state_sink() = default;
    virtual e_motion_state_result apply_motion_state(const c_server_to_client_event& event) = 0;
};

// What the creature sound event (167) needs of its live creature: its kind (0 to 104), size,
// position and the handle the creature keeps its sound in.
struct creature_sound_target
{
    std::int32_t kind = 0;
    float size = 1.0f;
    vx_vec3d position;
    sound_handle* handle = nullptr;
};

// The sound id at a position of a creature kind's list (variant 0 to 2), -1 past the list.
using creature_sound_lookup = std::int32_t (*)(std::int32_t kind, std::int32_t variant,
                                               std::int32_t position);

// The game application state's members the events change, and the parts of the world they
// reach. Each null part makes the events that need it change nothing.
struct c_server_event_state
{
    // The requested and current game state indices.
    game_state_switch* state_switch = nullptr;
    // Sets the tick rate under its lock.
    std::function<void(std::uint32_t)> set_tick_rate;
    std::uint32_t transform_period = 10;
    logic_to_game_queue* logic_to_game_events = nullptr;
    // The outgoing request queue of this process's client.
    c_client_to_server_request_queue* requests = nullptr;

    // The simulation state's logic with its world and its view of the peers.
    c_game_logic* logic = nullptr;
    c_logic_world* logic_world = nullptr;
    c_logic_peer_session* logic_peers = nullptr;
    // The simulation state's flags: the logic's mode override, photo mode, the overlay, and the
    // player-list refresh the statistics events set.
    bool mode_override = false;
    bool photo_mode = false;
    bool overlay_shown = false;
    bool player_list_shown = false;
    bool player_list_refresh = false;
    // The pause menu's mode and chat display countdown.
    std::int32_t pause_menu_mode = 0;
    std::int32_t chat_display_countdown = 0;

    c_game_state_spawning* spawning = nullptr;
    c_scene* scene = nullptr;
    c_scene_peer_session* scene_peers = nullptr;
    // The motion-state events' appliers; applied without report when null.
    c_motion_state_sink* motion_states = nullptr;
    // Events ignored for their content: one rate-limited line each (none when null).
    rate_limited_log* log = nullptr;
    // The live creature of an object id and the creature kinds' sound lists; the creature sound
    // event is ignored while either is missing (creature objects do not exist yet).
    std::function<std::optional<creature_sound_target>(std::uint32_t object_id)> find_creature;
    creature_sound_lookup creature_sounds = &creature_sound;

    // The process's roles.
    bool is_authority = true;
    bool is_dedicated_server = true;
};

// Applies the update's events. The caller owns the update and frees it after the call. The
// list's count is read once at entry; the events are read, and only type 170 is written to.
// `weather_peers` takes the weather's override changes for the joined peers: the authority's
// session gives it (null on a client, which has no peers to send to).
void apply_server_events(c_server_event_state& state, vx_platform* platform, c_client_session& network,
                         c_resource_manager_deferred& deferred_events, c_server_to_client_event_list& events,
                         c_application_data& application, weather_peer_events* weather_peers = nullptr);

// Copies the event's input block into a character's input record member by member: the 16
// button bytes, the twelve 32-bit values (a value that is not finite becomes 0), then the mode
// byte and the four change flags.
void character_input_copy(character_input_record& target, const c_character_input_state& source);

// The mode value the logic's operations take: 3 under the logic's mode override, else the
// application's game mode.
[[nodiscard]] std::uint32_t server_event_logic_mode(const c_server_event_state& state,
                                                    const c_application_data& application);

// The event as its kind, once its type id was checked.
template <typename T>
[[nodiscard]] const T& server_event_as(const c_server_to_client_event& event)
{
    return static_cast<const T&>(event);
}

// ---- the groups; each takes the events of its types and does nothing for the others
struct server_event_context
{
    c_server_event_state& state;
    vx_platform* platform;
    c_client_session& network;
    // Where the weather's override changes go to the joined peers on the authority; null on a
    // client.
    weather_peer_events* weather_peers;
    c_resource_manager_deferred& deferred_events;
    c_application_data& application;
    // The peers a teleport of this update moved: a transform of theirs later in the same update
    // was queued by the authority before it applied the move.
    std::vector<std::uint16_t> teleported_peers{};
};

void apply_session_event(server_event_context& context, c_server_to_client_event& event);
void apply_character_event(server_event_context& context, c_server_to_client_event& event);
void apply_vehicle_event(server_event_context& context, c_server_to_client_event& event);
void apply_world_event(server_event_context& context, c_server_to_client_event& event);
// False for a stale motion state.
bool apply_environment_event(server_event_context& context, c_server_to_client_event& event);
// The sound events (158, 167), reached through the environment group.
void apply_audio_event(server_event_context& context, c_server_to_client_event& event);

// The group of a type id: 0 passed over (2, 4, 8, 88, 149, 0 and above 173).
enum class e_server_event_group : std::uint8_t
{
    passed_over,
    session,
    characters,
    vehicles,
    world,
    environment,
};
[[nodiscard]] e_server_event_group server_event_group(std::uint32_t type_id);
