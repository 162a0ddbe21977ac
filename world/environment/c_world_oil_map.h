#pragma once
// c_world_oil_map: the oil-spill map ("oil_spill", "oil_spill_state.bin"). 256 x 256 cells of
// 1000 m centred on the origin, wrapping at the edges, index x + 256 z, double-buffered: the pass
// reads the source buffer and writes the destination one chunk of 8 x 8 cells per scene tick,
// so a whole pass takes 1024 ticks. Cell of a position: floor(x / 1000 + 128), the same for z.
//
// Scripts queue requests into `pending_requests` under `lock`, which the scene tick also holds
// around the pass and the change report. The cells have a mutex of their own (`cell_lock`),
// since vehicles' tick tasks read and add oil on "vehicle_tick".

#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/serialise/vx_archive.h"
#include "vehicle/geometry/compartment_water_records.h"

#include <array>
#include <cstdint>
#include <mutex>

class c_resource_manager_deferred;
class vx_debug_drawer;

struct oil_spill_request
{
    float x = 0.0f;
    float z = 0.0f;
    float amount = 0.0f;
};

// One change of a cell: its coordinates counted from the map's centre (cell - 128), the change,
// the new amount and the source (a vehicle id, -1 for scripts and the pass).
struct oil_spill_change
{
    std::int32_t cell_x = 0;
    std::int32_t cell_z = 0;
    float change = 0.0f;
    float amount = 0.0f;
    std::int32_t source_id = -1;
};

// One buffer of the map: 256 x 256 amounts.
struct oil_map_buffer
{
    // Sizes the buffer and zeroes every cell.
    void construct();
    [[nodiscard]] bool is_built() const;

    vx_array<float> values;
};

class c_world_oil_map final : public vehicle_oil_map
{
public:
    static constexpr std::uint32_t cells_per_side = 256;
    static constexpr std::uint32_t cell_count = cells_per_side * cells_per_side;
    static constexpr std::uint32_t chunk_side = 8;
    static constexpr std::uint32_t chunk_count =
        (cells_per_side / chunk_side) * (cells_per_side / chunk_side);
    // Bytes of one buffer in the side file and in event 63.
    static constexpr std::uint32_t buffer_bytes = cell_count * 4;
    // Nothing above this height has oil under it.
    static constexpr double highest_reach = 10000.0;
    // Thicker oil than this spreads in a pass; thinner oil stays where it is.
    static constexpr float spread_threshold = 200.0f;
    // No cell holds more, so the spread never reaches infinity.
    static constexpr float cell_maximum = 1e9f;
    // At most this many changes per tick reach the callbacks; further ones still change the map.
    static constexpr std::uint32_t change_report_limit = 1024;

    // Clears both buffers, sets the pass state, makes the textures and marks them for upload.
    void build(c_resource_manager_deferred& resources);
    // Queues the destroy of the three textures.
    void release(c_resource_manager_deferred& resources);

    // The sum of the live values of the four cells (cx, cz) to (cx + 1, cz + 1); 0 above 10000 m
    // and for a position that is not finite.
    [[nodiscard]] float get_at(const vx_vec3d& position) override;
    // Adds the amount over the four cells around the position by their bilinear weights; each
    // cell stays at 0 or above (a negative amount removes oil), and each cell whose share is above
    // 0 reports a change. Nothing above 10000 m, for a position or amount that is not finite, or
    // on a map without buffers.
    void add_at(const vx_vec3d& position, float amount, std::int32_t source_id) override;
    // The same, each of the four cells becoming its share (at least 0); source -1.
    void set_at(const vx_vec3d& position, float amount);
    // The live value of a cell: the destination buffer once the pass has processed the cell's
    // chunk, else the source buffer. Indices are wrapped.
    [[nodiscard]] float cell_value(std::int64_t x, std::int64_t z);

    // Developer drawing (c_world_oil_map_debug_draw.cpp): a box of 1 m at sea level at the
    // centre of each cell holding oil.
    void draw_debug(vx_debug_drawer& drawer);

    // One chunk of the pass (under the scene's oil lock); the chunk's 8 x 8 texture patch goes
    // to the resource manager when one is given.
    void tick(c_resource_manager_deferred* resources);
    // Destroys and creates the three textures, 256 x 256 zero bytes each.
    void create_textures(c_resource_manager_deferred& resources);
    // The buffers' bytes to the textures; clears the full-upload flag.
    void upload_all(c_resource_manager_deferred& resources);
    // Moves the changes since the last call into `out` (emptied first); gives how many further
    // changes were over the report limit.
    std::uint64_t take_changes(vx_ring_array<oil_spill_change>& out);

    // The pass state (the scene child "oil_spill"; event 62), both archive modes.
    void sync_chunk_state(vx_archive& archive, vx_xml_node* node);
    // Buffer 0 then buffer 1, raw; reading fills a buffer only when all its bytes are left.
    // Amounts read that are not finite or below 0 read 0.
    void serialise_buffers(vx_binary_stream& stream);

    std::array<oil_map_buffer, 2> buffers;
    // The chunk the pass processes next (cx / 8 + (cz / 8) * 32, 0 to 1024).
    std::uint32_t chunk_index = 0;
    float pass_progress = 0.0f;
    std::int32_t data_src = 0;
    std::int32_t data_dst = 1;
    std::array<c_resource_handle, 3> textures;
    std::int32_t texture_src = 0;
    std::int32_t texture_dst = 1;
    std::int32_t texture_upl = 2;
    bool full_upload = false;
    std::mutex lock;
    vx_ring_array<oil_spill_request> pending_requests;
    // Guards the buffers, the pass state and the change list.
    std::mutex cell_lock;

private:
    // The live cell; null when the map has no buffers. Called under cell_lock.
    [[nodiscard]] float* live_cell(std::uint32_t x, std::uint32_t z);
    void change_four_cells(const vx_vec3d& position, float amount, std::int32_t source_id, bool add);
    void note_change(const oil_spill_change& change);
    void spread_chunk(std::uint32_t chunk);
    void queue_chunk_patch(c_resource_manager_deferred& resources, std::uint32_t chunk);
    void start_next_pass();
    // Puts the indices read from a save or a peer back into a usable state.
    void repair_pass_state();

    vx_ring_array<oil_spill_change> m_changes;
    std::uint64_t m_changes_over_limit = 0;
};
