/*
 * Runs a sonar one tick at a time: simulate_tick checks damage, power and submersion, then
 * collects what is heard, merges it, picks the visible contacts, works out steering and writes
 * both composite outputs. Ping echoes are gathered once, on the rising edge of the ping input,
 * into a distance-sorted list that a cursor walks as the front moves outward. The steps share
 * m_heard, which arrive and listen fill, merge rewrites and list reads, so their order matters. A
 * tick that ends early for want of power or water clears the contacts and still publishes, so old
 * values do not stay on the outputs.
 */
#include "vehicle/components/c_scene_vehicle_component_sonar.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/sensor_contacts.h"
#include "vehicle/components/vehicle_noise_sink.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

namespace
{

constexpr std::int32_t sonar_ray_group = 127;
constexpr std::int32_t sonar_ray_mask = 255;
// Multiplied by the range, this is what an active sonar draws in a tick: a range of 20000 gives
// 20000 * 0.0000001 = 0.002.
constexpr float sonar_standby_draw_scale = 0.01f / 100000.0f;
// Contacts at or below this strength are never listed.
constexpr float sonar_least_listed = 0.01f;
// Steering follows a contact within this many turns of straight ahead on both angles.
constexpr float sonar_tracked_angle = 0.5235988f;

// A cap hit: counted, and written through the rate-limited log at most once in 10 s, so that a
// sonar over its cap every tick builds no line (and allocates nothing) in between.
void sonar_cap_hit(const char* topic, const char* what, std::uint64_t dropped)
{
    rate_limited_log& log = console_rate_limited_log();
    // The counters are static and so shared by all sonars: a line reports their drops together,
    // not those of one component.
    struct topic_count
    {
        std::chrono::steady_clock::time_point next{};
        std::uint64_t dropped = 0;
    };
    static topic_count echoes;
    static topic_count contacts;
    // Any topic other than sonar_echoes lands in the contacts counter, so a third topic needs a
    // counter of its own, or it would share both the count and the waiting time.
    topic_count& count = std::string_view(topic) == "sonar_echoes" ? echoes : contacts;
    // Added before the time check, so drops in the silent stretch are kept: if three calls drop 20
    // each and the first is logged, 40 are carried into the next line's number.
    count.dropped += dropped;
    const auto now = std::chrono::steady_clock::now();
    if (now < count.next)
        return;
    count.next = now + std::chrono::seconds(10);
    log.write(topic, std::string("sonar: ") + what + ", " + std::to_string(count.dropped) + " dropped");
    count.dropped = 0;
}

vx_vec3d sonar_unit_or_zero(const vx_vec3d& v)
{
    const double length = v.length();
    // The negated comparison catches a NaN length as well as zero, so the division below has a
    // finite, positive divisor. (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
    if (!(length > 0.0) || !std::isfinite(length))
        return {};
    return {v.x / length, v.y / length, v.z / length};
}

// Whether a distance whose square is `squared` is above 1 m, as the rounded square root compares;
// the root is taken only near 1.
bool sonar_beyond_a_metre(double squared)
{
    if (squared > 1.0000001)
        return true;
    // A NaN square ends here as not beyond, because comparisons with NaN are false.
    if (!(squared > 1.0))
        return false;
    return std::sqrt(squared) > 1.0;
}

// A contact hides behind anything not a vehicle's, a character's or another owner's object.
bool sonar_hides_contact(const vx_physics_scene_object* object, const void*)
{
    return object == nullptr || sensor_owner_kind(*object) == 0;
}

// Appends an echo for each object of one registry list that reflects, is not a body of the sonar's
// own vehicle and lies within range. It is a template because the lists differ in type. Strength
// falls with distance, not with its square: with k = 2, a signature of 1 gives 0.02 at 100 m and
// 0.005 at 400 m, the latter too weak to be listed by itself.
template <typename List>
void sonar_gather_echo_list(const List& objects, std::uint32_t own_vehicle, const vx_vec3d& origin,
                            double range, double k, std::vector<sonar_echo>& out)
{
    for (std::uint32_t i = 0; i < objects.size(); ++i)
    {
        const vx_physics_scene_object& object = *objects.at(i);
        if (!(object.radar_signature > 0.0f))
            continue;
        // Without this test the sonar would get echoes from the bodies of the vehicle it is
        // mounted on.
        if (sensor_owner_kind(object) == sensor_owner_vehicle_body &&
            sensor_owner_vehicle_id(object) == own_vehicle)
            continue;
        if (sensor_seated_character(object))
            continue;
        const vx_vec3d position = object.get_transform().translation();
        const double distance = (position - origin).length();
        // Drops an object exactly at the origin before its distance divides the strength below; a
        // NaN distance fails here too.
        if (!(distance > 0.0) || !(distance <= range))
            continue;
        const double strength = k * object.radar_signature / distance;
        if (std::isfinite(strength))
            out.push_back({&object, position, static_cast<float>(distance), static_cast<float>(strength)});
    }
}

} // namespace

c_scene_vehicle_component_sonar::c_scene_vehicle_component_sonar()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_sonar::get_type() const
{
    return e_vehicle_component_type::sonar;
}

// Without a definition the range is 20000. A NaN, infinite or negative range becomes 0, which
// leaves the sonar working but deaf: no object lies within range, and reflector and noise
// strengths are multiplied by 0.
float c_scene_vehicle_component_sonar::definition_range() const
{
    const float range = definition != nullptr ? definition->radar_range : 20000.0f;
    return std::isfinite(range) && range > 0.0f ? range : 0.0f;
}

// Node indices count separately for each mode and type, which is why the electric, on/off and
// contact nodes are all number 0. Without a definition every node is set to null.
void c_scene_vehicle_component_sonar::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    electric.node = find(0, mode::input, type::electric);
    on_off_input.node = find(0, mode::input, type::on_off);
    ping_input.node = find(1, mode::input, type::on_off);
    contact_output.node = find(0, mode::output, type::composite);
    steering_output.node = find(1, mode::output, type::composite);
    // The jitter's seed comes from the voxel position, so the same sonar in the same place starts
    // the same sequence. The casts to unsigned let negative coordinates and large products wrap in
    // a defined way.
    m_random = 0x68E31DA4u ^ (static_cast<std::uint32_t>(voxel_position.x) * 73856093u) ^
               (static_cast<std::uint32_t>(voxel_position.y) * 19349663u) ^
               (static_cast<std::uint32_t>(voxel_position.z) * 83492791u);
}

// Clearing first lets this run again without listing a port twice. The lists hold addresses of
// this object's members, so it must not move while they are in use.
void c_scene_vehicle_component_sonar::register_ports()
{
    slot_lists.clear();
    slot_lists.logic.push_back(&on_off_input);
    slot_lists.logic.push_back(&ping_input);
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
    slot_lists.logic.push_back(&contact_output);
    slot_lists.logic.push_back(&steering_output);
}

void c_scene_vehicle_component_sonar::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.pre_tick.push_back(this);
    lists.simulate.push_back(this);
}

void c_scene_vehicle_component_sonar::reset_runtime()
{
    ticks_since_ping = 0;
    // The cursor is an index into m_echoes, so the two are reset together, here and in ping.
    m_echoes.clear();
    m_echo_cursor = 0;
    has_previous = false;
    ping_state = false;
}

void c_scene_vehicle_component_sonar::serialise(std::uint32_t flags, vx_archive& archive,
                                                vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Without bit 4 only the base's part of the record is handled and the ports are left
    // untouched.
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_on_off", on_off_input);
    serialise_child_logic_slot(archive, context, element, "input_on_off_2", ping_input);
    serialise_child_electric_slot(archive, element, "input_electric", electric);
    serialise_child_composite_or_video_slot(archive, context, element, "output_composite", contact_output);
    serialise_child_composite_or_video_slot(archive, context, element, "output_composite_2", steering_output);
}

void c_scene_vehicle_component_sonar::on_connection_changed(const vx_vec3i& node_position,
                                                            std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    // The ping input is left out here and in has_error: a sonar without a ping wire can still
    // listen, so that is not reported as an error.
    component_mark_logic_links(*this, {&on_off_input}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_sonar::has_error() const
{
    return component_port_unwired(electric) || component_port_unwired(on_off_input);
}

vx_string c_scene_vehicle_component_sonar::format_value(float /*argument*/, std::int32_t detail,
                                                        const vehicle_game_settings& settings) const
{
    if (has_custom_name())
        return get_display_name();
    if (detail < 2)
        return {};
    vx_string text = get_display_name();
    text.append(get_info_lines(settings));
    return text;
}

vx_string c_scene_vehicle_component_sonar::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(on_off_input), "Missing On/Off")
        .text();
}

// Places the component's orientation and offset in the body's frame, then applies the body's
// transform, so the result is in world space. Without a body the local placement is returned as it
// is. simulate_tick reads the sonar's right, up and forward axes from columns 0, 1 and 2.
vx_mat4d c_scene_vehicle_component_sonar::mount_transform(const c_vehicle_tick_context& context) const
{
    vx_mat4d local;
    local.set_rotation(orientation.to_mat3());
    local.set_translation(vx_vec3d_from_vec3(tick_context_body_offset(context, voxel_position)));
    if (context.body_object == nullptr)
        return local;
    return vx_mat4d::product(context.body_object->get_transform(), local);
}

void c_scene_vehicle_component_sonar::emit_point(c_vehicle_tick_context& context)
{
    if (ping_state && context.noise_sources != nullptr)
        context.noise_sources->add_noise(tick_context_world_position(context, voxel_position), ping_radius);
}

// A linear congruential step whose unsigned overflow is part of the method. Bits 16 to 30 are
// used, giving 0 to 32767 and so a result from 0 to 1 with both ends possible.
float c_scene_vehicle_component_sonar::next_random()
{
    m_random = m_random * 214013u + 2531011u;
    return static_cast<float>((m_random >> 16) & 0x7FFFu) / 32767.0f;
}

// Forgets contacts and steering but leaves the echoes and ping_state alone, so a ping under way
// goes on. With has_previous false, the next tracked contact starts with zero steering instead of
// a jump from an old direction.
void c_scene_vehicle_component_sonar::go_quiet()
{
    contacts.clear_keeping_storage();
    contact_positions.clear_keeping_storage();
    azimuth_steering = 0.0f;
    elevation_steering = 0.0f;
    previous_direction = {};
    has_previous = false;
}

void c_scene_vehicle_component_sonar::simulate_tick(c_vehicle_tick_context& context)
{
    // Counted before the activity check, so the front keeps moving while the sonar is off.
    // Stopping at the maximum avoids a wrap to 0, which would start the front again from the
    // sonar.
    if (ticks_since_ping < UINT32_MAX)
        ticks_since_ping += 1;
    // An undamaged sonar with at least half its electric supply and its switch on is active;
    // losing any one of these silences it in the same tick.
    const bool active =
        damage == 0 && electric.supply_factor(context.settings, false) >= 0.5f && on_off_input.value;
    if (!active)
    {
        go_quiet();
        publish();
        return;
    }
    electric.draw_power(context.settings, definition_range() * sonar_standby_draw_scale);
    const vx_mat4d mount = mount_transform(context);
    const frame axes{mount.translation(), sonar_unit_or_zero(mount.column3(0)),
                     sonar_unit_or_zero(mount.column3(1)), sonar_unit_or_zero(mount.column3(2))};
    const double surface = ocean_get_surface(context.ocean, axes.origin).point.y;
    // Goes from 0 at 0.25 m above the surface to 1 at 0.25 m below it. An origin level with the
    // surface gives 2 * 0.25 = 0.5, and one 0.2 m above it gives 0.1, the least that still works.
    const double submersion = std::clamp(2.0 * (0.25 - (axes.origin.y - surface)), 0.0, 1.0);
    // Edges are seen only while the sonar is active, so a ping input already on when power returns
    // counts as a rising edge if ping_state was off.
    if (ping_input.value != ping_state)
    {
        ping_state = ping_input.value;
        if (ping_state)
        {
            ticks_since_ping = 0;
            // A rising edge too far out of the water is used up without a ping: ping_state is
            // already true, so going under later sends nothing until the input drops and rises
            // again.
            if (submersion >= 0.1)
                ping(context, axes.origin);
        }
    }
    if (submersion < 0.1)
    {
        go_quiet();
        publish();
        return;
    }
    if (m_heard.capacity() < max_merged)
    {
        // Room for the merge's cap once, so that no later tick allocates.
        m_heard.reserve(max_merged);
        m_merge.reserve(max_merged);
    }
    m_heard.clear();
    m_dropped = 0;
    // Echoes arrive whatever the ping input now reads, so a short pulse is enough to get the whole
    // return.
    arrive(axes.origin);
    if (!ping_state)
        listen(context, axes.origin);
    if (m_dropped != 0)
        sonar_cap_hit("sonar_contacts", "more than 256 contacts in one tick", m_dropped);
    merge(axes.origin);
    list(context, axes);
    steer(axes);
    publish();
}

// Takes a snapshot: each echo keeps the position and distance its source had at this moment, even
// if the source moves before the front reaches it. A new ping discards what was left of the one
// before.
void c_scene_vehicle_component_sonar::ping(c_vehicle_tick_context& context, const vx_vec3d& origin)
{
    m_echoes.clear();
    m_echo_cursor = 0;
    const double range = definition_range();
    // At the default range of 20000 this is 2, so a longer range makes echoes stronger as well as
    // reaching further.
    const double k = range / 10000.0;
    if (context.physics_scene != nullptr)
    {
        const vx_physics_registry& lists = context.physics_scene->registry();
        const std::uint32_t own = context.vehicle_id;
        sonar_gather_echo_list(lists.list<e_physics_list::boxes>(), own, origin, range, k, m_echoes);
        sonar_gather_echo_list(lists.list<e_physics_list::capsules>(), own, origin, range, k, m_echoes);
        sonar_gather_echo_list(lists.list<e_physics_list::compound_shapes>(), own, origin, range, k,
                               m_echoes);
        sonar_gather_echo_list(lists.list<e_physics_list::convex_meshes>(), own, origin, range, k, m_echoes);
        sonar_gather_echo_list(lists.list<e_physics_list::cylinders>(), own, origin, range, k, m_echoes);
        sonar_gather_echo_list(lists.list<e_physics_list::spheres>(), own, origin, range, k, m_echoes);
    }
    if (context.world_layers != nullptr)
    {
        for (const vehicle_radar_point& reflector : context.world_layers->sensor_reflectors())
        {
            // A distance of 0 gives an infinite or NaN strength here, which the test below
            // refuses. Reflectors must be more than 10 m away and, unlike objects, have no upper
            // limit; one at 1000 m arrives in tick 81, as 1000 / 12.333333 is about 81.08.
            const double distance = (reflector.position - origin).length();
            const double strength = k * reflector.size / distance;
            if (distance > 10.0 && std::isfinite(strength))
                add_echo(nullptr, reflector.position, distance, strength);
        }
    }
    if (m_echoes.size() > max_echoes)
    {
        sonar_cap_hit("sonar_echoes", "more than 4096 echoes of one ping, the strongest kept",
                      m_echoes.size() - max_echoes);
        // Only splits the list so that the strongest max_echoes come first, in no particular
        // order, which is cheaper than a full sort when most may be thrown away.
        std::nth_element(m_echoes.begin(), m_echoes.begin() + max_echoes, m_echoes.end(),
                         [](const sonar_echo& a, const sonar_echo& b) { return a.strength > b.strength; });
        m_echoes.resize(max_echoes);
    }
    // The cursor in arrive stops at the first echo beyond the front, so an unsorted list would
    // hold back nearer ones behind a far one.
    std::sort(m_echoes.begin(), m_echoes.end(),
              [](const sonar_echo& a, const sonar_echo& b) { return a.distance < b.distance; });
}

void c_scene_vehicle_component_sonar::add_echo(const vx_physics_scene_object* object,
                                               const vx_vec3d& position, double distance, double strength)
{
    m_echoes.push_back({object, position, static_cast<float>(distance), static_cast<float>(strength)});
}

void c_scene_vehicle_component_sonar::add_heard(const vx_physics_scene_object* object,
                                                const vx_vec3d& position, float distance, float strength)
{
    // When full, the newcomer is counted and dropped, however strong. As arrive runs before
    // listen, echoes get their places ahead of noise.
    if (m_heard.size() >= max_merged)
    {
        ++m_dropped;
        return;
    }
    sonar_contact contact;
    contact.object = object;
    contact.position = position;
    contact.distance = distance;
    contact.strength = strength;
    // The contact's place in this tick's order of hearing, from 0.
    contact.order = static_cast<std::uint32_t>(m_heard.size());
    m_heard.push_back(contact);
}

void c_scene_vehicle_component_sonar::arrive(const vx_vec3d&)
{
    // The front covers one half-open band a tick, so an echo on a boundary is heard once. At 3
    // ticks the band is 37 m to just under 49.34 m, and an echo at 40 m is heard.
    const double near = static_cast<double>(ticks_since_ping) * front_step;
    const double far = (static_cast<double>(ticks_since_ping) + 1.0) * front_step;
    // Passes over echoes whose band went by while the sonar was off or out of the water; they are
    // lost, not delivered late.
    while (m_echo_cursor < m_echoes.size() && m_echoes[m_echo_cursor].distance < near)
        ++m_echo_cursor;
    while (m_echo_cursor < m_echoes.size() && m_echoes[m_echo_cursor].distance < far)
    {
        const sonar_echo& echo = m_echoes[m_echo_cursor++];
        add_heard(echo.object, echo.position, echo.distance, echo.strength);
    }
}

void c_scene_vehicle_component_sonar::listen(c_vehicle_tick_context& context, const vx_vec3d& origin)
{
    if (context.world_layers == nullptr)
        return;
    // A range of 20000 gives 0.4, so a noise of strength 10 at 100 m is heard at 10 * 0.4 / 100 =
    // 0.04.
    const double scale = static_cast<double>(definition_range()) * 0.00002;
    const vx_ring_array<vehicle_sonar_noise>& noise = context.world_layers->sensor_sonar_noise();
    std::uint32_t i = 0;
    // Stops when m_heard is full, so add_heard does not count a drop here and the loop below can
    // count the rest without a square root for most points.
    for (; i < noise.size() && m_heard.size() < max_merged; ++i)
    {
        const vehicle_sonar_noise& point = noise.at(i);
        const double distance = (point.position - origin).length();
        const double strength = point.strength * scale / distance;
        if (distance > 1.0 && std::isfinite(strength))
            add_heard(nullptr, point.position, static_cast<float>(distance), static_cast<float>(strength));
    }
    // Past the merge's cap a point is only counted, on the same test.
    for (; i < noise.size(); ++i)
    {
        const vehicle_sonar_noise& point = noise.at(i);
        if (sonar_beyond_a_metre((point.position - origin).length_squared()) &&
            std::isfinite(point.strength * scale))
            ++m_dropped;
    }
}

void c_scene_vehicle_component_sonar::merge(const vx_vec3d& origin)
{
    for (sonar_contact& contact : m_heard)
    {
        // An object is out of the water when even the lowest point of its box is above y = 0; a
        // bare point is judged by its height less its depth allowance. Zero strength keeps such a
        // contact from being listed by itself, without erasing from m_heard.
        if (contact.object != nullptr ? sensor_world_box(*contact.object).min.y > 0.0
                                      : contact.position.y - contact.depth_allowance > 0.0)
            contact.strength = 0.0f;
        const vx_vec3d d = sonar_unit_or_zero(contact.position - origin);
        contact.direction = {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
    }
    m_listable = m_merge.run(m_heard, sonar_least_listed);
}

void c_scene_vehicle_component_sonar::list(c_vehicle_tick_context& context, const frame& axes)
{
    contacts.clear_keeping_storage();
    contact_positions.clear_keeping_storage();
    last_tick_rays = 0;
    for (std::size_t i = 0; i < m_listable; ++i)
    {
        sonar_contact& contact = m_heard[i];
        // Both limits end the walk, so contacts further back are not considered this tick, even if
        // they would be visible.
        if (contacts.size() >= max_contacts || last_tick_rays >= max_rays)
            break;
        if (!(contact.strength > sonar_least_listed))
            continue;
        // Counted before the result is known, so hidden contacts use up the ray budget too.
        ++last_tick_rays;
        if (context.physics_scene != nullptr &&
            context.physics_scene->ray_cast_any({axes.origin, contact.position}, sonar_ray_group,
                                                sonar_ray_mask, &sonar_hides_contact, nullptr))
            continue;
        const vx_vec3d d{contact.direction.x, contact.direction.y, contact.direction.z};
        // Measured again from the present origin, because an echo's distance dates from the ping
        // and the sonar may have moved since.
        const double distance = (contact.position - axes.origin).length();
        contact.distance = std::isfinite(distance) ? static_cast<float>(distance) : 0.0f;
        contact.azimuth = sensor_azimuth(d, axes.right, axes.forward);
        contact.elevation = sensor_elevation(d, axes.up);
        contacts.push_back(contact);
        if (keep_debug_lists)
            contact_positions.push_back(contact.position);
    }
}

// Turns the change in the tracked contact's bearing since the last tick into two commands from -1
// to 1. The first tick with a contact gives 0, as there is no earlier direction to compare.
void c_scene_vehicle_component_sonar::steer(const frame& axes)
{
    const float previous_az = stored_azimuth_change;
    const float previous_el = stored_elevation_change;
    azimuth_steering = 0.0f;
    elevation_steering = 0.0f;
    stored_azimuth_change = 0.0f;
    stored_elevation_change = 0.0f;
    const sonar_contact* tracked = nullptr;
    // There is no early exit, so when several contacts are near straight ahead the last of them in
    // the list is tracked.
    for (const sonar_contact& contact : contacts)
    {
        if (std::fabs(contact.azimuth) < sonar_tracked_angle &&
            std::fabs(contact.elevation) < sonar_tracked_angle)
            tracked = &contact;
    }
    if (tracked == nullptr)
    {
        previous_direction = {};
        has_previous = false;
        return;
    }
    if (has_previous)
    {
        const vx_vec3d now{tracked->direction.x, tracked->direction.y, tracked->direction.z};
        const vx_vec3d before{previous_direction.x, previous_direction.y, previous_direction.z};
        // The earlier direction is measured against the present axes, so turning the vehicle does
        // not by itself count as movement of the contact.
        const float daz = tracked->azimuth - sensor_azimuth(before, axes.right, axes.forward);
        const float del = sensor_elevation(now, axes.up) - sensor_elevation(before, axes.up);
        // The change times 10000, less 1000 times how much that change itself grew since the last
        // tick. A change of 0.00005 after none gives 0.5 - 0.05 = 0.45; if it stays the same, the
        // next tick gives 0.5.
        azimuth_steering =
            std::clamp(finite_or_zero(daz * 10000.0f - (daz - previous_az) * 1000.0f), -1.0f, 1.0f);
        elevation_steering =
            std::clamp(finite_or_zero(del * 10000.0f - (del - previous_el) * 1000.0f), -1.0f, 1.0f);
        stored_azimuth_change = finite_or_zero(daz);
        stored_elevation_change = finite_or_zero(del);
    }
    previous_direction = tracked->direction;
    has_previous = true;
}

// Runs at the end of each path through simulate_tick. Clearing first removes contacts that are
// gone, since only the channels in use are written below.
void c_scene_vehicle_component_sonar::publish()
{
    contact_output.value.clear();
    for (std::uint32_t i = 0; i < contacts.size() && i < max_contacts; ++i)
    {
        const sonar_contact& contact = contacts.at(i);
        contact_output.value.set_bool(i, true);
        // Contact i takes channels 2i and 2i + 1, so the third one uses 4 and 5. Each angle gets
        // fresh jitter between -0.001 and 0.001; the stored contact stays exact.
        contact_output.value.channels[2 * i] = contact.azimuth + 0.002f * next_random() - 0.001f;
        contact_output.value.channels[2 * i + 1] = contact.elevation + 0.002f * next_random() - 0.001f;
    }
    steering_output.value.clear();
    steering_output.value.channels[0] = azimuth_steering;
    steering_output.value.channels[1] = elevation_steering;
}
