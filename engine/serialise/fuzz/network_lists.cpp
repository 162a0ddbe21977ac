// Fuzz target: the network entry lists and the attachment records. Any input must read without
// crashing, reading out of bounds or letting a count run past the input; what was read must write
// out again and read back with the same entry counts.

#include "engine/serialise/formats/network_lists.h"
#include "cmake/fuzz_require.h"
#include "engine/serialise/formats/attachment_records.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace
{

struct network_lists
{
    vx_ring_array<c_reward_entry> rewards;
    vx_ring_array<c_island_position_entry> islands;
    vx_ring_array<vx_vec3d> points;
    vx_ring_array<map_data_position_entry> markers;
    vx_ring_array<std::uint64_t> tiles;
    vx_ring_array<c_named_value_entry> names;
    vx_ring_array<c_connected_player_entry> players;
    vx_ring_array<std::uint32_t> research;

    void serialise(vx_binary_stream& stream)
    {
        serialise_reward_list(stream, rewards);
        serialise_island_position_list(stream, islands);
        serialise_vec3d_list(stream, points);
        serialise_map_data_position_list(stream, markers);
        serialise_u64_list(stream, tiles);
        serialise_named_value_list(stream, names);
        serialise_connected_player_list(stream, players);
        serialise_u32_list(stream, research);
    }

    [[nodiscard]] std::array<std::uint32_t, 8> counts() const
    {
        return {rewards.size(), islands.size(), points.size(),  markers.size(),
                tiles.size(),   names.size(),   players.size(), research.size()};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);

    network_lists lists;
    {
        vx_binary_stream reader(input);
        lists.serialise(reader);
    }
    // Every entry takes at least 4 bytes; only the one being read when the input ran out may
    // be incomplete.
    for (std::uint32_t count : lists.counts())
    {
        fuzz_require(count <= size / 4 + 1);
    }

    std::vector<std::uint8_t> output;
    {
        vx_binary_stream writer(vx_binary_output{output});
        lists.serialise(writer);
        fuzz_require(!writer.overrun());
    }
    network_lists back;
    {
        vx_binary_stream reader{std::span<const std::uint8_t>(output)};
        back.serialise(reader);
        fuzz_require(!reader.overrun());
        fuzz_require(reader.bytes_left() == 0);
    }
    fuzz_require(back.counts() == lists.counts());

    vx_archive archive(e_archive_mode::binary, false);
    fuzz_require(archive.load_input(input));
    c_object_attachment object;
    c_vehicle_attachment vehicle;
    serialise_child_attachment_object(archive, archive.root(), "a", object);
    serialise_child_attachment_vehicle(archive, archive.root(), "b", vehicle);
    return 0;
}
