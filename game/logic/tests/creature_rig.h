/*
 * Runs the creature step without a running game. The rig puts each creature, character and object
 * in the fake world's registry as a record with a live object, then ticks one creature at a clock
 * value chosen so that its scan does or does not run. During a tick the logic asks the fake world
 * for sight, sounds and surroundings, and tells it of seat and dragging changes, which it applies
 * to the creature and logs. Results are read from the creature, the call and ray logs, the health
 * reports and the peers' event queues.
 */
#pragma once
// The creature step's test world: a fake creature world over a real object registry, with the
// game logic around it, creatures, characters and objects placed in it, the health reports and
// the events the peers receive.

#include "game/logic/character_vital_reports.h"
#include "game/logic/creature_tick.h"
#include "game/logic/tests/logic_test_fakes.h"
#include "settings/c_game_settings.h"
#include "world/characters/creature_definitions.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/objects/c_object_registry.h"

#include <functional>
#include <string>
#include <vector>

// Kinds by their flags in the kind table.
inline constexpr std::int32_t kind_flees_near = 0; // 128
inline constexpr std::int32_t kind_predator = 1;   // 16 (with 32)
// A second kind number with the same listed flags, so two creatures can differ in kind and still
// share them.
inline constexpr std::int32_t kind_predator_b = 2; // 16 (with 32)
inline constexpr std::int32_t kind_flees_far = 12; // 256
inline constexpr std::int32_t kind_dog = 28;       // 4, 8, 64 ...
inline constexpr std::int32_t kind_undead = 64;    // 2048
inline constexpr std::int32_t kind_undead_b = 70;  // 2048
inline constexpr std::int32_t kind_swimmer = 51;   // 512 (with 128)

// Keeps health reports in the order they arrive, with the record's id rather than a pointer to it;
// death reports are dropped.
class recording_reports final : public character_vital_reports
{
public:
    void report_health(const c_object_record& record, const character_health_fields& fields) override
    {
        health.push_back({record.id, fields});
    }
    void report_dead(const c_object_record&) override {}

    struct report
    {
        std::uint32_t id;
        character_health_fields fields;
    };
    std::vector<report> health;
};

class fake_creature_world final : public creature_world
{
public:
    std::uint32_t creature_count() override { return static_cast<std::uint32_t>(list.size()); }
    // The index is not checked and must be below creature_count().
    c_scene_object_creature& creature_at(std::uint32_t index) override { return *list[index]; }
    c_object_registry& registry() override { return objects; }
    std::int32_t clock_ticks() override { return clock; }
    bool ray_reaches(const vx_vec3d& from, const vx_vec3d& to, const c_object_record& target) override
    {
        // Logged before the answer is worked out, so blocked rays count as well as those that
        // reach.
        aims.push_back(to);
        return ray ? ray(from, to, target) : true;
    }
    std::uint32_t heard_sound_count() override { return static_cast<std::uint32_t>(sounds.size()); }
    creature_heard_sound heard_sound_at(std::uint32_t index) override { return sounds[index]; }
    // The whole output is overwritten from the preset environment, then its fires are replaced: by
    // a view of the fires vector, or by an empty one when they are not asked for. The view does
    // not own its elements, so that vector must not grow or shrink while a sample is in use. The
    // hook runs last, so a change it makes to the environment shows from the next sample on.
    void sample(const c_scene_object_creature& creature, bool with_fires, creature_environment& out) override
    {
        out = environment;
        out.fires = with_fires ? std::span<const vital_fire>(fires) : std::span<const vital_fire>();
        if (on_sample)
            on_sample(creature);
    }
    void release_movable(c_scene_object_creature& creature) override
    {
        calls.push_back("release_movable");
        // The field changes before the hook runs, so the hook sees the creature as the call leaves
        // it. The other attachment calls keep this order.
        creature.dragged_object = nullptr;
        attached(creature);
    }
    void pick_up_movable(c_scene_object_creature& creature, c_scene_object& object) override
    {
        calls.push_back("pick_up_movable");
        creature.dragged_object = &object;
        attached(creature);
    }
    // Entry succeeds whatever the seat or the attachment, and the creature only borrows the seat.
    bool enter_seat(c_scene_object_creature& creature, c_scene_vehicle_component_seat& seat,
                    const c_vehicle_attachment&) override
    {
        calls.push_back("enter_seat");
        creature.seat = &seat;
        attached(creature);
        return true;
    }
    void leave_seat(c_scene_object_creature& creature) override
    {
        calls.push_back("leave_seat");
        creature.seat = nullptr;
        attached(creature);
    }
    // Clears both fields but logs one call and runs the hook once, even when nothing was attached.
    void detach_all(c_scene_object_creature& creature) override
    {
        calls.push_back("detach_all");
        creature.seat = nullptr;
        creature.dragged_object = nullptr;
        attached(creature);
    }
    void attached(const c_scene_object_creature& creature)
    {
        if (on_attachment)
            on_attachment(creature);
    }

    c_object_registry objects;
    // Borrowed pointers: the records' live objects own the creatures, so an entry must not be used
    // after its live object is gone.
    std::vector<c_scene_object_creature*> list;
    std::int32_t clock = 1;
    // While this is empty, every ray reaches its target.
    std::function<bool(const vx_vec3d&, const vx_vec3d&, const c_object_record&)> ray;
    std::vector<vx_vec3d> aims;
    std::vector<creature_heard_sound> sounds;
    creature_environment environment;
    std::vector<vital_fire> fires;
    std::vector<std::string> calls;
    // Run after each attachment call, and after each sample, with the creature.
    std::function<void(const c_scene_object_creature&)> on_attachment;
    std::function<void(const c_scene_object_creature&)> on_sample;
};

// Sets no rotation, so for a creature placed at the origin a place at z -10 is ahead and one at z
// 10 is behind.
inline vx_mat4d at(const vx_vec3d& position)
{
    vx_mat4d transform;
    transform.set_translation(position);
    return transform;
}

// A world of creatures and characters; creatures face -z (the identity's negated third axis).
struct creature_rig
{
    explicit creature_rig(bool authority = true) : logic(world, logic_role{authority, authority})
    {
        world.creature_reach = &creatures;
        session.add(0, true);
        session.add(2);
        logic.session_state().character_dt = 1.0f / 60.0f;
        logic.handheld().equipment_random() = 12345;
        // These settings are shared by the whole process, so they are reset before the one change
        // here and again in the destructor; otherwise one test's values would reach the next.
        // Destroying one rig also resets them for any other still alive.
        game_settings_difficulty() = c_difficulty_settings{};
        game_settings_difficulty().sharks = true;
    }
    ~creature_rig() { game_settings_difficulty() = c_difficulty_settings{}; }
    creature_rig(const creature_rig&) = delete;
    creature_rig& operator=(const creature_rig&) = delete;

    c_scene_object_creature& add_creature(std::int32_t kind, const vx_vec3d& position)
    {
        c_object_record* record = creatures.objects.create_creature_record(at(position), kind, 1.0f);
        auto live = vx_make_owned<c_scene_object_creature>(
            record, at(position), static_cast<c_scene_object_creature::e_creature_type>(kind), 1.0f,
            record->id);
        // Taken before the owner is moved into the record; the move hands over ownership but
        // leaves the object where it is, so the reference stays good.
        c_scene_object_creature& creature = *live;
        record->live_object = std::move(live);
        creatures.objects.add_live(*record);
        // Starts the two health values equal, so the first step finds no difference between them
        // left over from creation.
        record->pseudo_previous_health = record->pseudo_health;
        creatures.list.push_back(&creature);
        return creature;
    }
    // The character goes into the registry but not into the creature list, so it can be found by a
    // creature but is not stepped as one.
    c_object_record& add_character(const vx_vec3d& position, std::int32_t char_type = 0)
    {
        c_object_record& record = creatures.objects.create_character_record(at(position), {}, char_type);
        auto live = vx_make_owned<c_scene_object_character>();
        live->transform = at(position);
        live->logic_state.object_id = record.id;
        record.live_object = std::move(live);
        creatures.objects.add_live(record);
        return record;
    }
    c_object_record& add_object(e_dynamic_object_type type, const vx_vec3d& position)
    {
        c_object_record& record = creatures.objects.create_object_record(at(position), type);
        record.live_object = vx_make_owned<c_scene_object>();
        record.live_object->transform = at(position);
        creatures.objects.add_live(record);
        return record;
    }
    static c_object_record& record_of(c_scene_object_creature& creature) { return *creature.record; }

    // One step on a tick where its scan runs, or one where it does not.
    void scan(c_scene_object_creature& creature)
    {
        // A scan is due when the clock equals the creature's id: the creature with id 24 scans at
        // clock 24.
        creatures.clock = static_cast<std::int32_t>(creature.object_id);
        logic.creatures().tick_creature(creatures, session, reports, &creature);
    }
    void step(c_scene_object_creature& creature, std::uint32_t ticks = 1)
    {
        for (std::uint32_t i = 0; i < ticks; ++i)
        {
            // One past the id, so id 24 steps at clock 25 and does not scan. The clock is set to
            // this same value on each round, so a long run of ticks never drifts onto a scan.
            creatures.clock = static_cast<std::int32_t>(creature.object_id) + 1;
            logic.creatures().tick_creature(creatures, session, reports, &creature);
        }
    }

    // The argument is a position in session.peers, not a peer id, and must be in range. The
    // returned pointers are borrowed from that peer's queue and last only until its events are
    // cleared.
    template <typename Event>
    std::vector<const Event*> sent(std::uint32_t peer = 1) const
    {
        std::vector<const Event*> out;
        for (const auto& event : session.peers[peer].events)
        {
            // The cast below has no runtime check, so this comparison is what makes the type
            // right.
            if (event->type_id == Event::kind_id)
                out.push_back(static_cast<const Event*>(event.get()));
        }
        return out;
    }

    // Declared before the logic, so it is already constructed when the logic's constructor
    // receives it.
    fake_world world;
    fake_session session;
    c_game_logic logic;
    fake_creature_world creatures;
    recording_reports reports;
};
