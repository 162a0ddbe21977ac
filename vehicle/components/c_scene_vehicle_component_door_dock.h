#pragma once
// c_scene_vehicle_component_door_dock: the docking door (type 29): a hinged door that also docks
// its vehicle to another vehicle's docking door of the same definition. While it attracts, the
// coupling search gives it the other door's anchor and four alignment points and `post_tick`
// pulls toward them (on the authority, without power). Docked, the pair is held by a fixed
// constraint on every process, their openings are linked so water passes while both stand open,
// and on/off, number, composite and electric power pass across.
//
// Record, after the extended base's keys:
//   run-time  children "input_bool", "input_attract", "output_connect", "input_data_bool",
//             "output_data_bool", "input_data_float", "output_data_float", "input_electric";
//             attributes "is_on", "is_attract"
//   physics   child "door_physics", only with a leaf

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/coupling_pull.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <array>
#include <cstdint>

class vx_physics_scene;
class vx_physics_scene_object;

// The own alignment points `post_tick` pulls, in voxel units of component space about the anchor:
// the same points the coupling search gives the partner.
inline constexpr std::array<vx_vec3, 4> door_dock_align_offsets{
    vx_vec3{0.0f, 1.0f, 0.0f}, vx_vec3{1.0f, 0.0f, 0.0f}, vx_vec3{0.0f, -1.0f, 0.0f},
    vx_vec3{-1.0f, 0.0f, 0.0f}};

class c_scene_vehicle_component_door_dock : public c_scene_vehicle_component_door
{
public:
    ~c_scene_vehicle_component_door_dock() override;

    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::door_dock};
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void post_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;

    // Docks the pair (this door first): linked openings, the snapped fixed constraint on every
    // process (given a scene and both bodies). A quarter-turn docking of a non-square opening is
    // refused and leaves both doors as they were.
    void attach(vx_physics_scene* scene, vx_physics_scene_object* body_object, const vx_vec3& body_offset,
                c_scene_vehicle_component_door_dock& other, vx_physics_scene_object* other_body_object,
                const vx_vec3& other_offset);
    // Undocks both: outputs cleared, the constraint destroyed, links and openings unlinked.
    void detach(vx_physics_scene* scene);
    // The snapped rotation R of the partner's frame, or false when the docking is refused.
    [[nodiscard]] bool snapped_rotation(const c_scene_vehicle_component_door_dock& other,
                                        const vx_mat3& own_world, const vx_mat3& other_world,
                                        vx_mat3& rotation) const;
    // The anchor in body metres about the body's centre of mass.
    [[nodiscard]] vx_vec3 anchor_in_body(const vx_vec3& body_offset) const;
    // The hinge angle over a quarter turn; 0 without a hinge.
    [[nodiscard]] float hinged_open_fraction() const;

    vx_physics_constraint* hinge = nullptr;
    c_scene_vehicle_component_door_dock* partner = nullptr;
    vx_physics_constraint* dock_constraint = nullptr;
    c_vehicle_logic_slot_input_bool input_attract;
    c_vehicle_logic_slot_output_bool output_connect;
    c_vehicle_logic_slot_input_bool input_data_bool;
    c_vehicle_logic_slot_output_bool output_data_bool;
    c_vehicle_logic_slot_input_f32 input_data_float;
    c_vehicle_logic_slot_output_f32 output_data_float;
    c_vehicle_logic_slot_input_composite input_composite;
    c_vehicle_logic_slot_output_composite output_composite;
    bool is_attract = false;
    // Written by the coupling search each tick.
    vx_vec3d world_anchor;
    vx_vec3d world_centre;
    // Filled by the coupling search each tick; emptied by `post_tick`.
    vx_ring_array<coupling_pull> attract_points;
    vx_ring_array<coupling_pull> align_points;
};

static_assert(component_types_nest<c_scene_vehicle_component_door_dock, c_scene_vehicle_component_door>);

inline c_scene_vehicle_component_door_dock* c_scene_vehicle_component_base::as_door_dock()
{
    return component_cast<c_scene_vehicle_component_door_dock>(this);
}
