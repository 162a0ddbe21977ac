#pragma once
// c_creative_spawn_requests: the creative menu's spawns and the petting of a creature.
//   34 a character, with an item of the item table in its large-item slot 10 when asked;
//   35 an animal: one large kind-0 animal (above size 10, with three young beside it) and one
//      kind-4 animal at a time;
//   36 a creature of the creature table;
//   37 a fish of the species table, relayed as event 101 to every peer;
//   100 a creature set petted with the sender's own character as its target (event 166).
// Every value is checked before anything is made: kinds within their tables, sizes finite and
// clamped to creative_spawn_size_min..max (transforms are checked by the value ranges). The
// records made by these requests are capped per kind at creative_spawn_world_limit in the world;
// every refusal is one rate-limited line naming the sender.

#include "engine/core/rate_limited_log.h"
#include "net/messages/client_to_server_requests.h"

#include <array>
#include <cstdint>
#include <vector>

class c_network_peer;
class c_network_session;
class c_object_record;
class c_scene;

inline constexpr float creative_spawn_size_min = 0.1f;
inline constexpr float creative_spawn_size_max = 20.0f;
// Characters, animals and creatures made by requests, each kind apart, alive in the world at once.
inline constexpr std::uint32_t creative_spawn_world_limit = 256;
// Animal kinds 0 to 4; fish species 0 to 42.
inline constexpr std::uint32_t creative_animal_kind_count = 5;
inline constexpr std::uint32_t creative_fish_species_count = 43;
// The inventory slot of a character's large item.
inline constexpr std::uint32_t creative_large_item_slot = 10;

class c_creative_spawn_requests
{
public:
    c_creative_spawn_requests(c_network_session& session, c_scene& scene);

    void spawn_character(const c_network_peer& sender,
                         const c_client_to_server_request_debug_spawn_character& request);
    void spawn_animal(const c_network_peer& sender,
                      const c_client_to_server_request_debug_spawn_animal& request);
    void spawn_creature(const c_network_peer& sender,
                        const c_client_to_server_request_spawn_creature& request);
    void spawn_fish(const c_network_peer& sender, const c_client_to_server_request_spawn_fish& request);
    void pet_creature(const c_network_peer& sender, const c_client_to_server_request_pet_creature& request);

    [[nodiscard]] std::uint64_t refused() const { return m_refused; }

private:
    enum e_spawn_kind : std::uint8_t
    {
        spawn_kind_character,
        spawn_kind_animal,
        spawn_kind_creature,
        spawn_kind_count,
    };

    void refuse(const c_network_peer& sender, const char* what, const char* reason);
    // Whether `count` more records of the kind fit under the world limit (ids of records gone or
    // removed are forgotten first).
    [[nodiscard]] bool room_for(e_spawn_kind kind, std::uint32_t count);
    void note_spawned(e_spawn_kind kind, const c_object_record* record);
    // Whether a live animal, or one these requests made, matches.
    template <typename Match>
    [[nodiscard]] bool animal_exists(Match&& match) const;

    c_network_session& m_session;
    c_scene& m_scene;
    rate_limited_log m_log;
    std::array<std::vector<std::uint32_t>, spawn_kind_count> m_spawned;
    std::uint64_t m_refused = 0;
};
