#pragma once
// Entry lists carried in the binary bodies of network messages and events. Each is a stream
// list: a u16 count, then the entries; reading empties the list first, accepts counts 1 to
// 32768 and stops when the input runs out (the entry being read keeps its defaults for what
// is missing). Entry values are copied raw when enough bytes are left.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/serialise/vx_binary_stream.h"

#include <cstdint>

// One reward handed to the players: string, u32, u32 on the wire.
struct c_reward_entry
{
    vx_string name;
    std::uint32_t amount = 0;
    std::uint32_t type = 0;
};

// One island tile of the world map: 20 bytes on the wire, moved as two 8-byte units (the tile
// cell, the two map coordinates) and the sea floor height.
struct c_island_position_entry
{
    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    float value_a = 0.0f;
    float value_b = 0.0f;
    // Sea floor height; kept when the input ends before it.
    float value_c = -10.0f;
};

// One marker of a map data entry: vx_vec3d, 32-bit integer, bool, 32-bit integer (33 bytes).
struct map_data_position_entry
{
    vx_vec3d position;
    std::int32_t value_a = 0;
    bool flag = false;
    std::int32_t value_b = 0;
};

// A name with a value (a component name and its count): string, u32.
struct c_named_value_entry
{
    vx_string name;
    std::uint32_t value = 0;
};

// One connected player as announced to a joining client: u16, string, three bools.
struct c_connected_player_entry
{
    std::uint16_t peer_id = 0;
    vx_string name;
    bool is_host = false;
    bool is_admin = false;
    bool is_authorised = false;
};

// Position (24 bytes when 24 are left), first integer (reading with fewer than 4 bytes left
// gives 0), the bool, second integer (4 bytes when 4 are left, else unchanged).
void map_data_position_entry_serialise(vx_binary_stream& stream, map_data_position_entry& entry);

void serialise_reward_list(vx_binary_stream& stream, vx_ring_array<c_reward_entry>& list);
void serialise_island_position_list(vx_binary_stream& stream, vx_ring_array<c_island_position_entry>& list);
void serialise_vec3d_list(vx_binary_stream& stream, vx_ring_array<vx_vec3d>& list);
void serialise_map_data_position_list(vx_binary_stream& stream, vx_ring_array<map_data_position_entry>& list);
void serialise_u64_list(vx_binary_stream& stream, vx_ring_array<std::uint64_t>& list);
void serialise_named_value_list(vx_binary_stream& stream, vx_ring_array<c_named_value_entry>& list);
void serialise_connected_player_list(vx_binary_stream& stream, vx_ring_array<c_connected_player_entry>& list);
void serialise_u32_list(vx_binary_stream& stream, vx_ring_array<std::uint32_t>& list);
