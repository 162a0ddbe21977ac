/*
 * Works out which components of a body are joined and groups them into machine islands. Each
 * coupling is turned into body voxels by coupling_place, and pair_couplings links two couplings
 * when each faces the other's voxel. The island builders share one pattern: walk the dynamic
 * components, start an island at a part that has none, and hand it to the island type's gather.
 * The engine, coolant and steam builders append to the caller's lists, while the train builder
 * discards the body's old islands and starts again.
 */
#include "vehicle/bodies/vehicle_body_couplings.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_coupling.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/vehicle_component_coupling.h"

namespace
{

// Faces pair up by axis: 0 and 1 are +x and -x, 2 and 3 are +y and -y, 4 and 5 are +z and -z. Face
// 2 has no case of its own and comes from the default, as does any number outside 0 to 5.
vx_vec3i face_vector(std::int32_t face)
{
    switch (face)
    {
    case 0:
        return {1, 0, 0};
    case 1:
        return {-1, 0, 0};
    case 3:
        return {0, -1, 0};
    case 4:
        return {0, 0, 1};
    case 5:
        return {0, 0, -1};
    default:
        return {0, 1, 0};
    }
}

// Bits 0, 1 and 2 of the flags negate x, y and z independently, so flags 5 turn {1, 2, 3} into
// {-1, 2, -3}.
vx_vec3i mirrored(const vx_vec3i& v, std::uint8_t flags)
{
    return {(flags & 1u) != 0 ? -v.x : v.x, (flags & 2u) != 0 ? -v.y : v.y, (flags & 4u) != 0 ? -v.z : v.z};
}

vx_vec3i coupling_negated(const vx_vec3i& v)
{
    return {-v.x, -v.y, -v.z};
}

bool genders_pair(std::int32_t a, std::int32_t b)
{
    return a == 0 || b == 0 || (a == 1 && b == 2) || (a == 2 && b == 1);
}

bool alignment_matches(const c_definition_coupling& q, const vx_vec3i& aq, const c_definition_coupling& i,
                       const vx_vec3i& ai)
{
    // A requirement on one side is enough to go on to the comparison. The side without one then
    // has a zero alignment, which no unit vector equals, so such a pair is refused.
    if (!q.alignment_required && !i.alignment_required)
    {
        return true;
    }
    // One bipolar side is enough: {0, 1, 0} then also matches {0, -1, 0}.
    if (q.allow_bipolar_alignment || i.allow_bipolar_alignment)
    {
        return aq == ai || aq == coupling_negated(ai);
    }
    return aq == ai;
}

template <typename T, typename Make>
void append_island(vx_ring_array<vx_owned_ptr<T>>& list, Make&& make)
{
    list.push_back(make());
}

} // namespace

vehicle_coupling_place coupling_place(const c_scene_vehicle_component_base& component,
                                      const c_definition_coupling& coupling)
{
    const std::uint8_t flags = component.definition != nullptr ? component.definition->mirror_flags : 0;
    const vx_mat3i& turn = component.orientation;
    const vx_vec3i position = mirrored(coupling.position, flags);
    vehicle_coupling_place place;
    place.voxel = vx_mat3i_transform(turn, position) + component.voxel_position;
    // The face step is mirrored like the position and added before the turn, so both voxels go
    // through the same transform. With flags 1, no rotation, position {1, 0, 0}, face 0 and the
    // component at {10, 0, 0}, the voxel is {9, 0, 0} and the neighbour {8, 0, 0}.
    place.neighbour =
        vx_mat3i_transform(turn, position + mirrored(face_vector(coupling.orientation), flags)) +
        component.voxel_position;
    if (coupling.alignment_required)
    {
        place.alignment = vx_mat3i_transform(turn, mirrored(face_vector(coupling.alignment), flags));
    }
    return place;
}

void pair_couplings(c_scene_vehicle_body& body)
{
    for (c_scene_vehicle_component_dynamic_base* p : body.dynamic_components)
    {
        const std::uint32_t count = p->get_coupling_count();
        for (std::uint32_t k = 0; k < count; ++k)
        {
            vehicle_component_coupling* q = p->get_coupling(k);
            // A set linked_component marks a coupling as taken. Pairs from an earlier call are
            // therefore kept, and the far half of a new pair is skipped when the walk gets to its
            // component.
            if (q == nullptr || q->definition == nullptr || q->linked_component != nullptr)
            {
                continue;
            }
            const vehicle_coupling_place place_q = coupling_place(*p, *q->definition);
            c_scene_vehicle_component_base* other = body.get_component_at_voxel(place_q.neighbour);
            if (other == nullptr || other == p)
            {
                continue;
            }
            c_scene_vehicle_component_dynamic_base* p2 = other->as_dynamic_base();
            if (p2 == nullptr || p2->get_coupling_count() == 0)
            {
                continue;
            }
            const std::uint32_t other_count = p2->get_coupling_count();
            for (std::uint32_t j = 0; j < other_count; ++j)
            {
                vehicle_component_coupling* i = p2->get_coupling(j);
                if (i == nullptr || i->definition == nullptr || i->linked_component != nullptr)
                {
                    continue;
                }
                const c_definition_coupling& qd = *q->definition;
                const c_definition_coupling& id = *i->definition;
                if (qd.coupling_type.view() != id.coupling_type.view() ||
                    !genders_pair(qd.coupling_gender, id.coupling_gender))
                {
                    continue;
                }
                const vehicle_coupling_place place_i = coupling_place(*p2, id);
                // Facing has to hold both ways: a coupling at {0, 0, 0} facing +x needs one at {1,
                // 0, 0} that faces -x.
                if (!(place_i.voxel == place_q.neighbour) || !(place_i.neighbour == place_q.voxel) ||
                    !alignment_matches(qd, place_q.alignment, id, place_i.alignment))
                {
                    continue;
                }
                // Both halves are written together, as the checks above read linked_component on
                // either side. The break leaves only the inner loop, so the component's next
                // coupling still gets its turn.
                q->partner = i;
                q->linked_component = p2;
                i->partner = q;
                i->linked_component = p;
                break;
            }
        }
    }
}

void build_modular_engine_islands(c_scene_vehicle_body& body,
                                  vx_ring_array<vx_owned_ptr<c_vehicle_engine_island>>& engine_islands,
                                  vx_ring_array<vx_owned_ptr<c_vehicle_coolant_island>>& coolant_islands)
{
    // Islands already in the list are left out of the averaging below, since dividing a finished
    // centre again would pull it towards the origin. With 2 islands before and 3 after, only index
    // 2 is averaged.
    const std::uint32_t first_coolant = coolant_islands.size();
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        c_scene_vehicle_component_modular_engine* part = component->as_modular_engine();
        if (part == nullptr || part->coolant_island != nullptr || part->definition == nullptr ||
            !engine_module_is_cooled(part->definition->engine_module_type))
        {
            continue;
        }
        append_island(coolant_islands, [] { return vx_make_owned<c_vehicle_coolant_island>(); });
        c_vehicle_coolant_island& island = *coolant_islands.back();
        c_vehicle_coolant_island::gather(body, part, island);
        island.finish_coolant();
    }
    for (std::uint32_t k = first_coolant; k < coolant_islands.size(); ++k)
    {
        c_vehicle_coolant_island& island = *coolant_islands.at(k);
        // The division turns a sum over the parts into their mean, so 12 over 4 parts gives 3. It
        // needs a part_count above zero.
        for (double& c : island.centre)
        {
            c /= island.part_count;
        }
    }

    const std::uint32_t first_engine = engine_islands.size();
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        c_scene_vehicle_component_modular_engine* part = component->as_modular_engine();
        // Coolant and engine membership are separate fields, so a part can belong to one island of
        // each kind.
        if (part == nullptr || part->engine_island != nullptr || part->definition == nullptr ||
            !engine_module_starts_engine_island(part->definition->engine_module_type))
        {
            continue;
        }
        append_island(engine_islands, [] { return vx_make_owned<c_vehicle_engine_island>(); });
        c_vehicle_engine_island::gather(body, part, *engine_islands.back());
    }
    for (std::uint32_t k = first_engine; k < engine_islands.size(); ++k)
    {
        c_vehicle_engine_island& island = *engine_islands.at(k);
        for (double& c : island.centre)
        {
            c /= island.part_count;
        }
    }
}

void build_steam_islands(c_scene_vehicle_body& body,
                         vx_ring_array<vx_owned_ptr<c_vehicle_ore_island>>& ore_islands,
                         vx_ring_array<vx_owned_ptr<c_vehicle_piston_island>>& piston_islands)
{
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        c_scene_vehicle_component_steam* part = component->as_steam();
        if (part == nullptr || part->definition == nullptr)
        {
            continue;
        }
        const std::int32_t type = part->definition->steam_component_type;
        // Type 3 lies outside 4 to 9, so a part starts at most one island here, and other types
        // start none. The null tests stop a part that already belongs to an island from starting
        // another.
        if (type >= 4 && type <= 9 && part->ore_island == nullptr)
        {
            append_island(ore_islands, [] { return vx_make_owned<c_vehicle_ore_island>(); });
            c_vehicle_ore_island::gather(body, part, *ore_islands.back());
        }
        if (type == 3 && part->piston_island == nullptr)
        {
            append_island(piston_islands, [] { return vx_make_owned<c_vehicle_piston_island>(); });
            c_vehicle_piston_island::gather(body, part, *piston_islands.back());
        }
    }
}

void build_train_islands(c_scene_vehicle_body& body)
{
    // The groups point into the islands: both go together.
    body.train_groups.destroy();
    body.train_islands.destroy();
    c_scene_vehicle_component_train* highest = nullptr;
    c_scene_vehicle_component_train* lowest = nullptr;
    // The reset is a pass of its own: done inside the gathering loop, it would wipe the island of
    // a part that an earlier gather had already reached.
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        // The old islands are gone: no part may keep pointing at one.
        if (c_scene_vehicle_component_steam* steam = component->as_steam())
        {
            steam->fed_train_island = nullptr;
        }
        c_scene_vehicle_component_train* train = component->as_train();
        if (train == nullptr)
        {
            continue;
        }
        train->train_island = nullptr;
        train->consist = nullptr;
        train->on_track = 0;
        // Strict comparisons keep the first part on a tie: with z of 2, 5 and 5, the first 5 stays
        // highest. A lone train part is both highest and lowest.
        if (highest == nullptr || train->voxel_position.z > highest->voxel_position.z)
        {
            highest = train;
        }
        if (lowest == nullptr || train->voxel_position.z < lowest->voxel_position.z)
        {
            lowest = train;
        }
    }
    // The first train part sets both highest and lowest, so one test covers both. A body without
    // train parts leaves here with both lists empty.
    if (highest == nullptr)
    {
        return;
    }
    highest->on_track = 1;
    lowest->on_track = 1;
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        c_scene_vehicle_component_train* train = component->as_train();
        if (train == nullptr)
        {
            continue;
        }
        train->master = highest;
        if (train->train_island == nullptr)
        {
            body.train_islands.push_back(vx_make_owned<c_vehicle_train_island>());
            c_vehicle_train_island& island = *body.train_islands.back();
            island.first_member = train;
            c_vehicle_train_island::gather(body, train, island);
        }
    }
    // One group per island, made once the list is complete so the trucks' pointers stay put.
    for (const vx_owned_ptr<c_vehicle_train_island>& island : body.train_islands)
    {
        // Groups are pushed in island order, so index i names the same train in both lists; the
        // member loop below depends on that.
        vehicle_train_group_state& group = body.train_groups.push_back({});
        group.train = island->first_member;
    }
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        c_scene_vehicle_component_train* train = component->as_train();
        if (train == nullptr || train->train_island == nullptr)
        {
            continue;
        }
        for (std::uint32_t i = 0; i < body.train_islands.size(); ++i)
        {
            if (body.train_islands.at(i).get() == train->train_island)
            {
                vehicle_train_group_state& group = body.train_groups.at(i);
                group.members.push_back(train);
                train->consist = &group;
                break;
            }
        }
    }
}
