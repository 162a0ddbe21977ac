/*
 * Keeps the world's lists of environment records and the two spatial indices over fallout and oil.
 * Most add operations share a new record between a list and the caller, and a record whose caller
 * has let go is recognised by its holder count. Fallout is owned by its index, with the list
 * pointing at the items; oil deposits are owned by their list, with the index holding only list
 * positions. Oil positions therefore stay fixed until everything is cleared, and a removed deposit
 * leaves an empty place. The lists of one tick are handed to the next by start_tick_lists, which
 * has to run before new points are added.
 */
#include "world/environment/c_world_layers.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

// Null entries are kept like other vehicles' records. For vehicle ids 7, 7, 3 and a call with 7,
// the third record moves to place 0 and two entries are popped.
void c_world_layers::remove_vehicle_transponders(std::uint32_t vehicle_id)
{
    // One pass: each kept record moves down over the removed ones, so adjacent records of the
    // vehicle are all examined.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < transponders.size(); ++i)
    {
        const vx_shared_ptr<transponder_record>& record = transponders.at(i);
        if (record && record->vehicle_global_id == vehicle_id)
        {
            continue;
        }
        // Until something has been removed both positions are equal, and the record would be moved
        // onto itself.
        if (kept != i)
        {
            transponders.at(kept) = std::move(transponders.at(i));
        }
        ++kept;
    }
    while (transponders.size() > kept)
    {
        transponders.pop_back();
    }
}

namespace
{

// The contamination index: centred on the world origin; items are the 200 m merge boxes.
constexpr float contamination_root_size = 1048576.0f;
constexpr float contamination_item_size = 200.0f;
constexpr float oil_deposit_item_size = 100.0f;

} // namespace

// The layers have no log of their own; full lists write to the console's log under the one key
// "layer_caps".
rate_limited_log& world_layers_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

c_world_layers::c_world_layers()
    : contamination_tree({0.0f, 0.0f, 0.0f}, contamination_root_size, contamination_item_size),
      m_oil_tree({0.0f, 0.0f, 0.0f}, contamination_root_size, oil_deposit_item_size)
{
}

// Members are destroyed in reverse order of declaration, so m_oil_tree, declared last, would
// otherwise go before the list that points at its items.
c_world_layers::~c_world_layers()
{
    // The lists point into the indices.
    clear_saved_lists();
}

// Each pointer list is emptied before the index that owns its items. The oil items, index and
// deposits must go together, since the index stores positions in the deposit list. Drill rods lose
// only the list's reference; a record someone else holds lives on.
void c_world_layers::clear_saved_lists()
{
    contamination.destroy();
    contamination_tree.clear();
    m_oil_items.destroy();
    m_oil_tree.clear();
    oil_deposits.destroy();
    meteors.destroy();
    drill_rods.destroy();
}

// Sources still held by a vehicle part stay valid for their holder but are no longer listed.
void c_world_layers::clear_radiation()
{
    contamination.destroy();
    contamination_tree.clear();
    radiation_sources.destroy();
}

vx_shared_ptr<world_fire_node> c_world_layers::add_fire(float radius)
{
    vx_shared_ptr<world_fire_node> node = vx_make_shared<world_fire_node>();
    node->radius = std::isfinite(radius) ? radius : 0.0f;
    // Without a particle manager the node is still listed but its effects stay unbound, and
    // nothing here binds them later, so `particles` has to be set before the first fire is added.
    // The node keeps addresses inside the manager, which must outlive their use.
    if (particles != nullptr)
    {
        node->fire_effect.effect_list = &particles->fire_effects;
        node->flare_effect.effect_list = &particles->flare_effects;
    }
    fires.push_back(node);
    return node;
}

// The record starts with two holders, the list and the caller. Dropping the returned handle at
// once leaves only the list, which marks the record as ready to leave.
vx_shared_ptr<world_heat_source> c_world_layers::add_heat_source()
{
    vx_shared_ptr<world_heat_source> source = vx_make_shared<world_heat_source>();
    heat_sources.push_back(source);
    return source;
}

vx_shared_ptr<world_logic_record> c_world_layers::add_logic_record()
{
    vx_shared_ptr<world_logic_record> record = vx_make_shared<world_logic_record>();
    logic_records.push_back(record);
    return record;
}

vx_shared_ptr<world_radiation_source>
c_world_layers::add_radiation_source(const vx_vec3d& position, float strength, const void* compartment)
{
    vx_shared_ptr<world_radiation_source> source =
        vx_make_shared<world_radiation_source>(world_radiation_source{position, strength, compartment});
    radiation_sources.push_back(source);
    return source;
}

// The caller must check for null, which is the answer once 4096 rods are listed. A new rod is
// missing from the grid of c_world_drill_rod_strings until that grid is made again.
vx_shared_ptr<c_world_layers::drill_rod_data> c_world_layers::add_drill_rod_data(std::uint32_t pseudo_id)
{
    if (drill_rods.size() >= drill_rod_limit)
    {
        world_layers_log().write("layer_caps",
                                 "world layers: the drill rod list is full (4096); a rod is not listed");
        return {};
    }
    vx_shared_ptr<drill_rod_data> record = vx_make_shared<drill_rod_data>();
    record->pseudo_id = pseudo_id;
    drill_rods.push_back(record);
    return record;
}

vx_shared_ptr<c_world_item_tracker> c_world_layers::add_item_tracker(const vx_vec3d& position,
                                                                     std::int32_t ore_type)
{
    vx_shared_ptr<c_world_item_tracker> tracker = vx_make_shared<c_world_item_tracker>();
    tracker->position = position;
    tracker->ore_type = ore_type;
    items.push_back(tracker);
    return tracker;
}

vx_shared_ptr<interaction_segment> c_world_layers::add_interaction_segment()
{
    vx_shared_ptr<interaction_segment> record = vx_make_shared<interaction_segment>();
    interaction_segments.push_back(record);
    return record;
}

vx_shared_ptr<drill_registration> c_world_layers::add_drill_registration()
{
    vx_shared_ptr<drill_registration> record = vx_make_shared<drill_registration>();
    drill_registrations.push_back(record);
    return record;
}

vx_shared_ptr<hopper_zone> c_world_layers::add_hopper_zone()
{
    vx_shared_ptr<hopper_zone> record = vx_make_shared<hopper_zone>();
    hopper_zones.push_back(record);
    return record;
}

vx_shared_ptr<radio_record> c_world_layers::add_radio_transmitter()
{
    vx_shared_ptr<radio_record> record = vx_make_shared<radio_record>();
    radio_transmitters.push_back(record);
    return record;
}

// Transmitters and receivers share one record type; only the list a record stands in tells them
// apart.
vx_shared_ptr<radio_record> c_world_layers::add_radio_receiver()
{
    vx_shared_ptr<radio_record> record = vx_make_shared<radio_record>();
    radio_receivers.push_back(record);
    return record;
}

namespace
{

// A count of one means that only the list holds the record. With counts 2, 1, 3 the second entry
// is dropped, the third moves to place 1 and one entry is popped. A temporary copy of a handle
// elsewhere is enough to keep its entry.
template <typename T>
void prune_unheld(vx_ring_array<vx_shared_ptr<T>>& list)
{
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        if (list.at(i).count() <= 1)
            continue;
        // Moving hands over the list's reference without adding a holder, and releases whatever
        // record stood in the lower place.
        if (kept != i)
            list.at(kept) = std::move(list.at(i));
        ++kept;
    }
    while (list.size() > kept)
        list.pop_back();
}

} // namespace

// An owner ends its segment just by dropping the handle; the entry can still be met in the list
// until this runs.
void c_world_layers::prune_interaction_segments()
{
    prune_unheld(interaction_segments);
}

void c_world_layers::prune_drill_registrations()
{
    prune_unheld(drill_registrations);
}

// Takes the maximum, not the sum, so two equal sources warm no more than one. Negative terms
// cannot pull the result below 0, and with this argument order std::max ignores a term that is not
// a number.
float c_world_layers::strongest_heat_term(const vx_vec3d& position) const
{
    float strongest = 0.0f;
    for (const vx_shared_ptr<world_heat_source>& source : heat_sources)
        strongest = std::max(strongest, world_heat_source_term(*source, position));
    return strongest;
}

void c_world_layers::insert_fallout(const fallout_point& point)
{
    // The box is as wide as the felt radius, whatever the point's own.
    const vx_vec3d felt{contamination_radius, contamination_radius, contamination_radius};
    // The index owns the copied point and the list keeps the item's address. Whoever removes an
    // item from the index must also drop it from the list, or contamination_at would read a freed
    // item.
    contamination.push_back(contamination_tree.insert(point.position - felt, point.position + felt,
                                                      vx_make_owned<fallout_point>(point)));
}

void c_world_layers::add_noise(const vx_vec3d& position, float reach)
{
    if (!vx_vec3_is_finite(position) || !std::isfinite(reach))
        return;
    // The square is stored so that range tests can compare squared distances without a root.
    noise_points.push_back({position, reach, reach * reach, 0});
}

// The counter runs over 0..64, so a source calling on every tick adds one point in 65 ticks
// instead of 65 points.
void c_world_layers::add_sound_point(const vx_vec3d& position, float reach)
{
    if (noise_counter == 0)
        add_noise(position, reach);
}

void c_world_layers::add_particle_point(const vx_vec3d& position, float ticks)
{
    // An infinite count would never run out, so it is refused along with zero and negative ones.
    if (!vx_vec3_is_finite(position) || !std::isfinite(ticks) || !(ticks > 0.0f))
        return;
    particle_points.push_back({position, ticks});
}

// The zones stay listed; only their counts start again.
void c_world_layers::reset_presence_counts()
{
    for (presence_zone& zone : presence_zones)
        zone.count = 0;
}

bool c_world_layers::add_meteor(const meteor_record& meteor)
{
    if (meteors.size() >= meteor_limit)
    {
        world_layers_log().write("layer_caps",
                                 "world layers: the meteor list is full (1024); a meteor is dropped");
        return false;
    }
    meteors.push_back(meteor);
    return true;
}

void c_world_layers::insert_oil_deposit(const oil_deposit& deposit)
{
    // Taken before the append, so it is the new deposit's own place: with three deposits listed it
    // is 3. Both lists grow by one entry per call and must keep equal lengths, because one
    // position serves both.
    const auto index = oil_deposits.size();
    oil_deposits.push_back(vx_make_owned<oil_deposit>(deposit));
    const double r = deposit.radius;
    m_oil_items.push_back(m_oil_tree.insert(deposit.position - vx_vec3d{r, r, r},
                                            deposit.position + vx_vec3d{r, r, r},
                                            vx_make_owned<std::uint32_t>(index)));
}

void c_world_layers::add_oil_deposit(const vx_vec3d& position, float amount, float radius, float capacity)
{
    // The default capacity of 0 becomes the amount: 30 of oil gets room for 30, while a capacity
    // of 80 stays 80. An amount that is not finite is refused just below.
    capacity = std::isfinite(capacity) ? std::max(capacity, amount) : amount;
    if (!vx_vec3_is_finite(position) || !std::isfinite(amount) || !std::isfinite(radius) || amount < 0.0f ||
        radius < 0.0f)
        return;
    m_oil_found.clear();
    m_oil_tree.query(m_oil_found, vx_aabbd(position, position));
    oil_deposit* nearest = nullptr;
    // Starting from the squared limit lets one comparison test both range and nearness. Candidates
    // at 90 m and 50 m leave the second; one at exactly 100 m is not taken, and on a tie the first
    // found stays.
    double nearest_squared = oil_deposit_merge_distance * oil_deposit_merge_distance;
    for (oil_deposit_index::item* item : m_oil_found)
    {
        // An item is in the index only while its place in the list is filled, so the place is not
        // tested for null.
        oil_deposit& deposit = *oil_deposits.at(*item->data);
        const double squared = (deposit.position - position).length_squared();
        if (squared < nearest_squared)
        {
            nearest = &deposit;
            nearest_squared = squared;
        }
    }
    m_oil_found.clear();
    if (nearest != nullptr)
    {
        // The deposit keeps its position and radius; only its amounts grow.
        nearest->oil += amount;
        nearest->oil_max += capacity;
        return;
    }
    // Tested after the merge, so a full list still takes oil into deposits it already has. Emptied
    // places count towards the limit.
    if (oil_deposits.size() >= oil_deposit_limit)
    {
        world_layers_log().write("layer_caps",
                                 "world layers: the oil deposit list is full (4096); a deposit is not added");
        return;
    }
    insert_oil_deposit({position, radius, amount, capacity});
}

oil_deposit* c_world_layers::find_oil_deposit(const vx_vec3d& position)
{
    if (!vx_vec3_is_finite(position))
        return nullptr;
    m_oil_found.clear();
    m_oil_tree.query(m_oil_found, vx_aabbd(position, position));
    oil_deposit* best = nullptr;
    for (oil_deposit_index::item* item : m_oil_found)
    {
        // Copied out because removing the item below may free the number it points to.
        const std::uint32_t index = *item->data;
        oil_deposit& deposit = *oil_deposits.at(index);
        const double r = deposit.radius;
        // The index matches boxes, whose corners lie outside the sphere: with radius 10 an offset
        // of (8, 8, 0) is in the box, but 128 is above 100.
        if ((deposit.position - position).length_squared() > r * r)
            continue;
        if (!(deposit.oil > 0.0f))
        {
            // The loop walks the collected candidates, not the index, so the index may change
            // here. Clearing the item's pointer keeps remove_oil_deposit from removing it a second
            // time.
            m_oil_tree.remove(item);
            m_oil_items.at(index) = nullptr;
            continue;
        }
        if (best == nullptr || deposit.oil > best->oil)
            best = &deposit;
    }
    m_oil_found.clear();
    return best;
}

// Leaves one table on the Lua stack. It walks the list, not the index, so a drained deposit is
// still listed with its remaining amount.
void c_world_layers::push_oil_deposits_lua(lua_State* state) const
{
    lua_createtable(state, static_cast<int>(oil_deposits.size()), 0);
    lua_Integer n = 0;
    for (const vx_owned_ptr<oil_deposit>& deposit : oil_deposits)
    {
        // Counted before the test so that keys follow list places: with the second of three
        // deposits removed, the keys are 1 and 3. Scripts should use pairs, as ipairs stops at the
        // gap.
        ++n;
        if (!deposit)
            continue;
        lua_createtable(state, 0, 5);
        lua_pushnumber(state, deposit->position.x);
        lua_setfield(state, -2, "x");
        lua_pushnumber(state, deposit->position.y);
        lua_setfield(state, -2, "y");
        lua_pushnumber(state, deposit->position.z);
        lua_setfield(state, -2, "z");
        lua_pushnumber(state, static_cast<lua_Number>(deposit->radius));
        lua_setfield(state, -2, "r");
        lua_pushnumber(state, static_cast<lua_Number>(deposit->oil * 10.0f));
        lua_setfield(state, -2, "oil");
        // Pops the finished inner table into the outer one, leaving the stack level for the next
        // round.
        lua_rawseti(state, -2, n);
    }
}

// A second call for the same place does nothing. Afterwards the place must not be read through
// oil_deposit_at, which dereferences it untested.
void c_world_layers::remove_oil_deposit(std::uint32_t index)
{
    if (index >= oil_deposits.size() || !oil_deposits.at(index))
        return;
    // The pointer is already null when find_oil_deposit met the deposit drained. The item has to
    // leave the index before the deposit is destroyed, or a query would lead to an empty place.
    if (oil_deposit_index::item* item = m_oil_items.at(index))
        m_oil_tree.remove(item);
    m_oil_items.at(index) = nullptr;
    oil_deposits.at(index).destroy();
}

// For records of no vehicle the body id serves as the owner key, so repeated calls with one key
// share one record.
vx_shared_ptr<transponder_record> c_world_layers::add_transponder(std::uint32_t owner_key)
{
    for (const vx_shared_ptr<transponder_record>& record : transponders)
    {
        if (record && record->vehicle_global_id == 0 && record->body_id == owner_key)
            return record;
    }
    vx_shared_ptr<transponder_record> record = vx_make_shared<transponder_record>();
    record->body_id = owner_key;
    transponders.push_back(record);
    return record;
}

// The exact match must come first: with two unbound records of one vehicle, asking twice for the
// same body and voxel binds one and finds it again, leaving the other for the next part.
vx_shared_ptr<transponder_record> c_world_layers::find_or_add_transponder(std::uint32_t vehicle_id,
                                                                          std::uint32_t body_id,
                                                                          const vx_vec3i& voxel)
{
    for (const vx_shared_ptr<transponder_record>& record : transponders)
    {
        if (record && record->vehicle_global_id == vehicle_id && record->body_id == body_id &&
            record->voxel_position == voxel)
            return record;
    }
    for (const vx_shared_ptr<transponder_record>& record : transponders)
    {
        if (record && record->vehicle_global_id == vehicle_id && record->body_id == unbound_body)
        {
            record->body_id = body_id;
            record->voxel_position = voxel;
            return record;
        }
    }
    vx_shared_ptr<transponder_record> record = vx_make_shared<transponder_record>();
    record->vehicle_global_id = vehicle_id;
    record->body_id = body_id;
    record->voxel_position = voxel;
    transponders.push_back(record);
    return record;
}

vx_shared_ptr<world_point_source> c_world_layers::add_point_source(const vx_vec3d& position, float strength,
                                                                   float radius)
{
    vx_shared_ptr<world_point_source> source =
        vx_make_shared<world_point_source>(world_point_source{position, strength, radius});
    point_sources.push_back(source);
    return source;
}

void c_world_layers::add_oil_rig_sphere(const vx_vec3d& position, float radius)
{
    if (!vx_vec3_is_finite(position) || !std::isfinite(radius))
        return;
    oil_rig_spheres.push_back({position, radius, radius * radius});
}

// Parts 10 m apart give a sphere of radius 5 around their midpoint. The difference is taken in
// double before narrowing, so large world coordinates do not cost precision.
void c_world_layers::add_oil_rig_sphere_from_rod(const vx_vec3d* first_part, const vx_vec3d* second_part)
{
    if (first_part == nullptr || second_part == nullptr)
        return;
    add_oil_rig_sphere((*first_part + *second_part) * 0.5,
                       static_cast<float>((*second_part - *first_part).length() * 0.5));
}

// A call with a missing part leaves the list empty, so a later call can still supply the first
// sphere.
void c_world_layers::add_first_oil_rig_sphere(const vx_vec3d* first_part, const vx_vec3d* second_part)
{
    if (oil_rig_spheres.empty())
        add_oil_rig_sphere_from_rod(first_part, second_part);
}

vx_shared_ptr<world_shaped_emitter> c_world_layers::add_shaped_emitter()
{
    vx_shared_ptr<world_shaped_emitter> emitter = vx_make_shared<world_shaped_emitter>();
    shaped_emitters.push_back(emitter);
    return emitter;
}

vx_shared_ptr<world_steam_record> c_world_layers::add_steam_record(const vx_mat4& transform,
                                                                   const std::array<float, 6>& parameters,
                                                                   std::int32_t id)
{
    vx_shared_ptr<world_steam_record> record =
        vx_make_shared<world_steam_record>(world_steam_record{transform, parameters, id});
    steam_records.push_back(record);
    return record;
}

// Call once per tick: a second call with no points added between would empty the previous lists
// too. The points are copied field by field because the sensors' lists use other types.
void c_world_layers::start_tick_lists()
{
    previous_tick_list.clear_keeping_storage();
    for (const world_layer_source& point : tick_list)
        previous_tick_list.push_back({point.position, point.strength});
    previous_laser_points.clear_keeping_storage();
    for (const world_laser_point& point : laser_points)
        previous_laser_points.push_back({point.position, point.channel, point.infrared});
    tick_list.clear_keeping_storage();
    laser_points.clear_keeping_storage();
}
