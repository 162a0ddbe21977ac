/*
 * Sets up a character's blends and radio link, and takes apart its ties to the rest of the world
 * before it is destroyed. The constructor points the radio link at the character's own members, so
 * a list holding that link must lose it before the character goes. release_runtime does this and
 * also lets go of rope, ladder, vehicle handles, physics bodies and seat; the destructor only
 * asserts that such ties are gone. The remaining methods are small state changes and queries used
 * while the character lives.
 */
#include "world/characters/object/c_scene_object_character.h"

#include "effects_audio/effects/c_particle_emitter.h"
#include "effects_audio/effects/c_water_effects.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/objects/world_fire_node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{

c_math_blend_value<float> make_blend(float steps, std::uint32_t mode)
{
    return c_math_blend_value<float>(0.0f, steps, mode, e_blend_kind_power);
}

} // namespace

c_scene_object_character::c_scene_object_character(c_object_record* owner, const vx_vec3d& position,
                                                   std::int32_t type)
    : c_scene_object(position, vx_string()), owner_record(owner), char_type(type),
      in_water_blend(make_blend(30.0f, e_blend_mode_out)), dive_blend(make_blend(30.0f, e_blend_mode_out)),
      eye_under_surface_blend(make_blend(60.0f, e_blend_mode_in_out)),
      crouch_blend(make_blend(30.0f, e_blend_mode_out)),
      upper_body_turn_blend(make_blend(20.0f, e_blend_mode_linear)),
      item_use_blend(make_blend(20.0f, e_blend_mode_in_out)),
      item_hold_blend(make_blend(16.0f, e_blend_mode_linear))
{
    // The remainder spreads the start values: a draw of 1234 gives 400 + 34 = 434.
    ai_control.idle_countdown = static_cast<std::uint16_t>(400 + random_next() % 400);
    radio_link.flags = link_endpoint_flag_class;
    radio_link.channel = -1;
    radio_link.range = 500.0f;
    radio_link.transmitting = 1;
    radio_link.audio_input = &radio_audio_in;
    radio_link.audio_output = &radio_audio_out;
    radio_link.composite_input = &radio_data_in;
    radio_link.composite_output = &radio_data_out;
    radio_link.strength_output = &radio_signal;
    arm_right.is_left = 0;
    arm_left.is_left = 1;
}

c_scene_object_character::~c_scene_object_character()
{
    // Members go in reverse order by themselves; what lives outside must be gone already.
    assert(render_target.object == nullptr);
    assert(capsule_body == nullptr && second_body == nullptr && third_body == nullptr);
    assert(ghost_overlap == nullptr && ghost_ground == nullptr);
    assert(ladder == nullptr && ladder_constraint == nullptr);
}

// Does nothing unless this is the ladder the character is on. It does not tell the segment, so a
// caller leaving a living ladder must call remove_occupant itself. Without a scene the constraint
// is only forgotten.
void c_scene_object_character::leave_gone_ladder(const ladder_segment& segment, vx_physics_scene* physics)
{
    if (ladder != &segment)
        return;
    ladder = nullptr;
    if (ladder_constraint != nullptr)
    {
        if (physics != nullptr)
            physics->destroy_constraint_slider(ladder_constraint);
        ladder_constraint = nullptr;
    }
}

// Treats the current transform as relative to the parent and passes on only the resulting
// position. With an unrotated parent at x = 10 and the character at x = 1, it lands at x = 11; a
// second call would add the parent's offset again.
void c_scene_object_character::on_attach_hook(vx_physics_scene& physics, const vx_mat4d& parent_transform)
{
    const vx_mat4d moved = vx_mat4d::product(parent_transform, transform);
    set_position(physics, moved.translation());
}

void c_scene_object_character::release_runtime(c_resource_manager_deferred* resources,
                                               vx_physics_scene* physics,
                                               vx_ring_array<link_endpoint*>* radio_link_list)
{
    // The link leaves the list first, so nothing reads it once the character goes.
    if (radio_link_list != nullptr)
    {
        // Runs even on a repeated call, so a list passed only later still loses the link. The
        // search stops at the first match, because erasing shifts the indices.
        for (std::uint32_t i = 0; i < radio_link_list->size(); ++i)
        {
            if (radio_link_list->at(i) == &radio_link)
            {
                radio_link_list->erase_at(i);
                break;
            }
        }
    }
    // Everything below happens once; a second call would otherwise raise the parts' release counts
    // again.
    if (m_runtime_released)
        return;
    m_runtime_released = true;
    // A carried rope lets go before the object its end hangs on goes.
    drop_carried_rope();
    for (c_character_part_mesh& part : part_meshes)
        part.release(resources);
    if (render_target.object != nullptr && render_target.manager != nullptr)
        render_target.manager->queue_destroy_object(render_target);
    if (ladder != nullptr)
    {
        // Must precede leave_gone_ladder, which nulls the ladder pointer needed for this call.
        ladder->remove_occupant(this);
        leave_gone_ladder(*ladder, physics);
    }
    else if (ladder_constraint != nullptr)
    {
        if (physics != nullptr)
            physics->destroy_constraint_slider(ladder_constraint);
        ladder_constraint = nullptr;
    }
    // The handles and the seat forget it.
    for (c_scene_vehicle_component_handle** hand : {&handle_right, &handle_left})
    {
        if (*hand != nullptr)
            (*hand)->forget_character(this);
        *hand = nullptr;
    }
    // Has to come before the body pointers are nulled below, or the scene's objects could no
    // longer be reached from here.
    if (physics != nullptr)
        destroy_physics(*physics);
    // A seat that already has another occupant is left as it is; only this character's own pointer
    // to it is dropped.
    if (seat != nullptr && seat->occupant == this)
    {
        seat->occupant = nullptr;
        seat->seated_peer_id = c_scene_vehicle_component_seat::no_peer;
        seat->seated_id = c_scene_vehicle_component_seat::no_occupant;
        seat->seat_constraint = nullptr;
    }
    seat = nullptr;
    // Without a scene the handles are only forgotten.
    capsule_body = nullptr;
    second_body = nullptr;
    third_body = nullptr;
    ghost_overlap = nullptr;
    ghost_ground = nullptr;
    bone_hit_bodies.fill(nullptr);
    ball_joint = nullptr;
    fixed_joint = nullptr;
    carry_constraint = nullptr;
    splash_effect.reset();
}

// The limits are on the squared speed, so no root is taken: a speed of 0.5 gives 0.25 and is slow,
// 1.2 gives 1.44 and is walking, 1.4 gives 1.96 and is running. In water any movement counts as
// walking, which is why that test comes before the limits.
std::int32_t c_scene_object_character::locomotion_class() const
{
    if (logic_state.speed_squared <= 0.0f)
    {
        return locomotion_still;
    }
    if (logic_state.movement_state == character_movement_in_water)
    {
        return locomotion_walking;
    }
    if (logic_state.speed_squared < 0.6f)
    {
        return locomotion_slow;
    }
    return logic_state.speed_squared > 1.75f ? locomotion_running : locomotion_walking;
}

// Both are cleared, so no difference between them is left over from the earlier motion.
void c_scene_object_character::stop_motion()
{
    velocity = {};
    previous_velocity = {};
}

// A full trail refuses the new point and keeps the old ones; false tells the caller it was not
// stored.
bool c_scene_object_character::append_trail_point(const c_trail_point& point)
{
    if (logic_state.trail.size() >= character_trail_capacity)
        return false;
    logic_state.trail.push_back(point);
    return true;
}

// Lets go first, while the held rope is still set. The action state is reset only if it was rope
// carrying, so another action in progress survives. release_runtime calls this whether or not a
// rope is held.
void c_scene_object_character::drop_carried_rope()
{
    let_go_of_rope();
    m_held_rope = nullptr;
    logic_state.rope_end_object = nullptr;
    if (action_state == rope_carrying_state)
        action_state = 0;
}
