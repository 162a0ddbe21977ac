// Bringing a loaded vehicle into the scene and taking it out again, on the thread that runs the
// ticks. Physics changes are queued to the physics scene.

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/components/c_audio_setup.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_scene_vehicle_component_button.h"
#include "vehicle/components/c_scene_vehicle_component_camera.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_door_dock.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_engine.h"
#include "vehicle/components/c_scene_vehicle_component_indicator.h"
#include "vehicle/components/c_scene_vehicle_component_modular_engine.h"
#include "vehicle/components/c_scene_vehicle_component_nuclear.h"
#include "vehicle/components/c_scene_vehicle_component_oil_rig.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_scene_vehicle_component_rx.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"
#include "vehicle/file/vehicle_voxel_index.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <string_view>
#include <unordered_map>

namespace
{

// Attach creates a joint and detach releases one by testing this same bit of a definition's flags,
// so a part gets a release only where it could have had a joint.
constexpr std::uint32_t attach_definition_flag_joint = 0x40;
// The server's sound set-up and named-part context: no audio device, so sources keep state only.
c_audio_setup attach_audio_setup;
c_named_part_context attach_named_parts;
// The two values of a seat's `ai_type` that link the seat to a part of the same custom name: 4
// looks among the weapons, 5 among the cameras.
constexpr std::int32_t attach_gunner = 4;
constexpr std::int32_t attach_designator = 5;

// Every dynamic component of every body, in body order and list order, with the body index.
// Each kind the attach looks for is a dynamic component (blocks never are), and a body's dynamic
// list keeps its component list's order, so a hull of plain blocks costs nothing here.
template <typename Visit>
void attach_each_component(const vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>& bodies, Visit visit)
{
    for (std::uint32_t i = 0; i < bodies.size(); ++i)
    {
        // The visitor must not add or remove dynamic components or bodies, since this walk runs
        // directly over the live lists.
        for (c_scene_vehicle_component_dynamic_base* component : bodies.at(i)->dynamic_components)
        {
            visit(i, *component);
        }
    }
}

// Counts all components, plain blocks included, not just the dynamic ones that the walk above
// visits. The sum is stored in a plan and compared again before the plan is used.
std::uint64_t attach_component_count(const vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>& bodies)
{
    std::uint64_t count = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
        count += body->components.size();
    return count;
}

// Appends the plan's list to the registry (moved whole into an empty one).
void attach_take_registry(vx_ring_array<c_vehicle_registry_entry>& registry,
                          vx_ring_array<c_vehicle_registry_entry>& planned)
{
    if (registry.empty())
    {
        // The swap costs the same for any length and leaves `planned` empty, which is why the plan
        // is passed as non-const. With entries already present the loop below copies instead,
        // after the existing ones and with no test for duplicates.
        std::swap(registry, planned);
        return;
    }
    for (const c_vehicle_registry_entry& entry : planned)
        registry.push_back(entry);
}

// Registering and releasing both ask this one function, so a weapon leaves the list it was put on.
// A weapon with no definition counts as not belt-fed; the null test has to come before the two
// type tests.
bool attach_is_belt_weapon(c_scene_vehicle_component_base& component)
{
    return component.as_weapon() != nullptr && component.definition != nullptr &&
           component.definition->weapon_type == 3 && component.definition->weapon_belt_type == 2;
}

// Takes the first entry equal to `value` out of the list, keeping the order of the others.
template <typename T>
void attach_remove_first(vx_ring_array<T>& list, const T& value)
{
    // One entry goes per call: with {a, b, a} and a, the result is {b, a}. A value that is not in
    // the list leaves it as it was.
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        if (list.at(i) == value)
        {
            (void)list.erase_at(i);
            // Returning at once matters, because the erase shifts the later entries down and the
            // loop's index would then skip one.
            return;
        }
    }
}

void attach_remove_first(vehicle_component_list* list, c_scene_vehicle_component_base* component)
{
    // A null list means that the caller keeps no such list, so the removal does nothing, as
    // `attach_push` does nothing on the way in.
    if (list != nullptr)
        attach_remove_first(*list, component);
}

void attach_push(vehicle_component_list* list, c_scene_vehicle_component_base* component)
{
    if (list != nullptr)
        list->push_back(component);
}

void attach_wake(vx_physics_scene* physics, c_scene_vehicle_component_base* partner)
{
    // Each link of the chain may be missing: no physics on this call, no partner, or a partner
    // whose body has no physics object, as with a body of no voxels. Nothing is woken then.
    if (physics != nullptr && partner != nullptr && partner->body != nullptr &&
        partner->body->physics_object != nullptr)
    {
        physics->set_activate(partner->body->physics_object);
    }
}

// The body's world transform: the vehicle's times the body's local one.
vx_mat4d attach_body_world(const vx_mat4d& vehicle, const c_scene_vehicle_body& body)
{
    // The local matrix is converted to double before the product, so a vehicle far from the
    // world's origin keeps the precision of its position.
    vx_mat4d local;
    for (int i = 0; i < 16; ++i)
    {
        local.m[i] = static_cast<double>(body.local_transform.m[i]);
    }
    return vehicle * local;
}

void attach_set_initial_temperatures(c_scene_vehicle_body& body, const vehicle_ambient_temperature& ambient,
                                     const vx_mat4d& vehicle_transform)
{
    // The ambient temperature is sampled once, at the origin of the body in the world, and every
    // part of the body below gets that value, however far it lies from the origin.
    const float temperature =
        ambient.temperature_at(attach_body_world(vehicle_transform, body).translation());
    for (c_scene_vehicle_component_dynamic_base* dynamic : body.dynamic_components)
    {
        c_scene_vehicle_component_base& component = *dynamic;
        // The first matching kind wins, so a component is set through one branch only; kinds not
        // named here keep the temperature they have.
        if (auto* water = component.as_water())
        {
            water->contained_volume.temp = temperature;
            // The compartment holds its contents apart from the component's own volume, so it is
            // told separately. The sign test must precede the cast: an index of -1 would become
            // 4294967295.
            if (water->compartment != nullptr && water->compartment_index >= 0)
            {
                body.compartments.change_contents({static_cast<std::uint32_t>(water->compartment_index),
                                                   e_compartment_change::set_temperature,
                                                   e_fluid_type::fresh_water, temperature});
            }
        }
        else if (auto* steam = component.as_steam())
        {
            steam->temperature = temperature;
        }
        else if (auto* engine = component.as_engine())
        {
            engine->temp = temperature;
        }
        else if (auto* modular = component.as_modular_engine())
        {
            modular->tank.temp = temperature;
        }
    }
}

// The load's prepared record for body i, taken out of the list for the attach; null when there
// is none.
vx_owned_ptr<vehicle_body_load_data> attach_take_body_build(const vehicle_scene_links& links, std::uint32_t i)
{
    // No list, or one shorter than the vehicle's body count, gives null just as an empty slot
    // does, and the caller then builds the pieces itself.
    if (links.body_builds == nullptr || i >= links.body_builds->size())
        return vx_owned_ptr<vehicle_body_load_data>();
    // The slot stays null until `attach_body_object` puts the record back.
    return std::move(links.body_builds->at(i));
}

} // namespace

void c_scene_vehicle::attach_body_object(c_scene_vehicle_body& body, std::uint32_t index,
                                         vx_physics_scene& physics, const vehicle_scene_links& links)
{
    // `index` is both the body's position in `bodies` and its slot in the prepared records, so the
    // two lists must be in the same order.
    vx_owned_ptr<vehicle_body_load_data> build = attach_take_body_build(links, index);
    // Noted now, because `build` is non-null in both cases once the fallback has run. It decides
    // at the end whether there is a slot to return the record to; a record made here is freed when
    // the function returns.
    const bool prepared = build != nullptr;
    if (!prepared)
    {
        // Nothing prepared (a vehicle entering again, or one built by hand): the same pieces
        // from the components.
        build = vx_make_owned<vehicle_body_load_data>();
        // The pieces must be gathered before the convex ones are built, since the second call
        // works on what the first put in `hulls`.
        body.add_collision_pieces(build->hulls);
        build->hulls.build_convex_pieces();
        if (links.render_seam != nullptr)
            links.render_seam->rebuild_render_chunks(body, *build);
    }
    // The physics object is read only when the attach succeeds. The body's motion then starts from
    // the object's own transform; on failure the motion keeps the transform it had.
    if (body.attach(links.render_seam, physics, transform, *build, links.is_authority, links.log))
        body.motion.transform = body.physics_object->get_transform();
    // A prepared record goes back to its list, so that its owner frees it (the container does so
    // on the loading worker), not this thread.
    if (prepared)
        links.body_builds->at(index) = std::move(build);
}

void c_scene_vehicle::attach_to_scene(vx_physics_scene& physics)
{
    // Only the physics link is set. The other members keep the defaults of `vehicle_scene_links`,
    // and those decide which optional steps of the full attach run.
    vehicle_scene_links links;
    links.physics = &physics;
    attach_to_scene(links);
}

void c_scene_vehicle::detach_from_scene(vx_physics_scene& physics)
{
    // As with the short attach, the scene's physics is the only link given, so the lists and
    // stores that the full detach can clean are not reached from here.
    vehicle_scene_links links;
    links.physics = &physics;
    detach_from_scene(links);
}

void c_scene_vehicle::register_in_container_lists(const vehicle_container_lists& lists)
{
    // A component joins at most one list, the first that fits. `release_component_coupling` tests
    // the kinds in the same order (connector, belt weapon, door dock, nuclear), and the two must
    // stay alike for each part to leave the list it entered. Trains go to the vehicle's own list,
    // which detach destroys whole.
    attach_each_component(bodies,
                          [&](std::uint32_t, c_scene_vehicle_component_base& component)
                          {
                              if (component.as_connector() != nullptr)
                                  attach_push(lists.connectors, &component);
                              else if (attach_is_belt_weapon(component))
                                  attach_push(lists.belt_weapons, &component);
                              else if (component.as_door_dock() != nullptr)
                                  attach_push(lists.docking_doors, &component);
                              else if (component.as_nuclear() != nullptr)
                                  attach_push(lists.nuclear_components, &component);
                              else if (component.as_train() != nullptr)
                                  train_components.push_back(&component);
                          });
}

void c_scene_vehicle::build_component_registries()
{
    // Makes a fresh plan and leaves one stored by `prepare_attach` untouched. Only the registries
    // and seat links are applied; the wires in the plan are dropped with it.
    vx_owned_ptr<vehicle_attach_plan> plan = make_attach_plan();
    apply_registries(*plan);
}

// Gathers everything the attach can work out from the components alone. It writes to the new plan
// and to nothing in the vehicle, which lets the load run it on a worker; seats and logic links
// change only when the plan is applied.
vx_owned_ptr<vehicle_attach_plan> c_scene_vehicle::make_attach_plan() const
{
    auto plan = vx_make_owned<vehicle_attach_plan>();
    // The two counts, with the number of wires, are what `take_attach_plan` compares to tell
    // whether the plan still fits the vehicle.
    plan->body_count = bodies.size();
    plan->component_count = attach_component_count(bodies);
    // The last weapon and camera of each custom name, in body and list order.
    std::unordered_map<std::string_view, c_scene_vehicle_component_base*> weapon_named;
    // The keys are views into the components' own `custom_name` strings. They hold because no name
    // changes during this call and the maps end with it.
    std::unordered_map<std::string_view, c_scene_vehicle_component_base*> camera_named;
    attach_each_component(
        bodies,
        [&](std::uint32_t body_index, c_scene_vehicle_component_base& component)
        {
            // The entry holds a bare pointer to the component, so a plan or registry must not
            // outlive the bodies.
            const c_vehicle_registry_entry entry{body_index, &component};
            // The result needs no null test, since the walk visits dynamic components only.
            const std::string_view name = component.as_dynamic_base()->custom_name.view();
            if (component.as_weapon() != nullptr)
                weapon_named[name] = &component;
            // The two name tests stand outside the chain below, so a part is findable by name
            // whichever registry it goes to. Assignment overwrites: of two weapons with the same
            // name in bodies 0 and 2, the one in body 2 stays.
            if (component.as_camera() != nullptr)
                camera_named[name] = &component;
            // From here a part enters one registry at most, the first that fits. An electric part
            // whose type is not 2 falls through to the later tests.
            if (auto* seat = component.as_seat())
            {
                plan->seats.push_back(entry);
                // Only the wish for a link is noted, because the named weapon or camera may come
                // later in the walk or in a later body. Unnamed seats are left out; otherwise they
                // would match unnamed parts, which also enter the maps under the empty name.
                if (!name.empty() && (seat->ai_type == attach_gunner || seat->ai_type == attach_designator))
                    plan->seat_links.push_back({seat, nullptr, nullptr});
            }
            else if (component.as_button() != nullptr)
                plan->buttons.push_back(entry);
            else if (component.as_indicator() != nullptr)
                plan->indicators.push_back(entry);
            else if (component.as_water() != nullptr)
                plan->water_components.push_back(entry);
            else if (component.as_electric() != nullptr && component.definition != nullptr &&
                     component.definition->electric_type == 2)
                plan->electric_components.push_back(entry);
            else if (component.as_sign() != nullptr)
                plan->signs.push_back(entry);
            else if (component.as_steam() != nullptr)
                plan->steam_components.push_back(entry);
            else if (component.as_nuclear() != nullptr)
                plan->nuclear_components.push_back(entry);
            else if (component.as_weapon() != nullptr)
                plan->weapons.push_back(entry);
            else if (component.as_rope_hook() != nullptr)
                plan->rope_hooks.push_back(entry);
        });
    // Same length and same bytes; the last match in body and list order wins.
    for (vehicle_attach_plan::seat_link& link : plan->seat_links)
    {
        const std::string_view name = link.seat->custom_name.view();
        // Bound by reference, so neither map is copied for each seat. The list holds only seats of
        // the two types, so anything that is not a gunner is a designator.
        const auto& named = link.seat->ai_type == attach_gunner ? weapon_named : camera_named;
        const auto found = named.find(name);
        // No part of that name gives null, and `apply_registries` then leaves the seat's present
        // link alone.
        c_scene_vehicle_component_base* part = found != named.end() ? found->second : nullptr;
        (link.seat->ai_type == attach_gunner ? link.weapon : link.camera) = part;
    }

    // Every link gets an entry, resolved or not, so that wires[i] belongs to logic_node_links[i].
    // `apply_wire_ports` pairs the two by position.
    plan->wires.reserve(logic_node_links.size());
    if (!logic_node_links.empty())
    {
        // One index serves all links, and a vehicle without wires is spared building it.
        const vehicle_voxel_index index(bodies);
        for (const c_vehicle_logic_node_link& link : logic_node_links)
        {
            vehicle_attach_plan::wire_ports ports;
            // The outcome is stored beside the ports, so that applying the plan can tell a refused
            // wire from one that was allowed but found no port.
            ports.resolved = resolve_logic_node_link(link, index, ports.output, ports.input);
            plan->wires.push_back(ports);
        }
    }
    return plan;
}

void c_scene_vehicle::prepare_attach()
{
    // Replaces and frees an earlier plan. Until the attach takes this one, the bodies, components
    // and logic links must stay as they are, because the plan points into them.
    m_attach_plan = make_attach_plan();
}

vx_owned_ptr<vehicle_attach_plan> c_scene_vehicle::take_attach_plan()
{
    // The move empties the member, so a stored plan serves one attach at most. A later attach of
    // the same vehicle builds a new one.
    vx_owned_ptr<vehicle_attach_plan> plan = std::move(m_attach_plan);
    // A plan made for 2 bodies, 500 components and 12 wires is dropped if the vehicle now has 501
    // components. Only numbers are compared, so swapping one part for another between preparing
    // and taking must not happen.
    if (plan != nullptr && plan->body_count == bodies.size() &&
        plan->component_count == attach_component_count(bodies) &&
        plan->wires.size() == logic_node_links.size())
        return plan;
    // The plan is missing or no longer fits, so the work is done here on the calling thread; a
    // rejected plan is freed on return.
    return make_attach_plan();
}

void c_scene_vehicle::apply_registries(vehicle_attach_plan& plan)
{
    // Afterwards the plan's registry lists may be empty, because they are swapped out where the
    // vehicle's own were. Its seat links and wires are still whole, and `attach_to_scene` goes on
    // to use the wires.
    attach_take_registry(seats, plan.seats);
    attach_take_registry(buttons, plan.buttons);
    attach_take_registry(signs, plan.signs);
    attach_take_registry(indicators, plan.indicators);
    attach_take_registry(water_components, plan.water_components);
    attach_take_registry(electric_components, plan.electric_components);
    attach_take_registry(steam_components, plan.steam_components);
    attach_take_registry(nuclear_components, plan.nuclear_components);
    attach_take_registry(weapons, plan.weapons);
    attach_take_registry(rope_hooks, plan.rope_hooks);
    // Runs over the vehicle's whole seat registry, not just the planned entries, so seats that
    // were registered earlier get the id as well.
    for (const c_vehicle_registry_entry& entry : seats)
    {
        if (auto* seat = entry.component->as_seat())
            seat->vehicle_id = vehicle_id;
    }
    // Each link fills at most one of its two pointers. A null leaves the seat's existing weapon or
    // camera as it is.
    for (const vehicle_attach_plan::seat_link& link : plan.seat_links)
    {
        if (link.weapon != nullptr)
            link.seat->linked_weapon = link.weapon;
        if (link.camera != nullptr)
            link.seat->linked_camera = link.camera;
    }
}

void c_scene_vehicle::apply_wire_ports(const vehicle_attach_plan& plan)
{
    // Both lengths bound the loop, so a plan with fewer wires than the vehicle has links leaves
    // the remaining links untouched.
    for (std::uint32_t i = 0; i < logic_node_links.size() && i < plan.wires.size(); ++i)
    {
        const vehicle_attach_plan::wire_ports& ports = plan.wires[i];
        // A refused wire keeps whatever ports the link already had; its entry in the plan must not
        // overwrite them.
        if (!ports.resolved)
            continue;
        c_vehicle_logic_node_link& link = logic_node_links.at(i);
        link.port_0 = ports.output;
        link.port_1 = ports.input;
        // Both ports are stored even if one is null, but only a complete pair is connected, from
        // the output's logic to the input's.
        if (link.port_0 != nullptr && link.port_1 != nullptr)
            link.port_0->as_logic()->connect(link.port_1->as_logic());
    }
}

namespace
{

// The index of the first body with a component at the voxel; 0 when none has.
std::uint32_t attach_body_of_voxel(const vehicle_voxel_index& index, const vx_vec3i& voxel)
{
    const std::uint32_t body = index.body_at(voxel, true);
    // Falling back to body 0 spares the callers a separate case. They go on to search that body by
    // voxel, so a voxel that no body holds yields a null port there.
    return body == vehicle_voxel_index::none ? 0 : body;
}

} // namespace

c_vehicle_logic_slot* c_scene_vehicle::find_logic_slot_at_voxel(std::uint32_t body_index,
                                                                const vx_vec3i& voxel, e_logic_node_type type,
                                                                e_logic_node_mode mode,
                                                                std::uint32_t node_number) const
{
    // This also covers a vehicle with no bodies: the fallback above gives index 0, which is then
    // not below a size of 0.
    if (body_index >= bodies.size())
        return nullptr;
    c_scene_vehicle_component_base* component = bodies.at(body_index)->get_component_at_voxel(voxel);
    // A plain block at the voxel is not a dynamic component and has no ports, so it counts like an
    // empty voxel.
    if (component == nullptr || component->as_dynamic_base() == nullptr)
        return nullptr;
    return find_logic_port_at(*component, voxel, type, mode, node_number);
}

// True says that the wire is allowed, not that both ports were found: either may come back null.
// False leaves `output` and `input` unwritten, so callers must not read them then.
bool c_scene_vehicle::resolve_logic_node_link(const c_vehicle_logic_node_link& link,
                                              const vehicle_voxel_index& index, c_vehicle_logic_slot*& output,
                                              c_vehicle_logic_slot*& input) const
{
    // The first voxel is the output end and the second the input end. With groups {0, 0, 1}, a
    // wire from body 0 to body 1 goes on, while one from body 0 to body 2 is refused. A body with
    // no group entry skips the test.
    const std::uint32_t a = attach_body_of_voxel(index, link.voxel_pos_0);
    const std::uint32_t b = attach_body_of_voxel(index, link.voxel_pos_1);
    // Wires between separately grouped bodies stay unconnected.
    if (a < body_group_index.size() && b < body_group_index.size() &&
        body_group_index.at(a) != body_group_index.at(b))
        return false;
    if (!is_signal_link_type(link.type))
        return false;
    output = find_logic_slot_at_voxel(a, link.voxel_pos_0, link.type, e_logic_node_mode::output, link.node_0);
    input = find_logic_slot_at_voxel(b, link.voxel_pos_1, link.type, e_logic_node_mode::input, link.node_1);
    return true;
}

// Does for one link what the plan does for all of them, in one go. The caller supplies the voxel
// index, so that several links can share it.
void c_scene_vehicle::connect_logic_node_link(c_vehicle_logic_node_link& link,
                                              const vehicle_voxel_index& index)
{
    c_vehicle_logic_slot* output = nullptr;
    c_vehicle_logic_slot* input = nullptr;
    // A refused wire returns before the link is touched, so its earlier ports remain.
    if (!resolve_logic_node_link(link, index, output, input))
        return;
    link.port_0 = output;
    link.port_1 = input;
    if (link.port_0 != nullptr && link.port_1 != nullptr)
        link.port_0->as_logic()->connect(link.port_1->as_logic());
}

namespace
{

using attach_body_list = vx_ring_array<vx_owned_ptr<c_scene_vehicle_body>>;

// Step 6: the joints of every jointed part to the body of its linked part.
void attach_create_joints(const attach_body_list& bodies, vx_physics_scene& physics)
{
    // Needs the physics objects of all bodies to have been made first, since a part in body 0 may
    // be linked to one in body 3.
    attach_each_component(bodies,
                          [&](std::uint32_t body_index, c_scene_vehicle_component_base& component)
                          {
                              auto* dynamic = component.as_dynamic_base();
                              if (dynamic == nullptr || component.definition == nullptr ||
                                  (component.definition->flags & attach_definition_flag_joint) == 0)
                                  return;
                              // A part can carry the joint flag and yet have no linked part, or
                              // one that belongs to no body. No joint is made then.
                              c_scene_vehicle_component_base* linked = dynamic->get_linked_part();
                              if (linked == nullptr || linked->body == nullptr)
                                  return;
                              c_scene_vehicle_body& own = *bodies.at(body_index);
                              dynamic->create_joint(physics, own.physics_object, linked->body->physics_object,
                                                    own.centre_of_mass, linked->body->centre_of_mass);
                          });
}

// Step 9 for one body: its parts' registration lists, then the set-up steps.
void attach_set_up_body(c_scene_vehicle_body& body, std::uint32_t vehicle_id, vx_physics_scene* physics,
                        const vehicle_scene_links& links)
{
    // Emptied first, so that the lists hold just what the parts register in this pass.
    body.tick_lists.clear();
    // Each part gets its sound and named-part bindings before it registers. This loop finishes for
    // the whole body before any of the linking steps below it.
    for (c_scene_vehicle_component_dynamic_base* dynamic : body.dynamic_components)
    {
        dynamic->bind_sounds(attach_audio_setup);
        dynamic->bind_named_parts(attach_named_parts);
        dynamic->register_in_vehicle(body.tick_lists);
    }
    body.link_rails();
    if (physics != nullptr)
        body.set_piston_travel_limits(*physics);
    if (links.ladders != nullptr)
        body.build_ladder_segments(*links.ladders);
    body.build_tread_loops();
    body.link_jet_engine_chains();
    for (c_scene_vehicle_component_dynamic_base* dynamic : body.dynamic_components)
    {
        // The source of the picture is identified by vehicle id, body `unique_id` and voxel, not
        // by the body's position in the list.
        if (auto* camera = dynamic->as_camera())
        {
            video_value_set_source(camera->video_output.value, vehicle_id,
                                   static_cast<std::uint32_t>(body.unique_id), camera->voxel_position);
        }
    }
    body.link_weapon_barrels();
}

// Step 15: the authority asks itself, through its own queue, to store each new rig's drill rods.
void attach_request_drill_rod_storage(const attach_body_list& bodies, std::uint32_t vehicle_id,
                                      vehicle_request_queue& requests)
{
    for (const auto& body : bodies)
    {
        for (c_scene_vehicle_component_dynamic_base* dynamic : body->dynamic_components)
        {
            // Only rigs whose definition has type 2 and whose `spawn_rod` is set ask for storage;
            // any other part is passed over.
            auto* rig = dynamic->as_oil_rig();
            if (rig == nullptr || rig->definition == nullptr || rig->definition->oil_component_type != 2 ||
                !rig->spawn_rod)
                continue;
            auto request = std::make_unique<c_client_to_server_request_spawn_drill_rod_storage>();
            request->vehicle_id = vehicle_id;
            // The field is called `body_index` but is filled with the body's `unique_id`, as the
            // ids matched in step 16 are. Whoever handles the request has to look the body up by
            // that id.
            request->body_index = static_cast<std::uint32_t>(body->unique_id);
            request->voxel = rig->voxel_position;
            requests.push(std::move(request));
        }
    }
}

// Step 16: a client links each rig an attachment entry of a world string (with a body) names.
void attach_join_drill_rods(const attach_body_list& bodies, std::uint32_t vehicle_id,
                            vx_physics_scene* physics, vehicle_drill_rod_strings& strings)
{
    for (std::uint32_t i = 0; i < strings.string_count(); ++i)
    {
        vehicle_drill_rod_string* string = strings.string_at(i);
        // Slots without a string, strings with no body and those marked as removed are passed
        // over.
        if (string == nullptr || string->body == nullptr || string->removed)
            continue;
        for (std::uint32_t e = 0; e < string->vehicle_constraints.size(); ++e)
        {
            // Taken as a copy, so the entry stays valid through the update below even if that
            // changes the string's own list.
            const drill_rod_vehicle_constraint entry = string->vehicle_constraints.at(e);
            if (entry.vehicle_id != vehicle_id)
                continue;
            for (const auto& body : bodies)
            {
                if (static_cast<std::uint32_t>(body->unique_id) != entry.body_id)
                    continue;
                // The voxel may be empty or hold some other part; the entry is then ignored.
                c_scene_vehicle_component_base* found = body->get_component_at_voxel(entry.voxel_position);
                if (auto* rig = found != nullptr ? found->as_oil_rig() : nullptr)
                {
                    const oil_rig_place place{physics, body->physics_object, vehicle_id, entry.body_id,
                                              body->centre_of_mass};
                    rig->update_drill_rod_constraints(place, string, entry.invert_alignment, false, nullptr);
                }
                // The search ends at the first body with the id, whether or not a rig was found in
                // it.
                break;
            }
        }
    }
}

} // namespace

void c_scene_vehicle::attach_to_scene(const vehicle_scene_links& links)
{
    // A second attach without a detach between does nothing. Running the steps again would append
    // to the registries, and the container's lists would hold each part twice.
    if (m_attached)
        return;
    vx_physics_scene* physics = links.physics;

    // 1-3: cross-vehicle lists, radio links, the world's transponders of this vehicle.
    register_in_container_lists(links.container_lists);
    // The list receives the address of a record inside the component, so it must be taken out
    // again before the component goes; `unregister_radio_links` does this on detach.
    if (links.radio_links != nullptr)
        attach_each_component(bodies,
                              [&](std::uint32_t, c_scene_vehicle_component_base& component)
                              {
                                  if (auto* rx = component.as_rx())
                                      links.radio_links->push_back(&rx->radio_record);
                              });
    if (links.layers != nullptr)
        links.layers->remove_vehicle_transponders(vehicle_id);

    // 4: temperatures on a first spawn, the body marks, the bodies' scene objects.
    for (std::uint32_t i = 0; i < bodies.size(); ++i)
    {
        c_scene_vehicle_body& body = *bodies.at(i);
        // Limited to a first spawn, so a vehicle that enters again keeps the temperatures it had.
        if (links.is_first_spawn && links.ambient != nullptr)
            attach_set_initial_temperatures(body, *links.ambient, transform);
        body.vehicle = this;
        // The body is identified here by its position in the list, unlike in the camera sources
        // and rig requests, which use `unique_id`. Both marks are set before the physics object is
        // made.
        body.collision_identity = {1, vehicle_id, i};
        // A body of no voxels gets no physics object, so `physics_object` has to be tested for
        // null before it is dereferenced.
        if (physics != nullptr && body.voxel_count != 0)
            attach_body_object(body, i, *physics, links);
    }

    // 5-8: registries, multibody joints, wires, collision sounds. The registries and the wires'
    // ports come from the plan the load made on its worker.
    vx_owned_ptr<vehicle_attach_plan> plan = take_attach_plan();
    apply_registries(*plan);
    // Has to wait until the loop above has ended for every body, because a joint is given the
    // physics objects of two of them.
    if (physics != nullptr)
        attach_create_joints(bodies, *physics);
    apply_wire_ports(*plan);
    for (const auto& body : bodies)
        body->create_collision_sounds();

    // 9: per body, registration lists, then the set-up steps.
    for (std::uint32_t i = 0; i < bodies.size(); ++i)
        attach_set_up_body(*bodies.at(i), vehicle_id, physics, links);

    // 10: a first spawn starts every component from its spawn defaults (apply_spawn_defaults).
    if (links.is_first_spawn)
    {
        // A separate pass after step 9, so every body of the vehicle is set up before any
        // component applies its state.
        for (const auto& body : bodies)
            for (c_scene_vehicle_component_dynamic_base* dynamic : body->dynamic_components)
                dynamic->apply_loaded_state();
    }
    // 11: render resources, where something draws (the server has no resources).
    if (links.resources != nullptr)
        for (const auto& body : bodies)
            for (c_scene_vehicle_component_dynamic_base* dynamic : body->dynamic_components)
                dynamic->create_render_resources(*links.resources, links.monitor_quality);
    // Ticks are counted from each attach, not from when the vehicle was made.
    tick_count = 0;

    // 13-14: ropes.
    if (links.ropes != nullptr)
    {
        // A first spawn reports removed, spawned and loaded, in that order. The removal comes
        // first because the ropes are keyed by vehicle id and this id may be known already. A
        // vehicle that enters again reports loaded alone.
        if (links.is_first_spawn)
        {
            links.ropes->on_vehicle_removed(links.resources, physics, vehicle_id);
            links.ropes->on_vehicle_spawned(links.resources, physics, *this);
        }
        links.ropes->on_vehicle_loaded(links.resources, physics, *this);
    }

    // 15.
    if (links.is_authority)
    {
        // A vehicle that enters again sends no requests, so its rigs do not ask for storage a
        // second time.
        if (links.is_first_spawn && links.requests != nullptr)
            attach_request_drill_rod_storage(bodies, vehicle_id, *links.requests);
        // The authority leaves here and never reaches step 16. Both ways out must set the flag, or
        // a later detach would return at once and leave the vehicle's pointers in the shared
        // lists.
        m_attached = true;
        return;
    }

    // 16.
    if (links.drill_rods != nullptr)
        attach_join_drill_rods(bodies, vehicle_id, links.physics, *links.drill_rods);
    m_attached = true;
}

namespace
{

// A docked door undocks (waking its partner): the joint, the linked seals and ports go.
void release_door_dock(c_scene_vehicle_component_door_dock& dock, vx_physics_scene* physics)
{
    if (dock.partner == nullptr)
        return;
    // The partner is woken while the dock still points to it. Without the wake, a body at rest
    // would not react to losing its joint.
    attach_wake(physics, dock.partner);
    dock.detach(physics);
}

// A reactor pair comes apart: both bodies wake and the one joint goes.
void release_reactor_pair(c_scene_vehicle_component_nuclear& nuclear, vx_physics_scene* physics)
{
    nuclear.release(physics);
}

// One component lets go of its partner (waking it) and leaves its cross-vehicle list.
void release_component_coupling(c_scene_vehicle_component_base& component, vx_physics_scene* physics,
                                const vehicle_container_lists& lists)
{
    // The tests come in the order used by `register_in_container_lists`. Physics may be null here:
    // waking is then skipped, but the pairs still part and the lists are still cleaned.
    if (auto* connector = component.as_connector())
    {
        // Through `detach`: constraints, links and a rail's carriages go with the pair.
        if (c_scene_vehicle_component_connector* partner = connector->partner)
            attach_wake(physics, partner);
        // A rail's carriages are woken as well as the partner, and before `detach`, which lets go
        // of them.
        for (const auto& entry : connector->carriages)
            attach_wake(physics, entry.carriage);
        connector->detach(physics);
        attach_remove_first(lists.connectors, &component);
    }
    else if (attach_is_belt_weapon(component))
    {
        // The partner on the other vehicle stops pointing here before this vehicle goes.
        component.as_weapon()->clear_connector_partner();
        // By this point the partner no longer points here, so taking the weapon off the list ends
        // the last reference that the container lists hold to it.
        attach_remove_first(lists.belt_weapons, &component);
    }
    else if (auto* dock = component.as_door_dock())
    {
        release_door_dock(*dock, physics);
        attach_remove_first(lists.docking_doors, &component);
    }
    else if (auto* nuclear = component.as_nuclear())
    {
        release_reactor_pair(*nuclear, physics);
        attach_remove_first(lists.nuclear_components, &component);
    }
    else if (auto* hook = component.as_rope_hook())
    {
        // A rope hook is on no cross-vehicle list, so there is nothing to remove for it, only the
        // partner to wake and unlink.
        if (hook->partner != nullptr)
            attach_wake(physics, hook->partner);
        // Both hooks' pass-through ports let go, so nothing points into a vehicle that goes.
        hook->unlink_partner();
    }
}

// Docked openings let go of each other (custom frames' seals go with the body's seal records).
void release_opening_partners(c_scene_vehicle_body& body)
{
    for (const auto& opening : body.openings)
    {
        if (opening->partner != nullptr)
        {
            // The other side is cleared only if it points back here. If it is already paired with
            // another opening, that pair is left intact.
            if (opening->partner->partner == opening.get())
                opening->partner->partner = nullptr;
            opening->partner = nullptr;
        }
    }
}

} // namespace

void c_scene_vehicle::release_couplings(const vehicle_scene_links& links)
{
    vx_physics_scene* physics = links.physics;
    for (const auto& body : bodies)
    {
        // All parts of a body let go before its openings do.
        for (c_scene_vehicle_component_dynamic_base* dynamic : body->dynamic_components)
            release_component_coupling(*dynamic, physics, links.container_lists);
        release_opening_partners(*body);
    }
}

void c_scene_vehicle::unregister_radio_links(vx_ring_array<link_endpoint*>& list)
{
    // Entries are matched by address, so records of other vehicles in the shared list stay, in
    // their order. A receiver that is not on the list is passed over.
    attach_each_component(bodies,
                          [&](std::uint32_t, c_scene_vehicle_component_base& component)
                          {
                              if (auto* rx = component.as_rx())
                                  attach_remove_first(list, &rx->radio_record);
                          });
}

void c_scene_vehicle::detach_from_scene(const vehicle_scene_links& links)
{
    // A vehicle that was never attached, or is already detached, has nothing to undo, so a
    // repeated call is harmless.
    if (!m_attached)
        return;
    vx_physics_scene* physics = links.physics;

    // 1: render resources, where something draws. 2: joints go before the bodies they name.
    if (links.resources != nullptr)
        for (const auto& body : bodies)
            for (c_scene_vehicle_component_dynamic_base* dynamic : body->dynamic_components)
                dynamic->release_render_resources(*links.resources);
    // The conditions follow those of `attach_create_joints`: the flag, a definition and a linked
    // part. If one of the two changes, the other must change with it.
    if (physics != nullptr)
        attach_each_component(bodies,
                              [&](std::uint32_t, c_scene_vehicle_component_base& component)
                              {
                                  auto* dynamic = component.as_dynamic_base();
                                  if (dynamic != nullptr && component.definition != nullptr &&
                                      (component.definition->flags & attach_definition_flag_joint) != 0 &&
                                      dynamic->get_linked_part() != nullptr)
                                      dynamic->release_joint(*physics);
                              });
    // 3-5: couplings, radio links, ropes.
    release_couplings(links);
    // The bodies still exist here, which the search for the records' addresses needs.
    if (links.radio_links != nullptr)
        unregister_radio_links(*links.radio_links);
    // The ropes are told that the vehicle was unloaded, not removed; the removal call is made in
    // attach, on a first spawn.
    if (links.ropes != nullptr)
        links.ropes->on_vehicle_unloaded(links.resources, physics, vehicle_id);
    // 6: the train list and its storage.
    train_components.destroy();
    // 7: wires; links of other types find no logic port.
    if (!logic_node_links.empty())
    {
        // Built anew, since the index that served the plan ended with it.
        const vehicle_voxel_index index(bodies);
        for (c_vehicle_logic_node_link& link : logic_node_links)
        {
            const std::uint32_t a = attach_body_of_voxel(index, link.voxel_pos_0);
            const std::uint32_t b = attach_body_of_voxel(index, link.voxel_pos_1);
            // The ports are found afresh from the voxels and replace those the link held. The
            // group test of `resolve_logic_node_link` is not made here.
            link.port_0 = find_logic_slot_at_voxel(a, link.voxel_pos_0, link.type, e_logic_node_mode::output,
                                                   link.node_0);
            link.port_1 = find_logic_slot_at_voxel(b, link.voxel_pos_1, link.type, e_logic_node_mode::input,
                                                   link.node_1);
            if (link.port_0 != nullptr && link.port_1 != nullptr)
                link.port_0->as_logic()->disconnect(link.port_1->as_logic());
        }
    }
    // 8: each body lets go of the scene: door seals (with the partners' seals on it) and their
    // constraints, its ladder segments, then the physics object.
    for (std::uint32_t i = 0; i < bodies.size(); ++i)
    {
        c_scene_vehicle_body& body = *bodies.at(i);
        // Seals of other bodies that face this one go first, while this body's own records still
        // name them. A partner within the same body is left to the call after the loop, which
        // takes all of the body's seals.
        for (vehicle_door_seal& seal : body.sealing_doors)
        {
            if (seal.partner.body != nullptr && seal.partner.body != &body)
                seal.partner.body->release_door_seals(links.is_authority ? physics : nullptr, &body);
        }
        // Physics is passed on the authority alone; elsewhere the seals go without it.
        body.release_door_seals(links.is_authority ? physics : nullptr, nullptr);
        // The lists refer to the body's parts, and a detached vehicle must not be ticked through
        // them.
        body.tick_lists.clear();
        // Component-owned physics (bogie sliders and the like) before the body's object.
        if (physics != nullptr)
        {
            for (c_scene_vehicle_component_dynamic_base* dynamic : body.dynamic_components)
                dynamic->release_physics(*physics);
        }
        // The segments go whichever list they were given to.
        vx_ring_array<ladder_segment*> no_list;
        // The call needs a list to remove from, so an empty one stands in when no ladder list is
        // linked. The body's segments are released either way.
        body.release_ladder_segments(links.ladders != nullptr ? *links.ladders : no_list, physics);
        // Then the body's own release: named parts, its panel records and its physics object.
        if (physics != nullptr)
            body.release(nullptr, *physics);
        // Cleared even without physics, so that later null tests, such as the one in
        // `attach_wake`, see a body without an object.
        body.physics_object = nullptr;
    }
    // The registries point into the bodies.
    for (auto* registry : {&seats, &buttons, &signs, &indicators, &water_components, &electric_components,
                           &steam_components, &nuclear_components, &weapons, &rope_hooks})
        registry->destroy();
    // Set last, with the registries already emptied, so the next attach can swap its planned lists
    // in whole. A registry added to `apply_registries` must join the loop above as well, or stale
    // pointers would stay in front of the new entries.
    m_attached = false;
}
