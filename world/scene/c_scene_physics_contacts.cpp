// Physics contacts: on the authority, the manifolds of every substep become vehicle damage, burn
// and touch records, character and creature damage, tree fellings and fire effects. The callback
// runs on "physics" inside the step: it writes only the pending lists, the touched characters and
// the felling queue, and reads what the tick thread leaves alone while the step runs.

#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_threads.h"
#include "engine/physics/vx_physics_world.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/physics_owner_record.h"
#include "world/characters/object/physics_owner_tag.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_physics_contacts.h"

#include <algorithm>
#include <cmath>
#include <shared_mutex>

// ---- merge map -------------------------------------------------------------------------

namespace
{

// The result depends on the order of the two pointers, so record() sorts a pair before hashing it;
// otherwise (a, b) and (b, a) would land in different slots and never merge.
std::uint64_t pair_hash(const vx_physics_scene_object* a, const vx_physics_scene_object* b)
{
    const auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a));
    const auto y = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b));
    std::uint64_t h = x * 0x9e3779b97f4a7c15ull;
    h ^= y + 0x632be59bd9b4e019ull + (h << 6) + (h >> 2);
    // The table keeps only the low bits of the hash, so the high bits are folded down into them.
    return h ^ (h >> 29);
}

// Rejects a point when a single component is NaN or infinite. The callers transform these
// positions and multiply the impulse into energies, where one bad value would spread into the
// pending records.
bool finite_point(const vx_physics_contact_point_view& point)
{
    return std::isfinite(point.impulse) && vx_vec3_is_finite(point.local_a) &&
           vx_vec3_is_finite(point.local_b) && std::isfinite(point.world_a.x) &&
           std::isfinite(point.world_a.y) && std::isfinite(point.world_a.z) &&
           std::isfinite(point.world_b.x) && std::isfinite(point.world_b.y) &&
           std::isfinite(point.world_b.z) && vx_vec3_is_finite(point.normal);
}

// The owner kind an object's user data names; 0 for none.
std::int32_t owner_kind(const void* owner)
{
    // Reads the owner through its first four bytes, so every type stored as an object's user data
    // must begin with its 32-bit kind. The static_casts to the concrete owner types further down
    // rest on this value alone.
    return owner != nullptr ? *static_cast<const std::int32_t*>(owner) : 0;
}

const void* owner_of(const vx_physics_scene_object* object)
{
    // The acquire load pairs with a release store of the pointer, so that the owner's fields
    // written before that store are visible on this thread.
    return object != nullptr ? object->user_data.load(std::memory_order_acquire) : nullptr;
}

vx_vec3 to_float(const vx_vec3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// The smaller mass, or the larger when the smaller is 0.
float pair_mass(const vx_physics_scene_object& a, const vx_physics_scene_object& b)
{
    // Masses 800 and 1200 give 800. A static object has mass 0 in Bullet, and taking that would
    // make every energy against the ground 0, so 0 and 1200 give 1200.
    const float lighter = std::min(a.mass, b.mass);
    return lighter != 0.0f ? lighter : std::max(a.mass, b.mass);
}

// Ticks of the world clock whose phase puts an effect on the rhythm.
bool on_rhythm(std::int64_t ticks, std::uint32_t phase, std::int64_t period)
{
    // With period 16, phase 0 hits at tick 16, phase 4 at tick 12 and phase 8 at tick 8: a larger
    // phase moves the hit earlier within the period.
    return (ticks + phase) % period == 0;
}

} // namespace

// The slots are zeroed along with the pairs, since a leftover slot would index into the emptied
// list. The table keeps its size, so later substeps need not grow it again.
void contact_pair_merge::clear()
{
    m_pairs.clear();
    std::fill(m_slots.begin(), m_slots.end(), 0u);
}

// The size stays a power of two (64, 128, 256 and so on) because the probes wrap with `size - 1`
// as a mask. Only the slots are rebuilt; the pairs keep their indices, and as they are already
// distinct no comparison is needed.
void contact_pair_merge::grow()
{
    const std::size_t size = std::max<std::size_t>(64, m_slots.size() * 2);
    m_slots.assign(size, 0u);
    for (std::uint32_t i = 0; i < m_pairs.size(); ++i)
    {
        std::size_t slot = pair_hash(m_pairs[i].object_a, m_pairs[i].object_b) & (size - 1);
        while (m_slots[slot] != 0)
            slot = (slot + 1) & (size - 1);
        // Slots hold the pair's index plus one, which leaves 0 free to mean an empty slot.
        m_slots[slot] = i + 1;
    }
}

// Keeps one entry for two objects whichever way round they are reported, holding the contact with
// the greatest impulse. The points of one manifold, and of several manifolds between the same
// objects, thus end as one entry.
void contact_pair_merge::record(float impulse, vx_physics_scene_object* a, vx_physics_scene_object* b,
                                const vx_vec3& local_a, const vx_vec3& local_b, const vx_vec3d& world,
                                const vx_vec3& normal, float severity)
{
    merged_contact entry{a, b, impulse, local_a, local_b, world, normal, severity};
    // std::less gives a total order over unrelated pointers, which the built-in < does not
    // promise. The local points swap with the objects, so each stays in the space of its own
    // object.
    if (std::less<const void*>()(b, a))
    {
        std::swap(entry.object_a, entry.object_b);
        std::swap(entry.local_a, entry.local_b);
    }
    // Keeps the table at most half full, so the probe loops below meet an empty slot and end. The
    // first pair grows it from 0 to 64 slots, and the 33rd (33 * 2 = 66) to 128. The mask has to
    // be taken after this, as growing changes it.
    if ((m_pairs.size() + 1) * 2 > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = pair_hash(entry.object_a, entry.object_b) & mask;
    while (m_slots[slot] != 0)
    {
        merged_contact& held = m_pairs[m_slots[slot] - 1];
        if (held.object_a == entry.object_a && held.object_b == entry.object_b)
        {
            // The whole entry is replaced, so points, normal and severity belong to the same
            // contact as the impulse. On equal impulses the earlier contact stays.
            if (entry.impulse > held.impulse)
                held = entry;
            return;
        }
        slot = (slot + 1) & mask;
    }
    // Set before the push, so size() + 1 is the index the new pair is about to get, plus one.
    m_slots[slot] = static_cast<std::uint32_t>(m_pairs.size() + 1);
    m_pairs.push_back(entry);
}

// Rounds to the nearest voxel of 0.25 units: 1.3 gives floor(5.2 + 0.5) = 5, and -0.3 gives
// floor(-1.2 + 0.5) = -1. On failure `voxel` is left untouched, so it may be read only after a
// true result.
bool contact_voxel_of(const vx_vec3& position, vx_vec3i& voxel)
{
    std::int32_t out[3];
    const float axes[3] = {position.x, position.y, position.z};
    for (int i = 0; i < 3; ++i)
    {
        const float v = std::floor(axes[i] * 4.0f + 0.5f);
        // Within the i32 range with room to spare; NaN fails the test.
        if (!(v >= -2147483520.0f && v <= 2147483520.0f))
            return false;
        // Converting an out-of-range float to an integer is undefined; 2147483520 is the largest
        // float below 2^31, so what passes the test converts exactly.
        out[i] = static_cast<std::int32_t>(v);
    }
    voxel = {out[0], out[1], out[2]};
    return true;
}

// ---- the callback ----------------------------------------------------------------------

void c_scene::on_physics_substep(btDynamicsWorld* world, double)
{
    // The callback is handed only the Bullet world; the scene comes from the world's user info,
    // which must therefore point to a c_scene or be null.
    auto* scene = world != nullptr ? static_cast<c_scene*>(world->getWorldUserInfo()) : nullptr;
    if (scene == nullptr || !network_is_authority())
        return;
    // The step's own threads are idle between its substeps.
    auto* stepped = dynamic_cast<vx_physics_world*>(world);
    scene->contact_manifolds.read(*world, stepped != nullptr ? stepped->threads().pool() : nullptr);
    // The owner records belong to the vehicles: read under the guard that keeps them.
    const std::shared_lock guard(scene->vehicles.entries_guard);
    // Without a vehicle no manifold has a vehicle body's owner to count.
    if (!scene->vehicles.entries.empty())
        scene->count_vehicle_contacts(scene->contact_manifolds.manifolds());
    // Still under the guard: the processing reads vehicle owners and looks up vehicle entries.
    scene->process_contact_manifolds(scene->contact_manifolds.manifolds());
}

// Adds up over the substeps of a step; read_back_physics_step() swaps the totals out afterwards.
// Four points between vehicles 7 and 9 add 4 to each. Sleeping manifolds do not count, while the
// `ignored` flag plays no part here.
void c_scene::count_vehicle_contacts(std::span<const vx_physics_contact_manifold_view> manifolds)
{
    for (const vx_physics_contact_manifold_view& manifold : manifolds)
    {
        if (!manifold.awake || manifold.object_a == nullptr || manifold.object_b == nullptr)
            continue;
        const void* e = owner_of(manifold.object_a);
        const void* f = owner_of(manifold.object_b);
        const auto points = static_cast<std::uint32_t>(manifold.points.size());
        // The id counted last in this manifold. It starts at 0, so an owner with vehicle id 0 is
        // not counted.
        std::uint32_t first = 0;
        for (const void* owner : {e, f})
        {
            if (owner_kind(owner) != contact_owner_vehicle_body)
                continue;
            const std::uint32_t id = static_cast<const physics_owner_record*>(owner)->vehicle_id;
            // A vehicle touching itself counts its points once.
            if (id == first)
                continue;
            first = id;
            vehicle_contacts_counting[id] += points;
        }
    }
}

// One manifold may pass through several of the stages below: fire, creature impact and tree
// felling come first, and vehicle contacts are only collected. They are applied after the loop,
// once the strongest contact of each object pair is known.
void c_scene::process_contact_manifolds(std::span<const vx_physics_contact_manifold_view> manifolds)
{
    if (!network_is_authority())
        return;
    const bool vehicle_damage = game_settings_get().difficulty.vehicle_damage;
    contact_pairs.clear();
    for (const vx_physics_contact_manifold_view& manifold : manifolds)
    {
        vx_physics_scene_object* u = manifold.object_a;
        vx_physics_scene_object* v = manifold.object_b;
        if (u == nullptr || v == nullptr || manifold.ignored)
            continue;
        const void* e = owner_of(u);
        const void* f = owner_of(v);
        const std::int32_t ek = owner_kind(e);
        const std::int32_t fk = owner_kind(f);

        // Fire.
        if (ek == contact_owner_fire_volume && f != nullptr)
            apply_fire_contact(e, f, manifold, 0);
        else if (fk == contact_owner_fire_volume && e != nullptr)
            apply_fire_contact(f, e, manifold, 1);

        // Impacts on creatures.
        if (e != nullptr && f != nullptr && (ek == contact_owner_creature || fk == contact_owner_creature))
        {
            const auto* creature =
                static_cast<const contact_object_owner*>(ek == contact_owner_creature ? e : f);
            // Only creatures whose definition carries the flag take impact damage.
            if ((creature->definition_flags & contact_creature_impact_flag) != 0)
            {
                for (const vx_physics_contact_point_view& point : manifold.points)
                {
                    // An impulse of 400 gives 8 damage, and the threshold of 250 means that no
                    // entry is of 5 or less. Points are not merged: four such points queue four
                    // entries. The finite test is needed because infinity would pass the
                    // comparison.
                    if (std::isfinite(point.impulse) && point.impulse > 250.0f)
                        pending_character_damage.push_back({creature->object_id, point.impulse / 50.0f, 0});
                }
            }
        }

        // Tree felling: the hit is recorded for the next tree tick, and the manifold is done.
        if (ek == contact_owner_tree || fk == contact_owner_tree)
        {
            bool felled = false;
            for (const vx_physics_contact_point_view& point : manifold.points)
            {
                // Written negated so that a NaN impulse is skipped too. One point over the
                // threshold is enough, and the rest are not looked at.
                if (!(point.impulse > c_tree_manager::contact_fell_impulse))
                    continue;
                const auto* tree = static_cast<const contact_tree_owner*>(ek == contact_owner_tree ? e : f);
                if (tree->group == nullptr)
                    break;
                if (!trees.on_tree_contact(tree->group, tree->tree_index))
                    console_rate_limited_log().write("trees",
                                                     "A tree hit was dropped: the felling queue is full");
                // Set also when the queue was full: the manifold is then cleared and left in the
                // same way, so a vehicle takes no damage from this contact either. A tree owner
                // without a group does not get here, and its manifold goes on to the vehicle
                // stage.
                felled = true;
                break;
            }
            if (felled)
            {
                // Only the points: the next substep walks this manifold again.
                vx_physics_contact_manifolds::clear_points(manifold);
                continue;
            }
        }

        // Vehicle damage.
        if (!vehicle_damage)
            continue;
        const bool piece = ek == contact_owner_vehicle_piece || fk == contact_owner_vehicle_piece;
        const bool body = ek == contact_owner_vehicle_body || fk == contact_owner_vehicle_body;
        if (!piece && !body)
            continue;
        for (const vx_physics_contact_point_view& point : manifold.points)
        {
            if (!finite_point(point) || !(point.impulse > 500.0f))
                continue;
            // Fixed above the 5.0 that apply_contact_pair() takes as the start of an impact, so a
            // contact with a piece is handled as an impact whatever the masses.
            float severity = 6.0f;
            if (!piece)
            {
                // The lighter object decides, but counts as at least 1000 in mass because the
                // inverse is capped at 0.001. A mass of 4000 against static ground at impulse
                // 30000 gives 0.00025 * 30000 = 7.5, an impact; a mass of 500 at impulse 600 gives
                // 0.001 * 600 = 0.6, a mere touch.
                severity = std::min(0.001f, std::max(u->inverse_mass, v->inverse_mass)) * point.impulse;
                // Two objects with inverse mass 0 give severity 0 and end here.
                if (!(severity > 0.1f))
                    continue;
            }
            record_contact_pair(contact_pairs, point.impulse, u, v, point.local_a, point.local_b,
                                point.world_a, point.normal, severity);
        }
    }
    // Waits for all manifolds, so a pair yields at most one record for each side in a substep.
    for (const merged_contact& pair : contact_pairs.pairs())
        apply_contact_pair(pair);
}

void c_scene::record_contact_pair(contact_pair_merge& merge, float impulse, vx_physics_scene_object* a,
                                  vx_physics_scene_object* b, const vx_vec3& local_a, const vx_vec3& local_b,
                                  const vx_vec3d& world, const vx_vec3& normal, float severity)
{
    merge.record(impulse, a, b, local_a, local_b, world, normal, severity);
}

// ---- fire ------------------------------------------------------------------------------

void c_scene::apply_fire_contact(const void* fire_owner, const void* touched_owner,
                                 const vx_physics_contact_manifold_view& manifold, std::int32_t side)
{
    // `side` is 0 when the fire volume is the manifold's object_a and 1 when it is object_b. Other
    // kinds, a second fire volume among them, are left alone.
    const std::int32_t kind = owner_kind(touched_owner);
    if (kind != contact_owner_vehicle_body && kind != contact_owner_character &&
        kind != contact_owner_object && kind != contact_owner_creature)
    {
        return;
    }
    const auto* fire = static_cast<const contact_fire_owner*>(fire_owner);
    // A volume without a group burns at full intensity 1. The negated test below also stops on
    // NaN.
    const float b = fire->group != nullptr ? fire->group->fire_intensity : 1.0f;
    if (!(b > 0.0f))
        return;
    const c_game_settings& settings = game_settings_get();
    const std::int64_t ticks = clock.total_ticks;
    // Grows with the intensity up to 0.2 and stays level from there: 0.1 gives 15, while 0.2 and
    // 1.0 both give 30.
    const float burn = std::clamp(b * 150.0f, 0.0f, 30.0f);
    for (std::uint32_t i = 0; i < manifold.points.size(); ++i)
    {
        const vx_physics_contact_point_view& point = manifold.points[i];
        if (!finite_point(point))
            continue;
        // Spreads the effects of one manifold over time: with period 16, points 0 to 3 take turns
        // four ticks apart instead of lighting up together.
        const std::uint32_t phase = 4 * i;
        // The point on the touched side.
        const vx_vec3d& at = side == 0 ? point.world_b : point.world_a;
        if (kind == contact_owner_character)
        {
            const auto* tag = static_cast<const physics_owner_tag*>(touched_owner);
            const c_object_record* record = tag->owner;
            // Returns rather than continues, because all points of the manifold touch this same
            // character. Once the first finite point has listed it, later points and other fire
            // volumes add no second burn while the character stays in the list.
            if (record == nullptr || fire_touched_characters.contains(record))
                return;
            const bool player = record->char_type == 0 && record->without_player == 0;
            if ((player && settings.difficulty.player_damage) || (!player && settings.difficulty.npc_damage))
                pending_character_damage.push_back({static_cast<std::int32_t>(record->id), burn, 1});
            // Listed even when the settings rule out the damage, so the effect too comes from a
            // single point.
            fire_touched_characters.push_back(record);
            if (on_rhythm(ticks, phase, 16))
                pending_effects.push_back({contact_fire_effect, at, 1.0f, 1.0f});
            continue;
        }
        if (kind == contact_owner_object || kind == contact_owner_creature)
        {
            const auto* object = static_cast<const contact_object_owner*>(touched_owner);
            // Unlike characters, these are not listed as touched: every finite point queues its
            // own burn, and no difficulty setting is asked.
            pending_character_damage.push_back({object->object_id, burn, 1});
            if (on_rhythm(ticks, phase, 32))
                pending_effects.push_back({contact_fire_effect, at, 1.0f, 1.0f});
            continue;
        }
        // A vehicle body.
        if (!settings.difficulty.vehicle_damage || b < 0.25f)
            return;
        const auto* owner = static_cast<const vehicle_body_tag*>(touched_owner);
        const c_scene_vehicle_body* body = contact_vehicle_body(owner->vehicle_id, owner->body_index);
        if (body != nullptr)
        {
            // The same 0.05 shift along the normal as in vehicle_body_touch_with(), so that burn
            // and impact records place their points by one rule.
            const vx_vec3d moved = at + vx_vec3d_from_vec3(point.normal) * 0.05;
            vehicle_contact_record record;
            record.kind = 0;
            record.vehicle_id = owner->vehicle_id;
            record.body_index = static_cast<std::int32_t>(owner->body_index);
            // Stored in the body's own space, so the place on the body still holds when the
            // vehicle has moved before the record is used.
            record.position = body->physics_object->get_transform().inverse().transform_point(moved);
            record.burning = true;
            push_vehicle_contact(record);
        }
        if (on_rhythm(ticks, phase, 64))
            pending_effects.push_back({contact_fire_effect, at, 1.0f, 1.0f});
    }
}

// ---- pairs to records ------------------------------------------------------------------

void c_scene::apply_contact_pair(const merged_contact& pair)
{
    // Works in two passes: the first builds a record for each vehicle side and finds out whether
    // that side burns, the second needs the answer of the opposite side.
    vx_physics_scene_object* sides[2] = {pair.object_a, pair.object_b};
    const vx_vec3 locals[2] = {pair.local_a, pair.local_b};
    const float c = pair_mass(*pair.object_a, *pair.object_b);
    // For a pair without a piece this repeats the severity formula, so a body's factor is the
    // severity minus 5. With a piece the severity is a fixed 6, and the body's own factor may
    // still be negative: impulse 600 gives at most 0.6 - 5, and the body gets no record.
    const float larger_inverse = std::max(pair.object_a->inverse_mass, pair.object_b->inverse_mass);
    vehicle_contact_record records[2];
    bool made[2] = {false, false};
    bool burning[2] = {false, false};
    for (int s = 0; s < 2; ++s)
    {
        const void* owner = owner_of(sides[s]);
        const std::int32_t kind = owner_kind(owner);
        if (pair.severity > 5.0f)
        {
            // A piece's factor comes from the impulse alone: 900 gives 9 - 5 = 4, which is then
            // multiplied by the pair's mass. The 500 threshold at collection keeps it above 0.
            if (kind == contact_owner_vehicle_piece)
                made[s] = vehicle_piece_impact(*static_cast<const contact_piece_owner*>(owner),
                                               pair.impulse * 0.01f - 5.0f, c, locals[s], records[s]);
            else if (kind == contact_owner_vehicle_body)
                made[s] = vehicle_body_impact(*static_cast<const vehicle_body_tag*>(owner),
                                              std::min(0.001f, larger_inverse) * pair.impulse - 5.0f, c,
                                              pair.world, pair.normal, records[s], burning[s]);
        }
        else if (kind == contact_owner_vehicle_body)
        {
            made[s] = vehicle_body_touch(*static_cast<const vehicle_body_tag*>(owner), c, pair.world,
                                         pair.normal, records[s], burning[s]);
        }
    }
    for (int s = 0; s < 2; ++s)
    {
        if (!made[s])
            continue;
        // Crossed over on purpose: the flag tells whether the other side burns at the contact. If
        // only side 0 burns, the record of side 1 is marked and that of side 0 is not.
        records[s].burning = burning[1 - s];
        // A touch matters only against something burning.
        if (pair.severity <= 5.0f && !records[s].burning)
            continue;
        push_vehicle_contact(records[s]);
    }
}

// The one gate for vehicle contacts: null for a vehicle that is unknown, not ready, invulnerable
// or not yet past contact_ready_ticks, and for a body index out of range. The pointer is to be
// used only while the entries guard is held.
const c_scene_vehicle_body* c_scene::contact_vehicle_body(std::uint32_t vehicle_id,
                                                          std::uint32_t body_index) const
{
    const vehicle_local_entry* entry = vehicles.get_entry(vehicle_id);
    // The order matters: the vehicle and its bodies are read only after the entry has proved ready
    // with them.
    if (entry == nullptr || !entry->is_ready_with_bodies() || entry->is_invulnerable != 0 ||
        entry->vehicle->tick_count <= contact_ready_ticks || body_index >= entry->vehicle->body_count())
    {
        return nullptr;
    }
    const c_scene_vehicle_body* body = entry->vehicle->bodies.at(body_index).get();
    // Callers use the physics object's transform without a check of their own.
    return body->physics_object != nullptr ? body : nullptr;
}

bool c_scene::vehicle_piece_impact(const contact_piece_owner& owner, float factor, float mass,
                                   const vx_vec3& local_point, vehicle_contact_record& record) const
{
    if (!game_settings_get().difficulty.vehicle_damage || !(factor > 0.0f))
        return false;
    const c_scene_vehicle_body* body = contact_vehicle_body(owner.vehicle_id, owner.body_index);
    if (body == nullptr)
        return false;
    const float energy = factor * mass;
    // Finite inputs can still overflow when multiplied.
    if (!std::isfinite(energy))
        return false;
    record = {};
    record.kind = 1;
    record.vehicle_id = owner.vehicle_id;
    record.body_index = static_cast<std::int32_t>(owner.body_index);
    record.energy = energy;
    // Energy 3000 gives a scale of 1.5; from 8000 up it stays at 4.
    record.damage_scale = std::min(energy / 2000.0f, 4.0f);
    // Turns the voxel index into a place relative to the centre of mass: voxel 8 on an axis is
    // 2.0, and with the centre at 0.5 that gives 1.5. vehicle_body_touch_with() goes the opposite
    // way.
    const vx_vec3 voxel_point{static_cast<float>(owner.voxel.x) * 0.25f,
                              static_cast<float>(owner.voxel.y) * 0.25f,
                              static_cast<float>(owner.voxel.z) * 0.25f};
    record.position = vx_vec3d_from_vec3(voxel_point - body->centre_of_mass);
    record.second = local_point;
    return true;
}

// On false neither `record` nor `burning` is written, so the caller's initial values stand.
bool c_scene::vehicle_body_impact(const vehicle_body_tag& owner, float factor, float mass,
                                  const vx_vec3d& world, const vx_vec3& normal,
                                  vehicle_contact_record& record, bool& burning) const
{
    if (!(factor > 0.0f))
        return false;
    return vehicle_body_touch_with(owner, factor, mass, world, normal, record, burning);
}

// A factor of 0 gives a record with energy and damage scale 0; it serves only to carry fire from a
// burning opposite side.
bool c_scene::vehicle_body_touch(const vehicle_body_tag& owner, float mass, const vx_vec3d& world,
                                 const vx_vec3& normal, vehicle_contact_record& record, bool& burning) const
{
    return vehicle_body_touch_with(owner, 0.0f, mass, world, normal, record, burning);
}

bool c_scene::vehicle_body_touch_with(const vehicle_body_tag& owner, float factor, float mass,
                                      const vx_vec3d& world, const vx_vec3& normal,
                                      vehicle_contact_record& record, bool& burning) const
{
    if (!game_settings_get().difficulty.vehicle_damage)
        return false;
    const c_scene_vehicle_body* body = contact_vehicle_body(owner.vehicle_id, owner.body_index);
    if (body == nullptr)
        return false;
    const float energy = factor * mass;
    if (!std::isfinite(energy))
        return false;
    const vx_vec3d moved = world + vx_vec3d_from_vec3(normal) * 0.05;
    const vx_vec3d local = body->physics_object->get_transform().inverse().transform_point(moved);
    record = {};
    record.kind = 0;
    record.vehicle_id = owner.vehicle_id;
    record.body_index = static_cast<std::int32_t>(owner.body_index);
    record.energy = energy;
    record.damage_scale = std::min(energy / 2000.0f, 4.0f);
    record.position = local;
    vx_vec3i voxel;
    // Adding the centre of mass leads back to the voxel grid: local 1.5 with the centre at 0.5 is
    // 2.0, voxel 8. The && keeps `voxel` from being read when the position has no valid voxel.
    burning =
        contact_voxel_of(to_float(local) + body->centre_of_mass, voxel) && body->fires.burning_at(voxel);
    return true;
}

// When the list is full the new record is dropped and counted, and the earlier ones stay. The
// rotor hits in apply_physics_results() are pushed without this limit, so the list may already be
// longer than it, hence >=.
void c_scene::push_vehicle_contact(const vehicle_contact_record& record)
{
    if (pending_vehicle_contacts.size() >= contact_vehicle_record_limit)
    {
        ++dropped_vehicle_contacts;
        return;
    }
    pending_vehicle_contacts.push_back(record);
}
