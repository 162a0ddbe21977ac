#pragma once
// Component interaction segments on the authority: what each segment of the world layers touches
// within 0.75 m of its start, and the requests a player would send for it (press and release a
// button, work a manual door, repair), queued on the server's own outgoing queue (peer 0) so the
// request handling carries them out and tells every peer.

#include "engine/core/math/geometry.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/vehicle_tool_record.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class c_client_to_server_request;
class c_scene_vehicle_component_base;
class c_vehicle_local_container;
class c_world_layers;

using interaction_segment = c_vehicle_tool_record;

// The reach of a segment along its direction, and the squared distance beyond which a held
// component is let go.
inline constexpr double interaction_segment_reach = 0.75;
inline constexpr double interaction_release_distance_squared = 0.6625;

// What a segment touches.
struct segment_contact
{
    c_scene_vehicle_component_base* component = nullptr;
    std::uint32_t vehicle_id = 0;
    // The body's place in its vehicle's list.
    std::uint32_t body_index = 0;
    vx_vec3i voxel;
    vx_vec3d world_point;
    vx_vec3d local_point;
    // The point in the component's own space: from its voxel position, turned back by its
    // orientation; what a press asks of the component and what request 10 carries.
    vx_vec3 component_point;
};

// What the pass reaches; the scratch lists are kept between ticks.
struct interaction_segment_context
{
    c_world_layers& layers;
    c_vehicle_local_container& vehicles;
    std::function<void(vx_owned_ptr<c_client_to_server_request>)> push_request{};
};

class interaction_segment_pass
{
public:
    // The ready vehicles' world boxes of this tick, each grown by the reach.
    struct vehicle_box
    {
        std::uint32_t vehicle_id = 0;
        vx_aabbd box;
    };
    std::vector<vehicle_box> boxes;
    vx_ring_array<vehicle_voxel_hit> hits;
    vehicle_voxel_cast_scratch cast;

    // Fills `boxes` from the container's ready vehicles.
    void collect_boxes(const c_vehicle_local_container& vehicles);
};

// The nearest component the segment touches within the reach, over the vehicles of `pass.boxes`
// whose box holds the segment start; none for a segment that is not finite or touches nothing.
[[nodiscard]] std::optional<segment_contact> find_segment_contact(const interaction_segment& segment,
                                                                  interaction_segment_pass& pass,
                                                                  const c_vehicle_local_container& vehicles);

// One pass (authority only): segments their component let go leave the list; held components
// that moved away are released; each change of a segment's wanted state acts once.
void update_interaction_segments(interaction_segment_pass& pass, interaction_segment_context& context);
