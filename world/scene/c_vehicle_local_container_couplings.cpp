// Couplings between vehicles: once a tick the connectors, docking doors and nuclear joins of
// different bodies that come together are found through per-tick octrees; they pull toward each
// other on every process, and the authority alone couples and parts them and tells every
// connected peer but its own. Belt-fed weapons pair on every process, for the tick only.

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_coupling.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/spatial/vx_bounds_tree.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/vehicle_component_coupling.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_vehicle_local_container.h"

#include <array>
#include <cmath>

namespace
{

using component_tree = vx_bounds_octree<c_scene_vehicle_component_base*>;

// Half the edge of the box stored around an anchor. Lookups use a bare point, so a pair is found
// when its anchors lie no more than 10 units apart on each axis. A connector with a larger
// attract_range still meets no partner beyond that box.
constexpr double search_box = 10.0;
// Bit in a connector definition's flags. Set on either side of a pair of type 1, 3 or 4, it stops
// the two from pulling together, yet they can still join once close enough.
constexpr std::uint32_t no_pull_flag = 0x100000;

// An offset with its components negated on the definition's mirrored axes.
vx_vec3 flipped(const c_scene_vehicle_component_base& component, const vx_vec3& offset)
{
    // One bit per axis: 1 negates x, 2 negates y, 4 negates z. Flags of 5 turn (1, 2, 3) into (-1,
    // 2, -3); without a definition the offset comes back unchanged.
    const std::uint8_t bits = component.definition != nullptr ? component.definition->mirror_flags : 0;
    return {(bits & 1u) != 0 ? -offset.x : offset.x, (bits & 2u) != 0 ? -offset.y : offset.y,
            (bits & 4u) != 0 ? -offset.z : offset.z};
}

// The component's body has a physics object and the component a definition.
bool placed(const c_scene_vehicle_component_base* component)
{
    // The helpers below follow these pointers without testing them, so a component has to pass
    // this check before world_point, world_direction or pair_mass is called on it.
    return component != nullptr && component->definition != nullptr && component->body != nullptr &&
           component->body->physics_object != nullptr;
}

// The world point of the definition's point offset plus `extra` (voxel units).
vx_vec3d world_point(const c_scene_vehicle_component_base& component, const vx_vec3& extra = {})
{
    const c_scene_vehicle_body& body = *component.body;
    // A voxel is 0.25 units wide, so an offset of (0, 0, 1) becomes 0.25 along z.
    const vx_vec3 offset = (component.definition->magnet_offset + extra) * 0.25f;
    // The physics transform works from the centre of mass, so that is taken off the grid position.
    // The orientation turns the offset alone: voxel x 8 with a centre of mass at x 0.5 gives 1.5,
    // plus the turned offset.
    const vx_vec3 local = vx_vec3{static_cast<float>(component.voxel_position.x) * 0.25f,
                                  static_cast<float>(component.voxel_position.y) * 0.25f,
                                  static_cast<float>(component.voxel_position.z) * 0.25f} -
                          body.centre_of_mass + component.orientation.to_mat3() * offset;
    return body.physics_object->get_transform().transform_point(vx_vec3d_from_vec3(local));
}

vx_vec3 world_direction(const c_scene_vehicle_component_base& component, const vx_vec3& direction)
{
    // Turned first by the component's orientation within the body, then by the body's own
    // rotation. The body's position plays no part, so the results can be compared through dot
    // products.
    const vx_vec3d turned = component.body->physics_object->get_transform().transform_direction(
        vx_vec3d_from_vec3(component.orientation.to_mat3() * direction));
    return {static_cast<float>(turned.x), static_cast<float>(turned.y), static_cast<float>(turned.z)};
}

float pair_mass(const c_scene_vehicle_component_base& a, const c_scene_vehicle_component_base& b)
{
    // The lighter body sets the strength of the pull, unless its mass is zero. Masses 200 and 500
    // give 200, while 0 and 500 give 500, so a massless side does not cancel the pull on the
    // other.
    const float lighter = std::min(a.body->mass, b.body->mass);
    return lighter != 0.0f ? lighter : std::max(a.body->mass, b.body->mass);
}

// The pull toward a connector's anchor, with the anchor's velocity when its body moves.
coupling_pull free_pull(const c_scene_vehicle_component_connector& partner, float mass)
{
    // Reads the anchor stored by the collecting pass of this tick, so it must not run before that
    // pass has finished.
    coupling_pull pull{partner.world_anchor, mass};
    const vx_physics_scene_object* object = partner.body->physics_object;
    if (object != nullptr && partner.body->mass > 0.0f && !partner.body->is_static)
    {
        // Taken at the anchor rather than at the centre of mass, so the spin of the partner's body
        // counts too. For a static or massless body the velocity and free_partner keep their
        // defaults.
        pull.velocity = object->velocity_at(partner.world_anchor);
        pull.free_partner = true;
    }
    return pull;
}

// Squared distance in double precision, compared in single.
float distance_squared(const vx_vec3d& a, const vx_vec3d& b)
{
    // Subtracting in double before narrowing keeps small gaps accurate far from the world origin:
    // near 100000 a float moves in steps of about 0.008, coarse beside join distances such as
    // 0.15.
    const vx_vec3d d = a - b;
    return static_cast<float>(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The reach is put into the stored box, so a lookup needs no radius of its own and the finer
// distance tests are left to the caller.
void insert_around(component_tree& tree, const vx_vec3d& point, c_scene_vehicle_component_base* component)
{
    const vx_vec3d half{search_box, search_box, search_box};
    tree.insert_reusing(vx_aabbd(point - half, point + half), component);
}

void query_at(component_tree& tree, const vx_vec3d& point, vx_ring_array<component_tree::item*>& found)
{
    // Results of the previous lookup are dropped here, so one list can serve many queries but
    // holds the answer to just the latest one.
    found.clear_keeping_storage();
    tree.query(found, vx_aabbd(point, point));
}

// The offset points of one side (flip bits of that side applied when asked).
struct offset_points
{
    // Room for four points. offsets_of fills it without a bounds check, so an offset list passed
    // there must not be longer than this.
    std::array<vx_vec3d, 4> points{};
    std::uint32_t count = 0;
};

offset_points offsets_of(const c_scene_vehicle_component_base& component, std::span<const vx_vec3> offsets,
                         bool flip)
{
    // Point i of the result comes from offset i, and count stays zero until offsets are given.
    // Callers use that empty state to mean that no alignment applies.
    offset_points out;
    for (const vx_vec3& offset : offsets)
        out.points[out.count++] = world_point(component, flip ? flipped(component, offset) : offset);
    return out;
}

// Each of a's points has one of b's within the squared distance.
bool points_match(const offset_points& a, const offset_points& b, float limit)
{
    // Checked from a's side alone, and the limit is a squared distance. An empty a matches
    // anything, so a caller that may have no points has to test the count itself.
    for (std::uint32_t i = 0; i < a.count; ++i)
    {
        bool found = false;
        for (std::uint32_t j = 0; j < b.count && !found; ++j)
            found = distance_squared(a.points[i], b.points[j]) < limit;
        if (!found)
            return false;
    }
    return true;
}

// Alignment points both ways: a's point i to b's list, b's to a's.
template <typename C>
void exchange_alignment(C& a, C& b, const offset_points& pa, const offset_points& pb, float mass)
{
    // Indexes both lists by a's count, so both sides must be built from offset lists of equal
    // length. With two empty lists nothing is added.
    for (std::uint32_t i = 0; i < pa.count; ++i)
    {
        b.align_points.push_back({pa.points[i], mass});
        a.align_points.push_back({pb.points[i], mass});
    }
}

constexpr std::array<vx_vec3, 4> square_offsets{vx_vec3{0.0f, 0.0f, 1.0f}, vx_vec3{1.0f, 0.0f, 0.0f},
                                                vx_vec3{0.0f, 0.0f, -1.0f}, vx_vec3{-1.0f, 0.0f, 0.0f}};
// The same ring laid in the xy plane, used for docking doors.
constexpr std::array<vx_vec3, 4> door_offsets{vx_vec3{0.0f, 1.0f, 0.0f}, vx_vec3{1.0f, 0.0f, 0.0f},
                                              vx_vec3{0.0f, -1.0f, 0.0f}, vx_vec3{-1.0f, 0.0f, 0.0f}};
// Two points on the z axis, which settle the direction of that axis but leave a turn about it
// open.
constexpr std::array<vx_vec3, 2> pin_offsets{vx_vec3{0.0f, 0.0f, 1.0f}, vx_vec3{0.0f, 0.0f, -1.0f}};

// Types 7 and 8 are the two halves of one pair: 7 fits 8 and 8 fits 7, but 7 does not fit 7. Other
// types fit their own kind, so 2 fits 2 and 3 does not fit 7.
bool types_match(std::int32_t a, std::int32_t b)
{
    if (a == 7 || a == 8)
        return (a == 7 && b == 8) || (a == 8 && b == 7);
    return a == b;
}

// A belt end's direction code as a vector, flip bits applied.
vx_vec3 belt_direction(const c_scene_vehicle_component_base& component, std::int32_t code)
{
    // Start value and also the answer for code 0 and for any code outside 1 to 5.
    vx_vec3 v{1.0f, 0.0f, 0.0f};
    switch (code)
    {
    case 1:
        v = {-1.0f, 0.0f, 0.0f};
        break;
    case 2:
        v = {0.0f, 1.0f, 0.0f};
        break;
    case 3:
        v = {0.0f, -1.0f, 0.0f};
        break;
    case 4:
        v = {0.0f, 0.0f, 1.0f};
        break;
    case 5:
        v = {0.0f, 0.0f, -1.0f};
        break;
    default:
        break;
    }
    // The flip is applied in the component's own axes, before its orientation and the body's
    // rotation. Doing it afterwards would mirror along the wrong axes on a turned component.
    return world_direction(component, flipped(component, v));
}

// The last unlinked coupling named "connector" of a weapon: its primary and secondary directions.
bool belt_end(c_scene_vehicle_component_weapon& weapon, vx_vec3& primary, vx_vec3& secondary)
{
    // The loop does not stop at a hit, so with free connectors at indices 1 and 3 the one at 3 is
    // used. Linked couplings are passed over. When none is free the function returns false and
    // leaves both outputs untouched.
    const vehicle_component_coupling* end = nullptr;
    for (std::uint32_t i = 0; i < weapon.get_coupling_count(); ++i)
    {
        const vehicle_component_coupling* entry = weapon.get_coupling(i);
        if (entry != nullptr && entry->definition != nullptr && entry->linked_component == nullptr &&
            entry->definition->coupling_name == "connector")
        {
            end = entry;
        }
    }
    if (end == nullptr)
        return false;
    primary = belt_direction(weapon, end->definition->orientation);
    secondary = belt_direction(weapon, end->definition->alignment);
    return true;
}

bool is_belt_fed(const c_scene_vehicle_component_base* component)
{
    // placed comes first because it proves the definition pointer that the second test reads.
    return placed(component) && component->definition->weapon_belt_type == 2;
}

} // namespace

// ---- couplings made and broken ---------------------------------------------------------

bool c_vehicle_local_container::apply_create_connection(vx_physics_scene* physics, std::uint32_t vehicle_a,
                                                        const vx_vec3i& voxel_a, std::uint32_t vehicle_b,
                                                        const vx_vec3i& voxel_b, bool authority)
{
    // Shared by the authority's own search and by a received create event, so both obey the same
    // refusals. Entries that are missing or not ready end in false with nothing changed.
    const vehicle_local_entry* a = get_entry(vehicle_a);
    const vehicle_local_entry* b = get_entry(vehicle_b);
    if (a == nullptr || b == nullptr || !a->is_ready() || !b->is_ready() || !a->vehicle || !b->vehicle)
        return false;
    c_scene_vehicle_component_base* first = a->vehicle->find_component_at_voxel(voxel_a);
    c_scene_vehicle_component_base* second = b->vehicle->find_component_at_voxel(voxel_b);
    // A component never couples with itself.
    if (first == nullptr || second == nullptr || first == second || first->body == nullptr ||
        second->body == nullptr)
    {
        return false;
    }
    c_scene_vehicle_body& body_a = *first->body;
    c_scene_vehicle_body& body_b = *second->body;
    // The three kinds are tried in turn, and both ends must be of the same kind. A connector
    // against a door falls through every branch and returns false.
    if (auto* ca = first->as_connector(); ca != nullptr && second->as_connector() != nullptr)
    {
        auto& cb = *second->as_connector();
        // Either end already being taken refuses the pair, so applying the same create twice
        // leaves the first coupling alone and returns false the second time.
        if (ca->partner != nullptr || cb.partner != nullptr)
            return false;
        ca->attach(physics, body_a.physics_object, body_a.centre_of_mass, cb, body_b.physics_object,
                   body_b.centre_of_mass, authority);
        // Success is read from the partner pointer after attach, so an attach that sets no partner
        // is reported as a failure.
        return ca->partner != nullptr;
    }
    if (auto* da = first->as_door_dock(); da != nullptr && second->as_door_dock() != nullptr)
    {
        auto& db = *second->as_door_dock();
        if (da->partner != nullptr || db.partner != nullptr)
            return false;
        da->attach(physics, body_a.physics_object, body_a.centre_of_mass, db, body_b.physics_object,
                   body_b.centre_of_mass);
        return da->partner != nullptr;
    }
    if (auto* na = first->as_nuclear(); na != nullptr && second->as_nuclear() != nullptr)
    {
        auto& nb = *second->as_nuclear();
        // Tests joins again although the search has already done so, because a pair may also
        // arrive here from an event without passing through the search.
        if (na->partner != nullptr || nb.partner != nullptr ||
            !c_scene_vehicle_component_nuclear::joins(*na, nb))
            return false;
        na->attach(physics, body_a.physics_object, body_a.centre_of_mass, nb, body_b.physics_object,
                   body_b.centre_of_mass, authority);
        return na->partner != nullptr;
    }
    return false;
}

namespace
{

// Accepts a null scene, component, body or physics object and then does nothing, so the callers
// need no checks of their own.
void wake(vx_physics_scene* physics, const c_scene_vehicle_component_base* component)
{
    if (physics != nullptr && component != nullptr && component->body != nullptr &&
        component->body->physics_object != nullptr)
    {
        physics->set_activate(component->body->physics_object);
    }
}

} // namespace

// Gives a body back its own mass once no connector on it is coupled. It must run after detach,
// since a connector that still has its partner would count as coupled and end the function early.
// Docking doors and nuclear joins are not looked at.
void c_vehicle_local_container::restore_coupled_mass(vx_physics_scene* physics, c_scene_vehicle_body* body)
{
    if (physics == nullptr || body == nullptr || body->physics_object == nullptr || body->is_static)
        return;
    for (c_scene_vehicle_component_base* component : connectors)
    {
        const c_scene_vehicle_component_connector* connector =
            component != nullptr ? component->as_connector() : nullptr;
        // A rail owner with carriages on it is still coupled.
        if (connector != nullptr && connector->body == body &&
            (connector->partner != nullptr || !connector->carriages.empty()))
            return;
    }
    // Reached when the whole connector list held no coupled connector on this body. With two
    // coupled connectors on one body, parting the first changes nothing here and parting the
    // second restores the mass.
    physics->set_mass(body->physics_object, body->mass);
}

// Naming either end is enough, since the other is reached through the partner pointer. Returns
// false when the vehicle or component is not found or has no partner, so a repeated destroy is
// harmless to the state.
bool c_vehicle_local_container::apply_destroy_connection(vx_physics_scene* physics, std::uint32_t vehicle_id,
                                                         const vx_vec3i& voxel)
{
    const vehicle_local_entry* entry = nullptr;
    for (const vx_owned_ptr<vehicle_local_entry>& candidate : entries)
    {
        // Asks for a vehicle but not for is_ready, unlike the create path, so a coupling can be
        // undone on an entry that is not ready.
        if (candidate->vehicle_id == vehicle_id && candidate->vehicle)
        {
            entry = candidate.get();
            break;
        }
    }
    if (entry == nullptr)
        return false;
    c_scene_vehicle_component_base* component = entry->vehicle->find_component_at_voxel(voxel);
    if (component == nullptr)
        return false;
    if (auto* connector = component->as_connector(); connector != nullptr && connector->partner != nullptr)
    {
        // Kept in a local because the partner's body is needed after detach, when the connector's
        // own pointer can no longer be relied on.
        c_scene_vehicle_component_connector* partner = connector->partner;
        // Both bodies are woken while the link still stands, so neither stays asleep in a pose
        // that the coupling was holding.
        wake(physics, connector);
        wake(physics, partner);
        connector->detach(physics);
        restore_coupled_mass(physics, connector->body);
        restore_coupled_mass(physics, partner->body);
        return true;
    }
    if (auto* door = component->as_door_dock(); door != nullptr && door->partner != nullptr)
    {
        wake(physics, door);
        wake(physics, door->partner);
        door->detach(physics);
        return true;
    }
    if (auto* nuclear = component->as_nuclear(); nuclear != nullptr && nuclear->partner != nullptr)
    {
        // Nuclear joins are undone through release, with no wake or mass step at this level.
        nuclear->release(physics);
        return true;
    }
    return false;
}

bool c_vehicle_local_container::apply_create_connection(
    const c_server_to_client_event_create_connection& event, vx_physics_scene* physics)
{
    // A received event takes the same route as a local coupling, including the refusals for taken
    // or unfitting ends.
    return apply_create_connection(physics, event.vehicle_id_a, event.voxel_a, event.vehicle_id_b,
                                   event.voxel_b);
}

bool c_vehicle_local_container::apply_destroy_connection(
    const c_server_to_client_event_destroy_connection& event, vx_physics_scene* physics)
{
    return apply_destroy_connection(physics, event.vehicle_id, event.voxel);
}

// ---- the search ------------------------------------------------------------------------

void c_vehicle_local_container::announce_create(const coupling_search& search,
                                                const c_scene_vehicle_component_base& a,
                                                const c_scene_vehicle_component_base& b)
{
    // Without a session there are no peers to tell, and the coupling stays local.
    if (search.session == nullptr)
        return;
    // The ids come from the bodies' collision identity, the same source couple uses, so peers look
    // up the same two vehicles by id and voxel.
    const std::uint32_t id_a = a.body->collision_identity.vehicle_id;
    const std::uint32_t id_b = b.body->collision_identity.vehicle_id;
    announce_to_remote_peers<c_server_to_client_event_create_connection>(*search.session,
                                                                         [&](auto& event)
                                                                         {
                                                                             event.vehicle_id_a = id_a;
                                                                             event.voxel_a = a.voxel_position;
                                                                             event.vehicle_id_b = id_b;
                                                                             event.voxel_b = b.voxel_position;
                                                                         });
}

void c_vehicle_local_container::couple(const coupling_search& search, c_scene_vehicle_component_base& a,
                                       c_scene_vehicle_component_base& b)
{
    // Other processes run the same search and gather the same kinds of pull, but stop here. Their
    // couplings are made when the create event is applied.
    if (!search.authority)
        return;
    apply_create_connection(search.physics, a.body->collision_identity.vehicle_id, a.voxel_position,
                            b.body->collision_identity.vehicle_id, b.voxel_position, true);
    // Sent also when the pair was refused: a client refuses it the same way.
    announce_create(search, a, b);
}

void c_vehicle_local_container::part(const coupling_search& search, c_scene_vehicle_component_base& component)
{
    if (!search.authority)
        return;
    // Uses the same id for the local change and the message. The message goes out whatever the
    // local call returned, as with couple.
    const std::uint32_t id = component.body->collision_identity.vehicle_id;
    apply_destroy_connection(search.physics, id, component.voxel_position);
    if (search.session == nullptr)
        return;
    announce_to_remote_peers<c_server_to_client_event_destroy_connection>(*search.session,
                                                                          [&](auto& event)
                                                                          {
                                                                              event.vehicle_id = id;
                                                                              event.voxel =
                                                                                  component.voxel_position;
                                                                          });
}

// The three searches run one after another because they share m_coupling_found, and the last two
// also share m_join_tree. They append pulls and alignment points to the components, so the lists
// keep growing until clear_coupling_pulls empties them.
void c_vehicle_local_container::update_couplings(vx_physics_scene* physics, bool authority,
                                                 c_scene_peer_session* session)
{
    const coupling_search search{physics, authority, session};
    couple_connectors(search);
    couple_docking_doors(search);
    couple_nuclear(search);
}

void c_vehicle_local_container::couple_connectors(const coupling_search& search)
{
    component_tree& track_tree = m_track_tree;
    component_tree& free_tree = m_free_tree;
    // Both trees are rebuilt from nothing on each call, since anchors move with their bodies.
    track_tree.clear_keeping_storage();
    free_tree.clear_keeping_storage();
    // Phase 1: collect and release.
    for (std::uint32_t i = 0; i < connectors.size(); ++i)
    {
        c_scene_vehicle_component_base* component = connectors.at(i);
        auto* c = component != nullptr ? component->as_connector() : nullptr;
        if (c == nullptr || !placed(c))
            continue;
        // Type 6 is the track side. It goes into its own tree whether or not it is attracting or
        // coupled, and this first branch also means it is never parted from here.
        if (c->definition->connector_type == 6)
        {
            c->world_anchor = world_point(*c);
            insert_around(track_tree, c->world_anchor, c);
        }
        else if (c->is_attracting && c->partner == nullptr)
        {
            // Anchors are stored for the whole list before any search begins, because the second
            // phase reads the anchors of both sides of a pair.
            c->world_anchor = world_point(*c);
            insert_around(free_tree, c->world_anchor, c);
        }
        else if (!c->is_attracting && c->partner != nullptr)
        {
            // A coupled connector that has stopped attracting is let go. It is not put into the
            // free tree, so it cannot be found again in this pass.
            part(search, *c);
        }
    }
    // Phase 2: search.
    for (std::uint32_t i = 0; i < connectors.size(); ++i)
    {
        c_scene_vehicle_component_base* component = connectors.at(i);
        auto* u = component != nullptr ? component->as_connector() : nullptr;
        if (u == nullptr || !placed(u) || u->definition->connector_type == 6 || !u->is_attracting ||
            u->partner != nullptr)
        {
            continue;
        }
        const std::int32_t type = u->definition->connector_type;
        // Type 5 looks for a rail among the tracks, not for an equal partner, and joins anywhere
        // between the rail's ends. It adds no pull or alignment points.
        if (type == 5)
        {
            query_at(track_tree, u->world_anchor, m_coupling_found);
            for (component_tree::item* item : m_coupling_found)
            {
                auto* t = (*item->data)->as_connector();
                // A hit on one piece of track is passed to the piece that owns the rail, whose
                // start, end and length describe the whole run. The body and placement tests
                // therefore have to follow this step.
                if (t->rail_owner != nullptr)
                    t = t->rail_owner;
                if (t == u || !placed(t) || t->body == u->body || u->partner != nullptr)
                    continue;
                const vx_vec3 up_u = world_direction(*u, u->definition->connector_up);
                const vx_vec3 up_t = world_direction(*t, t->definition->connector_up);
                const vx_vec3 axis_u = world_direction(*u, u->definition->connector_axis);
                const vx_vec3 axis_t = world_direction(*t, t->definition->connector_axis);
                // The up directions may agree or be opposite, but the axes have to face each
                // other. A cosine of 0.99 allows about 8 degrees of tilt.
                if (!(std::fabs(up_u.dot(up_t)) > 0.99f) || !(axis_u.dot(axis_t) < -0.99f))
                    continue;
                const vx_mat4d& frame = t->body->physics_object->get_transform();
                const vx_vec3d a = frame.transform_point(vx_vec3d_from_vec3(t->rail_start));
                const vx_vec3d b = frame.transform_point(vx_vec3d_from_vec3(t->rail_end));
                const float length = t->rail_length;
                // Guards the two divisions below against an empty rail; written this way round, it
                // also turns away a length that is not a number.
                if (!(length > 0.0f))
                    continue;
                const vx_vec3d ab = b - a;
                const vx_vec3d ap = u->world_anchor - a;
                const float along = static_cast<float>(ap.x * ab.x + ap.y * ab.y + ap.z * ab.z);
                // Projects the anchor onto the rail as a fraction of its length, so rail_length
                // has to equal the distance from a to b. On a rail of length 4, an anchor 1 along
                // gives 4 / 4 / 4 = 0.25; one 5 along gives 1.25, clamped to 1.
                const float t_along = std::clamp(along / length / length, 0.0f, 1.0f);
                // A clamped 0 or 1 means the anchor is at an end or past it, so the ends
                // themselves do not couple.
                if (!(t_along > 0.0f && t_along < 1.0f))
                    continue;
                const vx_vec3d q = a + ab * static_cast<double>(t_along);
                // Squared limit: the anchor must be within 0.1 of the nearest point on the rail.
                if (!(distance_squared(q, u->world_anchor) < 0.01f))
                    continue;
                couple(search, *u, *t);
            }
            continue;
        }
        // Types 5 and 6 were dealt with above, so 0 to 4, 7 and 8 go on to the pair search.
        if (type < 0 || type > 8)
            continue;
        query_at(free_tree, u->world_anchor, m_coupling_found);
        for (component_tree::item* item : m_coupling_found)
        {
            auto* k = (*item->data)->as_connector();
            // The free tree also holds u itself, and a candidate may have been coupled earlier in
            // this same loop. Partners are therefore tested again here, and testing u's own ends
            // its search after a successful join.
            if (k == u || !k->is_attracting || k->partner != nullptr || k->body == u->body ||
                !types_match(type, k->definition->connector_type) || u->partner != nullptr)
            {
                continue;
            }
            const float d2 = distance_squared(k->world_anchor, u->world_anchor);
            // The reach is u's own. Since k gets its turn as u as well, a pair that stays apart is
            // visited from both sides, and each visit within its range adds entries to both lists.
            const float range = u->attract_range;
            const float join = u->join_distance;
            const float mass = pair_mass(*u, *k);
            const bool pin = type == 1 || type == 3 || type == 4;
            const bool no_pull = pin && ((u->definition->flags & no_pull_flag) != 0 ||
                                         (k->definition->flags & no_pull_flag) != 0);
            if (d2 < range * range && !no_pull)
            {
                u->attract_points.push_back(free_pull(*k, mass));
                k->attract_points.push_back(free_pull(*u, mass));
            }
            offset_points pu;
            offset_points pk;
            // A quarter of the squared range is half the distance: with a range of 4, pulling
            // starts below 4 and alignment below 2.
            if (type == 0 && d2 < range * range / 4.0f)
            {
                pu = offsets_of(*u, square_offsets, true);
                pk = offsets_of(*k, square_offsets, true);
            }
            else if (type == 2 && d2 < range * range / 4.0f)
            {
                // The hinge axis is perpendicular to both the connector's axis and its up
                // direction. One point on each side of the anchor lines the two hinges up; no flip
                // is applied.
                const vx_vec3 n = vx_vec3_cross(u->definition->connector_axis, u->definition->connector_up);
                const std::array<vx_vec3, 2> hinge{n, -n};
                pu = offsets_of(*u, hinge, false);
                pk = offsets_of(*k, hinge, false);
            }
            else if ((type == 7 || type == 8) && d2 < range * range)
            {
                // Types 7 and 8 line up over the full range, not just its nearer half.
                pu = offsets_of(*u, pin_offsets, true);
                pk = offsets_of(*k, pin_offsets, true);
            }
            // For types 1, 3 and 4, or a pair too far apart, both sets are empty and this adds
            // nothing.
            exchange_alignment(*u, *k, pu, pk, mass);
            // Squared limit for the alignment points. With a join distance of 0.5 it is 0.05, so
            // matching points may be about 0.22 apart.
            const float close = 0.2f * join * join;
            bool join_now = false;
            if (type == 0 || type == 2 || type == 7 || type == 8)
                join_now = d2 < join * join && pu.count > 0 && points_match(pu, pk, close);
            else
                join_now = d2 < join;
            if (join_now)
                couple(search, *u, *k);
        }
    }
}

// One search for doors and nuclear joins. The caller supplies the cast, the test for being ready
// to couple, the test for two sides fitting, the alignment offsets and the join distance. As with
// connectors, a full collecting pass comes before the search.
template <typename C, typename Engaged, typename Fits>
void c_vehicle_local_container::couple_joins(const coupling_search& search,
                                             vx_ring_array<c_scene_vehicle_component_base*>& list,
                                             C* (c_scene_vehicle_component_base::*as)(), Engaged engaged,
                                             Fits fits, std::span<const vx_vec3> offsets, bool flip,
                                             float join)
{
    // The same tree serves both kinds in turn, so it has to be emptied first or a later call would
    // meet components of the other kind.
    component_tree& tree = m_join_tree;
    tree.clear_keeping_storage();
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        c_scene_vehicle_component_base* component = list.at(i);
        C* g = component != nullptr ? (component->*as)() : nullptr;
        if (g == nullptr || !placed(g))
            continue;
        if (engaged(*g) && g->partner == nullptr)
        {
            g->world_anchor = world_point(*g);
            insert_around(tree, g->world_anchor, g);
        }
        else if (!engaged(*g) && g->partner != nullptr)
        {
            // No longer engaged but still coupled: the pair is undone, and this component stays
            // out of the tree.
            part(search, *g);
        }
    }
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        c_scene_vehicle_component_base* component = list.at(i);
        C* u = component != nullptr ? (component->*as)() : nullptr;
        if (u == nullptr || !placed(u) || !engaged(*u) || u->partner != nullptr)
            continue;
        query_at(tree, u->world_anchor, m_coupling_found);
        for (component_tree::item* item : m_coupling_found)
        {
            C* v = ((*item->data)->*as)();
            if (v == u || !engaged(*v) || v->partner != nullptr || v->body == u->body ||
                u->partner != nullptr || !fits(*u, *v))
            {
                continue;
            }
            const float d2 = distance_squared(v->world_anchor, u->world_anchor);
            const float mass = pair_mass(*u, *v);
            // Squared reach of 10, the same as the search box. It cuts off the corners of the box,
            // where a candidate can be farther away than 10.
            if (d2 < 100.0f)
            {
                u->attract_points.push_back({v->world_anchor, mass});
                v->attract_points.push_back({u->world_anchor, mass});
            }
            // Alignment starts within 5 units. Beyond that a pair is pulled together but not yet
            // turned, and it cannot join.
            if (!(d2 < 25.0f))
                continue;
            const offset_points pu = offsets_of(*u, offsets, flip);
            const offset_points pv = offsets_of(*v, offsets, flip);
            exchange_alignment(*u, *v, pu, pv, mass);
            // Both the anchors and the offset points must be close. For doors with a join distance
            // of 0.25, the anchors need a squared gap below 0.0625 and the points one below
            // 0.0125, about 0.11 apart.
            if (d2 < join * join && points_match(pu, pv, 0.2f * join * join))
                couple(search, *u, *v);
        }
    }
}

// Two doors fit when they share the very same definition object, and they couple while is_attract
// is set on both.
void c_vehicle_local_container::couple_docking_doors(const coupling_search& search)
{
    couple_joins(
        search, docking_doors, &c_scene_vehicle_component_base::as_door_dock,
        [](const c_scene_vehicle_component_door_dock& door) { return door.is_attract; },
        [](const c_scene_vehicle_component_door_dock& a, const c_scene_vehicle_component_door_dock& b)
        { return a.definition == b.definition; },
        door_offsets, false, 0.25f);
}

// Uses the same joins test as apply_create_connection, so a pair found here is not turned down
// there for its fit. Join distance is 0.15, tighter than for doors.
void c_vehicle_local_container::couple_nuclear(const coupling_search& search)
{
    couple_joins(
        search, nuclear_links, &c_scene_vehicle_component_base::as_nuclear,
        [](const c_scene_vehicle_component_nuclear& join) { return join.accepts_rod; },
        &c_scene_vehicle_component_nuclear::joins, square_offsets, true, 0.15f);
}

// Empties what the searches appended, on coupled and uncoupled components alike, and keeps the
// storage so that refilling the lists need not allocate again. The pulls have to be used before
// this runs.
void c_vehicle_local_container::clear_coupling_pulls()
{
    for (c_scene_vehicle_component_base* component : connectors)
    {
        if (auto* c = component != nullptr ? component->as_connector() : nullptr)
        {
            c->attract_points.clear_keeping_storage();
            c->align_points.clear_keeping_storage();
        }
    }
    for (c_scene_vehicle_component_base* component : docking_doors)
    {
        if (auto* d = component != nullptr ? component->as_door_dock() : nullptr)
        {
            d->attract_points.clear_keeping_storage();
            d->align_points.clear_keeping_storage();
        }
    }
    for (c_scene_vehicle_component_base* component : nuclear_links)
    {
        if (auto* n = component != nullptr ? component->as_nuclear() : nullptr)
        {
            n->attract_points.clear_keeping_storage();
            n->align_points.clear_keeping_storage();
        }
    }
}

// ---- belts -----------------------------------------------------------------------------

void c_vehicle_local_container::pair_ammo_connectors()
{
    // Old partners are cleared in a pass of their own. Clearing inside the pairing loop would wipe
    // links that an earlier weapon had just made to a later one.
    for (c_scene_vehicle_component_base* component : belt_links)
    {
        if (auto* weapon = component != nullptr ? component->as_weapon() : nullptr)
            weapon->connector_partner = nullptr;
    }
    for (std::uint32_t i = 0; i < belt_links.size(); ++i)
    {
        c_scene_vehicle_component_base* first = belt_links.at(i);
        if (!is_belt_fed(first) || first->as_weapon() == nullptr)
            continue;
        auto& w = *first->as_weapon();
        const vx_vec3d point_w = world_point(w);
        for (std::uint32_t j = 0; j < belt_links.size(); ++j)
        {
            c_scene_vehicle_component_base* second = belt_links.at(j);
            // Weapons on the same body never pair, and the index test keeps a weapon from meeting
            // itself.
            if (j == i || !is_belt_fed(second) || second->as_weapon() == nullptr || second->body == w.body)
                continue;
            auto& x = *second->as_weapon();
            // Squared limit: the two belt points have to be within about 0.1 of each other.
            if (!(distance_squared(world_point(x), point_w) < 0.010000001f))
                continue;
            vx_vec3 p_w;
            vx_vec3 s_w;
            vx_vec3 p_x;
            vx_vec3 s_x;
            // Both weapons need a free connector coupling; its two directions are then compared in
            // world space.
            if (!belt_end(w, p_w, s_w) || !belt_end(x, p_x, s_x))
                continue;
            // The primary directions may point the same way or opposite ways, while the secondary
            // ones must oppose each other. A cosine of 0.8 allows about 37 degrees, so secondaries
            // with a dot product of -0.9 pass and those with 0.9 fail.
            if (std::fabs(p_w.dot(p_x)) > 0.8f && -s_w.dot(s_x) > 0.8f)
            {
                w.connector_partner = &x;
                x.connector_partner = &w;
            }
        }
    }
}
