#pragma once
// tread_link_placement: where the links of a body's tread loops sit. Eight links make one turn
// around a wheel of wrap radius R = L * 0.5 / tan(pi / 8), L the lead wheel's link length; the
// running phase starts from the lead wheel's angle (the other way for a reversed wheel) and is
// carried around the loop: along each vertex's wrap arc, then along the straight run to the next
// vertex. Transforms are in the body's physics frame (body metres about the centre of mass).
// GL-free: the drawing and the debug overlay both place links through it.

#include "engine/core/math/vx_mat_types.h"

#include <cstdint>
#include <functional>

class c_scene_vehicle_body;
class c_vehicle_tread_loop;
class c_resource_mesh;

struct tread_link_placement
{
    vx_mat4d transform;
    // Counted from 0 around the loop.
    std::uint32_t index = 0;
    // Placed on a vertex's wrap arc (else on a straight run).
    bool on_arc = false;
};

// The loop's lead wheel's link length L, its axis offset and its angle; false (nothing placed)
// without a lead wheel or definition, or with a length, offset or angle that is not finite or a
// length not above 0.
struct tread_link_lead
{
    float link_length = 0.0f;
    float axis_offset = 0.0f;
    float angle = 0.0f;
    bool reversed = false;
    const c_resource_mesh* mesh = nullptr;
};
[[nodiscard]] bool tread_link_lead_of(const c_vehicle_tread_loop& loop, tread_link_lead& lead);

// Calls `place` for every link of the loop, at most the loop's `link_count_plus_8`; nothing for a
// loop with unequal lists or a lead that does not hold.
void place_tread_links(const c_vehicle_tread_loop& loop, const tread_link_lead& lead,
                       const std::function<void(const tread_link_placement&)>& place);

// The body's world transform moved to its centre of mass: the frame the links are placed in.
[[nodiscard]] vx_mat4d tread_physics_frame(const c_scene_vehicle_body& body, const vx_mat4d& body_transform);
