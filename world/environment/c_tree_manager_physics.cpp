// Tree physics: trunk capsules near vehicles and the local character, felling, the fallen trees'
// bodies, explosions and the authority's fall announcements. Every physics object is made,
// changed and destroyed through the physics scene's queued commands.
#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/environment/c_tree_manager.h"
#include "world/environment/tree_variation_matrices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{

constexpr float capsule_radius = 0.5f;
constexpr float fallen_mass = 2500.0f;
constexpr float fallen_damping = 0.2f;
constexpr float fallen_deactivation_seconds = 5.0f;
// Scales the caller's magnitude: apply_explosion with magnitude 0.5 pushes a body with 100000
// along the direction away from the blast.
constexpr float explosion_push = 200000.0f;
// The trunk capsules' collision group and mask on a client (the authority's are 0 and 0).
constexpr std::int32_t client_capsule_group = 8;
constexpr std::int32_t client_capsule_mask = 160;

// Column 1 is the trunk's direction. Callers step along it from the foot to a body's origin, and
// update_fallen_transforms steps back the same way.
vx_vec3d axis_y(const vx_mat4d& m)
{
    return m.column3(1);
}

bool box_finite(const vx_aabbd& box)
{
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
           std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z);
}

} // namespace

// Builds one entry per tree, with the same index as positions, so a tree index finds its capsule
// directly. Expects the group to hold no capsules yet: activate_box calls it only while
// physics_active is 0, because the loop overwrites each entry without destroying an object in it.
void tree_group::create_capsules(vx_physics_scene& physics, bool authority)
{
    capsules.set_count(positions.size());
    for (std::uint32_t i = 0; i < positions.size(); ++i)
    {
        tree_capsule_entry& entry = capsules.at(i);
        // Reset before the fallen test, so that a fallen tree keeps a null object, which
        // release_capsules and fell_tree check for.
        entry = {};
        if ((state_of(i) & tree_state_fallen) != 0)
            continue;
        const vx_mat4d v = tree_variation_of(i);
        const float s = positions.at(i).w;
        // The centre lies half of the 10 * s passed below along the leaning trunk: a tree of scale
        // 1.2 gets 12, centred 6 from its foot.
        const vx_vec3d centre = foot(i) + axis_y(v) * (5.0 * s);
        entry.tag = {tree_owner_trunk, this, i};
        entry.object = physics.create_capsule_tree(centre, capsule_radius, 10.0f * s, 0.0f,
                                                   authority ? 0 : client_capsule_group,
                                                   authority ? 0 : client_capsule_mask);
        // The object keeps the address of the tag inside this array, so capsules must not be
        // resized while any of its objects is alive.
        entry.object->user_data.store(&entry.tag);
        vx_mat4d transform = v;
        transform.set_translation(centre);
        physics.set_transform(entry.object, transform);
    }
    physics_active = 1;
}

// Entries with a null object are fallen trees and are passed over. Clearing physics_active lets
// the next activate_box build the capsules anew, then without the trees felled since.
void tree_group::release_capsules(vx_physics_scene& physics)
{
    for (std::uint32_t i = 0; i < capsules.size(); ++i)
    {
        if (capsules.at(i).object != nullptr)
            physics.destroy_capsule_tree(capsules.at(i).object);
    }
    capsules.destroy();
    physics_active = 0;
    physics_countdown = 0;
}

// The records stay in m_fallen with a null body. update_fallen_transforms skips those, so such a
// tree keeps the last render transform it had.
void c_tree_manager::release_physics(vx_physics_scene& physics)
{
    for (const vx_owned_ptr<tree_group>& group : m_groups)
    {
        if (group->physics_active != 0)
            group->release_capsules(physics);
    }
    for (dynamic_tree_record& tree : m_fallen)
    {
        if (tree.body != nullptr)
            physics.destroy_compound_shape(std::exchange(tree.body, nullptr));
    }
}

// Creates capsules the first time a box touches a group; after that each touch only renews the
// countdown.
void c_tree_manager::activate_box(const vx_aabbd& box, vx_physics_scene& physics)
{
    // m_query is scratch storage shared with apply_explosion and update_visible_groups, so its
    // contents hold only until the next of these calls.
    m_query.clear_keeping_storage();
    query_groups(box.min.x, box.min.z, box.max.x, box.max.z, m_query);
    for (tree_group* group : m_query)
    {
        // query_groups is given x and z only, so the height is tested here against the group's own
        // bounds.
        if (!tree_boxes_touch(group->bounds_min, group->bounds_max, box.min, box.max))
            continue;
        if (group->physics_active == 0)
            group->create_capsules(physics, m_not_authority == 0);
        group->physics_countdown = capsule_countdown;
    }
}

// Covers 10 units each way: a point at (100, 5, -20) activates the box from (90, -5, -30) to (110,
// 15, -10). A point that is not finite does nothing.
void c_tree_manager::activate_physics_near_point(const vx_vec3d& point, vx_physics_scene& physics)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return;
    const vx_vec3d reach{10.0, 10.0, 10.0};
    activate_box({point - reach, point + reach}, physics);
}

namespace
{

// Gathers the bodies' grown boxes, merging a body into the first box its own box touches.
class box_collector final : public tree_body_visitor
{
public:
    box_collector(vx_ring_array<vx_aabbd>& boxes, tree_box_grid& grid) : m_boxes(boxes), m_grid(grid) {}

    // Nearby bodies share one box, which keeps the number of group queries in
    // activate_physics_near_vehicles low.
    void body_box(const vx_aabbd& world_box) override
    {
        if (!box_finite(world_box))
            return;
        const vx_vec3d grow{10.0, 10.0, 10.0};
        const vx_aabbd grown{world_box.min - grow, world_box.max + grow};
        // The ungrown box is tested against the stored grown ones. With y and z overlapping, a
        // body at x 0..2 is stored as -10..12; one at 11..13 touches that and widens it to
        // -10..23; one at 30..32 starts a box of its own.
        const std::uint32_t first = m_grid.first_touching(m_boxes, world_box);
        if (first != tree_box_grid::none)
        {
            vx_aabbd& box = m_boxes.at(first);
            box.min = {std::min(box.min.x, grown.min.x), std::min(box.min.y, grown.min.y),
                       std::min(box.min.z, grown.min.z)};
            box.max = {std::max(box.max.x, grown.max.x), std::max(box.max.y, grown.max.y),
                       std::max(box.max.z, grown.max.z)};
            // The grid is told of the widened extent under the same index, so that later bodies
            // can be matched against it.
            m_grid.add(first, box);
            return;
        }
        // The size before push_back is the index the new box is about to get, so the grid has to
        // be told first.
        m_grid.add(m_boxes.size(), grown);
        m_boxes.push_back(grown);
    }

private:
    vx_ring_array<vx_aabbd>& m_boxes;
    tree_box_grid& m_grid;
};

} // namespace

// Collects all boxes before activating any, so a group near several close vehicles is not queried
// once per body. List and grid are cleared together because the grid holds indices into the list.
void c_tree_manager::activate_physics_near_vehicles(vx_physics_scene& physics,
                                                    const tree_vehicle_bodies& vehicles)
{
    m_boxes.clear_keeping_storage();
    m_box_grid.clear();
    box_collector collector(m_boxes, m_box_grid);
    vehicles.visit_simulating_bodies(collector);
    for (const vx_aabbd& box : m_boxes)
        activate_box(box, physics);
}

// Only queues the hit; drain_contact_hits does the felling, which destroys the capsule and creates
// a new body. True means the hit was queued, not that the tree fell.
bool c_tree_manager::on_tree_contact(tree_group* group, std::uint32_t tree_index)
{
    if (m_not_authority != 0 || group == nullptr)
        return false;
    // A full queue drops the contact and counts it, which also keeps the index below within the
    // array.
    if (m_contact_hit_count >= felling_queue_limit)
    {
        ++m_busy_contacts;
        return false;
    }
    m_contact_hits[m_contact_hit_count++] = {group, tree_index};
    return true;
}

void c_tree_manager::drain_contact_hits(const tree_world& world)
{
    // The count is taken and zeroed before the authority test, so hits queued earlier are
    // discarded when this world is not the authority.
    const std::uint32_t count = std::exchange(m_contact_hit_count, 0);
    if (!world.authority)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const tree_contact_hit hit = m_contact_hits[i];
        const std::int32_t id = m_next_dynamic_id;
        fell_tree(hit.group, hit.tree_index, id, world);
        // The announcement waits in m_pending until announce_pending_falls. Ids go up by one per
        // hit: three hits starting at 7 take 7, 8 and 9.
        m_pending.push_back({hit.group, hit.tree_index, id});
        ++m_next_dynamic_id;
    }
}

// fell_tree appends at the back, so the front is the oldest. The list must not be empty.
void c_tree_manager::remove_oldest_fallen(vx_physics_scene* physics)
{
    dynamic_tree_record oldest = m_fallen.pop_front();
    if (oldest.body != nullptr && physics != nullptr)
        physics->destroy_compound_shape(oldest.body);
    oldest.effect = {};
}

// Turns a standing tree into a fallen record: copies its state, removes its capsule and burning
// entry, marks it fallen, then gives the record a body. Returns false and changes nothing for a
// null group, an index out of range or a tree already down, so repeated calls for one tree are
// harmless.
bool c_tree_manager::fell_tree(tree_group* group, std::uint32_t tree_index, std::int32_t dynamic_id,
                               const tree_world& world)
{
    if (group == nullptr || tree_index >= group->positions.size() || tree_index >= group->states.size() ||
        (group->states.at(tree_index) & tree_state_fallen) != 0)
        return false;
    // Room is made before emplace_back, so the list stays within its limit and the record
    // reference taken below is not disturbed by a removal.
    while (m_fallen.size() >= fallen_tree_limit)
        remove_oldest_fallen(world.physics);

    const vx_mat4d v = tree_variation_of(tree_index);
    const float s = group->positions.at(tree_index).w;
    const vx_vec3d foot = group->foot(tree_index);
    dynamic_tree_record& record = m_fallen.emplace_back();
    record.dynamic_id = dynamic_id;
    // Copied before the fallen flag is set further down: the record carries the fire and burnt
    // bits as they were while the tree stood.
    record.state = group->states.at(tree_index);
    record.scale = s;
    record.cell_key = group->key;
    record.tree_index = tree_index;
    record.render_transform = v;
    // Only the record's matrix is scaled. v keeps its unscaled rotation for the physics body
    // below.
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            record.render_transform.column(c)[r] *= s;
    }
    record.render_transform.set_translation(foot);
    // A tree already burning goes on burning as a fallen one, with the same fire value.
    if ((record.state & tree_state_fire_mask) != 0)
        ignite_dynamic_tree(record, static_cast<std::uint8_t>(record.state & tree_state_fire_mask),
                            world.particles);

    // The standing capsule has to go, or it would stay where the fallen body is about to start.
    // Emptying the entry keeps release_capsules from destroying the object a second time.
    if (group->physics_active != 0 && tree_index < group->capsules.size() &&
        group->capsules.at(tree_index).object != nullptr && world.physics != nullptr)
    {
        world.physics->destroy_capsule_tree(group->capsules.at(tree_index).object);
        group->capsules.at(tree_index) = {};
    }
    for (std::uint32_t i = 0; i < group->burning.size(); ++i)
    {
        if (group->burning.at(i).tree_index == tree_index)
        {
            group->erase_burning(i);
            break;
        }
    }
    group->states.at(tree_index) = static_cast<tree_state>(group->states.at(tree_index) | tree_state_fallen);
    // Marks the instance list that held the tree, so that build_instances leaves it out on its
    // next run.
    if ((group->states.at(tree_index) & tree_state_burnt) != 0)
        group->burnt.dirty = true;
    else
        group->standing.dirty = true;

    if (world.physics != nullptr)
    {
        vx_physics_scene& physics = *world.physics;
        // The body's origin is 2 * s up the trunk and the box is centred 3 * s above that, so 5 *
        // s from the foot, like the standing capsule. update_fallen_transforms takes off the same
        // 2 * s; change both together.
        const vx_vec3d at = foot + axis_y(v) * (2.0 * s);
        record.body = physics.create_compound_shape(at, fallen_mass, 0, 0, false, false);
        vx_mat4d transform = v;
        transform.set_translation(at);
        physics.set_transform(record.body, transform);
        vx_mat4d child;
        child.set_translation({0.0, 3.0 * s, 0.0});
        record.body->add_box(child, {0.5f, 4.75f * s, 0.5f});
        // All fallen bodies share this one owner tag, unlike standing trunks, whose tags name the
        // group and the tree index.
        record.body->user_data.store(&m_fallen_owner);
        physics.set_damping(record.body, fallen_damping, fallen_damping);
        physics.set_deactivation_time(record.body, fallen_deactivation_seconds);
        physics.set_active(record.body);
    }
    return true;
}

void c_tree_manager::notify_tree_fall(const tree_group& group, std::uint32_t tree_index,
                                      std::int32_t dynamic_id, const tree_world& world)
{
    if (!world.authority || world.peers == nullptr)
        return;
    world.peers->announce_tree_fall(group.key, tree_index, dynamic_id);
}

// The pointer leads into m_fallen and must not be kept across a call that fells or removes trees.
dynamic_tree_record* c_tree_manager::find_fallen(std::uint64_t cell_key, std::uint32_t tree_index)
{
    for (dynamic_tree_record& record : m_fallen)
    {
        if (record.cell_key == cell_key && record.tree_index == tree_index)
            return &record;
    }
    return nullptr;
}

void c_tree_manager::apply_tree_fall(tree_group* group, std::uint32_t tree_index, std::int32_t dynamic_id,
                                     const tree_world& world)
{
    if (group == nullptr)
        return;
    const bool felled = fell_tree(group, tree_index, dynamic_id, world);
    if (world.authority)
    {
        notify_tree_fall(*group, tree_index, dynamic_id, world);
        ++m_next_dynamic_id;
        return;
    }
    // A tree this client felled itself takes the authority's id.
    if (!felled)
    {
        // A negative id is still provisional, as apply_explosion hands them out on a client. An id
        // already given by the authority is left alone.
        if (dynamic_tree_record* own = find_fallen(group->key, tree_index);
            own != nullptr && own->dynamic_id < 0)
            own->dynamic_id = dynamic_id;
    }
}

// Works in two passes: standing trees may fall or catch fire, then fallen ones may catch fire and
// are pushed. Trees felled in the first pass are already in m_fallen, so the same blast pushes
// them too.
void c_tree_manager::apply_explosion(const vx_vec3d& position, float radius, float magnitude,
                                     const tree_world& world)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(radius) || !(radius > 0.0f) || !std::isfinite(magnitude))
        return;
    const float r2 = radius * radius;
    // A quarter of the squared radius is the square of half the radius: radius 20 gives 400 and
    // 100, so trees can only be felled within 10.
    const float half2 = r2 * 0.25f;
    m_query.clear_keeping_storage();
    query_groups(position.x - radius, position.z - radius, position.x + radius, position.z + radius, m_query);
    // The list may not change while it is walked: felling only touches groups and the fallen list.
    for (std::uint32_t g = 0; g < m_query.size(); ++g)
    {
        tree_group* group = m_query.at(g);
        for (std::uint32_t i = 0; i < group->positions.size(); ++i)
        {
            const tree_state state = group->state_of(i);
            if ((state & tree_state_fallen) != 0)
                continue;
            const vx_vec3d foot = group->foot(i);
            // Subtracted in double and narrowed afterwards, which keeps small offsets exact enough
            // far from the world's origin.
            const float dx = static_cast<float>(foot.x - position.x);
            const float dy = static_cast<float>(foot.y - position.y);
            const float dz = static_cast<float>(foot.z - position.z);
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (!(d2 < r2))
                continue;
            // One tree in ten falls in the inner half. The others there go on to the same fire
            // roll as trees further out.
            if (d2 < half2 && std::rand() % 10 == 0)
            {
                // The authority uses its real counter. A client counts down its own provisional
                // ids, which apply_tree_fall later replaces.
                const std::int32_t id = world.authority ? m_next_dynamic_id : m_next_provisional_id--;
                fell_tree(group, i, id, world);
                if (world.authority)
                {
                    notify_tree_fall(*group, i, id, world);
                    ++m_next_dynamic_id;
                }
                continue;
            }
            // Trees that are burnt or burning are not lit again. The fire value is 100 to 199,
            // which fits the eight bits.
            if (std::rand() % 4 == 0 && (state & (tree_state_burnt | tree_state_fire_mask)) == 0)
                ignite_tree(*group, i, static_cast<std::uint8_t>(std::rand() % 100 + 100), world.particles,
                            world.peers);
        }
    }
    for (dynamic_tree_record& tree : m_fallen)
    {
        if (tree.body == nullptr)
            continue;
        const vx_vec3d at = tree.body->get_transform().translation();
        const vx_vec3 offset{static_cast<float>(at.x - position.x), static_cast<float>(at.y - position.y),
                             static_cast<float>(at.z - position.z)};
        const float d2 = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (!(d2 < r2))
            continue;
        if (std::rand() % 4 == 0 && (tree.state & (tree_state_burnt | tree_state_fire_mask)) == 0)
            ignite_dynamic_tree(tree, static_cast<std::uint8_t>(std::rand() % 100 + 100), world.particles);
        const float d = std::sqrt(d2);
        // A body exactly at the centre has no direction, so x is used instead of dividing by zero.
        const vx_vec3 direction =
            d > 0.0f ? vx_vec3{offset.x / d, offset.y / d, offset.z / d} : vx_vec3{1.0f, 0.0f, 0.0f};
        // The push does not weaken with distance: every body inside the radius gets the same
        // strength.
        if (world.physics != nullptr)
            world.physics->apply_impulse(tree.body, direction * (magnitude * explosion_push),
                                         {0.0f, 0.0f, 0.0f}, true);
    }
}

// Undoes the placement fell_tree gave the body: an upright tree of scale 1.5 whose body is at
// height 13 is drawn with its foot at 10.
void c_tree_manager::update_fallen_transforms()
{
    for (dynamic_tree_record& tree : m_fallen)
    {
        if (tree.body == nullptr)
            continue;
        vx_mat4d m = tree.body->get_transform();
        // Read before the columns are scaled below; otherwise the step back to the foot would
        // include the scale twice.
        const vx_vec3d y = axis_y(m);
        m.set_translation(m.translation() - y * (2.0 * tree.scale));
        for (int c = 0; c < 3; ++c)
        {
            for (int r = 0; r < 3; ++r)
                m.column(c)[r] *= tree.scale;
        }
        tree.render_transform = m;
    }
}

// The list is emptied even where notify_tree_fall sends nothing, so it cannot pile up without
// peers.
void c_tree_manager::announce_pending_falls(const tree_world& world)
{
    for (const pending_tree_fall& fall : m_pending)
    {
        if (fall.group != nullptr)
            notify_tree_fall(*fall.group, fall.tree_index, fall.dynamic_id, world);
    }
    m_pending.clear_keeping_storage();
}

// Returns how many bodies were set: 0 for a velocity that is not finite, an unknown id or a tree
// without a body.
std::uint32_t c_tree_manager::set_dynamic_tree_velocity(std::int32_t dynamic_id,
                                                        const vx_vec3& angular_velocity,
                                                        vx_physics_scene& physics)
{
    if (!std::isfinite(angular_velocity.x) || !std::isfinite(angular_velocity.y) ||
        !std::isfinite(angular_velocity.z))
        return 0;
    std::uint32_t set = 0;
    for (dynamic_tree_record& tree : m_fallen)
    {
        if (tree.dynamic_id != dynamic_id || tree.body == nullptr)
            continue;
        physics.set_angular_velocity(tree.body, angular_velocity);
        ++set;
    }
    return set;
}

const dynamic_tree_record* c_tree_manager::find_dynamic_tree(std::int32_t dynamic_id) const
{
    for (const dynamic_tree_record& tree : m_fallen)
    {
        if (tree.dynamic_id == dynamic_id && tree.body != nullptr)
            return &tree;
    }
    return nullptr;
}
