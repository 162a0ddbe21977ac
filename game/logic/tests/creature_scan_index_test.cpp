// The creatures' scan index: every record within a query's reach is among its candidates, in the
// registry's order, as the registry changes; and passes of scans served by it end exactly as the
// walks of every record do, with records moved, added and taken out between and within passes.

#include "game/logic/creature_scan_index.h"
#include "game/logic/tests/creature_rig.h"

#include "engine/physics/vx_physics_scene.h"
#include "net/messages/server_to_client_events.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object_movable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The scan's squared ranges: where records come into a scan or leave it.
constexpr std::array<double, 5> scan_ranges_squared = {
    creature_fetch_range_squared, creature_look_range_squared, creature_hunt_range_squared,
    creature_flee_far_squared, creature_adopt_far_squared};

// Places around a centre, from a seeded generator: on a scan range or a hair within or beyond it,
// anywhere within the widest, on a cell's edge, or not a number.
class place_maker
{
public:
    explicit place_maker(std::uint32_t seed) : m_random(seed) {}

    std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(m_random() % n); }
    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }

    vx_vec3d around(const vx_vec3d& centre)
    {
        switch (pick(8))
        {
        case 0:
        case 1:
        case 2:
            return centre + on_axis(on_range());
        case 3:
            return centre + in_direction(on_range());
        case 4:
        case 5:
            return centre + vx_vec3d(uniform(-210.0, 210.0), uniform(-3.0, 3.0), uniform(-210.0, 210.0));
        case 6:
            return on_cell_edge(centre);
        default:
            return not_finite(centre);
        }
    }
    // A place none of the scans near the centre reach.
    vx_vec3d far_from(const vx_vec3d& centre)
    {
        return centre + vx_vec3d(5000.0 + uniform(0.0, 100.0), 0.0, 0.0);
    }

private:
    // A scan range, or the nearest doubles below and above it.
    double on_range()
    {
        const double range =
            std::sqrt(scan_ranges_squared[pick(static_cast<std::uint32_t>(scan_ranges_squared.size()))]);
        const std::array<double, 3> nudged = {std::nextafter(range, 0.0), range,
                                              std::nextafter(range, infinity)};
        return nudged[pick(3)];
    }
    // Along an axis the squared distance is exact.
    vx_vec3d on_axis(double distance)
    {
        const double sign = pick(2) == 0 ? 1.0 : -1.0;
        switch (pick(3))
        {
        case 0:
            return {sign * distance, 0.0, 0.0};
        case 1:
            return {0.0, sign * distance, 0.0};
        default:
            return {0.0, 0.0, sign * distance};
        }
    }
    vx_vec3d in_direction(double distance)
    {
        const vx_vec3d d(uniform(-1.0, 1.0), uniform(-0.2, 0.2), uniform(-1.0, 1.0));
        const double length = std::sqrt(d.length_squared());
        return length > 1e-3 ? d * (distance / length) : vx_vec3d(distance, 0.0, 0.0);
    }
    vx_vec3d on_cell_edge(const vx_vec3d& centre)
    {
        const double cell = creature_scan_index::cell_size;
        return {std::round((centre.x + uniform(-60.0, 60.0)) / cell) * cell, centre.y,
                std::round((centre.z + uniform(-60.0, 60.0)) / cell) * cell};
    }
    vx_vec3d not_finite(vx_vec3d place)
    {
        const std::array<double, 3> values = {not_a_number, infinity, -infinity};
        const double value = values[pick(3)];
        switch (pick(3))
        {
        case 0:
            place.x = value;
            break;
        case 1:
            place.y = value;
            break;
        default:
            place.z = value;
            break;
        }
        return place;
    }

    std::mt19937 m_random;
};

void move_record(c_object_record& record, const vx_vec3d& place)
{
    record.transform.set_translation(place);
    if (record.live_object)
        record.live_object->transform.set_translation(place);
}

// The query answers, with every record within the reach among its ascending candidates.
void expect_covers(creature_scan_index& index, const c_object_registry& registry, const vx_vec3d& centre,
                   double reach_squared)
{
    ASSERT_TRUE(index.gather(registry, centre, reach_squared));
    const std::span<const std::uint32_t> found = index.candidates();
    EXPECT_TRUE(std::adjacent_find(found.begin(), found.end(),
                                   [](std::uint32_t a, std::uint32_t b) { return a >= b; }) == found.end())
        << "candidates in the list's order, each once";
    const vx_ring_array<c_object_record*>& records = registry.records_by_id();
    for (std::uint32_t i = 0; i < records.size(); ++i)
    {
        const double d2 = (records.at(i)->position() - centre).length_squared();
        if (std::isfinite(d2) && d2 < reach_squared)
        {
            EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i))
                << "record " << records.at(i)->id << " at squared distance " << d2 << " of " << reach_squared;
        }
    }
}

TEST(CreatureScanIndex, EveryRecordWithinTheReachIsACandidateInTheListsOrder)
{
    c_object_registry registry;
    place_maker places(11);
    // Centres on a cell's corner, across cells of both signs, and beyond the grid's range.
    const vx_vec3d centres[] = {{0.0, 0.0, 0.0},          {-8.0, 3.0, -8.0},  {80.0, 0.0, -112.0},
                                {1000.5, -20.0, -333.25}, {1e13, 0.0, -1e13}, {-1e13, 5.0, 40.0}};
    for (std::size_t i = 0; i < 150 * std::size(centres); ++i)
        (void)registry.create_object_record(at({}), dynamic_object_type_crate);
    // The places are set after creation, so those that are not numbers stay as they are.
    for (std::uint32_t i = 0; i < registry.records_by_id().size(); ++i)
        move_record(*registry.records_by_id().at(i), places.around(centres[i / 150]));

    creature_scan_index index;
    const creature_scan_index::pass pass(index, 1000);
    // The look's queries within the grid see a few cells of it.
    std::uint32_t seen_in_grid = 0;
    std::uint32_t queries_in_grid = 0;
    for (const vx_vec3d& centre : centres)
    {
        for (int query = 0; query < 8; ++query)
        {
            const vx_vec3d at_query = query == 0 ? centre : places.around(centre);
            if (!std::isfinite(at_query.length_squared()))
                continue;
            for (const double reach_squared : scan_ranges_squared)
            {
                SCOPED_TRACE(::testing::Message()
                             << "centre " << at_query.x << ", " << at_query.z << " reach " << reach_squared);
                expect_covers(index, registry, at_query, reach_squared);
            }
            if (std::abs(centre.x) > 1e6)
                continue;
            ASSERT_TRUE(index.gather(registry, at_query, creature_look_range_squared));
            ++queries_in_grid;
            for (const std::uint32_t i : index.candidates())
                seen_in_grid += std::abs(registry.records_by_id().at(i)->position().x) < 1e6 ? 1u : 0u;
        }
    }
    EXPECT_LT(seen_in_grid, queries_in_grid * 4u * 150u / 10u);
}

TEST(CreatureScanIndex, TheIndexFollowsTheRegistryAndWalksWhenItCannotAnswer)
{
    c_object_registry registry;
    vx_physics_scene physics;
    const vx_vec3d centre(30.0, 0.0, -30.0);
    std::vector<c_object_record*> made;
    for (int i = 0; i < 100; ++i)
        made.push_back(&registry.create_object_record(at(centre + vx_vec3d(300.0 + i, 0.0, 0.0)),
                                                      dynamic_object_type_crate));
    creature_scan_index index;
    EXPECT_FALSE(index.gather(registry, centre, creature_look_range_squared)) << "outside a pass";
    {
        const creature_scan_index::pass pass(index, 100);
        EXPECT_FALSE(index.gather(registry, {not_a_number, 0.0, 0.0}, creature_look_range_squared));
        EXPECT_FALSE(index.gather(registry, centre, not_a_number));
        EXPECT_FALSE(index.gather(registry, centre, 1e12)) << "more cells than records";
        expect_covers(index, registry, centre, creature_look_range_squared);
        EXPECT_TRUE(index.candidates().empty());

        // Added and taken out: the list changed, the index sees it without being told.
        c_object_record& added =
            registry.create_object_record(at(centre + vx_vec3d(0.0, 0.0, 5.0)), dynamic_object_type_crate);
        registry.destroy_record(*made[0], physics);
        registry.destroy_record(*made[1], physics);
        expect_covers(index, registry, centre, creature_look_range_squared);
        ASSERT_EQ(index.candidates().size(), 1u);
        EXPECT_EQ(registry.records_by_id().at(index.candidates()[0]), &added);

        // Moved, a place that is not a number, and back: told each time.
        move_record(*made[50], centre + vx_vec3d(-3.0, 0.0, 0.0));
        move_record(added, {0.0, not_a_number, 0.0});
        index.invalidate();
        expect_covers(index, registry, centre, creature_look_range_squared);
        ASSERT_EQ(index.candidates().size(), 1u);
        EXPECT_EQ(registry.records_by_id().at(index.candidates()[0]), made[50]);
        move_record(added, centre);
        index.invalidate();
        expect_covers(index, registry, centre, creature_look_range_squared);
        EXPECT_EQ(index.candidates().size(), 2u);

        // The pass's builds are used up: the queries walk.
        index.invalidate();
        EXPECT_FALSE(index.gather(registry, centre, creature_look_range_squared));
    }
    // A new pass reads the places again. Built for three scans or more; once built it serves the
    // last ones too, but is not built again for them.
    move_record(*made[60], centre);
    {
        const creature_scan_index::pass pass(index, 2);
        EXPECT_FALSE(index.gather(registry, centre, creature_look_range_squared));
    }
    {
        const creature_scan_index::pass pass(index, 4);
        expect_covers(index, registry, centre, creature_look_range_squared);
        EXPECT_EQ(index.candidates().size(), 3u);
        expect_covers(index, registry, centre, creature_look_range_squared);
        index.invalidate();
        EXPECT_FALSE(index.gather(registry, centre, creature_look_range_squared));
    }
    {
        const creature_scan_index::pass pass(index, 3);
        for (int scan = 0; scan < 3; ++scan)
            expect_covers(index, registry, centre, creature_look_range_squared);
        // Few records: a walk is cheaper.
        while (registry.records_by_id().size() >= creature_scan_index::least_records)
            registry.destroy_record(*registry.records_by_id().at(0), physics);
        EXPECT_FALSE(index.gather(registry, centre, creature_look_range_squared));
    }
}

// ---- passes of scans served by the index against the walks of every record

std::string bits(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

std::string bits(const vx_vec3d& v)
{
    return bits(v.x) + "," + bits(v.y) + "," + bits(v.z);
}

// A scene of creatures of every scanning kind among records of every type, with the same places in
// every scene of a seed. Creature ids are multiples of 8, so each eighth clock total scans many.
class scan_scene
{
public:
    explicit scan_scene(std::uint32_t seed) : m_places(seed)
    {
        rig.creatures.ray = [](const vx_vec3d&, const vx_vec3d&, const c_object_record& target)
        { return ((target.id * 2654435761u) >> 7) % 3 != 0; };
        rig.creatures.sounds = {{{50.0, 0.0, 50.0}, 900.0}, {{-120.0, 0.0, 10.0}, 2500.0}};
        rig.creatures.on_attachment = [this](const c_scene_object_creature& c) { on_attachment(c); };
        rig.creatures.on_sample = [this](const c_scene_object_creature& c) { on_sample(c); };
        build();
    }

    // One pass: the scene's own (served by the index) or one creature step after another (walks).
    void run_pass(std::int32_t clock, bool indexed)
    {
        rig.creatures.clock = clock;
        prepare_changes(clock);
        if (indexed)
        {
            rig.logic.creatures().tick_creatures(rig.session, rig.reports);
            return;
        }
        for (c_scene_object_creature* creature : rig.creatures.list)
            rig.logic.creatures().tick_creature(rig.creatures, rig.session, rig.reports, creature);
    }

    // What the pass left: every creature's scan results and state, the rays, events and calls.
    std::vector<std::string> outcome()
    {
        std::vector<std::string> lines;
        for (const c_scene_object_creature* c : rig.creatures.list)
        {
            std::ostringstream line;
            line << c->object_id << " state " << c->state << '/' << c->previous_state << '/' << c->state_ticks
                 << " target " << c->target_id << " fetch " << c->fetch_id << " look " << c->look_id
                 << " agitation " << c->agitation << " toggle " << c->ray_toggle << " move "
                 << bits(c->move_target) << " looks at " << bits(c->look_point);
            lines.push_back(line.str());
        }
        for (const vx_vec3d& aim : rig.creatures.aims)
            lines.push_back("ray " + bits(aim));
        for (const fake_peer& peer : rig.session.peers)
        {
            for (const auto& event : peer.events)
                lines.push_back(describe(*event));
        }
        for (const std::string& call : rig.creatures.calls)
            lines.push_back("call " + call);
        return lines;
    }

    // Clears what outcome() read, then moves records before the next pass; with `adds` also adds
    // and takes out some.
    void change_between_passes(bool adds)
    {
        rig.creatures.aims.clear();
        rig.creatures.calls.clear();
        for (fake_peer& peer : rig.session.peers)
            peer.events.destroy();
        for (int i = 0; i < 20; ++i)
        {
            if (c_object_record* record = pick_record())
                move_record(*record, m_places.around(random_creature().transform.translation()));
        }
        for (int i = 0; adds && i < 5; ++i)
            add_record(random_creature().transform.translation());
        for (int i = 0; adds && i < 4; ++i)
            remove_record(pick_record());
        for (c_scene_object_creature* creature : rig.creatures.list)
        {
            if (creature->alive == 0)
                creature->record->pseudo_health = creature->record->pseudo_previous_health = 100.0f;
        }
    }

    creature_rig rig;
    // Passes whose scans after the first had records moved (told) or added and taken out (not told).
    std::uint32_t moved_within = 0;
    std::uint32_t changed_within = 0;

private:
    void build()
    {
        const std::int32_t kinds[] = {kind_flees_near, kind_predator, kind_predator_b, kind_flees_far,
                                      kind_dog,        kind_undead,   kind_undead_b,   kind_swimmer};
        vx_vec3d place;
        for (int i = 0; i < 72; ++i)
        {
            while ((rig.creatures.objects.object_counter() + 1) % 8 != 0)
                add_record(place);
            if (i == 71)
                place = {1e13, 0.0, -1e13};
            else if (i > 0 && m_places.pick(2) == 0)
                place = place + vx_vec3d(m_places.uniform(-25.0, 25.0), 0.0, m_places.uniform(-25.0, 25.0));
            else
                place = {m_places.uniform(-200.0, 200.0), m_places.uniform(-2.0, 2.0),
                         m_places.uniform(-200.0, 200.0)};
            rig.add_creature(kinds[m_places.pick(static_cast<std::uint32_t>(std::size(kinds)))], place);
        }
        for (int i = 0; i < 12; ++i)
            add_record(place);
        for (int i = 0; i < 300; ++i)
            add_record(random_creature().transform.translation());
        // Crowds before three predators: more prey than a scan has rays.
        std::uint32_t crowds = 0;
        for (c_scene_object_creature* creature : rig.creatures.list)
        {
            if (crowds == 3)
                break;
            if ((creature->definition->flags & creature_predator_groups) == 0)
                continue;
            ++crowds;
            const vx_vec3d at_creature = creature->transform.translation();
            for (int j = 0; j < 24; ++j)
                rig.add_character(at_creature +
                                  vx_vec3d(m_places.uniform(-20.0, 20.0), 0.0, -m_places.uniform(1.0, 48.0)))
                    .pseudo_health = 100.0f;
        }
        // An outpost of each kind far from the rest, with records only beyond the look's range: what
        // the creature finds there only its widest range reaches.
        for (std::size_t k = 0; k < std::size(kinds); ++k)
        {
            while ((rig.creatures.objects.object_counter() + 1) % 8 != 0)
                add_record(random_creature().transform.translation());
            const vx_vec3d outpost(3000.0 + 600.0 * static_cast<double>(k), 0.0, 3000.0);
            rig.add_creature(kinds[k], outpost);
            for (int j = 0; j < 6; ++j)
            {
                const double angle = m_places.uniform(0.0, 6.28);
                const double distance = m_places.uniform(21.0, 200.0);
                rig.add_character(
                       outpost + vx_vec3d(distance * std::cos(angle), 0.0, distance * std::sin(angle)), 1)
                    .pseudo_health = 100.0f;
            }
            for (int j = 0; j < 3; ++j)
                rig.add_object(
                       dynamic_object_type_creature,
                       outpost + vx_vec3d(m_places.uniform(-15.0, 15.0), 0.0, -m_places.uniform(21.0, 49.0)))
                    .pseudo_health = 50.0f;
        }
    }

    // A record of a type the scan looks for (or skips), around the centre or where the last was.
    void add_record(const vx_vec3d& centre)
    {
        const vx_vec3d place = m_places.pick(10) == 0 ? m_last_place : m_places.around(centre);
        m_last_place = place;
        c_object_record* record = nullptr;
        switch (m_places.pick(12))
        {
        case 0:
        case 1:
        case 2:
        case 3:
        {
            record = &rig.add_character(place, static_cast<std::int32_t>(m_places.pick(2)));
            record->survivor_discovered = m_places.pick(3) == 0;
            record->pseudo_health = m_places.pick(5) == 0 ? 0.0f : 100.0f;
            if (m_places.pick(8) == 0)
                record->live_object.reset(nullptr);
            break;
        }
        case 4:
            record = &rig.add_object(dynamic_object_type_equipment, place);
            record->item_data.item = 15;
            record->time_alive = static_cast<std::int32_t>(100 + m_places.pick(40));
            break;
        case 5:
            record = &rig.add_object(static_cast<e_dynamic_object_type>(67), place);
            break;
        case 6:
            record = &rig.add_object(dynamic_object_type_glow_stick, place);
            break;
        case 7:
            record = &rig.add_object(dynamic_object_type_hand_flare, place);
            record->flare_state = static_cast<std::int32_t>(m_places.pick(6));
            break;
        case 8:
            record = &rig.add_object(dynamic_object_type_transient, place);
            break;
        case 9:
            record = &rig.add_object(dynamic_object_type_crate, place);
            record->mark_removed();
            break;
        case 10:
            record = &rig.add_object(dynamic_object_type_creature, place);
            record->pseudo_health = 50.0f;
            break;
        default:
            record = &rig.add_object(dynamic_object_type_crate, place);
            break;
        }
        move_record(*record, place);
    }

    // A record that is not a live creature's, or null.
    c_object_record* pick_record()
    {
        const vx_ring_array<c_object_record*>& records = rig.creatures.objects.records_by_id();
        for (int tries = 0; tries < 8; ++tries)
        {
            c_object_record* record = records.at(m_places.pick(records.size()));
            if (!record->live_object || record->live_object->as_creature() == nullptr)
                return record;
        }
        return nullptr;
    }
    void remove_record(c_object_record* record)
    {
        if (record != nullptr)
            rig.creatures.objects.destroy_record(*record, m_physics);
    }
    c_scene_object_creature& random_creature()
    {
        return *rig.creatures.list[m_places.pick(static_cast<std::uint32_t>(rig.creatures.list.size()))];
    }

    // The pass's first scanning creature calls into the world after its scan (it dies, leaves a
    // seat or puts down what it holds), and the second one's sample changes the list.
    void prepare_changes(std::int32_t clock)
    {
        m_due.clear();
        for (c_scene_object_creature* creature : rig.creatures.list)
        {
            if (creature_scan_due(clock, creature->object_id))
                m_due.push_back(creature);
        }
        m_mover = m_due.size() >= 2 ? m_due[0] : nullptr;
        m_changer = m_due.size() >= 3 ? m_due[1] : nullptr;
        if (m_mover == nullptr)
            return;
        switch ((clock / 8) % 3)
        {
        case 0:
            if (m_due[0]->alive != 0)
            {
                m_due[0]->damage_amount = -1e9f;
                break;
            }
            [[fallthrough]];
        case 1:
            m_due[0]->seat = &m_seat;
            break;
        default:
            m_due[0]->dragged_object = &m_movable;
            break;
        }
    }
    // Records come into the later scans' reach, leave it, or lose their place.
    void on_attachment(const c_scene_object_creature& creature)
    {
        if (&creature != m_mover)
            return;
        m_mover = nullptr;
        ++moved_within;
        for (std::size_t i = 1; i < m_due.size(); ++i)
        {
            const vx_vec3d at_scan = m_due[i]->transform.translation();
            for (int j = 0; j < 3; ++j)
            {
                if (c_object_record* record = pick_record())
                    move_record(*record, m_places.around(at_scan));
            }
            if (c_object_record* record = pick_record())
                move_record(*record, m_places.far_from(at_scan));
        }
    }
    void on_sample(const c_scene_object_creature& creature)
    {
        if (&creature != m_changer)
            return;
        m_changer = nullptr;
        ++changed_within;
        for (std::size_t i = 2; i < m_due.size(); ++i)
            add_record(m_due[i]->transform.translation());
        remove_record(pick_record());
        remove_record(pick_record());
    }

    static std::string describe(const c_server_to_client_event& event)
    {
        std::ostringstream line;
        line << "event " << event.type_id;
        if (event.type_id == c_server_to_client_event_sync_creature_state::kind_id)
        {
            const auto& sync = static_cast<const c_server_to_client_event_sync_creature_state&>(event);
            line << ' ' << sync.object_id << ' ' << sync.value_a << ' ' << sync.value_b << ' '
                 << bits(sync.position) << ' ' << sync.value_c << ' ' << sync.value_d << ' ' << sync.value_e
                 << ' ' << sync.value_f;
        }
        return line.str();
    }

    place_maker m_places;
    vx_vec3d m_last_place;
    vx_physics_scene m_physics;
    c_scene_vehicle_component_seat m_seat;
    c_scene_object_movable m_movable;
    std::vector<c_scene_object_creature*> m_due;
    const c_scene_object_creature* m_mover = nullptr;
    const c_scene_object_creature* m_changer = nullptr;
};

TEST(CreatureScanIndex, IndexedPassesEndAsTheWalksOfEveryRecord)
{
    for (const std::uint32_t seed : {1u, 2u})
    {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        scan_scene indexed(seed);
        scan_scene walked(seed);
        std::uint32_t passes = 0;
        std::uint32_t rays = 0;
        std::uint32_t set_states = 0;
        // Every eighth clock total up to the last creature's id: each dog's adopt tick is among them.
        const std::int32_t last = static_cast<std::int32_t>(indexed.rig.creatures.list.back()->object_id);
        for (std::int32_t clock = 0; clock <= last; clock += 8)
        {
            SCOPED_TRACE(::testing::Message() << "clock " << clock);
            ++passes;
            indexed.run_pass(clock, true);
            walked.run_pass(clock, false);
            const std::vector<std::string> outcome = indexed.outcome();
            ASSERT_EQ(outcome, walked.outcome());
            for (const std::string& line : outcome)
            {
                rays += line.starts_with("ray ") ? 1u : 0u;
                set_states += line.find(" state 3/") != std::string::npos ||
                                      line.find(" state 5/") != std::string::npos ||
                                      line.find(" state 6/") != std::string::npos
                                  ? 1u
                                  : 0u;
            }
            indexed.change_between_passes(clock % 16 == 0);
            walked.change_between_passes(clock % 16 == 0);
        }
        // The scenes did what they are for.
        EXPECT_GT(rays, 1000u);
        EXPECT_GT(set_states, 1000u) << "creatures fetching, greeting and fleeing";
        EXPECT_EQ(indexed.moved_within, passes) << "every pass had records moved between its scans";
        EXPECT_EQ(indexed.changed_within, passes);
    }
}

} // namespace
