/*
 * Writes a vehicle's changing state and reads it back, as XML or as a checked run of bytes.
 * Reading and writing mostly share the same functions, so the order of calls is also the binary
 * layout, and a step moved in one direction moves in both. serialise_vehicle_state picks the path:
 * XML reading walks the elements it finds, while XML writing and both binary directions go through
 * serialise_content, and all of them reach bodies through serialise_body_state. A binary read
 * first compares its header with one built from the live vehicle, then takes a snapshot that can
 * be put back if the read ends in the wrong place.
 */
#include "vehicle/file/vehicle_state.h"
#include "vehicle/components/component_read_bounds.h"

#include "definitions/c_component_definition.h"
#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "engine/serialise/xml_library.h"
#include "engine/serialise/xml_text.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_read_corrections.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The seven network and island lists in state order.
enum e_state_list : std::uint32_t
{
    // These values index state_list_prefix and the header's list counts, and their order is the
    // order of the lists in the binary bytes. A new list needs a prefix and a case in both
    // list_size and serialise_item, and has to stand before state_list_count.
    state_list_fluid,
    state_list_torque,
    state_list_engine,
    state_list_coolant,
    state_list_ore,
    state_list_piston,
    state_list_rocket,
    state_list_count,
};

// Indexed by e_state_list, so the order must match the enum. No prefix here is the start of
// another, so an element name can match at most one list.
constexpr const char* state_list_prefix[state_list_count] = {
    "f_island_", "t_island_", "e_island_", "m_island_", "c_island_", "p_island_", "r_island_"};

// A saved store holds no negative amount and, in sum, no more than the capacity its parts give it
// now: the lower types keep theirs first.
void clamp_ore_amounts(c_vehicle_ore_island& island)
{
    // With capacity 100, read amounts of 70, 50 and 20 become 70, 30 and 0: room falls from 100 to
    // 30 to 0. A negative amount becomes 0 and uses no room.
    std::int64_t room = island.capacity;
    for (std::int32_t& amount : island.amounts)
    {
        amount = static_cast<std::int32_t>(std::clamp<std::int64_t>(amount, 0, room));
        room -= amount;
    }
}

std::uint32_t list_size(const c_vehicle_record& vehicle, std::uint32_t list)
{
    // The cases must pair with those of serialise_item, which uses indexes below the size returned
    // here. The rocket list is the default, so every path returns a value.
    switch (list)
    {
    case state_list_fluid:
        return vehicle.networks.fluid_networks.size();
    case state_list_torque:
        return vehicle.networks.torque_networks.size();
    case state_list_engine:
        return vehicle.engine_islands.size();
    case state_list_coolant:
        return vehicle.coolant_islands.size();
    case state_list_ore:
        return vehicle.ore_islands.size();
    case state_list_piston:
        return vehicle.piston_islands.size();
    default:
        return vehicle.rocket_fuel_islands.size();
    }
}

std::uint32_t compartment_count(const c_scene_vehicle_body& body)
{
    return body.compartments.compartments.size();
}

void finite_or_zero(vx_archive& archive, float& value)
{
    // Acts on reads alone; a value being written is left as it is in memory.
    if (!archive.is_writing() && !std::isfinite(value))
    {
        value = 0.0f;
    }
}

void serialise_finite(vx_archive& archive, vx_xml_node* node, const char* name, float& value)
{
    archive.serialise_float(node, name, value, 0.0f);
    finite_or_zero(archive, value);
}

// One network or island's content.
void serialise_item(vx_archive& archive, vx_xml_node* node, c_vehicle_record& vehicle, std::uint32_t list,
                    std::uint32_t index)
{
    // The calls within a case fix the byte order of that list's items in the binary form, where no
    // names are stored. Swapping two of them makes existing bytes read into the wrong fields.
    switch (list)
    {
    case state_list_fluid:
        archive.serialise_child(node, "volume", vehicle.networks.fluid_networks.at(index)->contents);
        return;
    case state_list_torque:
        vehicle.networks.torque_networks.at(index)->serialise(archive, node);
        return;
    case state_list_engine:
    {
        c_vehicle_engine_island& island = *vehicle.engine_islands.at(index);
        serialise_finite(archive, node, "rps", island.rps);
        archive.serialise_s32(node, "fire", island.fire, 0);
        serialise_finite(archive, node, "temp", island.temp);
        // The range checks run after serialise_finite, so they get 0 in place of a NaN or an
        // infinity. On writing they are skipped and the island is not changed.
        if (!archive.is_writing())
        {
            island.rps = read_shaft_speed("rps", island.rps);
            island.temp = read_temperature("temp", island.temp, 0.0f);
        }
        return;
    }
    case state_list_coolant:
    {
        c_vehicle_coolant_island& island = *vehicle.coolant_islands.at(index);
        serialise_finite(archive, node, "temp", island.temp);
        // The temperature is bounded before the coolant contents are read, because those follow it
        // in the bytes.
        if (!archive.is_writing())
        {
            island.temp = read_temperature("temp", island.temp, 0.0f);
        }
        archive.serialise_child(node, "coolant", island.coolant);
        return;
    }
    case state_list_ore:
    {
        c_vehicle_ore_island& island = *vehicle.ore_islands.at(index);
        // The number of amounts comes from the island and not from the input, and k pairs each
        // amount with its name.
        for (std::uint32_t k = 0; k < island.amounts.size(); ++k)
        {
            archive.serialise_s32(node, ore_island_amount_names[k], island.amounts[k], 0);
        }
        // The clamp waits until all amounts are read, because the room left for one depends on
        // those before it.
        if (!archive.is_writing())
        {
            clamp_ore_amounts(island);
        }
        return;
    }
    case state_list_piston:
    {
        c_vehicle_piston_island& island = *vehicle.piston_islands.at(index);
        serialise_finite(archive, node, "cam_rotation", island.cam_rotation);
        serialise_finite(archive, node, "rotations_per_second", island.rotations_per_second);
        serialise_finite(archive, node, "force", island.force);
        return;
    }
    default:
    {
        c_vehicle_rocket_fuel_island& island = *vehicle.rocket_fuel_islands.at(index);
        serialise_finite(archive, node, "fuel_factor", island.fuel_factor);
        // The capacity the island was built with bounds what a state may hold.
        const std::uint32_t built = island.fuel_capacity;
        // This read overwrites fuel_capacity, which is why the built value is copied first.
        archive.serialise_u32(node, "fuel_capacity", island.fuel_capacity, 0);
        archive.serialise_u32(node, "fuel_burned", island.fuel_burned, 0);
        // More burned than held would read as endless fuel.
        if (!archive.is_writing())
        {
            // A built capacity of 0 sets no upper bound, and the read capacity is then kept. The
            // capacity is settled before fuel_burned, whose upper limit is the capacity just
            // accepted and not the one the island was built with.
            if (built != 0)
            {
                island.fuel_capacity = read_bounded("fuel_capacity", island.fuel_capacity, 0u, built);
            }
            island.fuel_burned = read_bounded("fuel_burned", island.fuel_burned, 0u, island.fuel_capacity);
        }
        return;
    }
    }
}

// Physics state through the scene's commands, or into the object's cached state without one.
struct physics_state_target
{
    // Borrowed from the serialise context, and may be null.
    vx_physics_scene* scene;

    void set_transform(vx_physics_scene_object* object, const vx_mat4d& transform)
    {
        // The cast to void gives the assignment the same type as the scene call, which the
        // conditional operator needs when one side is void.
        scene != nullptr ? scene->set_transform(object, transform) : void(object->transform = transform);
    }
    void set_linear_velocity(vx_physics_scene_object* object, const vx_vec3& velocity)
    {
        scene != nullptr ? scene->set_linear_velocity(object, velocity)
                         : void(object->linear_velocity = velocity);
    }
    void set_angular_velocity(vx_physics_scene_object* object, const vx_vec3& velocity)
    {
        scene != nullptr ? scene->set_angular_velocity(object, velocity)
                         : void(object->angular_velocity = velocity);
    }
};

// The physics state as it is written: the object's, or, when that is not finite, the body's last
// finite transform at rest, so that a save never holds a value that is not a number.
struct written_physics_state
{
    // Takes the place of the physics object in serialise_object_state, so the live object can be
    // written from a corrected copy.
    vx_mat4d transform;
    vx_vec3 linear_velocity;
    vx_vec3 angular_velocity;
};

// Used for writing only, where there is nothing to set. The empty setters are there to satisfy the
// target parameter that serialise_object_state shares with reading.
struct written_physics_target
{
    void set_transform(written_physics_state*, const vx_mat4d&) {}
    void set_linear_velocity(written_physics_state*, const vx_vec3&) {}
    void set_angular_velocity(written_physics_state*, const vx_vec3&) {}
};

void write_finite_physics_state(vx_archive& archive, vx_xml_node* node, const c_scene_vehicle_body& body)
{
    // The body must have a physics object; serialise_body_state tests for it before calling.
    const vx_physics_scene_object& object = *body.physics_object;
    written_physics_state state{object.transform, object.linear_velocity, object.angular_velocity};
    if (!physics_state_is_finite(state.transform, state.linear_velocity, state.angular_velocity) &&
        body.has_last_finite_transform)
    {
        // Replaces all three values together, even if just one was not finite, so that a fallback
        // position is not paired with the velocities of the bad state.
        state = {body.last_finite_transform, vx_vec3(), vx_vec3()};
    }
    written_physics_target target;
    serialise_object_state(target, archive, node, "physics", state);
}

// "<prefix><decimal>" with a plain decimal (no sign, no leading zero); false otherwise.
bool parse_index(std::string_view name, std::string_view prefix, std::uint32_t& index)
{
    // A name no longer than its prefix is refused here, so digits holds at least one character
    // below.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
    {
        return false;
    }
    const std::string_view digits = name.substr(prefix.size());
    // "c_0" and "c_10" pass but "c_07" does not, which leaves one spelling per index.
    if (digits.size() > 1 && digits.front() == '0')
    {
        return false;
    }
    // from_chars reports a number too large for 32 bits as an error, and stops at the first
    // character that is not a digit. For "c_12x" it stops before the end and the name is refused,
    // yet index already holds 12, so callers must use index only after a true result.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    return error == std::errc() && end == digits.data() + digits.size();
}

std::string_view name_of(const vx_xml_node* node)
{
    // A view into the node's own name, valid only as long as the XML document's text.
    return {node->name(), node->name_size()};
}

std::string indexed_name(const char* prefix, std::uint32_t index)
{
    return std::string(prefix) + std::to_string(index);
}

// A read fill stays within 0..1; a compartment without volume holds none.
float readable_fill(const c_vehicle_compartment& compartment)
{
    // The finite test is needed because std::clamp would pass a NaN through. A read fill of 1.5
    // becomes 1, and -0.2 becomes 0.
    const bool holds = std::isfinite(compartment.fill) && compartment.volume > 0.0f;
    return holds ? std::clamp(compartment.fill, 0.0f, 1.0f) : 0.0f;
}

// The first "compartment_<i>" text (attribute, else element), "volume_<i>" and "c_<i>" element of
// a body's XML state, by index; indexes the body lacks are not kept.
struct body_state_keys
{
    // Views, not copies: the XML document has to outlive this struct.
    std::vector<std::string_view> fills;
    // Kept apart from fills so that a key with empty text still counts as present.
    std::vector<bool> has_fill;
    std::vector<vx_xml_node*> volumes;
    std::vector<vx_xml_node*> components;
};

body_state_keys collect_body_state_keys(vx_xml_node* node, std::uint32_t compartments,
                                        std::uint32_t components)
{
    // The lists get their full size before the null test, so a caller may look up any index of the
    // body even when there was no element to scan.
    body_state_keys keys;
    keys.fills.assign(compartments, {});
    keys.has_fill.assign(compartments, false);
    keys.volumes.assign(compartments, nullptr);
    keys.components.assign(components, nullptr);
    if (node == nullptr)
    {
        return keys;
    }
    std::uint32_t index = 0;
    // Attributes are scanned before child elements, so when both give the same compartment the
    // attribute wins.
    for (vx_xml_attribute* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string_view name(attribute->name(), attribute->name_size());
        // parse_index has to come first, since it sets the index that the other two tests use. The
        // last test keeps the first of two equal names.
        if (parse_index(name, "compartment_", index) && index < compartments && !keys.has_fill[index])
        {
            keys.has_fill[index] = true;
            keys.fills[index] = vx_xml_document::value_of(attribute);
        }
    }
    // An element stands in for a missing attribute, as for every number the archive reads.
    for (vx_xml_node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Text and comment nodes are also children in the tree and are passed over.
        if (child->type() != rapidxml::node_element)
        {
            continue;
        }
        const std::string_view name = name_of(child);
        // "compartment_3" does not start with "c_", so the order of these three tests does not
        // change which one matches.
        if (parse_index(name, "c_", index))
        {
            if (index < components && keys.components[index] == nullptr)
            {
                keys.components[index] = child;
            }
        }
        else if (parse_index(name, "volume_", index))
        {
            if (index < compartments && keys.volumes[index] == nullptr)
            {
                keys.volumes[index] = child;
            }
        }
        else if (parse_index(name, "compartment_", index) && index < compartments && !keys.has_fill[index])
        {
            keys.has_fill[index] = true;
            keys.fills[index] = vx_xml_document::value_of(child);
        }
    }
    return keys;
}

void read_compartment_state(vx_archive& archive, const body_state_keys& keys, std::uint32_t index,
                            c_vehicle_compartment& compartment)
{
    // A missing fill key sets the compartment to 0 and does not keep its present fill.
    compartment.fill = keys.has_fill[index] ? static_cast<float>(xml_parse_double(keys.fills[index])) : 0.0f;
    compartment.fill = readable_fill(compartment);
    // A missing volume element, unlike a missing fill, leaves the present contents alone.
    if (vx_xml_node* element = keys.volumes[index])
    {
        compartment.contents.serialise(archive, element);
    }
}

// A transform of the state; a read one that is not finite or not invertible is not taken (the
// last good one stays).
void serialise_usable_transform(vx_archive& archive, vx_xml_node* node, const char* name, vx_mat4d& transform)
{
    // Writing: a transform that is not finite goes out as the identity (never a NaN).
    vx_mat4d read = archive.is_writing() && !transform_is_finite(transform) ? vx_mat4d() : transform;
    // The archive works on a copy, so a write does not alter the live transform and a read cannot
    // damage it before the check below.
    archive.serialise_mat4d(node, name, read, vx_mat4d());
    if (!archive.is_writing() && transform_is_usable(read))
    {
        transform = read;
    }
}

// The same rules as the overload above, for the other matrix type. A change to one belongs in
// both.
void serialise_usable_transform(vx_archive& archive, vx_xml_node* node, const char* name, vx_mat4& transform)
{
    vx_mat4 read = archive.is_writing() && !transform_is_finite(transform) ? vx_mat4() : transform;
    archive.serialise_mat4(node, name, read, vx_mat4());
    if (!archive.is_writing() && transform_is_usable(read))
    {
        transform = read;
    }
}

void log_line(rate_limited_log* log, const std::string& line)
{
    // Callers may pass a null log, in which case the line is dropped.
    if (log != nullptr)
    {
        log->write("vehicle_state", line);
    }
}

// The fire reader's lines through the state's rate-limited log.
class fire_state_log final : public vx_log_output
{
public:
    explicit fire_state_log(rate_limited_log* log) : m_log(log) {}
    void write(const char* text) override
    {
        std::string_view line(text);
        // Strips all trailing newlines, so "dropped\n\n" is logged as "dropped". Newlines inside
        // the text stay.
        while (!line.empty() && line.back() == '\n')
        {
            line.remove_suffix(1);
        }
        if (m_log != nullptr)
        {
            m_log->write("vehicle_state", line);
        }
    }
    [[nodiscard]] const char* name() const override { return "vehicle_state"; }

private:
    // Not owned; the log must outlive this adapter, which lives only for one fire read.
    rate_limited_log* m_log;
};

// XML only: a burning body writes its fire maps (a body without fires writes none); reading takes
// them when the element holds any and leaves the body with one map per compartment.
void serialise_body_fires(c_scene_vehicle_body& body, vx_archive& archive, vx_xml_node* node,
                          rate_limited_log* log)
{
    // Returning here for both directions keeps the binary bytes in step, since neither side then
    // expects fire data.
    if (!archive.is_xml())
    {
        return;
    }
    const std::uint32_t compartments = compartment_count(body);
    if (archive.is_writing())
    {
        if (!body.fires.empty())
        {
            body.fires.serialise(archive, node, nullptr, body.unique_id, compartments);
        }
        return;
    }
    // Must come before the read: with neither element present, the fires the body has now are
    // kept.
    if (vx_xml_document::first_child(node, "outer_compartment_fires") == nullptr &&
        vx_xml_document::first_child(node, "compartment_fires") == nullptr)
    {
        return;
    }
    fire_state_log lines(log);
    body.fires.serialise(archive, node, &lines, body.unique_id, compartments);
    // Follows the read because the input, not the body, decides which maps were just filled in.
    body.fires.fit_compartment_maps(compartments);
}

// ---- binary header --------------------------------------------------------------------------

struct state_header
{
    std::uint32_t tag = vehicle_state_tag;
    std::uint32_t lists[state_list_count] = {};
    std::uint32_t body_count = 0;
    struct body_entry
    {
        // The counts decide how many items serialise_body_state runs through, so they must agree
        // before a byte of content is applied. The digest alone would not do, as it does not cover
        // compartments.
        std::uint32_t compartments = 0;
        std::uint32_t components = 0;
        // Presence of a physics object decides whether the body's bytes contain a physics run, so
        // a difference would shift what follows.
        std::uint8_t has_physics = 0;
    };
    std::vector<body_entry> bodies;
    std::uint32_t digest = 0;
    // Stays 0 in the header made by header_of. The writer fills it in once the content exists, and
    // check_header compares the stored length with the bytes left instead of with this field.
    std::uint32_t length = 0;
};

state_header header_of(const c_vehicle_record& vehicle)
{
    // Serves both directions: the writer sends this header, the reader uses it as the expected
    // one.
    state_header header;
    for (std::uint32_t list = 0; list < state_list_count; ++list)
    {
        header.lists[list] = list_size(vehicle, list);
    }
    header.body_count = vehicle.bodies.size();
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        header.bodies.push_back({compartment_count(*body), body->components.size(),
                                 static_cast<std::uint8_t>(body->physics_object != nullptr ? 1 : 0)});
    }
    header.digest = vehicle_layout_digest(vehicle);
    return header;
}

void write_header(vx_binary_stream& stream, state_header& header)
{
    // The order here must match the reads in check_header. Values go out one by one, so padding
    // inside body_entry does not reach the stream.
    stream.serialise_value(header.tag);
    for (std::uint32_t& count : header.lists)
    {
        stream.serialise_value(count);
    }
    stream.serialise_value(header.body_count);
    for (state_header::body_entry& body : header.bodies)
    {
        stream.serialise_value(body.compartments);
        stream.serialise_value(body.components);
        stream.serialise_value(body.has_physics);
    }
    stream.serialise_value(header.digest);
    stream.serialise_value(header.length);
}

// Reads the header against the vehicle's, stopping at the first difference; empty when it fits.
std::string check_header(vx_binary_stream& stream, const state_header& expected)
{
    const auto differs = [&](auto expected_value, const std::string& item) -> std::string
    {
        // Takes the type of the expected value, so has_physics is read as one byte and the counts
        // as 32 bits, just as write_header sent them.
        decltype(expected_value) value{};
        stream.serialise_value(value);
        // Tested before the comparison, so that input that is cut short is reported as such and
        // not as a differing value.
        if (stream.overrun())
        {
            return "input ends in the header at " + item;
        }
        if (value != expected_value)
        {
            return item + " is " + std::to_string(value) + ", the vehicle has " +
                   std::to_string(expected_value);
        }
        return {};
    };
    std::string difference = differs(expected.tag, "tag");
    // The loop ends as soon as difference is filled, so the message names the first mismatch and
    // later values do not replace it.
    for (std::uint32_t list = 0; difference.empty() && list < state_list_count; ++list)
    {
        difference = differs(expected.lists[list], std::string("count of ") + state_list_prefix[list]);
    }
    if (difference.empty())
    {
        difference = differs(expected.body_count, "body count");
    }
    // Looping over the expected bodies is sound only because the body count has already matched;
    // otherwise these reads would run into the digest.
    for (std::uint32_t i = 0; difference.empty() && i < expected.bodies.size(); ++i)
    {
        const state_header::body_entry& body = expected.bodies[i];
        difference = differs(body.compartments, "compartment count of body " + std::to_string(i));
        if (difference.empty())
        {
            difference = differs(body.components, "component count of body " + std::to_string(i));
        }
        if (difference.empty())
        {
            difference = differs(body.has_physics, "physics object of body " + std::to_string(i));
        }
    }
    if (difference.empty())
    {
        difference = differs(expected.digest, "layout digest");
    }
    if (difference.empty())
    {
        std::uint32_t length = 0;
        // The length must equal all that remains: 120 with 118 or 130 bytes left is refused. A
        // binary state therefore has to be the last thing in its stream.
        stream.serialise_value(length);
        if (stream.overrun())
        {
            difference = "input ends in the header at length";
        }
        else if (length != stream.bytes_left())
        {
            difference =
                "length is " + std::to_string(length) + ", bytes left " + std::to_string(stream.bytes_left());
        }
    }
    return difference;
}

// Everything after the binary header, or the XML content of "vehicle_state" (with `components`
// false only the transforms and physics).
void serialise_content(c_vehicle_record& vehicle, const vx_serialise_context& context, vx_archive& archive,
                       vx_xml_node* node, bool components, rate_limited_log* log = nullptr)
{
    // The flags are not stored in the binary header. Writer and reader must be given the same
    // ones, or the bytes would be matched to the wrong values.
    if (context.test_flag(serialise_flag_physics_state))
    {
        serialise_usable_transform(archive, node, "transform", vehicle.transform);
    }
    if (context.test_flag(serialise_flag_runtime_state) && components)
    {
        for (std::uint32_t list = 0; list < state_list_count; ++list)
        {
            // Taken from the vehicle itself; for a binary read check_header has already shown that
            // the input agrees.
            const std::uint32_t count = list_size(vehicle, list);
            for (std::uint32_t i = 0; i < count; ++i)
            {
                const std::string name = indexed_name(state_list_prefix[list], i);
                archive.serialise_child(node, name.c_str(),
                                        [&](vx_xml_node* element)
                                        { serialise_item(archive, element, vehicle, list, i); });
            }
        }
    }
    for (std::uint32_t i = 0; i < vehicle.bodies.size(); ++i)
    {
        const std::string name = indexed_name("b_", i);
        archive.serialise_child(
            node, name.c_str(),
            [&](vx_xml_node* element)
            { serialise_body_state(*vehicle.bodies.at(i), context, archive, element, components, log); },
            false);
    }
}

// XML reading by one walk over the children: the first element of each name is read; names
// with an index the vehicle lacks are counted.
std::uint32_t read_xml_content(c_vehicle_record& vehicle, const vx_serialise_context& context,
                               vx_archive& archive, vx_xml_node* node, bool components, rate_limited_log* log)
{
    // Counts elements whose index is too high, not names of an unknown kind, which are passed over
    // without being counted.
    std::uint32_t unknown = 0;
    if (context.test_flag(serialise_flag_physics_state))
    {
        serialise_usable_transform(archive, node, "transform", vehicle.transform);
    }
    // One flag for each item of each list, so that a repeated element cannot overwrite the first.
    std::vector<std::vector<bool>> seen(state_list_count);
    for (std::uint32_t list = 0; list < state_list_count; ++list)
    {
        seen[list].assign(list_size(vehicle, list), false);
    }
    std::vector<bool> seen_bodies(vehicle.bodies.size(), false);
    // Items are read in the order of the document, and one with no element keeps the value the
    // vehicle has now.
    for (vx_xml_node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
        {
            continue;
        }
        const std::string_view name = name_of(child);
        std::uint32_t index = 0;
        if (parse_index(name, "b_", index))
        {
            if (index >= seen_bodies.size())
            {
                // With 3 bodies the valid names are b_0 to b_2, so b_3 is counted here and
                // skipped.
                ++unknown;
            }
            else if (!seen_bodies[index])
            {
                seen_bodies[index] = true;
                serialise_body_state(*vehicle.bodies.at(index), context, archive, child, components, log);
            }
            continue;
        }
        for (std::uint32_t list = 0; list < state_list_count; ++list)
        {
            if (!parse_index(name, state_list_prefix[list], index))
            {
                continue;
            }
            // The index is tested before the flags, so unknown items are counted even when
            // component values are not being read.
            if (index >= seen[list].size())
            {
                ++unknown;
            }
            else if (!seen[list][index] && components && context.test_flag(serialise_flag_runtime_state))
            {
                seen[list][index] = true;
                serialise_item(archive, child, vehicle, list, index);
            }
            // The prefixes exclude each other, so once one has matched the others need no test.
            break;
        }
    }
    return unknown;
}

} // namespace

std::uint32_t vehicle_layout_digest(const c_vehicle_record& vehicle)
{
    std::uint32_t hash = 2166136261u;
    const auto mix = [&](std::uint8_t byte)
    {
        // The XOR comes before the multiplication, as FNV-1a requires, and the unsigned product
        // wraps at 32 bits. The digest is stored with saved states, so a change to what is mixed
        // in, or to its order, makes existing states count as written for another layout.
        hash ^= byte;
        hash *= 16777619u;
    };
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            const c_component_definition* definition = component->definition;
            // A component without a definition adds no name but still adds its separator and a
            // flag byte, so its place in the order counts.
            if (definition != nullptr)
            {
                for (char c : definition->file_name.view())
                {
                    mix(static_cast<std::uint8_t>(c));
                }
            }
            // A separator, so that names cannot run into each other.
            mix(0);
            mix(definition != nullptr ? definition->mirror_flags : 0xFF);
        }
        // Marks the end of a body: components A, B in one body and C in the next hash differently
        // from A followed by B, C.
        mix(0xFE);
    }
    return hash;
}

void serialise_body_state(c_scene_vehicle_body& body, const vx_serialise_context& context,
                          vx_archive& archive, vx_xml_node* node, bool components, rate_limited_log* log)
{
    const bool reading_xml = archive.is_xml() && !archive.is_writing();
    // XML reading finds every indexed key in one pass over the element (a name lookup per key
    // would cost the key count times the element's size).
    body_state_keys keys;
    if (reading_xml)
    {
        // The keys point into the XML tree under node and are used for both the compartments and
        // the components below.
        keys = collect_body_state_keys(node, compartment_count(body), body.components.size());
    }
    if (context.test_flag(serialise_flag_runtime_state) && components)
    {
        const std::uint32_t compartments = compartment_count(body);
        for (std::uint32_t i = 0; i < compartments; ++i)
        {
            c_vehicle_compartment& compartment = *body.compartments.compartments.at(i);
            if (reading_xml)
            {
                // XML reading takes values from the collected keys and skips the named lookups
                // that the other three directions share.
                read_compartment_state(archive, keys, i, compartment);
                continue;
            }
            const std::string fill_name = indexed_name("compartment_", i);
            archive.serialise_float(node, fill_name.c_str(), compartment.fill, 0.0f);
            // Reached only by a binary read, as XML reading has left the loop body above.
            if (!archive.is_writing())
            {
                compartment.fill = readable_fill(compartment);
            }
            const std::string volume_name = indexed_name("volume_", i);
            archive.serialise_child(node, volume_name.c_str(), compartment.contents);
        }
    }
    if (context.test_flag(serialise_flag_physics_state))
    {
        serialise_usable_transform(archive, node, "local_transform", body.local_transform);
        if (body.physics_object != nullptr && archive.is_writing())
        {
            // Writing goes through a checked copy, while reading below works on the object itself.
            write_finite_physics_state(archive, node, body);
        }
        else if (body.physics_object != nullptr)
        {
            physics_state_target target{context.physics_scene};
            serialise_object_state(target, archive, node, "physics", *body.physics_object);
        }
    }
    // Comes after the physics block, so a state from another layout still moves the body but
    // touches no component or fire.
    if (!components)
    {
        return;
    }
    const std::uint32_t count = body.components.size();
    if (!reading_xml)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::string name = indexed_name("c_", i);
            c_scene_vehicle_component_base& component = *body.components.at(i);
            archive.serialise_child(
                node, name.c_str(),
                [&](vx_xml_node* element) { component.serialise(context.flags, archive, element); }, false);
        }
        if (context.test_flag(serialise_flag_runtime_state))
        {
            serialise_body_fires(body, archive, node, log);
        }
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // A component without an element is not called at all and keeps its present values.
        // Reading follows component order, whatever the order of the elements.
        if (vx_xml_node* element = keys.components[i])
        {
            body.components.at(i)->serialise(context.flags, archive, element);
        }
    }
    if (context.test_flag(serialise_flag_runtime_state))
    {
        serialise_body_fires(body, archive, node, log);
    }
}

bool serialise_vehicle_state(c_vehicle_record& vehicle, const vx_serialise_context& context,
                             vx_archive& archive, vx_xml_node* node, rate_limited_log* log)
{
    const std::string who = "vehicle " + std::to_string(vehicle.vehicle_id) + ": state refused: ";
    // Declared outside the branch so that, on a read, the object lives until the function returns
    // and spans all the reading below.
    std::optional<vehicle_read_corrections> corrections;
    if (!archive.is_writing())
    {
        corrections.emplace(vehicle.vehicle_id, log, nullptr);
    }
    if (archive.is_xml())
    {
        if (archive.is_writing())
        {
            vx_xml_node* element = archive.child_node(node, "vehicle_state");
            std::uint32_t digest = vehicle_layout_digest(vehicle);
            archive.serialise_u32(element, "layout", digest, 0);
            serialise_content(vehicle, context, archive, element, true, log);
            return true;
        }
        vx_xml_node* element = vx_xml_document::first_child(node, "vehicle_state");
        // A node without a state element is not a failure: the vehicle stays as it is.
        if (element == nullptr)
        {
            return true;
        }
        std::uint32_t digest = 0;
        archive.serialise_u32(element, "layout", digest, 0);
        // A digest of 0 stands for a state without a layout attribute and is accepted as fitting.
        const bool fits = digest == 0 || digest == vehicle_layout_digest(vehicle);
        if (!fits)
        {
            log_line(log, "vehicle " + std::to_string(vehicle.vehicle_id) +
                              ": state written for another layout; only transforms and physics read");
        }
        // The call does the reading; its result only decides whether to log. XML parts that do not
        // fit are left out and the function still returns true.
        if (read_xml_content(vehicle, context, archive, element, fits, log) != 0)
        {
            log_line(log, "vehicle " + std::to_string(vehicle.vehicle_id) +
                              ": state elements naming parts the vehicle lacks were skipped");
        }
        return true;
    }

    vx_binary_stream& stream = *archive.get_stream();
    state_header header = header_of(vehicle);
    if (archive.is_writing())
    {
        // The content goes to an archive of its own first, because the header in front of it has
        // to state its length. The format is copied so that the bytes match the outer stream's.
        vx_archive content(e_archive_mode::binary, true, stream.format());
        serialise_content(vehicle, context, content, nullptr, true);
        vx_array<std::uint8_t> bytes;
        if (!content.copy_output(bytes))
        {
            // Nothing has been written yet, so the mark is what tells users of the outer stream
            // that the state is absent.
            stream.mark_overrun();
            return false;
        }
        header.length = bytes.size();
        write_header(stream, header);
        stream.serialise_raw(bytes.data(), bytes.size());
        return !stream.overrun();
    }

    const std::string difference = check_header(stream, header);
    if (!difference.empty())
    {
        log_line(log, who + difference);
        return false;
    }
    // What the vehicle holds now, to undo a read that goes wrong midway.
    vx_archive saved(e_archive_mode::binary, true, stream.format());
    // Taken after the header check, so a refused header costs no snapshot. It uses the same
    // context and so covers what the read may change; fires are not in it, and a binary read does
    // not touch them.
    serialise_content(vehicle, context, saved, nullptr, true);
    vx_array<std::uint8_t> saved_bytes;
    const bool can_undo = saved.copy_output(saved_bytes);

    // Computed after the header has been consumed, so it is the position just past the last
    // content byte.
    const std::uint32_t end = stream.position() + stream.bytes_left();
    serialise_content(vehicle, context, archive, nullptr, true);
    // Both tests are needed: reading too much shows as an overrun, reading too little as a
    // position before the end, such as 480 of 500.
    if (!stream.overrun() && stream.position() == end)
    {
        return true;
    }
    log_line(log, who + "the read ended at byte " + std::to_string(stream.position()) + " of " +
                      std::to_string(end));
    if (can_undo)
    {
        // Reads the snapshot from its own stream, so the caller's stream stays at the place where
        // the failed read stopped.
        vx_archive undo(e_archive_mode::binary, false, stream.format());
        const vx_read_corrections_scope unchecked(nullptr);
        if (undo.load_input(saved_bytes))
        {
            // Takes the same route as the failed read, including physics_state_target, so a scene
            // receives the old physics values as commands too.
            serialise_content(vehicle, context, undo, nullptr, true);
        }
    }
    return false;
}
