// c_world_layers::sync: the saved lists of the world layers ("env_data"; event 62).
#include "engine/core/rate_limited_log.h"
#include "engine/serialise/formats/world_layer_lists.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "world/environment/c_world_layers.h"

#include <string>

namespace
{

void note_cut(const char* list, std::uint32_t limit)
{
    world_layers_log().write("layer_caps", std::string("world layers: the saved ") + list +
                                               " list is cut at " + std::to_string(limit) + " entries");
}

// Reads a list into `read` and keeps at most `limit` entries.
template <typename T>
void read_capped(vx_ring_array<T>& read, std::uint32_t limit, const char* name)
{
    // Returning early keeps the log quiet for lists within their limit; a list of exactly the
    // limit is not cut.
    if (read.size() <= limit)
        return;
    // Entries go from the end, so the earliest in the saved order survive.
    while (read.size() > limit)
        read.pop_back();
    note_cut(name, limit);
}

// Cuts without a log entry. It shortens the list it is given, so sync hands it a copy and the live
// list stays whole.
template <typename T>
void write_capped(vx_ring_array<T>& list, std::uint32_t limit)
{
    while (list.size() > limit)
        list.pop_back();
}

} // namespace

// Writing and reading must call the four list serialisers in the same order: meteors, fallout,
// oil, drill rods. Both directions go through plain value lists, since the live lists hold index
// items and owning handles.
void c_world_layers::sync(vx_archive& archive, vx_xml_node* node)
{
    if (archive.is_writing())
    {
        // Plain copies of the lists, never longer than their caps.
        vx_ring_array<meteor_record> meteor_copy = meteors;
        write_capped(meteor_copy, meteor_limit);
        vx_ring_array<fallout_point> fallout;
        for (contamination_index::item* item : contamination)
        {
            // Empty entries are skipped without using up the limit, so the saved list has no gaps.
            if (item != nullptr && item->data && fallout.size() < fallout_limit)
                fallout.push_back(*item->data);
        }
        vx_ring_array<oil_deposit> oil;
        for (const vx_owned_ptr<oil_deposit>& deposit : oil_deposits)
        {
            if (deposit && oil.size() < oil_deposit_limit)
                oil.push_back(*deposit);
        }
        vx_ring_array<c_drill_rod_state> rods;
        for (const vx_shared_ptr<drill_rod_data>& rod : drill_rods)
        {
            // The rod's state is copied into a plain record, so serialising does not touch the
            // shared data other holders may use.
            if (rod && rods.size() < drill_rod_limit)
                rods.emplace_back().copy(*rod);
        }
        serialise_meteor_list(archive, node, meteor_copy);
        serialise_fallout_list(archive, node, fallout);
        serialise_oil_list(archive, node, oil);
        serialise_drill_rod_list(archive, node, rods);
        return;
    }

    // A load replaces the saved lists. Without this, fallout, oil deposits and drill rods would be
    // added to those already present, as they are inserted one by one below.
    clear_saved_lists();
    vx_ring_array<meteor_record> meteor_read;
    vx_ring_array<fallout_point> fallout;
    vx_ring_array<oil_deposit> oil;
    vx_ring_array<c_drill_rod_state> rods;
    serialise_meteor_list(archive, node, meteor_read);
    serialise_fallout_list(archive, node, fallout);
    serialise_oil_list(archive, node, oil);
    serialise_drill_rod_list(archive, node, rods);
    // The caps are applied before anything enters the live lists, as the insert loops below do no
    // counting of their own.
    read_capped(meteor_read, meteor_limit, "meteor");
    read_capped(fallout, fallout_limit, "fallout");
    read_capped(oil, oil_deposit_limit, "oil deposit");
    read_capped(rods, drill_rod_limit, "drill rod");
    meteors = std::move(meteor_read);
    // Fallout goes through the same insert as add_contamination instead of a plain assignment,
    // because each point belongs to both the list and the spatial index.
    for (const fallout_point& point : fallout)
        insert_fallout(point);
    for (const oil_deposit& deposit : oil)
        insert_oil_deposit(deposit);
    // Each rod gets a fresh shared record held by the list alone. That is enough to keep it: tick
    // removes rods by their destroy flag, not by their handle count.
    for (const c_drill_rod_state& rod : rods)
    {
        vx_shared_ptr<drill_rod_data> record = vx_make_shared<drill_rod_data>();
        record->copy(rod);
        drill_rods.push_back(std::move(record));
    }
}
