/*
 * Turns the kind number in a piece's definition into its working parts: the couplings it joins
 * others with and the logic, fluid, torque and electric ports it offers. One table, indexed by
 * kind, lists the couplings, and small predicates decide which ports a kind has. Binding and
 * registration both ask those predicates, so they agree even when registration runs first. Binding
 * looks up nodes and couplings in the definition, while registration publishes the addresses of
 * the port members. The rest keeps the damage, event and fire flags consistent and derives simple
 * figures from the definition.
 */
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_vehicle_tick_lists.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

namespace
{

using coupling = engine_module_coupling;

// In these tables gender 0 stands on both sides of a joint (crankshaft ends, clutches, manifolds),
// while 2 on a crankshaft or drive belt is answered by 1 on the cylinder or belt-driven piece.
// Type, name and gender together are the lookup key into the definition, so a changed spelling
// here no longer finds its coupling.
constexpr coupling k_crankshaft[] = {{"crankshaft", "crankshaft_a", 0}, {"crankshaft", "crankshaft_b", 0},
                                     {"cylinder", "cylinder_a", 2},     {"cylinder", "cylinder_b", 2},
                                     {"cylinder", "cylinder_c", 2},     {"cylinder", "cylinder_d", 2}};
constexpr coupling k_cylinder[] = {{"cylinder", "cylinder_straight", 1},
                                   {"manifold", "manifold_a", 0},
                                   {"manifold", "manifold_b", 0},
                                   {"manifold", "manifold_c", 0},
                                   {"manifold", "manifold_d", 0}};
constexpr coupling k_clutch[] = {{"crankshaft", "clutch", 0}};
constexpr coupling k_drive_belt[] = {{"crankshaft", "drive_belt", 0},
                                     {"belt", "belt_a", 2},
                                     {"belt", "belt_b", 2},
                                     {"belt", "belt_c", 2},
                                     {"belt", "belt_d", 2}};
// Belt-driven pieces use the plain "belt" type, which the small, medium and large drive belts all
// list, so they need no variants by size.
constexpr coupling k_alternator[] = {{"belt", "alternator", 1}};
constexpr coupling k_fluid_pump[] = {{"belt", "fluid_pump", 1}};
constexpr coupling k_starter[] = {{"belt", "starter", 1}};
constexpr coupling k_coolant_manifold[] = {{"manifold", "coolant_manifold", 0}};
constexpr coupling k_intake[] = {{"manifold", "intake_manifold", 0}};
constexpr coupling k_exhaust[] = {{"manifold", "exhaust_manifold", 0}};
constexpr coupling k_manifold_2[] = {{"manifold", "manifold_a", 0}, {"manifold", "manifold_b", 0}};
constexpr coupling k_manifold_3[] = {
    {"manifold", "manifold_a", 0}, {"manifold", "manifold_b", 0}, {"manifold", "manifold_c", 0}};
// Same type and gender as the crankshaft end of a small cylinder, so the sensor takes a cylinder's
// place on a crankshaft.
constexpr coupling k_temperature_sensor[] = {{"cylinder", "cylinder", 1}};
constexpr coupling k_drive_belt_medium[] = {{"crankshaft_3", "drive_belt", 0},
                                            {"belt", "belt_a", 2},
                                            {"belt", "belt_b", 2},
                                            {"belt", "belt_c", 2},
                                            {"belt", "belt_d", 2},
                                            {"belt", "belt_e", 2},
                                            {"belt", "belt_f", 2},
                                            {"belt", "belt_g", 2},
                                            {"belt", "belt_h", 2}};
// Medium crankshaft ends ("crankshaft_3") with eight places of the small "cylinder" type; the
// plain medium crankshaft below has four "cylinder_3" places instead.
constexpr coupling k_crankshaft_small_bore[] = {
    {"crankshaft_3", "crankshaft_a", 0}, {"crankshaft_3", "crankshaft_b", 0}, {"cylinder", "cylinder_a", 2},
    {"cylinder", "cylinder_b", 2},       {"cylinder", "cylinder_c", 2},       {"cylinder", "cylinder_d", 2},
    {"cylinder", "cylinder_e", 2},       {"cylinder", "cylinder_f", 2},       {"cylinder", "cylinder_g", 2},
    {"cylinder", "cylinder_h", 2}};
constexpr coupling k_crankshaft_medium[] = {
    {"crankshaft_3", "crankshaft_a", 0}, {"crankshaft_3", "crankshaft_b", 0},
    {"cylinder_3", "cylinder_a", 2},     {"cylinder_3", "cylinder_b", 2},
    {"cylinder_3", "cylinder_c", 2},     {"cylinder_3", "cylinder_d", 2}};
// The two ends differ in type, which is what lets a medium crank train meet a small one. The large
// converter steps from "crankshaft_5" to "crankshaft_3" in the same way, so going from large to
// small takes both converters.
constexpr coupling k_converter_medium[] = {{"crankshaft_3", "crankshaft_a", 0},
                                           {"crankshaft", "crankshaft_b", 0}};
constexpr coupling k_clutch_medium[] = {{"crankshaft_3", "clutch", 0}};
constexpr coupling k_cylinder_medium[] = {{"cylinder_3", "cylinder", 1}, {"manifold", "manifold_a", 0},
                                          {"manifold", "manifold_b", 0}, {"manifold", "manifold_c", 0},
                                          {"manifold", "manifold_d", 0}, {"manifold", "manifold_x", 0},
                                          {"manifold", "manifold_y", 0}};
// The longest list: one crankshaft coupling and fourteen belts make 15, which fits the 16 links a
// component holds. A list of more than 16 would lose its tail, because the loops that use it stop
// at link_count.
constexpr coupling k_drive_belt_large[] = {{"crankshaft_5", "drive_belt", 0},
                                           {"belt", "belt_a", 2},
                                           {"belt", "belt_b", 2},
                                           {"belt", "belt_c", 2},
                                           {"belt", "belt_d", 2},
                                           {"belt", "belt_e", 2},
                                           {"belt", "belt_f", 2},
                                           {"belt", "belt_g", 2},
                                           {"belt", "belt_h", 2},
                                           {"belt", "belt_i", 2},
                                           {"belt", "belt_j", 2},
                                           {"belt", "belt_k", 2},
                                           {"belt", "belt_l", 2},
                                           {"belt", "belt_m", 2},
                                           {"belt", "belt_n", 2}};
constexpr coupling k_converter_large[] = {{"crankshaft_5", "crankshaft_a", 0},
                                          {"crankshaft_3", "crankshaft_b", 0}};
constexpr coupling k_crankshaft_large[] = {
    {"crankshaft_5", "crankshaft_a", 0}, {"crankshaft_5", "crankshaft_b", 0},
    {"cylinder_5", "cylinder_a", 2},     {"cylinder_5", "cylinder_b", 2},
    {"cylinder_5", "cylinder_c", 2},     {"cylinder_5", "cylinder_d", 2}};
constexpr coupling k_clutch_large[] = {{"crankshaft_5", "clutch", 0}};
constexpr coupling k_cylinder_large[] = {{"cylinder_5", "cylinder", 1}, {"manifold", "manifold_a", 0},
                                         {"manifold", "manifold_b", 0}, {"manifold", "manifold_c", 0},
                                         {"manifold", "manifold_d", 0}, {"manifold", "manifold_x", 0},
                                         {"manifold", "manifold_y", 0}};

// A view of one coupling table. It owns nothing; the tables are constants that last as long as the
// program.
struct kind_entry
{
    const coupling* list;
    std::uint32_t count;
};

// The array length is deduced from the argument, so a count in the table below cannot drift from
// its list when couplings are added or removed.
template <std::size_t N>
constexpr kind_entry entry(const coupling (&list)[N])
{
    return {list, static_cast<std::uint32_t>(N)};
}

// Indexed directly by the value of e_engine_module_type, so the order must follow the enum: 0 is
// the crankshaft, 28 the air intake. Kind 2 holds an empty entry to keep later kinds in place.
// Kinds with the same couplings share a list: 9 and 28 the intake, 10 to 12 the exhaust, 13 and 14
// the two-ended manifold.
constexpr kind_entry k_kinds[] = {entry(k_crankshaft),
                                  entry(k_cylinder),
                                  {nullptr, 0},
                                  entry(k_clutch),
                                  entry(k_drive_belt),
                                  entry(k_alternator),
                                  entry(k_fluid_pump),
                                  entry(k_starter),
                                  entry(k_coolant_manifold),
                                  entry(k_intake),
                                  entry(k_exhaust),
                                  entry(k_exhaust),
                                  entry(k_exhaust),
                                  entry(k_manifold_2),
                                  entry(k_manifold_2),
                                  entry(k_manifold_3),
                                  entry(k_temperature_sensor),
                                  entry(k_drive_belt_medium),
                                  entry(k_crankshaft_small_bore),
                                  entry(k_crankshaft_medium),
                                  entry(k_converter_medium),
                                  entry(k_clutch_medium),
                                  entry(k_cylinder_medium),
                                  entry(k_drive_belt_large),
                                  entry(k_converter_large),
                                  entry(k_crankshaft_large),
                                  entry(k_clutch_large),
                                  entry(k_cylinder_large),
                                  entry(k_intake)};

using mk = e_engine_module_type;

// Compares as plain integers, so -1 (no definition) or a number outside the enum matches nothing
// and every predicate built on this answers false.
bool is(std::int32_t value, std::initializer_list<mk> kinds)
{
    for (mk k : kinds)
    {
        if (value == static_cast<std::int32_t>(k))
            return true;
    }
    return false;
}

// Kinds with a number output, a composite output, a number input.
bool has_number_output(std::int32_t k)
{
    return is(k, {mk::crankshaft, mk::temperature_sensor, mk::crankshaft_medium_small_bore,
                  mk::crankshaft_medium, mk::crankshaft_converter_medium, mk::crankshaft_converter_large,
                  mk::crankshaft_large});
}

bool has_composite_output(std::int32_t k)
{
    // The uncoupled cylinder counts here although its coupling list is empty; ports and couplings
    // are decided separately.
    return is(k, {mk::cylinder, mk::cylinder_uncoupled, mk::cylinder_medium, mk::cylinder_large});
}

bool is_clutch(std::int32_t k)
{
    return is(k, {mk::clutch, mk::clutch_medium, mk::clutch_large});
}

bool has_number_input(std::int32_t k)
{
    return is_clutch(k) || is(k, {mk::alternator, mk::fluid_pump, mk::fuel_intake, mk::air_intake});
}

// The fluid ports a kind registers, from port 0.
std::uint32_t fluid_port_count(std::int32_t k)
{
    // These counts must match the fluid_ports entries that bind_ports fills for the same kind:
    // registering more would publish a port without a node, registering fewer would hide a bound
    // one.
    if (is(k, {mk::fluid_pump, mk::coolant_manifold, mk::exhaust_two_port}))
        return 2;
    if (is(k, {mk::fuel_intake, mk::air_intake, mk::exhaust_straight, mk::exhaust_corner}))
        return 1;
    return 0;
}

} // namespace

c_scene_vehicle_component_modular_engine::c_scene_vehicle_component_modular_engine()
{
    // The kind is not consulted here, so every piece gets these starting values, including kinds
    // that hold no fluid.
    keeps_record_keys = false;
    tank.temp = 20.0f;
}

e_vehicle_component_type c_scene_vehicle_component_modular_engine::get_type() const
{
    return e_vehicle_component_type::modular_engine;
}

std::int32_t c_scene_vehicle_component_modular_engine::kind() const
{
    return definition != nullptr ? definition->engine_module_type : -1;
}

// The count is zeroed before the range check, so callers can loop on it without testing the
// pointer. Kind 2 and numbers outside the table both come back as null with count 0; kind 4 gives
// its list with count 5.
const engine_module_coupling* c_scene_vehicle_component_modular_engine::kind_couplings(std::int32_t value,
                                                                                       std::uint32_t& count)
{
    count = 0;
    if (value < 0 || value >= static_cast<std::int32_t>(std::size(k_kinds)))
        return nullptr;
    count = k_kinds[value].count;
    return k_kinds[value].list;
}

// Ports get their nodes by kind: logic and electric nodes are the first of their mode and type,
// fluid and torque nodes are found by face.
void c_scene_vehicle_component_modular_engine::bind_ports()
{
    // Cleared before the definition is checked, so no link keeps a coupling of an earlier
    // definition, whether the new kind has fewer couplings or there is no definition at all.
    for (vehicle_component_coupling& link : links)
        link = {};
    if (definition == nullptr)
        return;
    const std::int32_t k = kind();
    std::uint32_t count = 0;
    const engine_module_coupling* list = kind_couplings(k, count);
    for (std::uint32_t i = 0; i < count && i < link_count; ++i)
        links[i].definition =
            definition->find_coupling(vx_string(list[i].type), vx_string(list[i].name), list[i].gender);
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    c_component_definition& d = *definition;
    // Fluid nodes are looked up in input mode for every kind, exhausts and pumps included, so a
    // definition must mark them as inputs to be found.
    const auto fluid_on = [&](std::int32_t face)
    { return d.find_logic_node_on_face(mode::input, type::fluid, face); };
    if (has_number_output(k))
        output_f32.node = d.find_logic_node_by_index(0, mode::output, type::number);
    if (has_composite_output(k))
        output_composite.node = d.find_logic_node_by_index(0, mode::output, type::composite);
    if (has_number_input(k))
        input_f32.node = d.find_logic_node_by_index(0, mode::input, type::number);
    // A clutch uses just the first of the two torque ports, here and in register_ports.
    if (is_clutch(k))
        torque_ports[0].node = d.find_logic_node_on_face(mode::input, type::power, 2);
    // A kind number outside the enum reaches the default branch and binds nothing more.
    switch (static_cast<mk>(k))
    {
    case mk::alternator:
        electric.node = d.find_logic_node_by_index(0, mode::input, type::electric);
        // Binding empties the charge and sizes the capacity by volume: 12 voxels give 1.2. The
        // starter's slot gets its node but no capacity here.
        electric.p_charge = 0.0f;
        electric.p_capacity = static_cast<float>(d.voxels.size()) * 0.1f;
        break;
    case mk::starter:
        input_bool.node = d.find_logic_node_by_index(0, mode::input, type::on_off);
        electric.node = d.find_logic_node_by_index(0, mode::input, type::electric);
        break;
    case mk::fluid_pump:
        // The index matters, not just the face: the record stores ports by index, and registration
        // publishes them from 0 upwards. The pump has face 5 as port 0, the coolant manifold face
        // 4.
        fluid_ports[0].node = fluid_on(5);
        fluid_ports[1].node = fluid_on(0);
        break;
    case mk::coolant_manifold:
        fluid_ports[0].node = fluid_on(4);
        fluid_ports[1].node = fluid_on(5);
        break;
    case mk::fuel_intake:
    case mk::air_intake:
        fluid_ports[0].node = fluid_on(4);
        break;
    case mk::exhaust_straight:
        fluid_ports[0].node = fluid_on(5);
        break;
    case mk::exhaust_corner:
        fluid_ports[0].node = fluid_on(2);
        break;
    case mk::exhaust_two_port:
        fluid_ports[0].node = fluid_on(5);
        fluid_ports[1].node = fluid_on(4);
        break;
    default:
        break;
    }
    // The loader reads the record (which builds the list) before the ports are bound.
    build_parts();
}

// Rebuilds the list of couplings as pointers into links, entry i pointing at links[i]. The
// addresses are fixed members, so a list built before bind_ports stays valid and shows the
// definitions once the links are filled. Calling it again starts from empty and adds no
// duplicates.
void c_scene_vehicle_component_modular_engine::build_parts()
{
    couplings.destroy();
    coupling_entries.clear();
    std::uint32_t count = 0;
    // Only the count is needed, because the list points at the links and not at the table.
    static_cast<void>(kind_couplings(kind(), count));
    if (count == 0)
        return;
    couplings.set_capacity(coupling_reserve);
    for (std::uint32_t i = 0; i < count && i < link_count; ++i)
        couplings.push_back(&links[i]);
}

void c_scene_vehicle_component_modular_engine::register_ports()
{
    // Emptied first so that a second registration does not list a port twice. The lists hold
    // addresses of this component's members, so it must stay where it is while they are in use.
    slot_lists.clear();
    const std::int32_t k = kind();
    // Covers a missing definition (-1) and numbers past the last kind: the lists stay empty.
    if (k < 0 || k > static_cast<std::int32_t>(mk::air_intake))
        return;
    // The logic tests do not overlap, so a kind adds at most one logic port; kinds such as drive
    // belts and manifold pieces add none.
    if (k == static_cast<std::int32_t>(mk::starter))
        slot_lists.logic.push_back(&input_bool);
    if (has_number_input(k))
        slot_lists.logic.push_back(&input_f32);
    if (has_number_output(k))
        slot_lists.logic.push_back(&output_f32);
    if (has_composite_output(k))
        slot_lists.logic.push_back(&output_composite);
    // By kind, not by bound node: a loaded record registers before the nodes are bound.
    for (std::uint32_t i = 0; i < fluid_port_count(k); ++i)
        slot_lists.add_fluid_slot(&fluid_ports[i], this);
    if (is_clutch(k))
        slot_lists.add_torque_slot(&torque_ports[0], this);
    if (is(k, {mk::alternator, mk::starter}))
    {
        electric.owner = this;
        // The direction comes from the kind: true for an alternator (5), false for a starter (7).
        electric.is_source = k == static_cast<std::int32_t>(mk::alternator);
        slot_lists.electric.push_back(&electric);
    }
}

void c_scene_vehicle_component_modular_engine::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    // Every kind is added alike, with no look at the definition.
    lists.add_simulate_post_tick(this);
}

// Keeps the flags in step with the level. Going from 0 to 70 marks the event and stores 50 at
// most; 10 to 20 marks nothing new; any level to 0 drops both the pending event and the fire.
void c_scene_vehicle_component_modular_engine::set_clamped_level(std::uint32_t n)
{
    // Has to run before the base's setter, since it compares with the level held until now.
    if (damage == 0 && n != 0)
        damage_event_pending = true;
    if (n == 0)
    {
        damage_event_pending = false;
        fire = false;
    }
    // The base is named explicitly: an ordinary virtual call would come back through set_damage to
    // this method without end.
    c_scene_vehicle_component_extended_base::set_damage(std::min<std::uint32_t>(n, 50));
}

std::uint32_t c_scene_vehicle_component_modular_engine::set_damage(std::uint32_t value)
{
    // Returns the level as held after clamping, which can differ from the value asked for.
    set_clamped_level(value);
    return damage;
}

bool c_scene_vehicle_component_modular_engine::has_error() const
{
    // Constant, so damage or fire on a piece does not show up as an error through this call.
    return false;
}

void c_scene_vehicle_component_modular_engine::reset_runtime()
{
    // Damage, a pending damage event and the clutch engagement are left as they are.
    fire = false;
}

float c_scene_vehicle_component_modular_engine::voxel_count() const
{
    return definition != nullptr ? static_cast<float>(definition->voxels.size()) : 0.0f;
}

float c_scene_vehicle_component_modular_engine::piece_force() const
{
    // The raw force from the definition goes through engine_piece_figure, so callers need no check
    // of their own for negative or non-finite values.
    return definition != nullptr ? engine_piece_figure(definition->engine_max_force) : 0.0f;
}

vx_vec3 c_scene_vehicle_component_modular_engine::local_point() const
{
    // A voxel is a quarter unit wide: position (4, -2, 1) gives (1.0, -0.5, 0.25). Each part is
    // converted before scaling, so negative and odd positions keep their fractions.
    return {static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
            static_cast<float>(voxel_position.z) * 0.25f};
}
