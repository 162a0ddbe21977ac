#pragma once
// A body's chunk pieces as the renderer draws them: the geometry of one buffer part of every
// piece of the block set (or the damage set), in chunk order. Client only.

#include <cstdint>
#include <vector>

class c_scene_vehicle_body;
class vx_resource_geometry;

// One piece's geometry with the body-metre box of its first part.
struct vehicle_body_piece_draw
{
    const vx_resource_geometry* geometry = nullptr;
};

// The part's geometry of every piece of the body's block chunks (damage chunks with `damage`)
// whose render object has its resource; pieces without that part are left out.
void vehicle_body_collect_pieces(const c_scene_vehicle_body& body, std::uint32_t part, bool damage,
                                 std::vector<vehicle_body_piece_draw>& out);
