/*
 * Holds the shared part of a jet component: ports, record, links to neighbouring parts, shaft
 * speed and the exhaust's wash volume. The two neighbour lists tie the parts together:
 * exchange_with_neighbours evens out air and temperature across them, post_tick averages the shaft
 * speed and damage_assembly spreads damage, the last two by walking the lists through m_walk. For
 * an exhaust, create_physics places a ghost box behind the nozzle, step_physics_effects moves it
 * and gathers what it touches into wash_hits, and release_physics takes it down. Stage decisions
 * go through stage(), which depends on the definition.
 */
#include "vehicle/components/c_scene_vehicle_component_jet_engine.h"
#include "engine/core/math/vx_vec.h"

#include "definitions/c_component_definition.h"
#include "engine/core/random.h"
#include "engine/physics/vx_physics_commands_state.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/vehicle_noise_sink.h"
#include "vehicle/components/vehicle_particle_emitter.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <cmath>

namespace
{

// Replaces NaN and both infinities with 0, so that one bad value cannot spread through the
// averages from part to part.
float jet_finite_or_zero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Whether `list` holds `part` before index `end`.
bool jet_listed_before(const vx_ring_array<c_scene_vehicle_component_jet_engine*>& list,
                       c_scene_vehicle_component_jet_engine* part, std::uint32_t end)
{
    for (std::uint32_t i = 0; i < end; ++i)
    {
        if (list.at(i) == part)
            return true;
    }
    return false;
}

// The leading fields of a vehicle body's owner record.
struct jet_body_record_prefix
{
    // These fields must keep the order and types of the record a body's user_data points to,
    // because create_physics reads that record through a cast to this struct.
    std::int32_t kind = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
};

// Turns first and then moves, so the translation itself is not rotated.
vx_mat4d jet_frame(const vx_mat3& rotation, const vx_vec3& translation)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(vx_vec3d_from_vec3(translation));
    return frame;
}

} // namespace

c_scene_vehicle_component_jet_engine::c_scene_vehicle_component_jet_engine()
{
    keeps_record_keys = false;
    last_impulse = shared_vec3_create();
    // Each part starts its own generator from a fresh draw, so parts built together do not share a
    // sequence.
    random_state = random_next();
}

// Frees what the part holds; the neighbours are not owned, so only the lists go. The wash ghost
// needs its scene to be destroyed, so release_physics has to run earlier: the ghost's user_data
// points into this object.
c_scene_vehicle_component_jet_engine::~c_scene_vehicle_component_jet_engine()
{
    last_impulse.reset();
    afterburner_flame.reset();
    exhaust_light.reset();
    exhaust_emitter.reset();
    exhaust_strip_emitter.reset();
    sound_triggers = {};
    drop_neighbours();
}

e_vehicle_component_type c_scene_vehicle_component_jet_engine::get_type() const
{
    return e_vehicle_component_type::jet_engine;
}

bool c_scene_vehicle_component_jet_engine::has_animated_parts() const
{
    return true;
}

e_jet_stage c_scene_vehicle_component_jet_engine::stage() const
{
    if (definition == nullptr)
        return e_jet_stage::duct;
    const std::int32_t kind = definition->jet_engine_component_type;
    // Kinds 0 to 4 map straight to their stage; 5 and anything out of range, such as -1 or 9,
    // become a duct.
    return kind >= 0 && kind <= 4 ? static_cast<e_jet_stage>(kind) : e_jet_stage::duct;
}

bool c_scene_vehicle_component_jet_engine::is_rotating_exhaust() const
{
    // The definition can be read without a null test here, because stage() returns exhaust only
    // when there is one.
    return stage() == e_jet_stage::exhaust && (definition->flags & rotating_exhaust_flag) != 0;
}

void c_scene_vehicle_component_jet_engine::bind_ports()
{
    // The ranges the component reads its number inputs in.
    input_f32.set_range(0.0f, 1.0f);
    input_f32_2.set_range(-1.0f, 1.0f);
    // Returns null without a definition, so each port below is overwritten and none keeps a node
    // from an earlier bind. The index counts within one mode and type: the second number input is
    // 1 even if other inputs lie between.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    electric.node = find(0, mode::input, type::electric);
    input_bool.node = find(0, mode::input, type::on_off);
    input_f32.node = find(0, mode::input, type::number);
    input_f32_2.node = find(1, mode::input, type::number);
    output_f32_1.node = find(0, mode::output, type::number);
    output_f32_2.node = find(1, mode::output, type::number);
    output_f32_3.node = find(2, mode::output, type::number);
    input_fluid.node = find(0, mode::input, type::fluid);
    torque.node = find(0, mode::input, type::power);
    // The turbine alone gets a store on its electric port, and it starts empty at each bind.
    if (stage() == e_jet_stage::turbine)
    {
        electric.p_charge = 0.0f;
        electric.p_capacity = turbine_capacity;
    }
}

void c_scene_vehicle_component_jet_engine::register_ports()
{
    // Cleared first, so registering again does not list a port twice.
    slot_lists.clear();
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &input_bool, &input_f32, &input_f32_2, &output_f32_1, &output_f32_2, &output_f32_3})
        slot_lists.logic.push_back(port);
    electric.owner = this;
    // Only the turbine feeds the network; the other stages register as consumers. The definition
    // has to be set by now, since stage() reads as a duct without it.
    electric.is_source = stage() == e_jet_stage::turbine;
    slot_lists.electric.push_back(&electric);
    slot_lists.add_fluid_slot(&input_fluid, this);
    slot_lists.add_torque_slot(&torque, this);
}

// A full repair also puts out the fire; any other level leaves the flag alone.
std::uint32_t c_scene_vehicle_component_jet_engine::set_damage(std::uint32_t value)
{
    if (value == 0)
        fire = false;
    return c_scene_vehicle_component_extended_base::set_damage(value);
}

void c_scene_vehicle_component_jet_engine::on_connection_changed(const vx_vec3i& node_position,
                                                                 std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    // Only the on/off input is marked here, and it is the one logic port that error_lines checks
    // for a missing link.
    component_mark_logic_links(*this, {&input_bool}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_jet_engine::has_error() const
{
    return !error_lines().is_empty();
}

vx_string c_scene_vehicle_component_jet_engine::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(input_bool), "Missing Input")
        .text();
}

void c_scene_vehicle_component_jet_engine::serialise(std::uint32_t flags, vx_archive& archive,
                                                     vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Everything after this is run-time state and is skipped unless the flag bit is set.
    if ((flags & 4u) == 0)
        return;
    const auto logic_child = [&](const char* name, c_vehicle_logic_slot& port)
    {
        archive.serialise_child(element, name,
                                [&](vx_xml_node* child) { port.serialise(flags, archive, child); });
    };
    logic_child("input_f32", input_f32);
    logic_child("input_f32_2", input_f32_2);
    logic_child("input_bool", input_bool);
    logic_child("output_f32_1", output_f32_1);
    logic_child("output_f32_2", output_f32_2);
    logic_child("output_f32_3", output_f32_3);
    archive.serialise_child(element, "input_fluid",
                            [&](vx_xml_node* child) { input_fluid.serialise(archive, child); });
    archive.serialise_child(element, "electric",
                            [&](vx_xml_node* child) { electric.serialise(archive, child); });
    archive.serialise_child(element, "torque", [&](vx_xml_node* child) { torque.serialise(archive, child); });
    // The two arrays are matched by position, so a new value needs its name at the same index.
    float* const values[] = {&air_in, &air_out, &temp_in, &temp_out, &rps, &rps_prev, &prop_rotation};
    const char* const names[] = {"air_in", "air_out",  "temp_in",      "temp_out",
                                 "rps",    "rps_prev", "prop_rotation"};
    for (std::size_t i = 0; i < std::size(values); ++i)
    {
        // Written values are finite already; read ones are made so.
        *values[i] = jet_finite_or_zero(*values[i]);
        archive.serialise_float(element, names[i], *values[i], 0.0f);
        *values[i] = jet_finite_or_zero(*values[i]);
    }
    archive.serialise_bool(element, "fire", fire, false);
    // A record may hold any finite speed, so a read one is brought within the limit that post_tick
    // also keeps.
    if (!archive.is_writing())
        rps = std::clamp(rps, -rps_ceiling, rps_ceiling);
}

void c_scene_vehicle_component_jet_engine::bind_sounds(c_audio_setup& audio)
{
    audio_setup = &audio;
}

void c_scene_vehicle_component_jet_engine::bind_named_parts(c_named_part_context& context)
{
    // Keeps the address, not a copy: the context must stay alive until unbind_named_parts clears
    // the pointer.
    audio_context = &context;
}

void c_scene_vehicle_component_jet_engine::unbind_named_parts()
{
    audio_setup = nullptr;
    audio_context = nullptr;
}

void c_scene_vehicle_component_jet_engine::bind_compartment(const vehicle_compartment_voxel_map& map,
                                                            const vehicle_compartment_list& list,
                                                            std::uint32_t)
{
    // Assigned on every call, so binding without a definition clears an earlier compartment.
    compartment =
        definition != nullptr ? find_compartment(map, list, definition->compartment_sample_pos) : nullptr;
}

void c_scene_vehicle_component_jet_engine::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_pre_tick_simulate_post_tick(this);
    lists.physics_effect.push_back(this);
    lists.jet.push_back(this);
}

void c_scene_vehicle_component_jet_engine::drop_neighbours()
{
    upstream_parts.destroy();
    downstream_parts.destroy();
}

void c_scene_vehicle_component_jet_engine::reset_runtime()
{
    rps = 0.0f;
    rps_prev = 0.0f;
    prop_rotation = 0.0f;
    prop_rotation_prev = 0.0f;
    air_in = 0.0f;
    air_out = 0.0f;
    temp_in = 0.0f;
    temp_out = 0.0f;
    afterburner_level = 0.0f;
    // The links go with the rest of the state; until they are set again the part keeps its own air
    // and temperature and averages its speed with no other part.
    drop_neighbours();
    fire = false;
    sound_triggers.active = 0;
    sound_triggers.level = 0.0f;
}

void c_scene_vehicle_component_jet_engine::emit_point(c_vehicle_tick_context& context)
{
    if (context.noise_sources == nullptr)
        return;
    // The direction of spin does not matter: -500 and 500 both give a loudness of 50.
    const float loudness = std::abs(rps) / 10.0f;
    if (std::isfinite(loudness))
        context.noise_sources->add_noise(tick_context_world_position(context, voxel_position), loudness);
}

// Replaces each end's air and temperature with the mean of its own value and those of the parts
// joined there. The results are stored at once, so a neighbour that runs later in the tick reads
// the new values.
void c_scene_vehicle_component_jet_engine::exchange_with_neighbours()
{
    const auto average = [](float& own_air, float& own_temp,
                            const vx_ring_array<c_scene_vehicle_component_jet_engine*>& list, bool downstream)
    {
        float air = own_air;
        float temp = own_temp;
        float count = 1.0f;
        for (std::uint32_t i = 0; i < list.size(); ++i)
        {
            c_scene_vehicle_component_jet_engine* part = list.at(i);
            // A part listed twice counts at its first place only, otherwise it would weigh double
            // in the mean.
            if (part == nullptr || jet_listed_before(list, part, i))
                continue;
            // Facing ends meet: this part's outlet is averaged with the inlets downstream, and its
            // inlet with the outlets upstream. An outlet of 2 with inlets of 4 and 6 becomes 4.
            air += downstream ? part->air_in : part->air_out;
            temp += downstream ? part->temp_in : part->temp_out;
            count += 1.0f;
        }
        // With no neighbours the values stay untouched.
        if (count > 1.0f)
        {
            own_air = jet_finite_or_zero(air / count);
            own_temp = jet_finite_or_zero(temp / count);
        }
    };
    average(air_out, temp_out, downstream_parts, true);
    average(air_in, temp_in, upstream_parts, false);
}

// Gives the part the mean speed of the parts it can reach. Others contribute rps_prev while only
// rps is written here, so the result does not depend on which part runs its post_tick first.
void c_scene_vehicle_component_jet_engine::post_tick(c_vehicle_tick_context&)
{
    const e_jet_stage own = stage();
    // Exhausts and ducts keep the speed they have.
    if (own == e_jet_stage::exhaust || own == e_jet_stage::duct)
        return;
    // Breadth first over both lists, each part once, never entering an exhaust.
    m_walk.clear_keeping_storage();
    double sum = rps;
    double count = 1.0;
    const auto visit_neighbours = [&](const c_scene_vehicle_component_jet_engine& from)
    {
        for (const auto* list : {&from.downstream_parts, &from.upstream_parts})
        {
            for (c_scene_vehicle_component_jet_engine* part : *list)
            {
                // m_walk is both the queue and the record of parts already seen, which ends the
                // walk when links form a loop. An exhaust is neither counted nor walked past.
                if (part == nullptr || part->stage() == e_jet_stage::exhaust || m_walk.contains(part))
                    continue;
                m_walk.push_back(part);
                sum += part->rps_prev;
                count += 1.0;
            }
        }
    };
    visit_neighbours(*this);
    // The list grows while it is walked, so the size is read again on each pass and parts are
    // fetched by index; iterators could be invalidated by the push.
    for (std::uint32_t i = 0; i < m_walk.size(); ++i)
        visit_neighbours(*m_walk.at(i));
    const float average = static_cast<float>(sum / count);
    // For example, speeds adding up to 180 over a count of 3 give 60. A sum that is not finite
    // stops the shaft.
    rps = std::isfinite(average) ? std::clamp(average, -rps_ceiling, rps_ceiling) : 0.0f;
}

// Walks as post_tick does, but through exhausts as well, so damage reaches the parts behind them.
void c_scene_vehicle_component_jet_engine::damage_assembly(std::uint32_t level)
{
    m_walk.clear_keeping_storage();
    const auto visit_neighbours = [&](const c_scene_vehicle_component_jet_engine& from)
    {
        for (const auto* list : {&from.downstream_parts, &from.upstream_parts})
        {
            for (c_scene_vehicle_component_jet_engine* part : *list)
            {
                if (part != nullptr && !m_walk.contains(part))
                    m_walk.push_back(part);
            }
        }
    };
    visit_neighbours(*this);
    for (std::uint32_t i = 0; i < m_walk.size(); ++i)
        visit_neighbours(*m_walk.at(i));
    // Runs after the walk is complete. Damage is only ever raised: with level 2, a part at 3 stays
    // at 3 and a part at 1 goes to 2. Level 0 changes no damage, but it puts out the fire of an
    // undamaged part, because set_damage then receives 0.
    for (c_scene_vehicle_component_jet_engine* part : m_walk)
        part->set_damage(std::max(part->damage, level));
    // Leaves no pointers to other parts behind, while the storage stays for the next walk.
    m_walk.clear_keeping_storage();
}

// ---- the wash ghost ---------------------------------------------------------------------------

vx_vec3 c_scene_vehicle_component_jet_engine::wash_half_extents() const
{
    // The definition's door_up_dist serves as the size of the wash; without a definition it is 1.
    const float s = definition != nullptr ? static_cast<float>(definition->door_up_dist) : 1.0f;
    // The long side lies along z for a rotating exhaust and along y for a fixed one. Size 2 gives
    // half extents of 1, 1, 3.8 or 1, 3.8, 1.
    if (is_rotating_exhaust())
        return {s * 0.5f, s * 0.5f, 1.9f * s};
    return {s * 0.5f, 1.9f * s, s * 0.5f};
}

vx_vec3 c_scene_vehicle_component_jet_engine::wash_offset() const
{
    const float s = definition != nullptr ? static_cast<float>(definition->door_up_dist) : 1.0f;
    const bool mirrored_y = definition != nullptr && (definition->mirror_flags & 2u) != 0;
    // The shift equals the half length, so a fixed exhaust's box begins at the part's centre and
    // reaches away from it: size 2 covers y from 0 to 7.6, or from -7.6 to 0 when mirrored.
    return {0.0f, mirrored_y ? -1.9f * s : 1.9f * s, 0.0f};
}

vx_mat4d c_scene_vehicle_component_jet_engine::part_world_transform(const vx_mat4d& body_transform,
                                                                    const vx_vec3& centre) const
{
    // A voxel is 0.25 units wide and the body's frame is centred on `centre`: voxel (4, 0, -2)
    // with centre (0.5, 0, 0) lies at (0.5, 0, -0.5).
    const vx_vec3 local =
        vx_vec3{static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
                static_cast<float>(voxel_position.z) * 0.25f} -
        centre;
    return vx_mat4d::product(body_transform, jet_frame(orientation.to_mat3(), local));
}

vx_mat4d c_scene_vehicle_component_jet_engine::wash_transform(const vx_mat4d& body_transform,
                                                              const vx_vec3& centre) const
{
    const vx_mat4d part = part_world_transform(body_transform, centre);
    const vx_mat3 turn = is_rotating_exhaust() ? nozzle_rotation : vx_mat3{};
    // The nozzle rotation turns the box about its own centre; the offset stays along the part's y
    // axis.
    return vx_mat4d::product(part, jet_frame(turn, wash_offset()));
}

void c_scene_vehicle_component_jet_engine::create_physics(vx_physics_scene& scene,
                                                          vx_physics_scene_object* body_object,
                                                          const vx_vec3& body_centre)
{
    if (stage() != e_jet_stage::exhaust || body_object == nullptr)
        return;
    // Removes a ghost left from an earlier call, and must come before m_scene is set because it
    // clears that pointer.
    release_physics(scene);
    m_scene = &scene;
    m_body_centre = body_centre;
    wash_user_record = {};
    // A body without an owner record leaves both ids at 0.
    if (const void* owner = body_object->user_data.load(); owner != nullptr)
    {
        const auto* body_record = static_cast<const jet_body_record_prefix*>(owner);
        wash_user_record.vehicle_id = body_record->vehicle_id;
        wash_user_record.body_index = body_record->body_index;
    }
    // Set after the reset above, which would otherwise wipe both fields.
    wash_user_record.kind = 5;
    wash_user_record.owner = this;
    const vx_vec3 half = wash_half_extents();
    vx_owned_ptr<btConvexShape> shape = vx_make_owned<btBoxShape>(btVector3(half.x, half.y, half.z));
    wash_ghost = scene.create_ghost(std::move(shape), 1, 0x100);
    // The ghost points at a member of this part, so the part must stay at its address and outlive
    // the ghost.
    wash_ghost->user_data.store(&wash_user_record);
    scene.set_transform_ghost(wash_ghost, wash_transform(body_object->get_transform(), body_centre));
}

void c_scene_vehicle_component_jet_engine::release_physics(vx_physics_scene& scene)
{
    if (wash_ghost != nullptr)
    {
        scene.destroy_ghost(wash_ghost);
        wash_ghost = nullptr;
    }
    // The hits hold raw pointers to other objects, so they are dropped along with the ghost.
    wash_hits.clear_keeping_storage();
    m_scene = nullptr;
}

void c_scene_vehicle_component_jet_engine::step_physics_effects(vx_physics_scene& scene,
                                                                const vx_mat4d& body_transform,
                                                                const vx_vec3& body_centre)
{
    // Emptied before the early return, so an exhaust that has gone cold does not keep its last
    // hits.
    wash_hits.clear_keeping_storage();
    // Written as a negated test so that a NaN temperature also counts as cold.
    if (wash_ghost == nullptr || !(temp_out > 0.001f))
        return;
    scene.set_transform_ghost(wash_ghost, wash_transform(body_transform, body_centre));
    const float cut = jet_finite_or_zero(input_f32.value);
    // The first number input weakens the wash, but never below a tenth: with wash_strength 50, an
    // input of 0 gives 50, 0.75 gives 12.5 and 1 gives 5.
    const float strength = std::clamp(1.0f - cut, 0.1f, 1.0f) * wash_strength;
    m_contacts.clear_keeping_storage();
    wash_ghost->get_contacts(m_contacts);
    for (const vx_physics_contact& contact : m_contacts)
    {
        // The loop goes on past the limit just to count: 70 contacts give 64 hits and add 6 to
        // dropped_wash_hits.
        if (wash_hits.size() >= wash_hit_limit)
        {
            ++dropped_wash_hits;
            continue;
        }
        void* record = contact.other != nullptr ? contact.other->user_data.load() : nullptr;
        wash_hits.push_back({contact.point, contact.normal, record, contact.other, strength});
    }
}
