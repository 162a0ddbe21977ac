#pragma once
// player_reach: what one player's request may do to another player's character or to an object,
// judged on the server's own records: how far a character reaches, whether a character may be
// carried, whether a seat is taken.

#include "engine/serialise/formats/attachment_records.h"

#include <cstdint>

class c_object_record;
class c_scene;

// How far (metres, between the two records' positions) a character reaches another character or
// an object: the reach from the eye (squared 9.1 m), the eye's height above the character's
// position and one update of movement of each of the two.
inline constexpr double player_reach = 6.1;

// Whether `target` lies within player_reach of `actor`; false when either position is not finite.
[[nodiscard]] bool within_player_reach(const c_object_record& actor, const c_object_record& target);

// A player's character (char_type 0, connected or left behind).
[[nodiscard]] bool is_player_character(const c_object_record& record);

// Why `carrier` may not carry `target`, or null: a player's character is carried only while it is
// down (health at or below 0); nobody carries their own character; the target must be in reach.
[[nodiscard]] const char* carry_refusal(const c_object_record& carrier, const c_object_record& target);

// The record, other than `except`, seated at `place` (vehicle id, body index and voxel); null when
// the seat is free. Removed records hold no seat.
[[nodiscard]] const c_object_record* seat_occupant(const c_scene& world, const c_vehicle_attachment& place,
                                                   std::uint32_t except);
