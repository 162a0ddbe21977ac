// The ammunition feed chain: rounds move one at a time between weapon pieces joined coupling to
// coupling. A pull starts at a piece that wants a round and takes one from a neighbour, which
// refills from its own neighbour, so a gap travels back along the chain; a push starts at a
// powered feeder, walks downstream as far as the chain takes part and the furthest piece pulls.
//
// The walks run on one explicit stack of frames instead of one call per piece: a vehicle file may
// chain tens of thousands of pieces. The guards keep each piece to one pull and one push per tick.
//
// A transfer counts as a move only when a round moved. When the source has nothing to give (or
// the receiver cannot take yet) the source pulls from its own neighbours first, and a round it
// got moves on at once; a round that moved is followed by the source's refill.

#include "vehicle/components/c_scene_vehicle_component_weapon.h"

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_coupling.h"

#include <array>
#include <cstdint>
#include <vector>

namespace
{

using weapon = c_scene_vehicle_component_weapon;

enum class feed_walk : std::uint8_t
{
    pull,
    transfer,
    push,
};

enum class transfer_outcome : std::uint8_t
{
    // The walk ends here with false.
    stop,
    moved,
    nothing,
};

struct feed_frame
{
    feed_walk walk = feed_walk::pull;
    // The acting piece (receiver of a transfer) and the other (the one it came from, the source).
    weapon* piece = nullptr;
    weapon* other = nullptr;
    std::uint8_t stage = 0;
    // A child frame was pushed from the current stage: its result is in the walk's register.
    bool child = false;
    bool result = false;
};

weapon* entry_weapon(const vehicle_component_coupling& entry)
{
    return entry.linked_component != nullptr && entry.definition != nullptr
               ? entry.linked_component->as_weapon()
               : nullptr;
}

bool same_coupling_type(const vehicle_component_coupling& entry)
{
    return entry.definition != nullptr && entry.partner != nullptr && entry.partner->definition != nullptr &&
           entry.definition->coupling_type.view() == entry.partner->definition->coupling_type.view();
}

bool both_enabled(const weapon& piece, const vehicle_component_coupling& entry, const weapon& partner)
{
    return piece.coupling_enabled(entry.definition->coupling_name) &&
           partner.coupling_enabled(entry.partner->definition->coupling_name);
}

// The neighbour a piece pulls from: the first entry whose own coupling is not an outlet, whose
// partner's is not an inlet, of the same type, enabled on both sides, not leading back to `from`.
// The piece's coupling entries in the order of its connector list (the fourth never has a
// coupling), read in place rather than through the list.
std::array<const vehicle_component_coupling*, 3> feed_entries(const weapon& piece)
{
    return {&piece.connector_in, &piece.connector_out, &piece.connector_out_b};
}

weapon* pull_source(weapon& piece, const weapon* from)
{
    for (const vehicle_component_coupling* entry : feed_entries(piece))
    {
        weapon* partner = entry != nullptr ? entry_weapon(*entry) : nullptr;
        if (partner == nullptr || partner == from || !same_coupling_type(*entry) ||
            entry->definition->coupling_gender == 1 || entry->partner->definition->coupling_gender == 2 ||
            !both_enabled(piece, *entry, *partner))
            continue;
        return partner;
    }
    return nullptr;
}

// The neighbour a push goes on to: the first entry whose own coupling is not an inlet.
weapon* push_target(weapon& piece, const weapon* from)
{
    for (const vehicle_component_coupling* entry : feed_entries(piece))
    {
        weapon* partner = entry != nullptr ? entry_weapon(*entry) : nullptr;
        if (partner == nullptr || partner == from || !same_coupling_type(*entry) ||
            entry->definition->coupling_gender == 2 || !both_enabled(piece, *entry, *partner))
            continue;
        return partner;
    }
    return nullptr;
}

// A store receiving: a round of the store's calibre while it has room.
transfer_outcome store_takes(weapon& receiver, weapon& source)
{
    if (source.held_rounds() > 0 && source.ammo_type != receiver.property_ammo_type)
        return transfer_outcome::stop;
    if (receiver.store_total() >= receiver.store_capacity())
        return transfer_outcome::nothing;
    if (source.is_kind(e_weapon_type::ammo_store))
    {
        const std::int32_t d = source.first_stored_damage();
        if (d < 0)
            return transfer_outcome::nothing;
        --*source.store_counter(d);
        ++*receiver.store_counter(d);
        return transfer_outcome::moved;
    }
    std::uint32_t* counter = receiver.store_counter(source.ammo_damage);
    if (source.ammo_loaded == 0 || counter == nullptr)
        return transfer_outcome::nothing;
    ++*counter;
    source.ammo_loaded = 0;
    return transfer_outcome::moved;
}

// One transfer's move, as far as the two pieces allow it now.
transfer_outcome move_round(weapon& receiver, weapon& source, const vehicle_game_settings& settings)
{
    if (receiver.is_kind(e_weapon_type::ammo_store))
        return store_takes(receiver, source);
    if (receiver.ammo_loaded > 0 || receiver.reload_counter != 0 || receiver.ammo_shift_counter != 0)
        return transfer_outcome::nothing;
    const bool gun = receiver.is_kind(e_weapon_type::gun);
    const bool kept = gun && settings.infinite_ammo;
    if (source.is_kind(e_weapon_type::ammo_store) && source.store_total() > 0)
    {
        if (gun && source.ammo_type != receiver.ammo_type)
            return transfer_outcome::stop;
        const std::int32_t d = source.first_stored_damage();
        if (!kept)
            --*source.store_counter(d);
        receiver.ammo_loaded = 1;
        receiver.ammo_type = source.ammo_type;
        receiver.ammo_damage = d;
        return transfer_outcome::moved;
    }
    if (source.reload_counter != 0 || source.ammo_shift_counter != 0)
        return transfer_outcome::nothing;
    if (gun && source.ammo_loaded > 0 && source.ammo_type != receiver.ammo_type)
        return transfer_outcome::stop;
    if (source.ammo_loaded == 0)
        return transfer_outcome::nothing;
    receiver.ammo_loaded = 1;
    receiver.ammo_type = source.ammo_type;
    receiver.ammo_damage = source.ammo_damage;
    if (!kept)
        source.ammo_loaded = 0;
    receiver.ammo_shift_counter = weapon::shift_time(receiver.weapon_class(), receiver.ammo_type);
    if (receiver.weapon_class() >= 4 && receiver.weapon_class() <= 6)
        receiver.compute_shift_poses(source);
    return transfer_outcome::moved;
}

class feed_walker
{
public:
    explicit feed_walker(const vehicle_game_settings& settings) : m_settings(settings) {}

    bool run(const feed_frame& first)
    {
        // One stack for every walk of the tick thread: no allocation once it has grown.
        thread_local std::vector<feed_frame> stack;
        m_stack = &stack;
        stack.clear();
        stack.push_back(first);
        m_result = false;
        while (!stack.empty())
        {
            feed_frame& frame = stack.back();
            const bool child = frame.child;
            frame.child = false;
            switch (frame.walk)
            {
            case feed_walk::pull:
                step_pull(frame, child);
                break;
            case feed_walk::transfer:
                step_transfer(frame);
                break;
            case feed_walk::push:
                step_push(frame, child);
                break;
            }
        }
        return m_result;
    }

private:
    // Pushes a child frame from `frame`; the reference is not used after this.
    void call(feed_frame& frame, feed_walk walk, weapon* piece, weapon* other)
    {
        frame.child = true;
        m_stack->push_back({walk, piece, other, 0, false, false});
    }

    void finish(bool result)
    {
        m_result = result;
        m_stack->pop_back();
    }

    void step_pull(feed_frame& frame, bool child)
    {
        weapon& piece = *frame.piece;
        switch (frame.stage)
        {
        case 0:
            if (piece.pull_guard)
                return finish(false);
            piece.pull_guard = true;
            frame.stage = 1;
            if (weapon* source = pull_source(piece, frame.other))
                return call(frame, feed_walk::transfer, &piece, source);
            return;
        case 1:
            if (child)
                frame.result = m_result;
            frame.stage = 2;
            if (piece.connector_partner != nullptr && piece.connector_partner != frame.other)
                return call(frame, feed_walk::transfer, &piece, piece.connector_partner);
            return;
        default:
            if (child)
                frame.result = m_result;
            return finish(frame.result);
        }
    }

    void step_transfer(feed_frame& frame)
    {
        weapon& receiver = *frame.piece;
        weapon& source = *frame.other;
        switch (frame.stage)
        {
        case 0:
        {
            const transfer_outcome outcome = move_round(receiver, source, m_settings);
            if (outcome == transfer_outcome::stop)
                return finish(false);
            frame.result = outcome == transfer_outcome::moved;
            // Moved: the source refills. Nothing moved: the source fills first, then gives.
            frame.stage = frame.result ? 2 : 1;
            return call(frame, feed_walk::pull, &source, &receiver);
        }
        case 1:
        {
            const bool pulled = m_result;
            const transfer_outcome outcome = move_round(receiver, source, m_settings);
            if (outcome == transfer_outcome::stop)
                return finish(false);
            return finish(outcome == transfer_outcome::moved || pulled);
        }
        default:
            return finish(true);
        }
    }

    void step_push(feed_frame& frame, bool child)
    {
        weapon& piece = *frame.piece;
        switch (frame.stage)
        {
        case 0:
            if (piece.push_guard || !piece.can_interact())
                return finish(false);
            piece.push_guard = true;
            frame.stage = 1;
            if (weapon* target = push_target(piece, frame.other))
                return call(frame, feed_walk::push, target, &piece);
            return;
        case 1:
            if (child)
                frame.result = m_result;
            frame.stage = 2;
            if (!frame.result && piece.connector_partner != nullptr && piece.connector_partner != frame.other)
                return call(frame, feed_walk::push, piece.connector_partner, &piece);
            return;
        case 2:
            if (child)
                frame.result = frame.result || m_result;
            if (frame.result)
                return finish(true);
            frame.stage = 3;
            return call(frame, feed_walk::pull, &piece, nullptr);
        default:
            return finish(m_result);
        }
    }

    const vehicle_game_settings& m_settings;
    std::vector<feed_frame>* m_stack = nullptr;
    bool m_result = false;
};

// A piece's frame in its body: its turn with the mirror signs, at its voxel.
vx_mat4 piece_frame(const weapon& piece)
{
    const vx_vec3i signs =
        piece.definition != nullptr ? piece.definition->get_mirror_scale() : vx_vec3i{1, 1, 1};
    const vx_mat3 turn = piece.orientation.to_mat3();
    vx_mat4 frame;
    const float scale[3] = {static_cast<float>(signs.x), static_cast<float>(signs.y),
                            static_cast<float>(signs.z)};
    for (int col = 0; col < 3; ++col)
    {
        const vx_vec3 axis = turn.column(col);
        frame.at(0, col) = axis.x * scale[col];
        frame.at(1, col) = axis.y * scale[col];
        frame.at(2, col) = axis.z * scale[col];
    }
    frame.set_translation({static_cast<float>(piece.voxel_position.x) * 0.25f,
                           static_cast<float>(piece.voxel_position.y) * 0.25f,
                           static_cast<float>(piece.voxel_position.z) * 0.25f});
    return frame;
}

} // namespace

bool c_scene_vehicle_component_weapon::coupling_enabled(const vx_string& coupling_name) const
{
    if (!is_kind(e_weapon_type::ammo_feed) ||
        belt_type() != static_cast<std::int32_t>(e_weapon_belt_type::belt_splitter))
        return true;
    const bool on = input_bool_0.value;
    return !((!on && coupling_name.view() == "b2") || (on && coupling_name.view() == "b1"));
}

bool c_scene_vehicle_component_weapon::pull_round(c_scene_vehicle_component_weapon* from,
                                                  const vehicle_game_settings& settings)
{
    return feed_walker(settings).run({feed_walk::pull, this, from, 0, false, false});
}

bool c_scene_vehicle_component_weapon::push_round(c_scene_vehicle_component_weapon* from,
                                                  const vehicle_game_settings& settings)
{
    return feed_walker(settings).run({feed_walk::push, this, from, 0, false, false});
}

bool c_scene_vehicle_component_weapon::transfer_round(c_scene_vehicle_component_weapon& source,
                                                      const vehicle_game_settings& settings)
{
    return feed_walker(settings).run({feed_walk::transfer, this, &source, 0, false, false});
}

std::uint32_t c_scene_vehicle_component_weapon::shift_time(std::int32_t weapon_class,
                                                           std::int32_t projectile_type)
{
    switch (weapon_class)
    {
    case 4:
        return 30;
    case 5:
        return 90;
    case 6:
        return 240;
    default:
        return projectile_type == static_cast<std::int32_t>(e_projectile_type::heavy_autocannon) ? 6 : 0;
    }
}

void c_scene_vehicle_component_weapon::compute_shift_poses(const c_scene_vehicle_component_weapon& source)
{
    for (std::uint32_t i = 0; i < get_coupling_count(); ++i)
    {
        const vehicle_component_coupling* entry = get_coupling(i);
        if (entry == nullptr || entry->definition == nullptr)
            continue;
        if (entry->linked_component == &source && entry->partner != nullptr &&
            entry->partner->definition != nullptr)
        {
            const vx_mat4 relative = piece_frame(*this).inverse() * piece_frame(source);
            round_poses[1] = relative * source.round_poses[0];
            round_poses[2] =
                relative * c_component_definition::get_coupling_transform(*entry->partner->definition);
            round_poses[3] = c_component_definition::get_coupling_transform(*entry->definition);
        }
        else if (belt_type() == static_cast<std::int32_t>(e_weapon_belt_type::belt_connector) &&
                 entry->definition->coupling_name.view() == "connector" && &source == connector_partner)
        {
            round_poses[3] = c_component_definition::get_coupling_transform(*entry->definition);
            round_poses[2] = round_poses[3];
            round_poses[1] = round_poses[0];
            const vx_vec3 rest = round_poses[0].translation();
            const vx_vec3 edge = round_poses[2].translation();
            round_poses[1].set_translation({rest.x + 2.0f * (edge.x - rest.x),
                                            rest.y + 2.0f * (edge.y - rest.y),
                                            rest.z + 2.0f * (edge.z - rest.z)});
        }
    }
}

void c_scene_vehicle_component_weapon::clear_connector_partner()
{
    if (connector_partner != nullptr && connector_partner->connector_partner == this)
        connector_partner->connector_partner = nullptr;
    connector_partner = nullptr;
}
