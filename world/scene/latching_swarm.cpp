/*
 * Steers a swarm of flyers that home on a target, latch onto owned physics objects ahead of them
 * and then pull those objects upwards. A step may spawn a flyer, then goes through them all: a
 * latched one rides its object and pulls, a free one moves and casts a ray along its velocity.
 * Flyers refer to objects through counted slot handles instead of pointers, so a destroyed object
 * looks up as null and its flyers go free on their next step.
 */
#include "world/scene/latching_swarm.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float swarm_two_pi = 6.2831855f;

float random_angle()
{
    return static_cast<float>(random_next()) / 32767.0f * swarm_two_pi;
}

// Rotation about y by -a, as columns (cos, 0, -sin), (0, 1, 0), (sin, 0, cos) of -a.
vx_mat3 heading_rotation(float a)
{
    // For a quarter turn c is 0 and s is -1, so local x maps to (0, 0, 1) and local z to (-1, 0,
    // 0).
    const float c = std::cos(-a);
    const float s = std::sin(-a);
    vx_mat3 r;
    r.set_column(0, {c, 0.0f, -s});
    r.set_column(1, {0.0f, 1.0f, 0.0f});
    r.set_column(2, {s, 0.0f, c});
    return r;
}

vx_mat4d latch_transform(const vx_physics_ray_hit& hit)
{
    const vx_vec3& n = hit.normal;
    // Horizontal and at right angles to the normal: a normal of (1, 0, 0) gives the axis (0, 0,
    // -1) and a quarter turn, while (0, 1, 0) gives an angle of 0 and no tilt.
    vx_vec3 axis(n.z, 0.0f, -n.x);
    // Straight up or down the axis has no length: normalising it gives x.
    axis.normalise();
    // Rounding can leave n.y just beyond 1, where acos would return NaN and spoil the whole
    // transform; hence the clamp.
    const vx_mat3 tilt = vx_mat3_from_axis_angle(-std::acos(std::clamp(n.y, -1.0f, 1.0f)), axis);
    const vx_mat3 spin = vx_mat3_rotation_y(random_angle());
    vx_mat4d latch;
    // The spin acts first, about the flyer's own y, so it varies the facing without changing the
    // tilt.
    latch.set_rotation(tilt * spin);
    latch.set_translation(hit.point);
    return latch;
}

} // namespace

// The objects flyers hold: one slot per object, with the number of flyers on it. A slot's
// object is forgotten when it is destroyed; the slot is reused once no flyer refers to it.
class latching_swarm::latch_table
{
public:
    // Objects may outlive the table, and their callbacks hold its address, so each one still
    // registered must be withdrawn.
    ~latch_table()
    {
        for (slot_record& slot : m_slots)
        {
            if (slot.object != nullptr)
            {
                slot.object->remove_destroy_callback(this, &latch_table::on_destroyed);
            }
        }
    }

    // One pass looks for the object's slot and remembers the first free one. Handles number slots
    // from 1, so 0 can mean that none was found. The destroy callback is registered only for an
    // object's first flyer; later ones just raise the count.
    swarm_latch_handle acquire(vx_physics_scene_object& object)
    {
        std::uint32_t free_slot = 0;
        for (std::uint32_t i = 0; i < m_slots.size(); ++i)
        {
            slot_record& slot = m_slots.at(i);
            if (slot.object == &object)
            {
                ++slot.users;
                return {i + 1, slot.generation};
            }
            if (slot.users == 0 && free_slot == 0)
            {
                free_slot = i + 1;
            }
        }
        if (free_slot == 0)
        {
            m_slots.push_back({});
            free_slot = m_slots.size();
        }
        slot_record& slot = m_slots.at(free_slot - 1);
        slot.object = &object;
        slot.users = 1;
        object.add_destroy_callback(this, &latch_table::on_destroyed);
        return {free_slot, slot.generation};
    }

    void release(swarm_latch_handle handle)
    {
        slot_record* slot = find(handle);
        // The count drops inside this condition. find refuses slots without users, so it cannot
        // wrap below 0.
        if (slot == nullptr || --slot->users != 0)
        {
            return;
        }
        if (slot->object != nullptr)
        {
            slot->object->remove_destroy_callback(this, &latch_table::on_destroyed);
            slot->object = nullptr;
        }
        // Makes old handles to the slot stale: after {1, 0} is released by its last user, the next
        // holder gets {1, 1} and {1, 0} finds nothing.
        ++slot->generation;
    }

    [[nodiscard]] vx_physics_scene_object* lookup(swarm_latch_handle handle) const
    {
        const slot_record* slot = const_cast<latch_table*>(this)->find(handle);
        return slot == nullptr ? nullptr : slot->object;
    }

private:
    struct slot_record
    {
        vx_physics_scene_object* object = nullptr;
        std::uint32_t generation = 0;
        std::uint32_t users = 0;
    };

    slot_record* find(swarm_latch_handle handle)
    {
        if (!handle.is_set() || handle.slot > m_slots.size())
        {
            return nullptr;
        }
        slot_record& slot = m_slots.at(handle.slot - 1);
        return slot.generation == handle.generation && slot.users != 0 ? &slot : nullptr;
    }

    static void on_destroyed(void* user, vx_physics_scene&, vx_physics_scene_object& object)
    {
        for (slot_record& slot : static_cast<latch_table*>(user)->m_slots)
        {
            if (slot.object == &object)
            {
                // Users and generation stay, so the flyers' handles remain valid, look up as null
                // and can still be released one by one.
                slot.object = nullptr;
            }
        }
    }

    vx_ring_array<slot_record> m_slots;
};

// The table lives on the heap, so moving the swarm keeps the address that the destroy callbacks
// hold.
latching_swarm::latching_swarm() : m_latches(std::make_unique<latch_table>()) {}
latching_swarm::~latching_swarm() = default;
latching_swarm::latching_swarm(latching_swarm&&) noexcept = default;
latching_swarm& latching_swarm::operator=(latching_swarm&&) noexcept = default;

vx_physics_scene_object* latching_swarm::latched_object(const swarm_flyer& flyer) const
{
    return flyer.latched != 0 && m_latches ? m_latches->lookup(flyer.object) : nullptr;
}

void latching_swarm::step(vx_physics_scene& physics, const vx_vec3d& target, const owner_id_fn& owner_id)
{
    // The comparison is strict: counting from 0 with an interval of 10, the eleventh step spawns.
    // The new flyer already moves in that step.
    if (++spawn_counter > spawn_interval)
    {
        spawn_counter = 0;
        spawn(target);
    }
    for (swarm_flyer& flyer : flyers)
    {
        // Wraps at 16 bits: eight steps of 8192 make 65536, which returns the phase to its start.
        flyer.phase = static_cast<std::uint16_t>(flyer.phase + 8192);
        if (flyer.latched != 0)
        {
            vx_physics_scene_object* object = latched_object(flyer);
            if (object != nullptr)
            {
                pull(physics, flyer, *object);
                continue;
            }
            // Its object is gone: free again from where it was.
            release(flyer);
        }
        move_free(physics, flyer, target, owner_id);
    }
}

void latching_swarm::spawn(const vx_vec3d& target)
{
    const float theta = random_angle();
    swarm_flyer flyer;
    flyer.transform.set_translation({target.x + spawn_distance * std::sin(theta), target.y - spawn_depth,
                                     target.z + spawn_distance * std::cos(theta)});
    flyers.push_back(flyer);
}

void latching_swarm::pull(vx_physics_scene& physics, swarm_flyer& flyer, vx_physics_scene_object& object)
{
    flyer.transform = object.get_transform() * flyer.relative_transform;
    // Subtracted in double and narrowed to float afterwards, so the offset stays precise far from
    // the world origin.
    const vx_vec3d offset = flyer.transform.translation() - object.get_transform().translation();
    physics.apply_impulse(
        &object, {0.0f, pull_force, 0.0f},
        {static_cast<float>(offset.x), static_cast<float>(offset.y), static_cast<float>(offset.z)}, true);
}

void latching_swarm::move_free(vx_physics_scene& physics, swarm_flyer& flyer, const vx_vec3d& target,
                               const owner_id_fn& owner_id)
{
    const vx_vec3d position = flyer.transform.translation();
    const vx_vec3d d = target - position;
    const double dist = d.length();
    vx_vec3& v = flyer.velocity;
    // Damping and homing together limit the speed: with a steady direction, 0.995 * v + 0.05
    // settles at v = 10.
    v *= 0.995f;
    // At the target itself there is no direction to home along.
    if (dist > 0.0)
    {
        v.x += static_cast<float>(d.x / dist) * 0.05f;
        v.y += static_cast<float>(d.y / dist) * 0.05f;
        v.z += static_cast<float>(d.z / dist) * 0.05f;
    }
    // Height differences pull harder with distance: a target 50 above adds 0.2, four times the
    // homing push.
    v.y += static_cast<float>(d.y / 250.0);

    // The probe spans the whole velocity but the flyer moves a tenth of it, so at speed 10 it
    // looks 10 ahead and advances 1.
    const vx_physics_segment probe{position, position + vx_vec3d(v.x, v.y, v.z)};
    flyer.transform.set_translation(position + vx_vec3d(v.x, v.y, v.z) * 0.1);

    // Straight above or below the target the heading stays as it was.
    const double horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    if (horizontal > 0.0)
    {
        const vx_vec2 h(static_cast<float>(d.x / horizontal), static_cast<float>(d.z / horizontal));
        flyer.transform.set_rotation(heading_rotation(vx_vec2_signed_angle({-1.0f, 0.0f}, h)));
    }

    vx_ring_array<vx_physics_ray_hit> hits;
    if (v.length_squared() > 0.0f)
    {
        physics.ray_cast_all(probe, hits, 127, 255);
    }
    for (const vx_physics_ray_hit& hit : hits)
    {
        // Without an owner function nothing can be latched, and objects whose owner is 0 are
        // passed by.
        if (hit.object == nullptr || !owner_id || owner_id(*hit.object) == 0)
        {
            continue;
        }
        // A later owned hit of the same probe replaces the latch of an earlier one.
        const vx_mat4d latch = latch_transform(hit);
        // Must precede the two assignments below, since it clears the handle and the relative
        // transform. It also gives back the earlier hit's slot, whose count would otherwise never
        // reach 0.
        release(flyer);
        flyer.object = m_latches->acquire(*hit.object);
        flyer.latched = 1;
        // Stored relative to the object, so multiplying by the object's current transform in pull
        // gives the latch point wherever it has moved.
        flyer.relative_transform = hit.object->get_transform().inverse() * latch;
    }
}

// Leaves position and velocity alone, so a freed flyer carries on with the speed it had when it
// latched. A flyer without a handle may be passed too.
void latching_swarm::release(swarm_flyer& flyer)
{
    if (flyer.object.is_set())
    {
        m_latches->release(flyer.object);
    }
    flyer.object = {};
    flyer.latched = 0;
    flyer.relative_transform.set_identity();
}
