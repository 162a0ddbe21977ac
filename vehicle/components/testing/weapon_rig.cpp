/*
 * Builds weapon pieces for tests in steps: define makes a definition with the couplings of its
 * kind, place turns it into a bound piece, and chain or join links the couplings of two pieces.
 * Pieces and couplings refer to each other by address, so the containers are chosen to keep those
 * addresses fixed as the rig grows.
 */
#include "vehicle/components/testing/weapon_rig.h"

#include "vehicle/components/testing/component_definition_builder.h"

namespace
{

// A splitter gets two outlets, and chain reaches only one of them, so "b2" has to be linked
// through join with its own entry.
void add_belt_couplings(component_definition_builder& builder, const char* type, e_weapon_belt_type belt_type)
{
    switch (belt_type)
    {
    case e_weapon_belt_type::belt_link:
        builder.coupling({0, 0, 0}, 1, type, "a").coupling({0, 0, 0}, 0, type, "b");
        break;
    case e_weapon_belt_type::belt_feeder:
        builder.coupling({0, 0, 0}, 1, type, "in", 2).coupling({0, 0, 0}, 0, type, "out", 1);
        break;
    case e_weapon_belt_type::belt_connector:
        builder.coupling({0, 0, 0}, 1, type, "a").coupling({0, 0, 0}, 0, type, "connector");
        break;
    case e_weapon_belt_type::belt_splitter:
        builder.coupling({0, 0, 0}, 1, type, "a")
            .coupling({0, 0, 0}, 0, type, "b1")
            .coupling({0, 0, 0}, 4, type, "b2");
        break;
    }
}

} // namespace

c_component_definition& weapon_rig::define(e_weapon_type kind, std::int32_t weapon_class,
                                           std::uint32_t capacity, e_weapon_belt_type belt_type)
{
    // The coupling type follows the weapon class, so pieces defined with the same class carry the
    // same type.
    const char* type = weapon_class_of(weapon_class).coupling_type;
    component_definition_builder builder(44);
    builder.file_name("weapon_test");
    builder.logic_node({0, 0, 0}, e_logic_node_mode::input, e_logic_node_type::on_off);
    // A kind other than these three gets the on/off input and no couplings.
    if (kind == e_weapon_type::gun)
        builder.coupling({0, 0, 0}, 1, type, "in", 2);
    else if (kind == e_weapon_type::ammo_store)
        builder.coupling({0, 0, 0}, 1, type, "a").coupling({0, 0, 0}, 0, type, "b");
    else if (kind == e_weapon_type::ammo_feed)
        add_belt_couplings(builder, type, belt_type);
    // Appending to a deque leaves existing elements in place, so references returned earlier and
    // pointers held by pieces stay valid.
    c_component_definition& definition = m_definitions.emplace_back(builder.take());
    definition.weapon_type = static_cast<std::int32_t>(kind);
    definition.weapon_class = weapon_class;
    definition.weapon_ammo_capacity = capacity;
    definition.weapon_belt_type = static_cast<std::int32_t>(belt_type);
    return definition;
}

c_scene_vehicle_component_weapon& weapon_rig::place(c_component_definition& definition, const vx_vec3i& voxel)
{
    // The vector may move its unique_ptrs when it grows, but not the pieces, so links made by join
    // survive.
    auto& piece = *m_pieces.emplace_back(std::make_unique<c_scene_vehicle_component_weapon>());
    piece.voxel_position = voxel;
    piece.set_definition(&definition);
    piece.bind_ports();
    piece.register_ports();
    piece.build_parts();
    return piece;
}

c_scene_vehicle_component_weapon& weapon_rig::make(e_weapon_type kind, std::int32_t weapon_class,
                                                   std::uint32_t capacity, e_weapon_belt_type belt_type)
{
    return place(define(kind, weapon_class, capacity, belt_type));
}

void weapon_rig::join(c_scene_vehicle_component_weapon& a, vehicle_component_coupling& at_a,
                      c_scene_vehicle_component_weapon& b, vehicle_component_coupling& at_b)
{
    // Each entry stores both the opposite entry and the piece that owns it. Joining an entry again
    // overwrites these pointers and leaves its former partner unchanged.
    at_a.partner = &at_b;
    at_a.linked_component = &b;
    at_b.partner = &at_a;
    at_b.linked_component = &a;
}

void weapon_rig::chain(c_scene_vehicle_component_weapon& from, c_scene_vehicle_component_weapon& to)
{
    join(from, from.connector_out, to, to.connector_in);
}

void weapon_rig::end_tick()
{
    for (const auto& piece : m_pieces)
    {
        piece->pull_guard = false;
        piece->push_guard = false;
    }
}
