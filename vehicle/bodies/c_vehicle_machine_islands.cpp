/*
 * Spreads each kind of machine island over the parts that couplings join. The gathers share
 * walk_couplings and differ in two callbacks: one claims a part by storing the island's address in
 * it and adds the part's figures to the island, the other decides which couplings lead on. The
 * stored address is both membership and visited mark, so it must be null before a part can be
 * gathered. The engine gather reads the coolant addresses, so coolant islands have to be gathered
 * before engine islands.
 */
#include "vehicle/bodies/c_vehicle_machine_islands.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_coupling.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/vehicle_component_coupling.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace
{

std::string_view coupling_type_of(const vehicle_component_coupling& link)
{
    // A link without a definition gives an empty view, which equals none of the type names the
    // gathers compare with, so it is not followed.
    return link.definition != nullptr ? link.definition->coupling_type.view() : std::string_view();
}

// Depth-first walk from `start` in the order of a recursion over each part's coupling entries:
// `enter(part)` claims a part (false: the branch ends there) and `follow(part, link)` names the
// part a coupling leads to, or null. The frames live on the heap.
template <typename Part, typename Enter, typename Follow>
void walk_couplings(Part* start, Enter&& enter, Follow&& follow)
{
    // The start part is claimed like any other, so a start that already has an island leaves the
    // new island untouched.
    if (start == nullptr || !enter(start))
    {
        return;
    }
    // next is the coupling to try when the walk comes back to this part. With A coupled to B then
    // C, and B to D, parts are claimed in the order A, B, D, C.
    struct frame
    {
        Part* part;
        std::uint32_t next;
    };
    std::vector<frame> stack;
    stack.push_back({start, 0});
    while (!stack.empty())
    {
        // push_back below may move the frames, so this reference must not be used after it.
        frame& top = stack.back();
        if (top.next >= top.part->get_coupling_count())
        {
            stack.pop_back();
            continue;
        }
        // The index moves on before the link is followed, so the part resumes at its next coupling
        // once the branch is done.
        vehicle_component_coupling* link = top.part->get_coupling(top.next++);
        if (link == nullptr || link->linked_component == nullptr)
        {
            continue;
        }
        Part* next = follow(top.part, *link);
        // Couplings can form loops and usually lead back to the part the walk came from; enter
        // refusing a claimed part is what ends the walk.
        if (next != nullptr && enter(next))
        {
            stack.push_back({next, 0});
        }
    }
}

std::int32_t module_type(const c_scene_vehicle_component_base& part)
{
    // A part without a definition counts as type 0, which engine_module_adds_force accepts, so
    // callers that go on to read the definition must test it themselves.
    return part.definition != nullptr ? part.definition->engine_module_type : 0;
}

std::int32_t steam_type(const c_scene_vehicle_component_base& part)
{
    return part.definition != nullptr ? part.definition->steam_component_type : 0;
}

std::uint32_t definition_voxel_count(const c_scene_vehicle_component_base& part)
{
    return part.definition != nullptr ? part.definition->voxels.size() : 0;
}

void add_position(std::array<double, 3>& centre, const c_scene_vehicle_component_base& part)
{
    // A voxel is a quarter metre, so voxel 6 adds 1.5. This only sums; dividing by part_count is
    // left to the caller.
    centre[0] += part.voxel_position.x * 0.25;
    centre[1] += part.voxel_position.y * 0.25;
    centre[2] += part.voxel_position.z * 0.25;
}

} // namespace

c_vehicle_coolant_island::c_vehicle_coolant_island()
    : smoothed_temp(20.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power)
{
    coolant.temp = 20.0f;
}

void c_vehicle_coolant_island::finish_coolant()
{
    // Needs the finished gather, since both inputs grow during it: two type-8 parts and cooled
    // parts of 50 voxels give a heat capacity of 1 + 40 * 50 = 2001 and a volume of 2 + 20.01 =
    // 22.01. The total is recomputed after the volume is set, or it would miss it.
    coolant.volumes[0] = coolant_capacity();
    coolant.recompute_total();
}

void c_vehicle_coolant_island::gather(c_scene_vehicle_body& body,
                                      c_scene_vehicle_component_modular_engine* part,
                                      c_vehicle_coolant_island& island)
{
    walk_couplings(
        part,
        [&](c_scene_vehicle_component_modular_engine* m)
        {
            // An island of this kind held from an earlier gather also ends the branch, so a part
            // is never moved from one island to another.
            if (m->coolant_island != nullptr)
            {
                return false;
            }
            // The part keeps this address, so the island must not move in memory while parts refer
            // to it.
            m->coolant_island = &island;
            // Each claimed part overwrites this, so the last one decides; the argument serves only
            // for a part without a body.
            island.body = m->body != nullptr ? m->body : &body;
            ++island.part_count;
            add_position(island.centre, *m);
            const std::int32_t t = module_type(*m);
            // The kinds exclude each other: a part adds heat capacity, goes into one list, or is
            // only counted, as a type 0 part is.
            if (engine_module_is_cooled(t))
            {
                island.heat_capacity += 40.0f * static_cast<float>(definition_voxel_count(*m));
            }
            else if (t == 8)
            {
                island.parts_8.push_back(m);
            }
            else if (t == 9)
            {
                island.parts_9.push_back(m);
            }
            else if (t >= 10 && t <= 12)
            {
                island.parts_10_to_12.push_back(m);
            }
            else if (t == 28)
            {
                island.parts_28.push_back(m);
            }
            return true;
        },
        [](c_scene_vehicle_component_modular_engine*, vehicle_component_coupling& link) {
            // The walk has already passed over links without a linked component, so it can be used
            // here unchecked.
            return coupling_type_of(link) == "manifold" ? link.linked_component->as_modular_engine()
                                                        : nullptr;
        });
}

void c_vehicle_engine_island::gather(c_scene_vehicle_body& body,
                                     c_scene_vehicle_component_modular_engine* part,
                                     c_vehicle_engine_island& island)
{
    walk_couplings(
        part,
        [&](c_scene_vehicle_component_modular_engine* m)
        {
            if (m->engine_island != nullptr)
            {
                return false;
            }
            m->engine_island = &island;
            island.body = m->body != nullptr ? m->body : &body;
            ++island.part_count;
            add_position(island.centre, *m);
            const std::int32_t t = module_type(*m);
            // The definition test is needed because a part without one reports type 0, which adds
            // force.
            if (engine_module_adds_force(t) && m->definition != nullptr)
            {
                // Figures below 0 or not finite add 0, so inertia does not fall below its starting
                // 1: forces of 5, -3 and NaN give 6.
                island.inertia += engine_piece_figure(m->definition->engine_max_force);
                island.friction_sum += engine_piece_figure(m->definition->engine_frictionless_force);
            }
            if (engine_module_is_cooled(t))
            {
                ++island.cooled_part_count;
                // Several cooled parts often share one coolant island, so the list is searched
                // first: two cylinders on one coolant island give a cooled_part_count of 2 and one
                // entry. A cooled part with no coolant island is counted but adds no entry.
                bool listed = false;
                for (c_vehicle_coolant_island* coolant : island.coolant_islands)
                {
                    listed = listed || coolant == m->coolant_island;
                }
                if (!listed && m->coolant_island != nullptr)
                {
                    island.coolant_islands.push_back(m->coolant_island);
                }
            }
            return true;
        },
        [](c_scene_vehicle_component_modular_engine*, vehicle_component_coupling& link)
        {
            // "manifold" is not among these, so parts joined only by manifolds share coolant but
            // not an engine island.
            static constexpr std::string_view shaft_kinds[] = {
                "crankshaft", "belt", "cylinder_3", "cylinder_5", "crankshaft_3", "crankshaft_5", "cylinder"};
            const std::string_view kind = coupling_type_of(link);
            for (std::string_view shaft : shaft_kinds)
            {
                if (kind == shaft)
                {
                    return link.linked_component->as_modular_engine();
                }
            }
            // The cast gives both returns of the lambda the same type; a bare nullptr would not
            // compile.
            return static_cast<c_scene_vehicle_component_modular_engine*>(nullptr);
        });
}

void c_vehicle_ore_island::gather(c_scene_vehicle_body&, c_scene_vehicle_component_steam* part,
                                  c_vehicle_ore_island& island)
{
    walk_couplings(
        part,
        [&](c_scene_vehicle_component_steam* s)
        {
            if (s->ore_island != nullptr)
            {
                return false;
            }
            s->ore_island = &island;
            const std::int32_t t = steam_type(*s);
            // Type 4 adds a flat 10, types 5 and 7 their voxel count, so a type 4 with a type 5 of
            // 30 voxels hold 40. Other types join and pass the walk on without adding capacity.
            if (t == 4)
            {
                island.capacity += 10;
            }
            else if (t == 5 || t == 7)
            {
                island.capacity += definition_voxel_count(*s);
            }
            return true;
        },
        [](c_scene_vehicle_component_steam*, vehicle_component_coupling& link)
        { return coupling_type_of(link) == "coal" ? link.linked_component->as_steam() : nullptr; });
}

void c_vehicle_piston_island::gather(c_scene_vehicle_body&, c_scene_vehicle_component_steam* part,
                                     c_vehicle_piston_island& island)
{
    walk_couplings(
        part,
        [&](c_scene_vehicle_component_steam* s)
        {
            if (s->piston_island != nullptr)
            {
                return false;
            }
            // Membership is all this gather records; the island's motion values stay as they were.
            s->piston_island = &island;
            return true;
        },
        [](c_scene_vehicle_component_steam*, vehicle_component_coupling& link)
        { return coupling_type_of(link) == "steam_piston" ? link.linked_component->as_steam() : nullptr; });
}

void c_vehicle_train_island::gather(c_scene_vehicle_body&, c_scene_vehicle_component_train* part,
                                    c_vehicle_train_island& island)
{
    walk_couplings(
        part,
        [&](c_scene_vehicle_component_train* t)
        {
            if (t->train_island != nullptr)
            {
                return false;
            }
            t->train_island = &island;
            ++island.member_count;
            return true;
        },
        [&](c_scene_vehicle_component_train*, vehicle_component_coupling& link)
        {
            c_scene_vehicle_component_train* next = nullptr;
            // The names are compared across both ends of the coupling, so the partner and its
            // definition must exist. A type of "train" already proves that link.definition is not
            // null.
            if (coupling_type_of(link) != "train" || link.partner == nullptr ||
                link.partner->definition == nullptr)
            {
                return next;
            }
            // Train couplings join only when both ends carry the same coupling name.
            if (link.definition->coupling_name.view() != link.partner->definition->coupling_name.view())
            {
                return next;
            }
            // A linked part that is no train ends the branch. If it is a steam part it is told
            // which train island it feeds, but it is neither counted in member_count nor walked
            // through, and a later gather that reaches it overwrites the address.
            if ((next = link.linked_component->as_train()) == nullptr)
            {
                if (c_scene_vehicle_component_steam* steam = link.linked_component->as_steam())
                {
                    steam->fed_train_island = &island;
                }
            }
            return next;
        });
}
