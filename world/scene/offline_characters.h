#pragma once
// offline_characters: the characters of players who are not connected, kept for their return, are
// bounded. Over the limit the oldest to have lost its player goes first (those loaded with the
// world, which lost theirs before, in record order), passing over those that hold something of
// value (an item beyond the starting kit, or a place on a vehicle) while others remain.

#include "world/scene/c_scene_streaming.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class c_object_record;
class c_scene;

struct offline_character_despawn
{
    std::uint32_t object_id = 0;
    std::uint64_t player_id = 0;
    // It held something of value: nothing without value was left to despawn.
    bool held_value = false;
};

// A player's character (char_type 0) whose player is not connected, not removed.
[[nodiscard]] bool is_offline_character(const c_object_record& record);
// An item other than the starting kit's in a slot 0 to 9, or an attachment to a vehicle.
[[nodiscard]] bool offline_character_holds_value(const c_object_record& record);

// The console line of one despawn over `limit`.
[[nodiscard]] std::string offline_despawn_line(const offline_character_despawn& gone, std::uint32_t limit);

// Whether the record's live character stands on the ground, free (not limp, carried or attached),
// and moved less than 2 cm since the last rest check.
[[nodiscard]] bool offline_character_stood_still(const c_object_record& record);

// Offline characters sleep, checked once a second, while no observer (a player's character or a
// no-sleep vehicle) is within the streaming's unload distance, or once they stood still over three
// checks: they are not simulated and have no bodies, so a crowd of them left at one spot costs the
// physics nothing. One asleep for want of observers wakes once one comes within the load distance;
// one that stood still sleeps on, observed or not, until its player returns. While players are
// connected, one that stood still first waits for a sync of its resting place (it is made the
// paced sync's next object): asleep it is synced no more. Gives how many changed.
std::uint32_t rest_offline_characters(c_scene& scene, std::span<const streaming_peer> peers);

// Despawns offline characters (detached and marked removed) until at most `limit` are left; gives
// what went, in despawn order.
std::vector<offline_character_despawn> bound_offline_characters(c_scene& scene, std::uint32_t limit);
