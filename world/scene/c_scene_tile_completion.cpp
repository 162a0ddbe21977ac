/*
 * Finishes a world tile once it has loaded and moves fuel between trade points and vehicle tanks
 * while it runs. Loading spawns static debris for edit areas, then links trade points to nearby
 * static vehicles, then replaces the tile's wild animals using one random sequence shared by all
 * tiles. Trading gathers small steps into a batch on each point; flush sends the batch and counts
 * it as in flight until note_trade_applied takes it off or it ages out. The buy and sell tests
 * count batched and in-flight amounts, so a slow answer can't let a tank or the balance be
 * overspent. Tiles with an unsent batch are remembered so that flush_stopped_tiles can send it
 * once they stop simulating.
 */
#include "world/scene/c_scene_tile_completion.h"

#include "engine/core/data_file.h"
#include "engine/core/random.h"
#include "engine/core/vx_log_output.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/vehicle_registry.h"
#include "world/tiles/c_world_tiles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr std::size_t debris_name_limit = 64;

// The cell's square, compared in single precision.
bool in_tile_square(const vx_vec3d& position, std::int32_t x, std::int32_t z)
{
    const float dx = static_cast<float>(position.x) - static_cast<float>(x) * 1000.0f;
    const float dz = static_cast<float>(position.z) - static_cast<float>(z) * 1000.0f;
    return std::fabs(dx) < 500.0f && std::fabs(dz) < 500.0f;
}

// Rounding to float first lets two doubles that differ only below single precision count as the
// same place.
bool same_position_f32(const vx_vec3d& a, const vx_vec3d& b)
{
    return static_cast<float>(a.x) == static_cast<float>(b.x) &&
           static_cast<float>(a.y) == static_cast<float>(b.y) &&
           static_cast<float>(a.z) == static_cast<float>(b.z);
}

// r in 0..1 from one draw.
float unit_draw(std::uint32_t& state)
{
    return static_cast<float>(random_lcg_next(state) & 32767u) / 32767.0f;
}

// The position of one animal: oz is drawn first, then ox.
vx_vec3d animal_position(std::uint32_t& state, const c_pseudo_data_tile& record, double y)
{
    // A draw of 0 gives -500 and a draw of 32767 gives +500, so the offset spans the tile.
    // Swapping these two lines would change where animals land for a given seed.
    const double oz = static_cast<double>(unit_draw(state) * 1000.0f - 500.0f);
    const double ox = static_cast<double>(unit_draw(state) * 1000.0f - 500.0f);
    return {static_cast<double>(record.x) * 1000.0 + ox, y, static_cast<double>(record.z) * 1000.0 + oz};
}

void add_animal(c_object_registry& objects, const vx_vec3d& position, std::int32_t kind, float scale,
                std::vector<std::uint32_t>& made)
{
    vx_mat4d transform;
    transform.set_translation(position);
    if (const c_object_record* record = objects.create_animal_record(transform, kind, scale))
        made.push_back(record->id);
}

} // namespace

// Dots and slashes are refused along with everything else outside letters, digits, underscore and
// hyphen, so the path built from the name is one file directly in data/debris/. A name of 64
// characters passes, one of 65 doesn't.
bool debris_name_is_plain(std::string_view name)
{
    if (name.empty() || name.size() > debris_name_limit)
        return false;
    for (const char c : name)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

// Debris must come before the trade points, because link_trade_points searches the static vehicles
// that spawn_debris may just have added.
void c_scene_tile_completion::complete_load(c_pseudo_data_tile& record, tile_completion_context& context)
{
    spawn_debris(record, context);
    link_trade_points(record, context.registry);
    add_wildlife(record, context);
}

void c_scene_tile_completion::spawn_debris(c_pseudo_data_tile& record, tile_completion_context& context)
{
    if (!record.data)
        return;
    c_scene_tile_definition& definition = record.data->definition;
    for (std::uint32_t a = 0; a < definition.edit_areas.size(); ++a)
    {
        c_scene_object_edit_grid& area = *definition.edit_areas.at(a);
        // A non-zero id means this loaded definition already has its vehicle, so a repeated call
        // skips the area.
        if (!area.is_static || area.spawned_static_vehicle_id != 0 || area.default_vehicle.view().empty())
            continue;
        const vx_vec3d grid_position = area.transform.translation();
        // The area's transform marks its corner, so half the size is added: a corner at x = 1000
        // with size 4 has its centre at 1002.
        const vx_vec3d centre{grid_position.x + static_cast<double>(area.size.x) * 0.5,
                              grid_position.y + static_cast<double>(area.size.y) * 0.5,
                              grid_position.z + static_cast<double>(area.size.z) * 0.5};

        // 1. Duplicates: every static match after the first is removed.
        bool first_found = false;
        for (const vx_owned_ptr<vehicle_registry_record>& candidate : context.registry.records)
        {
            if (!in_tile_square(candidate->edit_grid_position, record.x, record.z))
                continue;
            const bool matches = candidate->edit_grid_id.view() == area.id.view() ||
                                 same_position_f32(candidate->transform.translation(), centre);
            if (!matches)
                continue;
            // The first match is kept whether static or not; later ones go only if static.
            // mark_despawn runs while the registry's list is being walked, so it must not take
            // entries out of that list.
            if (first_found && candidate->is_static != 0)
                candidate->mark_despawn();
            first_found = true;
        }

        // 2. Link to the record already made for the area.
        bool linked = false;
        for (const vx_owned_ptr<vehicle_registry_record>& candidate : context.registry.records)
        {
            if (candidate->edit_grid_id.view() == area.id.view() &&
                in_tile_square(candidate->edit_grid_position, record.x, record.z))
            {
                area.spawned_static_vehicle_id = candidate->id;
                linked = true;
                break;
            }
        }
        if (linked)
            continue;

        // 3. Spawn it.
        const std::string_view name = area.default_vehicle.view();
        if (!debris_name_is_plain(name))
        {
            if (context.log != nullptr)
            {
                context.log->write(("[WARNING] Debris vehicle not spawned (" +
                                    std::string(record.file_name.view()) + ", edit area \"" +
                                    std::string(area.id.view()) + "\"): the name is not a plain file name\n")
                                       .c_str());
            }
            // The area's spawned id stays 0 here, so the next call tries the name again and logs
            // again.
            continue;
        }
        const std::string path = "data/debris/" + std::string(name) + ".xml";
        vehicle_registry_record* added = context.registry.add_vehicle_file(
            context.file_lock, vx_string(path.c_str()), area.transform, data_location_rom,
            context.vehicle_log, {record.file_name.view(), "edit area " + std::string(area.id.view())});
        if (added == nullptr)
            continue;
        // Step 2 recognises the vehicle on a later load by this id and grid position. Without
        // both, the area would get a second vehicle.
        added->edit_grid_id = vx_string(area.id.view());
        added->edit_grid_position = grid_position;
        added->on_map = 0;
        added->player_created = 0;
        added->is_editable = 0;
        added->is_invulnerable = 0;
        added->is_render_vehicle = area.is_invisible_vehicle ? 0 : 1;
        added->is_static = 1;
        area.spawned_static_vehicle_id = added->id;
    }
}

void c_scene_tile_completion::link_trade_points(c_pseudo_data_tile& record, const vehicle_registry& registry)
{
    for (tile_trade_point& point : record.trade_points)
    {
        // A point that already has an id is only checked against the registry. If that vehicle is
        // missing, the point stays unlinked and keeps the id; no nearer vehicle is searched for.
        if (point.vehicle_id != 0)
        {
            point.linked = registry.find(point.vehicle_id) != nullptr;
            continue;
        }
        point.linked = false;
        // This is a squared distance, so the reach is 100 units on the ground plane, with height
        // ignored. Offsets of 30 and 40 give 2500 and link; 60 and 80 give exactly 10000 and
        // don't.
        float best = 10000.0f;
        for (const vx_owned_ptr<vehicle_registry_record>& candidate : registry.records)
        {
            if (candidate->is_static == 0 || candidate->pending_removal != 0)
                continue;
            const vx_vec3d position = candidate->transform.translation();
            // Subtracting in double before narrowing keeps the offset precise far from the world's
            // origin.
            const float dx = static_cast<float>(position.x - point.position.x);
            const float dz = static_cast<float>(position.z - point.position.z);
            const float distance = dx * dx + dz * dz;
            // The strict comparison leaves the earlier record in place when two are equally near.
            if (distance < best)
            {
                best = distance;
                point.vehicle_id = candidate->id;
                point.linked = true;
            }
        }
    }
}

// Restarts the sequence only on the first call or when the world seed changes. Otherwise each tile
// carries on where the last one stopped, so the animals a tile gets depend on the order of
// loading. The separate flag is needed because any seed value, including the field's initial one,
// may be the real first seed.
void c_scene_tile_completion::seed_wildlife(std::uint32_t world_seed)
{
    if (m_seeded && m_seeded_from == world_seed)
        return;
    m_seeded = true;
    m_seeded_from = world_seed;
    wildlife_state = world_seed + wildlife_seed_offset;
}

void c_scene_tile_completion::add_wildlife(c_pseudo_data_tile& record, tile_completion_context& context)
{
    seed_wildlife(context.world_seed);
    const bool island = record.data ? record.data->definition.is_island : record.is_island;

    // Wild animals an earlier load of this tile left stored are let go first. Others (a script's
    // fresh animal waiting for its tile) stay.
    const std::uint64_t key = make_tile_key(record.x, record.z);
    const vx_vec3d origin{static_cast<double>(record.x) * 1000.0, 0.0,
                          static_cast<double>(record.z) * 1000.0};
    // The box is only a coarse search, with a height range wide enough to ignore depth; each hit
    // is tested again below against the tile's square, type and origin.
    std::vector<c_object_record*> found;
    context.objects.query_index(
        vx_aabbd({origin.x - 500.0, -1.0e6, origin.z - 500.0}, {origin.x + 500.0, 1.0e6, origin.z + 500.0}),
        found);
    for (c_object_record* animal : found)
    {
        if (animal->type == dynamic_object_type_animal && !animal->is_mission && animal->state == 0 &&
            !animal->is_removed && in_tile_square(animal->transform.translation(), record.x, record.z) &&
            is_wild_leftover(key, animal->id))
            animal->mark_removed();
    }
    std::vector<std::uint32_t> made;

    std::uint32_t& state = wildlife_state;
    // The draw comes last in the condition, so islands and worlds with sharks off use up no number
    // here. When it is made, one tile in 150 on average passes and gets one to four animals.
    if (context.sharks && !island && random_lcg_next(state) % 150 == 0)
    {
        const std::uint32_t n = random_lcg_next(state) % 4 + 1;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            // The position is drawn in its own statement because C++ doesn't fix the order in
            // which arguments are evaluated, and the scale on the next line draws from the same
            // state. The scale runs from 0.5 to 2.0.
            const vx_vec3d position = animal_position(state, record, -10.0);
            add_animal(context.objects, position, 0, unit_draw(state) * 1.5f + 0.5f, made);
        }
    }
    if (!island && record.z > 64)
    {
        // Both numbers are drawn before the one-in-eight test, so the sequence advances by two
        // whether or not animals appear.
        const std::uint32_t j = random_lcg_next(state) % 8;
        const std::uint32_t n = random_lcg_next(state) % 4 + 1;
        if (j == 0)
        {
            for (std::uint32_t i = 0; i < n; ++i)
            {
                const vx_vec3d position = animal_position(state, record, -50.0);
                add_animal(context.objects, position, 1, unit_draw(state) * 1.5f + 0.5f, made);
            }
        }
    }
    if (context.megalodon)
    {
        if (!island && random_lcg_next(state) % 1000 == 0)
            add_animal(context.objects, animal_position(state, record, -50.0), 0, 11.0f, made);
        // The draw stands first, so it is used up on islands and on tiles without data too. Only
        // then is the terrain at the tile's centre checked for depth.
        if (random_lcg_next(state) % 200 == 0 && record.data &&
            tile_terrain_height_at(*record.data, origin.x, origin.z) < -150.0f)
            add_animal(context.objects, animal_position(state, record, -100.0), 4, 1.0f, made);
    }
    // The new list replaces the previous one, whose animals were considered for removal above, and
    // a tile with none keeps no entry.
    if (made.empty())
        m_wild_by_tile.erase(key);
    else
        m_wild_by_tile[key] = std::move(made);
}

// Ids up to last_id are recognised by number alone from here on, which is why the per-tile lists
// can be emptied.
void c_scene_tile_completion::note_saved_records(std::uint32_t last_id)
{
    m_last_saved_id = last_id;
    m_wild_by_tile.clear();
}

// With a last saved id of 40, animal 35 counts as a leftover on whichever tile is asked about,
// while animal 52 counts only for the tile that made it. An id that is in neither group, such as a
// script's new animal, is kept.
bool c_scene_tile_completion::is_wild_leftover(std::uint64_t tile_key, std::uint32_t id) const
{
    if (id <= m_last_saved_id)
        return true;
    const auto made = m_wild_by_tile.find(tile_key);
    return made != m_wild_by_tile.end() &&
           std::find(made->second.begin(), made->second.end(), id) != made->second.end();
}

void c_scene_tile_completion::flush(tile_trade_point& point, tile_trade_context& context)
{
    // The batch is copied and the point emptied before sending, so the same steps can't go out
    // twice. With zero ticks nothing is sent, which lets callers flush without testing first.
    const tile_trade_batch batch = point.pending;
    point.pending = tile_trade_batch{};
    if (batch.ticks == 0 || !context.send)
        return;
    // Counted before it goes: a server that applies it at once takes it off again.
    trade_in_flight* entry = nullptr;
    for (trade_in_flight& e : m_in_flight)
    {
        if (e.vehicle_id == batch.vehicle_id && e.body_index == batch.body_index &&
            e.tank_index == batch.tank_index)
            entry = &e;
    }
    // Batches for the same tank share one entry. When the list is full the batch is still sent,
    // but isn't counted.
    if (entry == nullptr && m_in_flight.size() < trade_in_flight_limit)
    {
        m_in_flight.push_back(trade_in_flight{batch.vehicle_id, batch.body_index, batch.tank_index});
        entry = &m_in_flight.at(m_in_flight.size() - 1);
    }
    if (entry != nullptr)
    {
        entry->amount += batch.amount;
        entry->cost += batch.cost;
        ++entry->batches;
        entry->sent_tick = m_trade_tick;
    }
    // The entry must not be used after this call, since an answer given at once may erase it
    // through note_trade_applied.
    context.send(point, batch);
}

void c_scene_tile_completion::note_trade_applied(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                 std::uint32_t tank_index, float amount, std::int32_t cost)
{
    for (std::uint32_t i = 0; i < m_in_flight.size(); ++i)
    {
        trade_in_flight& e = m_in_flight.at(i);
        if (e.vehicle_id != vehicle_id || e.body_index != body_index || e.tank_index != tank_index)
            continue;
        // The last outstanding batch removes the whole entry, so no float rounding remainder
        // lingers. Two batches of 3 in flight become one of 3 after the first answer and vanish
        // after the second.
        if (--e.batches == 0)
        {
            m_in_flight.erase_at(i);
            return;
        }
        e.amount -= amount;
        e.cost -= cost;
        return;
    }
}

// The result is negative while sales are in flight. The first hit is enough because flush keeps
// one entry per tank.
float c_scene_tile_completion::in_flight_amount(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                std::uint32_t tank_index) const
{
    for (const trade_in_flight& e : m_in_flight)
    {
        if (e.vehicle_id == vehicle_id && e.body_index == body_index && e.tank_index == tank_index)
            return e.amount;
    }
    return 0.0f;
}

// Sums over all vehicles, since they draw on one balance, and in 64 bits so that many 32-bit costs
// can't overflow.
std::int64_t c_scene_tile_completion::in_flight_cost() const
{
    std::int64_t cost = 0;
    for (const trade_in_flight& e : m_in_flight)
        cost += e.cost;
    return cost;
}

void c_scene_tile_completion::forget_in_flight(std::uint32_t vehicle_id)
{
    // The index stays put after an erase, because another entry now sits at that position.
    for (std::uint32_t i = 0; i < m_in_flight.size();)
    {
        if (m_in_flight.at(i).vehicle_id == vehicle_id)
            m_in_flight.erase_at(i);
        else
            ++i;
    }
}

// Each tile is listed once however many of its points are trading; flush_stopped_tiles takes it
// off again.
void c_scene_tile_completion::note_pending(const c_pseudo_data_tile& record)
{
    const std::uint64_t key = make_tile_key(record.x, record.z);
    for (const std::uint64_t pending : m_pending_tiles)
    {
        if (pending == key)
            return;
    }
    m_pending_tiles.push_back(key);
}

void c_scene_tile_completion::update_trade_points(c_pseudo_data_tile& record, tile_trade_context& context)
{
    for (tile_trade_point& point : record.trade_points)
    {
        if (!point.linked)
            continue;
        if (context.registry.find(point.vehicle_id) == nullptr)
        {
            // The record is gone: what moved goes out and the point looks for a vehicle anew at
            // the next load.
            flush(point, context);
            // This must follow the flush, which has just added an in-flight entry for the vanished
            // vehicle. The id is cleared last because it is needed here.
            forget_in_flight(point.vehicle_id);
            point.linked = false;
            point.vehicle_id = 0;
            continue;
        }
        const std::optional<tile_trade_tank> tank =
            context.find_tank ? context.find_tank(point.vehicle_id) : std::nullopt;
        if (!tank)
        {
            flush(point, context);
            continue;
        }
        // This is a reference to the point's own batch, so after a flush below it reads as empty
        // and the sent part is found through in_flight_amount instead.
        tile_trade_batch& batch = point.pending;
        // A batch names a single tank, so what was gathered for the previous one goes out before
        // steps for another begin.
        if (batch.ticks != 0 &&
            (batch.vehicle_id != point.vehicle_id || batch.body_index != tank->body_index ||
             batch.tank_index != tank->tank_index))
            flush(point, context);
        const float q = point.rate * 0.1f;
        const std::int32_t unit = context.infinite_fuel ? 0 : 1;
        // What was sent and not yet applied counts as moved.
        const float amount = tank->amount +
                             in_flight_amount(point.vehicle_id, tank->body_index, tank->tank_index) +
                             batch.amount;
        bool moves = false;
        // A rate that is zero, negative, infinite or not a number moves nothing. When buying with
        // q = 2 and capacity 100, a total of 97 allows a step (2 < 3); at 99 it doesn't (2 < 1),
        // and the batch is flushed. Each paid step costs 1 whatever q is, so a balance of 3 with
        // nothing outstanding pays for three steps.
        if (std::isfinite(q) && q > 0.0f)
        {
            if (point.selling)
                moves = q < amount;
            else
                moves = static_cast<std::int64_t>(context.balance) - in_flight_cost() - batch.cost > 0 &&
                        q < tank->capacity - amount;
        }
        if (!moves)
        {
            flush(point, context);
            continue;
        }
        batch.vehicle_id = point.vehicle_id;
        batch.body_index = tank->body_index;
        batch.tank_index = tank->tank_index;
        // Selling is stored as a negative amount and a negative cost, so both directions add up
        // with the same sums.
        batch.amount += point.selling ? -q : q;
        batch.cost += point.selling ? -unit : unit;
        // A non-zero tick count is what marks a batch as waiting to be sent, here and in the other
        // methods.
        ++batch.ticks;
        if (batch.ticks >= trade_batch_ticks)
            flush(point, context);
        else
            note_pending(record);
    }
}

void c_scene_tile_completion::flush_stopped_tiles(c_world_tiles& tiles, tile_trade_context& context)
{
    ++m_trade_tick;
    for (std::uint32_t i = 0; i < m_in_flight.size();)
    {
        // Age is counted from the latest send for that tank, so an entry whose answers never come
        // stops holding back trade after a while.
        if (m_trade_tick - m_in_flight.at(i).sent_tick > trade_in_flight_ticks)
            m_in_flight.erase_at(i);
        else
            ++i;
    }
    // A simulating tile with an unsent batch stays listed, as update_trade_points will carry on
    // with it. One with nothing waiting is dropped, one that has stopped is flushed first, and a
    // key whose tile can't be found is simply removed.
    for (std::uint32_t i = 0; i < m_pending_tiles.size();)
    {
        c_pseudo_data_tile* record = tiles.find_tile(m_pending_tiles.at(i));
        if (record != nullptr && record->is_simulating())
        {
            bool any = false;
            for (const tile_trade_point& point : record->trade_points)
                any = any || point.pending.ticks != 0;
            if (any)
            {
                ++i;
                continue;
            }
        }
        else if (record != nullptr)
        {
            for (tile_trade_point& point : record->trade_points)
                flush(point, context);
        }
        m_pending_tiles.erase_at(i);
    }
}
