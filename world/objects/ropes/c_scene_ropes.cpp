/*
 * Keeps the world's ropes in two owning lists: active ropes have a physics rope and point at their
 * hooks, while inactive ones wait with the vehicle ids and voxel positions of their ends. Creation
 * checks the ends, the distance and the capacity before it changes anything, then links the hooks
 * and builds the rope. Unloading a vehicle moves its ropes to the waiting list, and loading looks
 * the hooks up again by voxel and moves them back. Before a record is erased at run time, release
 * undoes its ties to hooks, physics, geometry and a carrying character.
 */
#include "world/objects/ropes/c_scene_ropes.h"

#include "engine/core/console_log_format.h"
#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// Item kinds of the carried rope items.
constexpr std::uint32_t item_cable = 7;
constexpr std::uint32_t item_hose = 16;
constexpr std::uint32_t item_rope = 22;

// Where a rope end sits: the physics object it is tied to and the same point given locally and in
// the world. The distance checks read the world point, and the build takes all three.
struct hook_anchor
{
    vx_physics_scene_object* object = nullptr;
    vx_vec3d local;
    vx_vec3d world;
};

// False for a null hook or one that yields no anchor. Callers test this before they read the
// output or change any state.
bool anchor_of(const c_scene_vehicle_component_rope_hook* hook, hook_anchor& out)
{
    return hook != nullptr && vehicle_component_rope_anchor(*hook, out.object, out.local, out.world);
}

// A hook of kind 3 takes every rope type; other kinds take their own type alone, so a kind 1 hook
// takes type 1 and refuses type 0.
bool hook_takes(const c_scene_vehicle_component_rope_hook& hook, std::uint32_t rope_type)
{
    const std::uint32_t kind = hook.hook_kind();
    return kind == rope_type || kind == 3;
}

// Joins two hooks as the ends of one rope of the length.
void link_hooks(c_scene_vehicle_component_rope_hook& a, c_scene_vehicle_component_rope_hook& b, float length)
{
    a.is_a_side = true;
    b.is_a_side = false;
    a.snap_pending = false;
    b.snap_pending = false;
    // Old partners are let go before the new pointers are set; done afterwards, the unlinking
    // would act on the link just made.
    a.unlink_partner();
    b.unlink_partner();
    a.partner = &b;
    b.partner = &a;
    a.drives_fluid = true;
    b.drives_fluid = false;
    a.set_rope_length(length);
    b.set_rope_length(length);
    a.is_attached = true;
    b.is_attached = true;
}

// The ids and the voxel position are kept beside the pointer because they outlive it: when the
// vehicle goes, the pointer is cleared and the hook is later found again through hook_at.
void fill_anchor(rope_anchor& anchor, const c_scene_vehicle& vehicle,
                 c_scene_vehicle_component_rope_hook& hook)
{
    anchor.vehicle_id = vehicle.vehicle_id;
    anchor.body_id = hook.body_id;
    anchor.voxel_pos = hook.voxel_position;
    anchor.component = &hook;
}

// Null when the voxel holds no component or one that is not a rope hook; activation then fails and
// the rope goes on waiting.
c_scene_vehicle_component_rope_hook* hook_at(const c_scene_vehicle& vehicle, const vx_vec3i& voxel)
{
    c_scene_vehicle_component_base* component = vehicle.find_component_at_voxel(voxel);
    return component != nullptr ? component->as_rope_hook() : nullptr;
}

bool box_is_finite(const vx_aabbd& box)
{
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
           std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z);
}

// Compares addresses without reading through the rope pointer, so null or an address from
// elsewhere gives -1. The 64-bit result has room for any list index beside the -1.
std::int64_t index_in(const rope_list& list, const rope_record* rope)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.at(i).get() == rope)
            return i;
    return -1;
}

} // namespace

c_scene_ropes::~c_scene_ropes()
{
    // The physics scene and the resource manager may be gone; only the hooks are let go.
    for (rope_list* list : {&active, &inactive})
    {
        for (const vx_owned_ptr<rope_record>& rope : *list)
        {
            for (rope_anchor* anchor : {&rope->anchor_a, &rope->anchor_b})
                anchor->component = nullptr;
            // The character may hold another rope by now, and that pointer must not be cleared, so
            // it is reset only when it still names this rope.
            if (rope->held_by != nullptr && rope->held_by->held_rope() == rope.get())
            {
                rope->held_by->set_held_rope(nullptr);
                rope->held_by->watch_carried_end(nullptr);
            }
            rope->held_by = nullptr;
        }
    }
}

// Items other than the cable and the hose give 0, the same as the rope item, so a result of 0 does
// not prove that the item was a rope.
std::uint32_t c_scene_ropes::rope_type_from_item(std::uint32_t item)
{
    if (item == item_cable)
        return 2;
    if (item == item_hose)
        return 1;
    return 0;
}

// The reverse mapping: 0, 1 and 2 give 22, 16 and 7. An unknown type gives 0, which is none of the
// three items.
std::uint32_t c_scene_ropes::item_from_rope_type(std::uint32_t rope_type)
{
    switch (rope_type)
    {
    case 0:
        return item_rope;
    case 1:
        return item_hose;
    case 2:
        return item_cable;
    default:
        return 0;
    }
}

// Waiting ropes take up places too. Moving a record between the lists leaves the sum as it was, so
// activation needs no check of its own.
bool c_scene_ropes::at_capacity() const
{
    return active.size() + inactive.size() >= max_ropes;
}

void c_scene_ropes::warn_capacity(std::uint32_t vehicle_id)
{
    // Repeated refusals for one vehicle reach the log once: refusals for vehicles 5, 5, 6, 5 pass
    // on the first, third and fourth. Id 0 is not filtered here and relies on the rate limit.
    if (m_last_capacity_warning == vehicle_id && vehicle_id != 0)
        return;
    m_last_capacity_warning = vehicle_id;
    (void)console_rate_limited_log().write("ropes capacity",
                                           "[WARNING] ropes: the world holds " + std::to_string(max_ropes) +
                                               " ropes, the most it takes; vehicle " +
                                               std::to_string(vehicle_id) + " gets no further rope");
}

bool c_scene_ropes::hook_ends_active_rope(const c_scene_vehicle_component_rope_hook* hook) const
{
    return find_rope_by_hook(hook) >= 0;
}

std::int32_t c_scene_ropes::find_rope_by_hook(const c_scene_vehicle_component_rope_hook* hook) const
{
    // The free end of a carried rope has a null component, so without this test a null hook would
    // match it.
    if (hook == nullptr)
        return -1;
    for (std::uint32_t i = 0; i < active.size(); ++i)
    {
        const rope_record& rope = *active.at(i);
        if (rope.anchor_a.component == hook || rope.anchor_b.component == hook)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Makes a rope between two hooks, ready to use or waiting for on_vehicle_loaded. The list owns the
// record and the caller gets a borrowed pointer, or null if the rope is refused, in which case
// hooks and lists are unchanged.
rope_record* c_scene_ropes::create_rope(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                        c_scene_vehicle* vehicle_a,
                                        c_scene_vehicle_component_rope_hook* hook_a,
                                        c_scene_vehicle* vehicle_b,
                                        c_scene_vehicle_component_rope_hook* hook_b, std::uint32_t rope_type,
                                        float max_length, bool activate)
{
    hook_anchor a;
    hook_anchor b;
    if (vehicle_a == nullptr || vehicle_b == nullptr || !anchor_of(hook_a, a) || !anchor_of(hook_b, b))
        return nullptr;
    if (activate && physics == nullptr)
        return nullptr;
    // A length of 0 means that none was asked for, and the default limit applies.
    const float limit = max_length == 0.0f ? default_max_length : max_length;
    const double distance = a.world.distance(b.world);
    // Written as a negated test so that a distance that is not a number is refused as well.
    if (!(distance <= static_cast<double>(limit)))
        return nullptr;
    if (at_capacity())
    {
        warn_capacity(vehicle_a->vehicle_id);
        return nullptr;
    }

    rope_list& list = activate ? active : inactive;
    rope_record& rope = *list.push_back(vx_make_owned<rope_record>());
    fill_anchor(rope.anchor_a, *vehicle_a, *hook_a);
    fill_anchor(rope.anchor_b, *vehicle_b, *hook_b);
    rope.rope_type = rope_type;
    rope.auto_spool = false;
    rope.is_winch = hook_a->hook_kind() == 3 || hook_b->hook_kind() == 3;
    // The rope is at least as long as the gap it spans: with the ends 12 apart, a max_length of 0
    // gives 12 and one of 20 gives 20.
    rope.rope_length = std::max(max_length, static_cast<float>(distance));
    // The hooks are linked for a waiting rope too, although its anchors drop their pointers to
    // them below.
    link_hooks(*hook_a, *hook_b, rope.rope_length);
    if (activate)
    {
        rope.build_physics_and_mesh(resources, *physics, a.object, a.local, a.world, b.object, b.local,
                                    b.world, rope.rope_length);
    }
    else
    {
        // A waiting rope holds no hook: its vehicles may go before it activates.
        rope.anchor_a.component = nullptr;
        rope.anchor_b.component = nullptr;
    }
    return &rope;
}

// Ties a new active rope from a hook to a character's body. The hook is end A and has no partner
// hook; the second end is known by held_by and the peer id instead of an anchor.
rope_record* c_scene_ropes::create_rope_to_character(c_resource_manager_deferred* resources,
                                                     vx_physics_scene* physics, c_scene_vehicle* vehicle,
                                                     c_scene_vehicle_component_rope_hook* hook,
                                                     rope_character* character, std::uint32_t rope_type,
                                                     float length)
{
    hook_anchor a;
    if (vehicle == nullptr || character == nullptr || physics == nullptr || !anchor_of(hook, a))
        return nullptr;
    vx_physics_scene_object* end = character->rope_physics_object();
    if (end == nullptr)
        return nullptr;
    const float limit = length == 0.0f ? default_max_length : length;
    const vx_vec3d end_point = end->get_transform().column3(3);
    const double distance = a.world.distance(end_point);
    if (!(distance <= static_cast<double>(limit)))
        return nullptr;
    if (at_capacity())
    {
        warn_capacity(vehicle->vehicle_id);
        return nullptr;
    }

    character->set_action_state(rope_character::rope_carrying_state);
    rope_record& rope = *active.push_back(vx_make_owned<rope_record>());
    fill_anchor(rope.anchor_a, *vehicle, *hook);
    rope.held_by = character;
    rope.character_peer_id = character->rope_peer_id();
    rope.rope_type = rope_type;
    rope.is_winch = false;
    // The requested length is stored as it is, even 0, which turns auto_spool on. The physics rope
    // is still built to reach: length 0 with the character 6 away stores 0 and builds 6.
    rope.rope_length = length;
    rope.auto_spool = length == 0.0f;
    hook->snap_pending = false;
    hook->is_a_side = false;
    hook->unlink_partner();
    hook->drives_fluid = false;
    hook->set_rope_length(length);
    hook->is_attached = true;
    // The link runs both ways, from held_by to the character and back to the record, so whoever
    // removes the rope must clear both, as release does.
    character->set_held_rope(&rope);
    character->watch_carried_end(&rope);
    rope.build_physics_and_mesh(resources, *physics, a.object, a.local, a.world, end, {}, end_point,
                                std::max(rope.rope_length, static_cast<float>(distance)));
    return &rope;
}

// Hands an existing rope to a character, with its first end on the given hook. The record keeps
// its type and length and stays in the list it is in; on failure nothing has changed.
bool c_scene_ropes::attach_rope_to_character(c_resource_manager_deferred* resources,
                                             vx_physics_scene* physics, c_scene_vehicle* vehicle,
                                             c_scene_vehicle_component_rope_hook* hook,
                                             rope_character* character, rope_record* rope)
{
    hook_anchor a;
    if (vehicle == nullptr || character == nullptr || rope == nullptr || physics == nullptr ||
        !anchor_of(hook, a))
        return false;
    vx_physics_scene_object* end = character->rope_physics_object();
    if (end == nullptr)
        return false;
    character->set_action_state(rope_character::rope_carrying_state);
    fill_anchor(rope->anchor_a, *vehicle, *hook);
    // Emptying the second anchor makes the record forget the hook and vehicle that were there, so
    // lookups by hook or vehicle no longer find the rope through that end.
    rope->anchor_b = {};
    rope->held_by = character;
    rope->character_peer_id = character->rope_peer_id();
    hook->snap_pending = false;
    hook->is_a_side = false;
    hook->unlink_partner();
    hook->drives_fluid = false;
    hook->set_rope_length(rope->rope_length);
    hook->is_attached = true;
    character->set_held_rope(rope);
    character->watch_carried_end(rope);
    rope->build_physics_and_mesh(resources, *physics, a.object, a.local, a.world, end, {},
                                 end->get_transform().column3(3), rope->rope_length);
    return true;
}

// Binds a waiting record to hooks that have been found again and rebuilds its physics and mesh at
// the stored length. The record is not moved between lists here: the caller does that when this
// returns true.
bool c_scene_ropes::activate_rope(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                  c_scene_vehicle* vehicle_a, c_scene_vehicle_component_rope_hook* hook_a,
                                  c_scene_vehicle* vehicle_b, c_scene_vehicle_component_rope_hook* hook_b,
                                  rope_record* rope)
{
    hook_anchor a;
    hook_anchor b;
    if (rope == nullptr || physics == nullptr || vehicle_a == nullptr || vehicle_b == nullptr ||
        !anchor_of(hook_a, a) || !anchor_of(hook_b, b))
        return false;
    fill_anchor(rope->anchor_a, *vehicle_a, *hook_a);
    fill_anchor(rope->anchor_b, *vehicle_b, *hook_b);
    link_hooks(*hook_a, *hook_b, rope->rope_length);
    rope->build_physics_and_mesh(resources, *physics, a.object, a.local, a.world, b.object, b.local, b.world,
                                 rope->rope_length);
    return true;
}

// Answers whether a rope could join the hooks, without changing them. too_far is set when distance
// is the reason and is otherwise left alone, so the caller must start it at false.
bool c_scene_ropes::can_connect_hooks(std::uint32_t rope_type, c_scene_vehicle_component_rope_hook* hook_a,
                                      c_scene_vehicle_component_rope_hook* hook_b, float max_length,
                                      bool& too_far) const
{
    if (hook_a == nullptr || hook_b == nullptr || hook_a == hook_b)
        return false;
    for (const vx_owned_ptr<rope_record>& rope : active)
    {
        const auto* a = rope->anchor_a.component;
        const auto* b = rope->anchor_b.component;
        // The same pair is refused whichever way round the existing rope was tied.
        if ((a == hook_a && b == hook_b) || (a == hook_b && b == hook_a))
            return false;
    }
    if (!hook_takes(*hook_a, rope_type) || !hook_takes(*hook_b, rope_type))
        return false;
    hook_anchor a;
    hook_anchor b;
    if (!anchor_of(hook_a, a) || !anchor_of(hook_b, b))
        return false;
    const float limit = max_length == 0.0f ? default_max_length : max_length;
    if (!(a.world.distance(b.world) <= static_cast<double>(limit)))
    {
        too_far = true;
        return false;
    }
    // Two hooks of kind 0 may each end several ropes. In any other pairing hook_b must not already
    // end an active rope.
    if (hook_a->hook_kind() == 0 && hook_b->hook_kind() == 0)
        return true;
    return !hook_ends_active_rope(hook_b);
}

// The counterpart of can_connect_hooks for a rope whose other end is in a character's hands;
// too_far works the same way.
bool c_scene_ropes::can_connect_character(std::uint32_t rope_type, const rope_character* character,
                                          c_scene_vehicle_component_rope_hook* hook, float max_length,
                                          bool& too_far) const
{
    hook_anchor a;
    if (character == nullptr || hook == nullptr || !hook_takes(*hook, rope_type) || !anchor_of(hook, a))
        return false;
    const float limit = max_length == 0.0f ? default_max_length : max_length;
    if (!(a.world.distance(character->rope_world_position()) <= static_cast<double>(limit)))
    {
        too_far = true;
        return false;
    }
    // A hook of kind 0 can take a further rope, while other kinds must be free of active ones.
    return hook->hook_kind() == 0 || !hook_ends_active_rope(hook);
}

// Cuts the rope's ties but leaves the record in its list, so the caller must erase it next.
// Anchors without a hook are skipped, which lets waiting ropes pass through here as well.
void c_scene_ropes::release(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                            rope_record& rope)
{
    rope.deferred_destroy_flag = true;
    if (rope.physics_rope != nullptr && physics != nullptr)
        physics->destroy_rope(rope.physics_rope);
    rope.physics_rope = nullptr;
    if (resources != nullptr)
        resources->queue_destroy_object(rope.geometry);
    for (rope_anchor* anchor : {&rope.anchor_a, &rope.anchor_b})
    {
        c_scene_vehicle_component_rope_hook* hook = anchor->component;
        if (hook == nullptr)
            continue;
        // The partner is read before the unlinking so that it can still be reset afterwards, even
        // if no anchor of this rope points to it.
        if (c_scene_vehicle_component_rope_hook* partner = hook->partner)
        {
            hook->unlink_partner();
            partner->set_rope_length(0.0f);
            partner->reset_rope_state();
        }
        hook->set_rope_length(0.0f);
        hook->reset_rope_state();
        anchor->component = nullptr;
    }
    if (rope.held_by != nullptr)
    {
        // Another rope may have taken this one's place in the character's hands; its pointer is
        // left as it is.
        if (rope.held_by->held_rope() == &rope)
        {
            rope.held_by->set_held_rope(nullptr);
            rope.held_by->watch_carried_end(nullptr);
        }
        rope.held_by = nullptr;
    }
}

void c_scene_ropes::remove_rope(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                rope_record* rope)
{
    for (rope_list* list : {&active, &inactive})
    {
        // Being found in a list is what shows that the pointer is valid, so the rope is not
        // dereferenced until then and an unknown or null one does nothing.
        const std::int64_t index = index_in(*list, rope);
        if (index < 0)
            continue;
        // The release must come before the erase, which frees the record.
        release(resources, physics, *rope);
        (void)list->erase_at(static_cast<std::uint32_t>(index));
        return;
    }
}

// Turns an active rope into a waiting one. Its type, length, vehicle ids and voxel positions stay
// for the next activation, while all that hangs on loaded vehicles is dropped. Afterwards the
// index names the next active rope, so a loop must not step on.
void c_scene_ropes::deactivate(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                               std::uint32_t index)
{
    rope_record& rope = *active.at(index);
    // The hooks let go of each other too: the vehicle of either may be freed while the rope waits.
    for (rope_anchor* anchor : {&rope.anchor_a, &rope.anchor_b})
    {
        if (c_scene_vehicle_component_rope_hook* hook = anchor->component)
        {
            // No port is left pointing into a vehicle that may go.
            hook->unlink_partner();
            hook->is_attached = false;
        }
        anchor->component = nullptr;
    }
    if (rope.physics_rope != nullptr && physics != nullptr)
        physics->destroy_rope(rope.physics_rope);
    rope.physics_rope = nullptr;
    if (resources != nullptr)
        resources->queue_destroy_object(rope.geometry);
    // The node positions belong to the physics rope just dropped and would not fit the one built
    // at the next activation.
    rope.previous_positions.destroy();
    rope.previous_positions_valid = false;
    // The owner returned by erase_at goes straight into the other list, so the record keeps its
    // address and pointers to it stay good.
    inactive.push_back(active.erase_at(index));
}

void c_scene_ropes::clear(c_resource_manager_deferred* resources, vx_physics_scene* physics)
{
    for (rope_list* list : {&active, &inactive})
    {
        while (!list->empty())
        {
            // Taking the last rope each time spares the others from being shifted.
            release(resources, physics, *list->at(list->size() - 1));
            (void)list->erase_at(list->size() - 1);
        }
    }
}

void c_scene_ropes::remove_external_ropes(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                          std::uint32_t vehicle_id)
{
    for (rope_list* list : {&active, &inactive})
    {
        for (std::uint32_t i = 0; i < list->size();)
        {
            rope_record& rope = *list->at(i);
            const bool on_a = rope.anchor_a.vehicle_id == vehicle_id;
            const bool on_b = rope.anchor_b.vehicle_id == vehicle_id;
            // True when exactly one end is on the vehicle. For vehicle 5, a rope from 5 to 8 is
            // removed, while ropes from 5 to 5 and from 8 to 9 stay.
            if (on_a != on_b)
            {
                release(resources, physics, rope);
                (void)list->erase_at(i);
            }
            else
            {
                ++i;
            }
        }
    }
}

// Turns the rope links stored in the vehicle into waiting ropes. They get no physics here;
// on_vehicle_loaded activates them, so it has to run afterwards.
void c_scene_ropes::on_vehicle_spawned(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                       c_scene_vehicle& vehicle)
{
    std::uint32_t made = 0;
    bool warned = false;
    for (const c_vehicle_logic_node_link& link : vehicle.logic_node_links)
    {
        if (link.type != e_logic_node_type::rope)
            continue;
        c_scene_vehicle_component_rope_hook* a = hook_at(vehicle, link.voxel_pos_0);
        c_scene_vehicle_component_rope_hook* b = hook_at(vehicle, link.voxel_pos_1);
        if (a == nullptr || b == nullptr || a == b)
            continue;
        // Counts the ropes made, not the links read, so links that are skipped or refused do not
        // use up the allowance.
        if (made >= max_vehicle_link_ropes)
        {
            if (!warned)
                (void)console_rate_limited_log().write(
                    "ropes links", "[WARNING] ropes: vehicle " + std::to_string(vehicle.vehicle_id) +
                                       " has more than " + std::to_string(max_vehicle_link_ropes) +
                                       " rope links; the rest are not made");
            warned = true;
            continue;
        }
        const std::uint32_t kind_a = a->hook_kind();
        const std::uint32_t kind_b = b->hook_kind();
        // Kind 3 fits any type and so does not decide: kinds 1 and 3 give type 1 in either order,
        // two of kind 3 give 0. If both are definite, the second hook's kind is taken.
        const std::uint32_t type = kind_b != 3 ? kind_b : (kind_a != 3 ? kind_a : 0);
        if (create_rope(resources, physics, &vehicle, a, &vehicle, b, type, 0.0f, false) != nullptr)
            ++made;
    }
}

// Activates the waiting ropes that have both ends loaded. A rope between vehicles 5 and 8 stays
// waiting when 5 loads alone and becomes active when 8 follows, since 5 can then be found.
void c_scene_ropes::on_vehicle_loaded(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                      c_scene_vehicle& vehicle)
{
    const std::uint32_t v = vehicle.vehicle_id;
    for (std::uint32_t i = 0; i < inactive.size();)
    {
        rope_record& rope = *inactive.at(i);
        c_scene_vehicle* vehicle_a = nullptr;
        c_scene_vehicle* vehicle_b = nullptr;
        if (rope.anchor_a.vehicle_id == v && rope.anchor_b.vehicle_id == v)
        {
            vehicle_a = &vehicle;
            vehicle_b = &vehicle;
        }
        else if (rope.has_end_on(v) && rope.anchor_a.vehicle_id != 0 && rope.anchor_b.vehicle_id != 0 &&
                 vehicles != nullptr)
        {
            const bool a_here = rope.anchor_a.vehicle_id == v;
            c_scene_vehicle* other =
                vehicles->find_loaded_vehicle(a_here ? rope.anchor_b.vehicle_id : rope.anchor_a.vehicle_id);
            vehicle_a = a_here ? &vehicle : other;
            vehicle_b = a_here ? other : &vehicle;
        }
        if (vehicle_a == nullptr || vehicle_b == nullptr)
        {
            ++i;
            continue;
        }
        c_scene_vehicle_component_rope_hook* hook_a = hook_at(*vehicle_a, rope.anchor_a.voxel_pos);
        c_scene_vehicle_component_rope_hook* hook_b = hook_at(*vehicle_b, rope.anchor_b.voxel_pos);
        // A missing hook makes this fail, and the record keeps its place in the list. On success
        // the next rope moves to i, so i is not stepped.
        if (activate_rope(resources, physics, vehicle_a, hook_a, vehicle_b, hook_b, &rope))
            active.push_back(inactive.erase_at(i));
        else
            ++i;
    }
}

void c_scene_ropes::on_vehicle_unloaded(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                        std::uint32_t vehicle_id)
{
    for (std::uint32_t i = 0; i < active.size();)
    {
        rope_record& rope = *active.at(i);
        // Id 0 stands for no vehicle, as at the free end of a carried rope, so it must not select
        // ropes here.
        if (!rope.has_end_on(vehicle_id) || vehicle_id == 0)
        {
            ++i;
            continue;
        }
        // A carried rope is removed rather than kept waiting, because activation from the waiting
        // list needs a vehicle at both ends.
        if (rope.held_by != nullptr)
        {
            release(resources, physics, rope);
            (void)active.erase_at(i);
        }
        else
        {
            // The record moves to the inactive list; the next rope is now at i.
            deactivate(resources, physics, i);
        }
    }
}

void c_scene_ropes::on_vehicle_removed(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                       std::uint32_t vehicle_id)
{
    if (vehicle_id == 0)
        return;
    for (std::uint32_t i = 0; i < inactive.size();)
    {
        rope_record& rope = *inactive.at(i);
        // Waiting ropes marked is_deferred_spawn outlive the removal; active ropes in the loop
        // below go regardless of that mark.
        if (rope.has_end_on(vehicle_id) && !rope.is_deferred_spawn)
        {
            release(resources, physics, rope);
            (void)inactive.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
    for (std::uint32_t i = 0; i < active.size();)
    {
        rope_record& rope = *active.at(i);
        if (rope.has_end_on(vehicle_id))
        {
            release(resources, physics, rope);
            (void)active.erase_at(i);
        }
        else
        {
            ++i;
        }
    }
}

// Joins the boxes of the ropes, active and waiting, that tie this vehicle to something else. Ropes
// with both ends on the same vehicle do not count. When no rope qualifies, bounds keeps the
// caller's value and the result is false.
bool c_scene_ropes::get_vehicle_link_bounds(vx_aabbd& bounds, std::uint32_t vehicle_id)
{
    // Starts inside out so that the first box replaces every limit: x ranges of 0 to 12 and 8 to
    // 30 then join to 0 to 30.
    vx_aabbd box({DBL_MAX, DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX});
    bool any = false;
    for (const rope_list* list : {&active, &inactive})
    {
        for (const vx_owned_ptr<rope_record>& rope : *list)
        {
            // A box that is not finite waits for the rope's next activation.
            if (vehicle_id == 0 || !rope->has_end_on(vehicle_id) ||
                rope->anchor_a.vehicle_id == rope->anchor_b.vehicle_id || !box_is_finite(rope->bounds))
                continue;
            box.min = {std::min(box.min.x, rope->bounds.min.x), std::min(box.min.y, rope->bounds.min.y),
                       std::min(box.min.z, rope->bounds.min.z)};
            box.max = {std::max(box.max.x, rope->bounds.max.x), std::max(box.max.y, rope->bounds.max.y),
                       std::max(box.max.z, rope->bounds.max.z)};
            any = true;
        }
    }
    if (any)
        bounds = box;
    return any;
}

// Ropes to anything that stayed behind are removed, since the jump would stretch them. Ropes
// within the vehicle are put back to waiting on the authority, to be rebuilt by on_vehicle_loaded,
// and stay active elsewhere.
void c_scene_ropes::on_vehicle_teleported(c_resource_manager_deferred* resources, vx_physics_scene* physics,
                                          std::uint32_t vehicle_id)
{
    if (vehicle_id == 0)
        return;
    for (std::uint32_t i = 0; i < active.size();)
    {
        rope_record& rope = *active.at(i);
        if (!rope.has_end_on(vehicle_id))
        {
            ++i;
            continue;
        }
        const bool own = rope.anchor_a.vehicle_id == vehicle_id && rope.anchor_b.vehicle_id == vehicle_id;
        if (own)
        {
            if (is_authority)
                deactivate(resources, physics, i);
            else
                ++i;
            continue;
        }
        release(resources, physics, rope);
        (void)active.erase_at(i);
    }
}

void c_scene_ropes::sync_rope_lists(vx_archive& archive, vx_xml_node* node)
{
    if (archive.is_writing())
    {
        // A carried rope's holder is not saved with it: leave those ropes out, then put the list
        // back in its order.
        rope_list original;
        // Leaves active empty, to be refilled with just the ropes that are to be written.
        original.swap(active);
        rope_list carried;
        std::vector<bool> is_carried;
        for (vx_owned_ptr<rope_record>& rope : original)
        {
            is_carried.push_back(rope->held_by != nullptr);
            (rope->held_by != nullptr ? carried : active).push_back(std::move(rope));
        }
        archive.serialise_list(node, "inactive_ropes", "r", inactive);
        archive.serialise_list(node, "active_ropes", "r", active);
        rope_list restored;
        std::uint32_t next_kept = 0;
        std::uint32_t next_carried = 0;
        // Replays the flags to merge the two lists in their old order: for kept, carried, kept it
        // takes active 0, carried 0, active 1.
        for (const bool held : is_carried)
            restored.push_back(std::move(held ? carried.at(next_carried++) : active.at(next_kept++)));
        active.swap(restored);
        return;
    }

    clear(nullptr, nullptr);
    archive.serialise_list(node, "inactive_ropes", "r", inactive);
    archive.serialise_list(node, "active_ropes", "r", active);
    // Ropes just read have no physics rope and no hooks, so by default they all wait for their
    // vehicles to load. Taking from the front keeps their saved order.
    if (!keeps_written_lists)
    {
        while (!active.empty())
            inactive.push_back(active.erase_at(0));
    }
    // Ropes whose end names no vehicle (a carried rope of an older save) could never come back.
    std::uint32_t dropped = 0;
    for (rope_list* list : {&inactive, &active})
    {
        for (std::uint32_t i = 0; i < list->size();)
        {
            const rope_record& rope = *list->at(i);
            // A rope marked is_deferred_spawn is kept even if an end has no vehicle id yet.
            if ((rope.anchor_a.vehicle_id == 0 || rope.anchor_b.vehicle_id == 0) && !rope.is_deferred_spawn)
            {
                (void)list->erase_at(i);
                ++dropped;
            }
            else
            {
                ++i;
            }
        }
    }
    if (dropped != 0)
        console_log_format("[WARNING] ropes: %u ropes without a vehicle at an end were dropped at load\n",
                           dropped);
}
