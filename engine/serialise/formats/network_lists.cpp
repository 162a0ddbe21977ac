/*
 * Lays out list entries field by field, with the same statements for reading and writing, so the
 * order of the calls is the byte order on the wire. Each list routine hands the stream a callback
 * for one entry, and the stream handles the count and the loop. A pair helper ties two fields
 * together, so that a cut input cannot change just one of them.
 */
#include "engine/serialise/formats/network_lists.h"

#include <cstring>

namespace
{
// Two 4-byte values moved as one 8-byte unit: reading takes both or leaves both.
template <typename A, typename B>
void serialise_pair(vx_binary_stream& stream, A& a, B& b)
{
    // The copies below move exactly 4 bytes per field; a wider type would lose half its value
    // without this check.
    static_assert(sizeof(A) == 4 && sizeof(B) == 4);
    unsigned char bytes[8];
    std::uint64_t unit = 0;
    if (stream.is_writing())
    {
        // The first field fills bytes 0 to 3 and the second bytes 4 to 7, the same layout as
        // writing them one after the other.
        std::memcpy(bytes, &a, 4);
        std::memcpy(bytes + 4, &b, 4);
        std::memcpy(&unit, bytes, 8);
        stream.serialise_value(unit);
        return;
    }
    // Measured before the stream call, which consumes the bytes. With 7 left, neither field
    // changes, although the first alone would have fitted.
    const bool complete = stream.bytes_left() >= sizeof(unit);
    // A short input is still offered to the stream, which notes the cut and changes nothing.
    stream.serialise_value(unit);
    if (complete)
    {
        std::memcpy(bytes, &unit, 8);
        std::memcpy(&a, bytes, 4);
        std::memcpy(&b, bytes + 4, 4);
    }
}
} // namespace

void map_data_position_entry_serialise(vx_binary_stream& stream, map_data_position_entry& entry)
{
    stream.serialise_value(entry.position);
    // Checked only once the position has been taken. The reset matters when a caller passes an
    // entry that already holds data; the fields after this one have no such reset.
    if (!stream.is_writing() && stream.bytes_left() < sizeof(entry.value_a))
    {
        entry.value_a = 0;
    }
    stream.serialise_value(entry.value_a);
    stream.serialise_bool(entry.flag);
    stream.serialise_value(entry.value_b);
}

void serialise_reward_list(vx_binary_stream& stream, vx_ring_array<c_reward_entry>& list)
{
    stream.serialise_list(list,
                          [&](c_reward_entry& entry)
                          {
                              stream.serialise_string(entry.name);
                              stream.serialise_value(entry.amount);
                              stream.serialise_value(entry.type);
                          });
}

void serialise_island_position_list(vx_binary_stream& stream, vx_ring_array<c_island_position_entry>& list)
{
    stream.serialise_list(list,
                          [&](c_island_position_entry& entry)
                          {
                              serialise_pair(stream, entry.tile_x, entry.tile_z);
                              serialise_pair(stream, entry.value_a, entry.value_b);
                              stream.serialise_value(entry.value_c);
                          });
}

void serialise_vec3d_list(vx_binary_stream& stream, vx_ring_array<vx_vec3d>& list)
{
    stream.serialise_list(list, [&](vx_vec3d& entry) { stream.serialise_value(entry); });
}

void serialise_map_data_position_list(vx_binary_stream& stream, vx_ring_array<map_data_position_entry>& list)
{
    stream.serialise_list(list, [&](map_data_position_entry& entry)
                          { map_data_position_entry_serialise(stream, entry); });
}

void serialise_u64_list(vx_binary_stream& stream, vx_ring_array<std::uint64_t>& list)
{
    stream.serialise_list(list, [&](std::uint64_t& entry) { stream.serialise_value(entry); });
}

void serialise_named_value_list(vx_binary_stream& stream, vx_ring_array<c_named_value_entry>& list)
{
    stream.serialise_list(list,
                          [&](c_named_value_entry& entry)
                          {
                              stream.serialise_string(entry.name);
                              stream.serialise_value(entry.value);
                          });
}

void serialise_connected_player_list(vx_binary_stream& stream, vx_ring_array<c_connected_player_entry>& list)
{
    stream.serialise_list(list,
                          [&](c_connected_player_entry& entry)
                          {
                              // A name of 5 bytes makes an entry of 2 + (2 + 5) + 3 = 12 bytes.
                              stream.serialise_value(entry.peer_id);
                              stream.serialise_string(entry.name);
                              stream.serialise_bool(entry.is_host);
                              stream.serialise_bool(entry.is_admin);
                              stream.serialise_bool(entry.is_authorised);
                          });
}

void serialise_u32_list(vx_binary_stream& stream, vx_ring_array<std::uint32_t>& list)
{
    stream.serialise_list(list, [&](std::uint32_t& entry) { stream.serialise_value(entry); });
}
