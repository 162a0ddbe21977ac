// The body's collisions and damage: contacts worked through after each physics step (blade
// breaks, dampening, hot contacts, collision damage that opens breaches), repair, and the
// collision sounds.

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_force_emitter.h"
#include "vehicle/components/e_vehicle_component_type.h"
#include "vehicle/components/vehicle_particle_sink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{

constexpr std::int32_t damage_scan_reach = 16;
constexpr std::int32_t damage_scan_side = 2 * damage_scan_reach + 1;
// 33 cells on each axis make 35937 entries. Since a cell adds at most one hit, this is also the
// most hits one scan can list.
constexpr std::uint32_t damage_scan_cells = damage_scan_side * damage_scan_side * damage_scan_side;
// Particle definition of impact smoke.
constexpr std::int32_t impact_smoke_particle = 11;
// Impulses above this are clamped before the damage pattern is worked out.
constexpr double damage_impulse_limit = 1e9;
// Cells beyond this from the body's origin cannot hold a component.
constexpr double damage_cell_limit = 1024.0;

// Slots of the scan's component table, a power of two above twice the cells.
constexpr std::uint32_t damage_hit_slots = 1u << 17;

// One component met by a scan, with the squared offset at which it was met and the scan order.
struct damage_hit
{
    // Borrowed from the body, so a hit is good only within the call that collected it.
    c_scene_vehicle_component_base* component = nullptr;
    std::int32_t distance_squared = 0;
    std::uint32_t order = 0;
};

// A candidate hole entry: the side it belongs to, its cell's table index and its direction.
struct damage_hole_candidate
{
    // An index into the breach's sides, not a compartment key. The outside has key -1 but an
    // ordinary index.
    std::uint32_t side = 0;
    std::uint32_t cell = 0;
    std::uint32_t order = 0;
    // An index into face_steps, going from the side's cell to the damaged block; add_breach_holes
    // turns it round.
    std::int8_t direction = 0;
};

// The damage scan's table of the offsets -16 .. 16 on every axis (about 575 KB) and its working
// lists. Made once per thread on first use and reused, so a scan takes nothing from the stack of
// the damage call and, after the first, nothing from the heap.
struct damage_scan_scratch
{
    // Resizing leaves every slot key null, which means empty. merge_damage_hits counts on that at
    // its start and restores it before it returns.
    damage_scan_scratch()
    {
        voxels.resize(damage_scan_cells);
        compartment_entries.resize(damage_scan_cells);
        hits.reserve(damage_scan_cells);
        merged.reserve(damage_scan_cells);
        holes.reserve(damage_scan_cells);
        sorted_holes.reserve(damage_scan_cells);
        side_of_cell.resize(damage_scan_cells);
        slot_keys.resize(damage_hit_slots);
        slot_entries.resize(damage_hit_slots);
        slots_taken.reserve(damage_scan_cells);
    }

    // Only the cells inside the sphere of the current scan are written; the others still hold
    // pointers of earlier scans. Anyone reading a cell has to pass in_sphere with the same reach
    // first.
    std::vector<c_vehicle_voxel*> voxels;
    // Points into the body's voxel compartment map, null where the map has no entry. The pointers
    // hold only while that map is not changed.
    std::vector<const std::int32_t*> compartment_entries;
    std::vector<damage_hit> hits;
    std::vector<damage_hit> merged;
    std::vector<damage_hole_candidate> holes;
    std::vector<damage_hole_candidate> sorted_holes;
    // Index of the breach side of a scanned cell, or -1.
    std::vector<std::int32_t> side_of_cell;
    // Component to its entry in `merged`: open addressing over twice the cells; the slots taken
    // by a call are listed so that it can empty them again.
    std::vector<const c_scene_vehicle_component_base*> slot_keys;
    std::vector<std::uint32_t> slot_entries;
    std::vector<std::uint32_t> slots_taken;
};

// All scans on a thread share this one scratch. Anything called while one is in progress, such as
// a damage report, must not start another on the same thread, or the lists would be overwritten
// under it.
damage_scan_scratch& scan_scratch()
{
    thread_local damage_scan_scratch scratch;
    return scratch;
}

// Each offset must lie within -16 .. 16. They are shifted to 0 .. 32 and laid out with z running
// fastest, so the centre (0, 0, 0) lands on (16 * 33 + 16) * 33 + 16 = 17968, the middle entry.
std::uint32_t table_index(std::int32_t x, std::int32_t y, std::int32_t z)
{
    return static_cast<std::uint32_t>(((x + damage_scan_reach) * damage_scan_side + (y + damage_scan_reach)) *
                                          damage_scan_side +
                                      (z + damage_scan_reach));
}

// R = clamp(1 - trunc(radius · -4), 0, 16) voxels; 0 for a radius that is not finite.
std::int32_t scan_reach(float radius)
{
    if (!std::isfinite(radius))
    {
        return 0;
    }
    // The radius is in metres and a metre is four cells, with one added: 1.0 gives 5, 0.3 gives 2,
    // and 4.0 gives 17, cut to 16. A radius of 0 still gives 1, which covers just the centre cell,
    // and -1 gives 0 and scans nothing.
    const double scaled = std::trunc(std::clamp(static_cast<double>(radius), -100.0, 100.0) * -4.0);
    return static_cast<std::int32_t>(std::clamp(1.0 - scaled, 0.0, static_cast<double>(damage_scan_reach)));
}

// The surface itself is left out: with reach 2 the offset (1, 1, 1) is inside, as 3 < 4, but (2,
// 0, 0) is not. Neighbour offsets one step outside the loops are refused here too, which keeps
// table_index within its table.
bool in_sphere(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t reach)
{
    return x >= -reach && x < reach && y >= -reach && y < reach && z >= -reach && z < reach &&
           x * x + y * y + z * z < reach * reach;
}

// The component's voxel box, one voxel wider on every side, turned and placed in the body. A
// turn maps the box's two extreme corners onto two opposite corners of the turned box.
void grow_refresh_box(const c_scene_vehicle_component_base& component, vx_vec3i& box_min, vx_vec3i& box_max,
                      bool& has_box)
{
    const vx_vec3i low = component.get_voxel_min();
    const vx_vec3i high = component.get_voxel_max();
    const vx_mat3i& r = component.orientation;
    const vx_vec3i& p = component.voxel_position;
    const auto placed = [&](std::int32_t x, std::int32_t y, std::int32_t z)
    {
        // The rotation is stored by columns, so elements 0, 3 and 6 make up the row for x.
        return vx_vec3i{r.m[0] * x + r.m[3] * y + r.m[6] * z + p.x,
                        r.m[1] * x + r.m[4] * y + r.m[7] * z + p.y,
                        r.m[2] * x + r.m[5] * y + r.m[8] * z + p.z};
    };
    // After a turn `a` may hold the larger value on some axis, so neither corner can be taken as
    // the minimum; the code below compares both on every axis.
    const vx_vec3i a = placed(low.x - 1, low.y - 1, low.z - 1);
    const vx_vec3i b = placed(high.x + 1, high.y + 1, high.z + 1);
    // The first component starts the box from one of its own corners. Starting from zero would
    // stretch the box to the body's origin and rebuild chunks nobody touched.
    if (!has_box)
    {
        box_min = a;
        box_max = a;
        has_box = true;
    }
    box_min = {std::min({box_min.x, a.x, b.x}), std::min({box_min.y, a.y, b.y}),
               std::min({box_min.z, a.z, b.z})};
    box_max = {std::max({box_max.x, a.x, b.x}), std::max({box_max.y, a.y, b.y}),
               std::max({box_max.z, a.z, b.z})};
}

// Division rounding down, where C++ rounds towards zero: 15 gives 0, -1 and -16 give -1, and -17
// gives -2. A plain division would put cells -15 .. 15 into one chunk.
std::int32_t chunk_of(std::int32_t v)
{
    return v >= 0 ? v / 16 : -((-v + 15) / 16);
}

// Both ends are included, and a chunk is named by its lowest cell. A box from -1 to 16 on x covers
// chunks -1, 0 and 1, so the keys are -16, 0 and 16.
void rebuild_chunks_in(c_scene_vehicle_body& body, const vx_vec3i& box_min, const vx_vec3i& box_max)
{
    for (std::int32_t x = chunk_of(box_min.x); x <= chunk_of(box_max.x); ++x)
    {
        for (std::int32_t y = chunk_of(box_min.y); y <= chunk_of(box_max.y); ++y)
        {
            for (std::int32_t z = chunk_of(box_min.z); z <= chunk_of(box_max.z); ++z)
            {
                body.rebuild_damage_chunk({x * 16, y * 16, z * 16});
            }
        }
    }
}

// Blades that can exist: the count, capped at the mask's 32 bits.
std::uint32_t blade_limit(const c_scene_vehicle_component_force_emitter& emitter)
{
    return std::min(emitter.blade_count, 32u);
}

std::uint32_t missing_blades(const c_scene_vehicle_component_force_emitter& emitter)
{
    const std::uint32_t count = blade_limit(emitter);
    // Shifting a 32-bit value by 32 is undefined, so a full mask is written out. With 4 blades and
    // active bits 1011, all is 1111 and the missing mask is 0100.
    const std::uint32_t all = count >= 32 ? 0xFFFFFFFFu : ((1u << count) - 1u);
    return all & ~emitter.active_rotors;
}

// The three positive steps come first and then their opposites in the same order. Damage hole
// candidates store an index into this table, and the order decides which candidate of a block is
// found first.
constexpr std::array<vx_vec3i, 6> face_steps{
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

} // namespace

vx_vec3i c_scene_vehicle_body::voxel_of_point(const vx_vec3& position) const
{
    // Positions are relative to the centre of mass, so it is added back before scaling to cells
    // and rounding to the nearest: 0.6 m gives floor(2.4 + 0.5) = 2, the cell from 0.375 to 0.625.
    // The clamp keeps a huge value from overflowing the integer cast.
    const auto cell = [](double p, double centre)
    {
        const double v = std::floor((p + centre) * 4.0 + 0.5);
        return static_cast<std::int32_t>(std::clamp(v, -damage_cell_limit, damage_cell_limit));
    };
    return {cell(position.x, centre_of_mass.x), cell(position.y, centre_of_mass.y),
            cell(position.z, centre_of_mass.z)};
}

void c_scene_vehicle_body::rebuild_damage_chunk(const vx_vec3i& key)
{
    // Counted even where nothing draws, so the number shows how many rebuilds were asked for and
    // not how many were rendered.
    ++damage_chunk_rebuilds;
    if (render_seam != nullptr)
        render_seam->rebuild_damage_chunk(*this, key);
}

// ---- physics results -------------------------------------------------------------------

float vehicle_impact_energy(float impulse, float mass_a, float mass_b)
{
    // The last test is written with a negation, and an impulse exactly at the threshold gives no
    // energy either.
    if (!std::isfinite(impulse) || !std::isfinite(mass_a) || !std::isfinite(mass_b) ||
        !(impulse > rotor_hard_hit_impulse))
    {
        return 0.0f;
    }
    // The lighter body sets the scale. A mass of 0 stands for an immovable body and would wipe the
    // energy out, so the other mass is used then: 0 and 50 give 50.
    const float lighter = std::min(mass_a, mass_b);
    const float mass = lighter > 0.0f ? lighter : std::max(mass_a, mass_b);
    // Past the threshold the energy grows in proportion to the impulse: 800 with a mass of 20
    // gives (8 - 5) * 20 = 60. A product that overflows comes back as 0, not infinity.
    const float energy = (impulse * 0.01f - 5.0f) * std::max(mass, 0.0f);
    return std::isfinite(energy) ? energy : 0.0f;
}

void c_scene_vehicle_body::process_physics_results(vx_physics_scene* scene, vehicle_particle_sink* particles,
                                                   const vx_mat4d& inverse_vehicle_transform,
                                                   vehicle_body_fire_steps* fires,
                                                   vehicle_damage_reports* scripts, std::uint32_t vehicle_id,
                                                   std::int32_t body_index)
{
    if (physics_object == nullptr)
    {
        return;
    }
    // Undoes the shift made by create_physics_shape: the object's origin is the centre of mass,
    // and moving back by it along the body's own axes gives the grid origin again.
    vx_mat4d shift;
    shift.set_translation({-centre_of_mass.x, -centre_of_mass.y, -centre_of_mass.z});
    const vx_mat4d local = vx_mat4d::product(
        vx_mat4d::product(inverse_vehicle_transform, physics_object->get_transform()), shift);
    for (int i = 0; i < 16; ++i)
    {
        // Narrowed only after the vehicle's inverse has been applied in double, so large world
        // positions have cancelled out before precision is lost.
        local_transform.m[i] = static_cast<float>(local.m[i]);
    }
    // Runs after local_transform is up to date, so the collision work never sees the body where it
    // was before the step.
    handle_collisions(scene, particles, fires, scripts, vehicle_id, body_index);
}

// Turns the contacts of the rotor bodies into contacts of kind 1 on this body and returns how many
// it queued. They wait in the contact queue until the next handle_collisions works them through,
// so this has to be called ahead of it for the hits to count in the same step.
std::uint32_t c_scene_vehicle_body::queue_rotor_hits()
{
    if (physics_object == nullptr)
    {
        return 0;
    }
    std::uint32_t queued = 0;
    for (c_scene_vehicle_component_dynamic_base* component : tick_lists.physics_effect)
    {
        const c_scene_vehicle_component_force_emitter* emitter = component->as_force_emitter();
        if (emitter == nullptr || emitter->rotor_body == nullptr)
        {
            continue;
        }
        // One hit per rotor and step, the strongest: the first break rebuilds the rotor.
        const vx_physics_body_contact* hardest = nullptr;
        for (const vx_physics_body_contact& contact : emitter->rotor_body->body_contacts)
        {
            // Contacts at or below the threshold, or with a point that is not finite, never
            // compete. Of two equal impulses the earlier one stays.
            if (contact.impulse > rotor_hard_hit_impulse && vx_vec3_is_finite(contact.local_point) &&
                (hardest == nullptr || contact.impulse > hardest->impulse))
            {
                hardest = &contact;
            }
        }
        if (hardest == nullptr)
        {
            continue;
        }
        // The emitter's cell in metres about the centre of mass. voxel_of_point reverses exactly
        // this, which is how handle_collisions finds the emitter again from the queued position.
        const vx_vec3 hub = vx_vec3{static_cast<float>(emitter->voxel_position.x) * 0.25f,
                                    static_cast<float>(emitter->voxel_position.y) * 0.25f,
                                    static_cast<float>(emitter->voxel_position.z) * 0.25f} -
                            centre_of_mass;
        // The first point is the hub and the second is the hit in the rotor's own frame, which
        // break_rotor_blade reads to pick the blade. What is passed as the impulse is an energy.
        add_physics_contact(
            1, vehicle_impact_energy(hardest->impulse, emitter->rotor_body->mass, hardest->other_mass), hub,
            hardest->local_point, false, 0.0f);
        ++queued;
    }
    return queued;
}

namespace
{

// A blade contact breaks the blade it hit, with smoke at the hit and at the hub; a blade already
// gone or a contact at the hub breaks nothing.
void break_rotor_blade(c_scene_vehicle_component_force_emitter& emitter,
                       const vehicle_body_physics_contact& contact, vehicle_particle_sink* particles)
{
    const std::uint32_t blades = blade_limit(emitter);
    // The hit seen from the rotor's centre, so that its direction in the x-z plane tells which
    // blade was struck.
    const vx_vec3 q = contact.second + emitter.rotor_centre;
    const float length = q.length();
    // Also protects the division by length below, and being negated it catches NaN as well.
    if (blades == 0 || !(length >= 0.0001f))
    {
        return;
    }
    const float angle = vx_vec2_signed_angle({0.0f, 1.0f}, {q.x / length, q.z / length});
    const double step = 2.0 * std::numbers::pi / blades;
    // The circle is cut into equal sectors, each centred on a blade. With 4 blades the step is a
    // quarter turn: angle 0 gives floor(2 + 0.5) - 1 = 1, and angle pi gives 0 - 1 = -1, which
    // wraps to 3. An angle of -pi gives 3 as well, so the two ends of the range agree.
    auto blade = static_cast<std::int64_t>(std::floor((std::numbers::pi - angle) / step + 0.5)) - 1;
    if (blade < 0)
    {
        blade += blades;
    }
    // The range is tested before the shift, so the shift is never by more than the mask has bits.
    if (blade < 0 || blade >= static_cast<std::int64_t>(blades) ||
        ((emitter.active_rotors >> blade) & 1u) == 0)
    {
        return;
    }
    // The smoke is placed with the rotor body's transform, so it goes out before the rebuild below
    // touches that body.
    if (particles != nullptr)
    {
        const vx_mat4d& rotor = emitter.rotor_body->get_transform();
        // Grows with the hit between fixed limits: 800 gives 0.8, anything under 500 gives 0.5 and
        // anything over 1000 gives 1.
        const float size = std::clamp(contact.impulse / 1000.0f, 0.5f, 1.0f);
        particles->emit_once(impact_smoke_particle,
                             rotor.transform_point({contact.second.x, contact.second.y, contact.second.z}),
                             {}, 0.0f, size);
        particles->emit_once(impact_smoke_particle, rotor.translation(), {}, 0.0f, size);
    }
    // The bit is cleared first, so the rebuild sees the blade as gone.
    emitter.active_rotors &= ~(1u << blade);
    emitter.rebuild_rotor_body();
}

} // namespace

void c_scene_vehicle_body::handle_collisions(vx_physics_scene* scene, vehicle_particle_sink* particles,
                                             vehicle_body_fire_steps* fires, vehicle_damage_reports* scripts,
                                             std::uint32_t vehicle_id, std::int32_t body_index)
{
    if (physics_object == nullptr)
    {
        return;
    }
    // Without a scene the components' physics effects are not stepped, but the queued contacts are
    // still worked through.
    if (scene != nullptr)
    {
        for (c_scene_vehicle_component_dynamic_base* component : tick_lists.physics_effect)
        {
            component->step_physics_effects(*scene, physics_object->get_transform(), centre_of_mass);
        }
    }

    for (const vehicle_body_physics_contact& contact : physics_contacts)
    {
        // Numbers from the network: anything not finite is ignored.
        if (!vx_vec3_is_finite(contact.position) || !vx_vec3_is_finite(contact.second) ||
            !std::isfinite(contact.impulse) || !std::isfinite(contact.radius))
        {
            continue;
        }
        const vx_vec3i voxel = voxel_of_point(contact.position);
        // May be null when the contact falls on an empty cell. Damage is still applied then,
        // because it reaches the components around the point.
        c_scene_vehicle_component_base* component = get_component_at_voxel(voxel);
        if (contact.kind == 1)
        {
            c_scene_vehicle_component_force_emitter* emitter =
                component ? component->as_force_emitter() : nullptr;
            if (emitter != nullptr && emitter->rotor_body != nullptr)
            {
                break_rotor_blade(*emitter, contact, particles);
            }
            // Blade contacts end here: they never reach the dampening or the collision damage,
            // whether or not a blade broke.
            continue;
        }
        float impulse = contact.impulse;
        // The struck component absorbs a fixed part: 1500 with a dampening of 600 leaves 900. When
        // nothing is left, the contact does no damage.
        if (component != nullptr && component->definition != nullptr &&
            std::isfinite(component->definition->phys_collision_dampen))
        {
            impulse -= component->definition->phys_collision_dampen;
        }
        // Tested apart from the impulse, so a hot contact can set the surface alight even when
        // dampening takes away all of its force.
        if (contact.hot && fires != nullptr)
        {
            const std::uint64_t kinds = fires->surface_kinds_at(*this, voxel);
            // One bit for each surface kind from 0 to 57, which stays within the 64-bit mask.
            for (std::int32_t kind = 0; kind <= 57; ++kind)
            {
                if ((kinds >> kind) & 1u)
                {
                    fires->ignite_surface(*this, voxel, kind);
                }
            }
        }
        if (impulse > 0.0f)
        {
            apply_collision_damage(particles, contact.position, impulse, contact.radius, scripts, vehicle_id,
                                   body_index);
        }
    }
    // Every contact is dropped after one pass, including those skipped above, so none is applied
    // twice. The storage stays for the next step.
    physics_contacts.clear_keeping_storage();
}

// ---- collision damage ------------------------------------------------------------------

namespace
{

// The cells within `reach` of `centre`: their voxels and compartment entries kept in the scratch
// tables, every component met listed, and the breach's voxel box grown over them.
void scan_damage_cells(c_scene_vehicle_body& body, damage_scan_scratch& scratch, const vx_vec3i& centre,
                       std::int32_t reach, vehicle_body_breach& breach)
{
    scratch.hits.clear();
    std::uint32_t order = 0;
    // The upper end is left out, as in_sphere would refuse it anyway.
    for (std::int32_t x = -reach; x < reach; ++x)
    {
        for (std::int32_t y = -reach; y < reach; ++y)
        {
            for (std::int32_t z = -reach; z < reach; ++z)
            {
                if (!in_sphere(x, y, z, reach))
                {
                    continue;
                }
                const std::uint32_t index = table_index(x, y, z);
                const vx_vec3i cell{centre.x + x, centre.y + y, centre.z + z};
                c_vehicle_voxel* voxel = body.find_component_at_voxel(cell);
                // Written for empty cells too, so no pointer of an earlier scan is left inside the
                // sphere for find_breach_sides.
                scratch.voxels[index] = voxel;
                scratch.compartment_entries[index] = body.compartments.voxel_compartment_map.find(cell);
                scratch.side_of_cell[index] = -1;
                if (voxel == nullptr || voxel->component == nullptr)
                {
                    continue;
                }
                // A component spanning several cells is listed once for each of them here;
                // merge_damage_hits joins them.
                scratch.hits.push_back({voxel->component, x * x + y * y + z * z, order++});
                // A minimum above the maximum marks a box with nothing in it yet, so the first
                // occupied cell sets both corners.
                if (breach.voxel_min.x > breach.voxel_max.x)
                {
                    breach.voxel_min = cell;
                    breach.voxel_max = cell;
                }
                breach.voxel_min = {std::min(breach.voxel_min.x, cell.x),
                                    std::min(breach.voxel_min.y, cell.y),
                                    std::min(breach.voxel_min.z, cell.z)};
                breach.voxel_max = {std::max(breach.voxel_max.x, cell.x),
                                    std::max(breach.voxel_max.y, cell.y),
                                    std::max(breach.voxel_max.z, cell.z)};
            }
        }
    }
}

// Each component once, at its smallest offset, in the order first met.
void merge_damage_hits(damage_scan_scratch& scratch)
{
    scratch.merged.clear();
    for (const damage_hit& hit : scratch.hits)
    {
        // The low four bits of an address vary little, so they are dropped before mixing. The mask
        // works as a modulo because the table size is a power of two.
        auto slot =
            static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(hit.component) >> 4) * 0x9E3779B1u) &
            (damage_hit_slots - 1);
        // On a collision the next slot is tried, wrapping at the end. The search is bound to end,
        // since at most 35937 of the 131072 slots can be in use.
        while (scratch.slot_keys[slot] != nullptr && scratch.slot_keys[slot] != hit.component)
        {
            slot = (slot + 1) & (damage_hit_slots - 1);
        }
        if (scratch.slot_keys[slot] == nullptr)
        {
            scratch.slot_keys[slot] = hit.component;
            scratch.slot_entries[slot] = static_cast<std::uint32_t>(scratch.merged.size());
            scratch.slots_taken.push_back(slot);
            scratch.merged.push_back(hit);
        }
        else
        {
            damage_hit& merged = scratch.merged[scratch.slot_entries[slot]];
            // The nearest cell decides the damage: a component met at squared offsets 9 and 4
            // keeps 4. Its place in the list stays that of the first meeting.
            merged.distance_squared = std::min(merged.distance_squared, hit.distance_squared);
        }
    }
    // Only the slots this call used are emptied, which is far cheaper than clearing the whole
    // table. A key left behind would make the next scan take an old entry for its own.
    for (const std::uint32_t slot : scratch.slots_taken)
    {
        scratch.slot_keys[slot] = nullptr;
    }
    scratch.slots_taken.clear();
}

// Damages every merged component by the impulse's pattern less its distance, told to the
// scripts; the box of the components that were whole (damage 4 or less) grows to be rebuilt.
void damage_merged_components(const damage_scan_scratch& scratch, float impulse,
                              vehicle_damage_reports* scripts, std::uint32_t vehicle_id,
                              std::int32_t body_index, vx_vec3i& refresh_min, vx_vec3i& refresh_max,
                              bool& refresh)
{
    // The limit keeps the conversion to an integer in range for any finite impulse.
    const double clamped = std::min(static_cast<double>(impulse), damage_impulse_limit);
    // Four cells of reach for each full 2000 of impulse: 5000 gives 8, and anything below 2000
    // gives 0.
    const std::int64_t pattern = 4 * static_cast<std::int64_t>(std::trunc(clamped / 2000.0));
    for (const damage_hit& hit : scratch.merged)
    {
        c_scene_vehicle_component_base& component = *hit.component;
        const std::uint32_t before = component.damage;
        if (before <= 4)
        {
            grow_refresh_box(component, refresh_min, refresh_max, refresh);
        }
        // The distance in cells, rounded to the nearest.
        const auto k =
            static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(hit.distance_squared)) + 0.5));
        // With a pattern of 8 the centre takes 8 / 3 + 1 = 3, five cells away takes 2, and from 11
        // cells on it is 0. Integer division rounds towards zero, so even a pattern of 0 still
        // adds 1 up to two cells away.
        const std::int64_t add = std::min<std::int64_t>(std::max<std::int64_t>(0, (pattern - k) / 3 + 1),
                                                        vehicle_component_max_damage);
        // Summed in 64 bits and cut at the maximum, so repeated hits cannot push the damage past
        // it.
        component.set_damage(
            static_cast<std::uint32_t>(std::min<std::int64_t>(before + add, vehicle_component_max_damage)));
        if (scripts != nullptr && add != 0)
        {
            scripts->notify_vehicle_damaged(vehicle_id, component.voxel_position,
                                            static_cast<std::int32_t>(add), body_index);
        }
    }
}

// Breach sides: compartment cells and empty outside cells, with the damaged plain blocks next
// to them as hole candidates.
void find_breach_sides(const c_scene_vehicle_body& body, damage_scan_scratch& scratch, std::int32_t reach,
                       vehicle_body_breach& breach)
{
    // Works from the tables scan_damage_cells filled, so it needs the same reach and no other scan
    // in between. It also has to follow the damage step, because a block broken by this very hit
    // counts as a hole only once its damage is set.
    scratch.holes.clear();
    std::uint32_t order = 0;
    for (std::int32_t x = -reach; x < reach; ++x)
    {
        for (std::int32_t y = -reach; y < reach; ++y)
        {
            for (std::int32_t z = -reach; z < reach; ++z)
            {
                if (!in_sphere(x, y, z, reach))
                {
                    continue;
                }
                const std::uint32_t index = table_index(x, y, z);
                const std::int32_t* entry = scratch.compartment_entries[index];
                std::int32_t key = 0;
                // A cell with a valid compartment entry belongs to that compartment even if a
                // voxel sits in it. The range test refuses an index the compartments no longer
                // have.
                if (entry != nullptr && *entry >= 0 &&
                    static_cast<std::uint32_t>(*entry) < body.compartments.compartments.size())
                {
                    key = *entry;
                }
                else if (scratch.voxels[index] == nullptr && entry == nullptr)
                {
                    // Empty and in no compartment: the outside. All such cells share the one side
                    // with key -1.
                    key = -1;
                }
                else
                {
                    continue;
                }
                vx_ring_array<vehicle_body_breach_side>& sides = breach.sides;
                vehicle_body_breach::find_or_add_side(sides, key);
                std::uint32_t side = 0;
                // The side's index is looked up and kept instead of a reference, since the array
                // can grow while later cells add sides. The search ends because the line above
                // made sure the key is there.
                while (sides.at(side).compartment_key != key)
                {
                    ++side;
                }
                for (std::int8_t d = 0; d < 6; ++d)
                {
                    const vx_vec3i& step = face_steps[static_cast<std::uint32_t>(d)];
                    // Beyond the sphere the tables hold leftovers of earlier scans, so those
                    // neighbours must not be read.
                    if (!in_sphere(x + step.x, y + step.y, z + step.z, reach))
                    {
                        continue;
                    }
                    const std::uint32_t neighbour = table_index(x + step.x, y + step.y, z + step.z);
                    const c_vehicle_voxel* voxel = scratch.voxels[neighbour];
                    if (voxel == nullptr || voxel->component == nullptr ||
                        voxel->component->get_type() != static_cast<e_vehicle_component_type>(0) ||
                        voxel->component->damage == 0)
                    {
                        continue;
                    }
                    // One block can be listed several times for a side, once from each
                    // neighbouring cell; add_breach_holes keeps a single one.
                    scratch.holes.push_back({side, neighbour, order++, d});
                }
            }
        }
    }
}

// The candidates become holes of their sides: once per block and side, in the order found.
void add_breach_holes(damage_scan_scratch& scratch, vehicle_body_breach& breach)
{
    // Sorting by side, then cell, then order puts repeats next to each other with the earliest in
    // front, so comparing with the previous entry finds them all.
    scratch.sorted_holes.assign(scratch.holes.begin(), scratch.holes.end());
    std::sort(scratch.sorted_holes.begin(), scratch.sorted_holes.end(),
              [](const damage_hole_candidate& a, const damage_hole_candidate& b)
              {
                  if (a.side != b.side)
                      return a.side < b.side;
                  return a.cell != b.cell ? a.cell < b.cell : a.order < b.order;
              });
    scratch.holes.clear();
    for (std::uint32_t i = 0; i < scratch.sorted_holes.size(); ++i)
    {
        const damage_hole_candidate& hole = scratch.sorted_holes[i];
        // If a block was found for a side as number 3 and again as number 9, number 3 stays and
        // its direction is the one used. The same block on another side is a hole of its own.
        if (i > 0 && scratch.sorted_holes[i - 1].side == hole.side &&
            scratch.sorted_holes[i - 1].cell == hole.cell)
        {
            continue;
        }
        scratch.holes.push_back(hole);
    }
    // Back to the order of discovery, so the holes do not come out grouped by table index.
    std::sort(scratch.holes.begin(), scratch.holes.end(),
              [](const damage_hole_candidate& a, const damage_hole_candidate& b)
              { return a.order < b.order; });
    for (const damage_hole_candidate& hole : scratch.holes)
    {
        const c_vehicle_voxel& voxel = *scratch.voxels[hole.cell];
        const vx_vec3i& step = face_steps[static_cast<std::uint32_t>(hole.direction)];
        // The stored step led from the side's cell to the block; negated, it points from the block
        // back into that side.
        breach.sides.at(hole.side).holes.push_back(
            {{voxel.x, voxel.y, voxel.z}, {-step.x, -step.y, -step.z}});
    }
}

} // namespace

void c_scene_vehicle_body::apply_collision_damage(vehicle_particle_sink* particles, const vx_vec3& position,
                                                  float impulse, float radius,
                                                  vehicle_damage_reports* scripts, std::uint32_t vehicle_id,
                                                  std::int32_t body_index)
{
    // Repeats the checks of handle_collisions, so a direct call with bad numbers leaves no breach,
    // sound or damage behind.
    if (!vx_vec3_is_finite(position) || !std::isfinite(impulse) || !std::isfinite(radius) ||
        !(impulse > 0.0f))
    {
        return;
    }
    // While the cooldown runs, further hits still do damage but leave the chosen sound alone.
    // Values 0 to 3 belong to the small set and 4 to 7 to the large one: a draw of 2 with an
    // impulse of 2500 gives 6.
    if (collision_cooldown == 0)
    {
        // Crash sound: the large set above 2000, else the small one.
        collision_sound = static_cast<std::int32_t>(random_next() % 4u) + (impulse > 2000.0f ? 4 : 0);
        collision_cooldown = 10;
    }
    const vx_vec3i centre = voxel_of_point(position);
    const std::int32_t reach = scan_reach(radius);

    // Added before the scan, so a hit that meets no component still records a breach, with an
    // empty box and the point of impact. The reference is used to the end of this call, so nothing
    // in between may add to breaches.
    vehicle_body_breach& breach = breaches.emplace_back();
    breach.outside_point = position;

    damage_scan_scratch& scratch = scan_scratch();
    scan_damage_cells(*this, scratch, centre, reach, breach);
    merge_damage_hits(scratch);

    vx_vec3i refresh_min;
    vx_vec3i refresh_max;
    bool refresh = false;
    damage_merged_components(scratch, impulse, scripts, vehicle_id, body_index, refresh_min, refresh_max,
                             refresh);
    // Smoke shows only when the hit reached a component with damage of 4 or less; striking
    // wreckage again makes none.
    if (refresh && particles != nullptr && physics_object != nullptr)
    {
        const vx_vec3d world =
            physics_object->get_transform().transform_point({position.x, position.y, position.z});
        particles->emit_once(impact_smoke_particle, world, {}, 0.0f, std::min(1.0f, impulse / 1000.0f));
    }

    // Follows the damage on purpose, so that blocks damaged just now can open holes.
    find_breach_sides(*this, scratch, reach, breach);
    add_breach_holes(scratch, breach);

    if (refresh)
    {
        // One rebuild over the joint box after all damage is set, so a chunk shared by several
        // components is rebuilt once for this hit.
        rebuild_chunks_in(*this, refresh_min, refresh_max);
    }
}

// ---- repair ----------------------------------------------------------------------------

namespace
{

// The components within `reach` of `centre` go to the scratch hits, each once, in ascending
// address order.
void collect_repair_hits(const c_scene_vehicle_body& body, damage_scan_scratch& scratch,
                         const vx_vec3i& centre, std::int32_t reach)
{
    // Needs only the components, so the cell tables of the damage scan are left alone and no
    // distances are kept.
    scratch.hits.clear();
    for (std::int32_t x = -reach; x < reach; ++x)
    {
        for (std::int32_t y = -reach; y < reach; ++y)
        {
            for (std::int32_t z = -reach; z < reach; ++z)
            {
                if (!in_sphere(x, y, z, reach))
                {
                    continue;
                }
                // The centre comes straight from the caller and is not clamped like a contact's
                // cell, so the sum is made in 64 bits, where it cannot overflow.
                const std::int64_t cx = static_cast<std::int64_t>(centre.x) + x;
                const std::int64_t cy = static_cast<std::int64_t>(centre.y) + y;
                const std::int64_t cz = static_cast<std::int64_t>(centre.z) + z;
                // Cells beyond the voxel limit are passed over before they are narrowed back to 32
                // bits.
                if (std::max({std::abs(cx), std::abs(cy), std::abs(cz)}) > c_scene_vehicle_body::voxel_limit)
                {
                    continue;
                }
                c_scene_vehicle_component_base* component =
                    body.get_component_at_voxel({static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy),
                                                 static_cast<std::int32_t>(cz)});
                if (component != nullptr)
                {
                    scratch.hits.push_back({component, 0, 0});
                }
            }
        }
    }
    // Sorting by address brings the repeats of a component together for std::unique. Addresses can
    // differ between runs, so nothing should depend on the order in which components are repaired.
    std::sort(scratch.hits.begin(), scratch.hits.end(),
              [](const damage_hit& a, const damage_hit& b) { return a.component < b.component; });
    scratch.hits.erase(std::unique(scratch.hits.begin(), scratch.hits.end(),
                                   [](const damage_hit& a, const damage_hit& b)
                                   { return a.component == b.component; }),
                       scratch.hits.end());
}

// Where a repair goes: its amount, the scripts told of each change, and the box of the
// components it touched.
struct repair_pass
{
    std::int32_t amount = 0;
    vehicle_damage_reports* scripts = nullptr;
    std::uint32_t vehicle_id = 0;
    std::int32_t body_index = 0;
    vx_vec3i refresh_min;
    vx_vec3i refresh_max;
    // False until the box has been set, so the two corners above mean nothing before that.
    bool refresh = false;
};

// Lowers the component's damage above its tolerance by the amount; a whole rotor gets one
// missing blade back every 5 repair ticks. True when anything was repaired.
bool repair_component(c_scene_vehicle_component_base& component, repair_pass& pass)
{
    bool repaired = false;
    const std::uint32_t before = component.damage;
    // Damage at or below the tolerance is left as it is, and such a component does not count as
    // repaired here.
    if (before > component.damage_tolerance)
    {
        // The amount may carry the damage below the tolerance, but never below zero: 10 less 15
        // gives 0.
        const std::int64_t lowered =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(before) - pass.amount);
        const std::uint32_t after = component.set_damage(static_cast<std::uint32_t>(lowered));
        // Taken from the value set_damage returns, so the scripts hear of the change that took
        // place. It is negative for a repair: from 10 to 4 is -6.
        const auto change = static_cast<std::int32_t>(static_cast<std::int64_t>(after) - before);
        if (pass.scripts != nullptr && change != 0)
        {
            pass.scripts->notify_vehicle_damaged(pass.vehicle_id, component.voxel_position, change,
                                                 pass.body_index);
        }
        grow_refresh_box(component, pass.refresh_min, pass.refresh_max, pass.refresh);
        repaired = true;
    }
    c_scene_vehicle_component_force_emitter* emitter = component.as_force_emitter();
    // Tested after the damage above was lowered, so the pass that makes the rotor whole already
    // counts as its first tick.
    if (emitter != nullptr && emitter->damage == 0)
    {
        const std::uint32_t missing = missing_blades(*emitter);
        if (missing != 0)
        {
            // The counter lives in the emitter and carries over between calls, so a blade comes
            // back on the fifth tick and the count starts again.
            if (++emitter->rotor_repair_ticks >= 5)
            {
                emitter->rotor_repair_ticks = 0;
                // A number combined with its own negative leaves the lowest set bit: missing
                // blades 0110 give 0010, so the lowest-numbered blade returns first.
                emitter->active_rotors |= missing & (~missing + 1u);
                // The rotor body is only marked for rebuilding here, unlike in break_rotor_blade,
                // which rebuilds it on the spot.
                emitter->rotor_rebuild_pending = true;
            }
            // True on the ticks in between as well, so a rotor still waiting for its blade counts
            // as being repaired.
            repaired = true;
        }
    }
    return repaired;
}

} // namespace

void c_scene_vehicle_body::apply_repair(vehicle_particle_sink* /*particles*/, const vx_vec3i& centre,
                                        const vx_vec3d& /*world_position*/, std::int32_t amount, float radius,
                                        vehicle_damage_reports* scripts, std::uint32_t vehicle_id,
                                        std::int32_t body_index)
{
    // An amount of zero or less is refused, so a repair can never raise the damage.
    if (amount <= 0 || !std::isfinite(radius))
    {
        return;
    }
    damage_scan_scratch& scratch = scan_scratch();
    collect_repair_hits(*this, scratch, centre, scan_reach(radius));

    repair_pass pass{amount, scripts, vehicle_id, body_index, {}, {}, false};
    bool repaired = false;
    for (const damage_hit& hit : scratch.hits)
    {
        // The call stands on the left of the || on purpose. The other way round, short-circuiting
        // would skip every component after the first one repaired.
        repaired = repair_component(*hit.component, pass) || repaired;
    }
    // The timed light and the sparks of a repair are drawn only; a server shows nothing.
    if (repaired && pass.refresh)
    {
        // A pass that only brought blades back has set no box, and then no chunk is rebuilt.
        rebuild_chunks_in(*this, pass.refresh_min, pass.refresh_max);
    }
}

// ---- sounds ----------------------------------------------------------------------------

void c_scene_vehicle_body::create_collision_sounds()
{
    // The order matters, since the code below picks by position: 0 and 1 are door sounds, 2 to 5
    // the small crashes and 6 to 9 the large ones.
    static constexpr std::array<const char*, 10> names{
        "audio/fx2/marlinvale_door_open_03.ogg",   "audio/fx2/marlinvale_door_open_02.ogg",
        "audio/fx2/marlinvale_crash_small_01.ogg", "audio/fx2/marlinvale_crash_small_02.ogg",
        "audio/fx2/marlinvale_crash_small_03.ogg", "audio/fx2/marlinvale_crash_small_04.ogg",
        "audio/fx2/marlinvale_crash_large_01.ogg", "audio/fx2/marlinvale_crash_large_02.ogg",
        "audio/fx2/marlinvale_crash_large_03.ogg", "audio/fx2/marlinvale_crash_large_04.ogg"};
    door_open_sounds[0] = names[0];
    door_open_sounds[1] = names[1];
    // Fills both crash sets side by side; the last round takes names 5 and 9.
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        crash_small_sounds[i] = names[2 + i];
        crash_large_sounds[i] = names[6 + i];
    }
    // The components' own sounds are bound by the client's audio set-up.
}
