#pragma once
// c_scene_vehicle_component_friction_block: a pad that grips what it rests on (type 55). A short
// ray along the pad's up axis finds the object under it; the first tick only takes a grip point
// on that object, later ticks tie the body to it with a spring (offset at most 0.2 m) and a
// damper, equal and opposite on both (authority only). Dragged further, the grip point slides
// along and the pad scrapes. No ports, no sub-body.
//
// Record, after the extended base's keys:
//   configuration  "grip_factor" (1; non-finite reads the default, clamped to 0.01..1)

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/physics/vx_physics_query.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

#include <cstdint>
#include <memory>

class vx_physics_scene_object;
class vehicle_particle_emitter;

class c_scene_vehicle_component_friction_block : public c_scene_vehicle_component_extended_base
{
public:
    // Ray filter.
    static constexpr std::int32_t ray_group = 127;
    static constexpr std::int32_t ray_mask = 255;
    static constexpr float ray_length = 0.25f;
    // Longest spring offset; a longer drag moves the grip point.
    static constexpr float max_offset = 0.2f;
    // Stretch above which the pad scrapes.
    static constexpr float scrape_stretch = 0.1f;
    // Particle definition of the scrape ("tyre_smoke.xml").
    static constexpr std::int32_t scrape_kind = 6;
    // The float just above 7.5 (0x40F00001).
    static constexpr float impulse_limit = 7.5000005f;

    c_scene_vehicle_component_friction_block();
    ~c_scene_vehicle_component_friction_block() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::friction_block};
    [[nodiscard]] bool query_definition_flag() const override { return true; }
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    // Empties the port lists.
    void register_ports() override;

    vx_physics_scene_object* grip_object = nullptr;
    // In the gripped object's local space.
    vx_vec3d grip_point;
    vx_shared_ptr<vx_vec3> last_impulse;
    float grip_factor = 1.0f;
    std::shared_ptr<vehicle_particle_emitter> scrape_emitter;
    // Set by the body at build: impulses only on the authority.
    bool physics_authority = true;

private:
    // The ray's filter; `pad` is the block. Refused objects are never tested against the ray.
    static bool friction_block_grips(const vx_physics_scene_object* object, const void* pad);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_friction_block, c_scene_vehicle_component_extended_base>);
