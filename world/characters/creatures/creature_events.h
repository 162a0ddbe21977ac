#pragma once
// The creature's events to every joined peer of the host (its own peer 0 included): its state
// (166), a sound (167), a drag starting or ending (106) and the damage of a bite (99); and the
// peers' application of 166.

#include "engine/core/vx_owned_ptr.h"

#include <cstddef>
#include <cstdint>

class c_scene_object_creature;
class c_server_to_client_event;
class c_server_to_client_event_sync_creature_state;

// Sound kinds of 167.
inline constexpr std::uint8_t creature_sound_kind_idle = 0;
inline constexpr std::uint8_t creature_sound_kind_alarm = 1;
inline constexpr std::uint8_t creature_sound_kind_hurt = 2;

// The most bytes of values an event is made from.
inline constexpr std::size_t creature_event_values_most = 64;

class creature_peer_events
{
public:
    // Appends one event made by `make` from `values` (`size` bytes, at most
    // creature_event_values_most) to this tick's update of every joined peer.
    using maker = vx_owned_ptr<c_server_to_client_event> (*)(const void* values);
    virtual void to_every_peer(maker make, const void* values, std::size_t size) = 0;

protected:
    ~creature_peer_events() = default;
};

void creature_send_state(creature_peer_events& peers, const c_scene_object_creature& creature);
void creature_send_sound(creature_peer_events& peers, std::uint32_t object_id, std::uint8_t kind,
                         std::uint8_t variant);
void creature_send_dragging(creature_peer_events& peers, std::uint32_t object_id, std::uint32_t target_id,
                            bool on);
void creature_send_damage(creature_peer_events& peers, std::uint32_t target_id, float amount);

// 166 on a peer: state and previous_state both the received state (dropped outside 0 to 10), the
// timers, seed and ids copied, the move target only when finite. False when the state was dropped.
bool creature_apply_state(c_scene_object_creature& creature,
                          const c_server_to_client_event_sync_creature_state& e);
