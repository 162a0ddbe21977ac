/*
 * Turns vehicle data, XML text or binary, into a built vehicle, and writes vehicles back as
 * definition text, state text or binary snapshots. The full load reads the data, holds its counts
 * against caps, settles the list of bodies, builds them one by one, then links networks and
 * islands and prepares the attach. Its outcome is load_failed plus a log line, and a time budget
 * is tested between the steps. The order matters: bodies may be dropped or freed early on, but not
 * once networks and islands point into them. The file, editor and snapshot readers share the
 * element reader and skip the building.
 */
#include "definitions/c_component_definition_library.h"
#include "engine/core/bin_file.h"
#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/vx_log_output.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "vehicle/bodies/vehicle_body_build_seams.h"
#include "vehicle/bodies/vehicle_body_couplings.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_microprocessor.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/components/c_scene_vehicle_component_winch.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/name_count_list.h"
#include "vehicle/components/vehicle_currency_account.h"
#include "vehicle/file/vehicle_link_networks.h"
#include "vehicle/file/vehicle_load_fixups.h"
#include "vehicle/file/vehicle_mass_group.h"
#include "vehicle/file/vehicle_state.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace
{

// Configuration alone; physics and run-time state; configuration and run-time state.
constexpr std::uint32_t definition_flags = 1;
// The values are sums of bits: 1 is the configuration, 2 the physics and 4 the run-time state, so
// 6 is 2 + 4 and 5 is 1 + 4.
constexpr std::uint32_t state_flags = 6;
constexpr std::uint32_t snapshot_flags = 5;
// Location kind of files below the user folder.
constexpr std::uint8_t user_file_kind = 4;

// An account that never pays: loads given no account buy nothing.
class empty_currency_account final : public vehicle_currency_account
{
public:
    [[nodiscard]] std::int64_t balance() const override { return 0; }
    bool try_take(std::int64_t) override { return false; }
    std::uint32_t take_up_to(std::int64_t, std::uint32_t) override { return 0; }
};

// One line per failed load; a named file is kept as it is, so the line says which one.
void log_load_failure(const vehicle_load_inputs& inputs, std::uint32_t id, const std::string& reason)
{
    // Without a log the failure goes unreported here; setting load_failed is left to the callers.
    if (inputs.log == nullptr)
        return;
    std::string line = "[ERROR] Vehicle " + std::to_string(id) + " cannot be loaded: " + reason;
    if (!inputs.file_name.empty())
        line += " (" + std::string(inputs.file_name) + ", kept as it is)";
    line += "\n";
    inputs.log->write(line.c_str());
}

// One line for a vehicle whose microcontrollers came with a side above 32 (read as 32).
void log_clamped_microcontrollers(vx_log_output* log, std::uint32_t id, c_scene_vehicle& vehicle)
{
    std::uint32_t clamped = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            if (c_scene_vehicle_component_microprocessor* chip = component->as_microprocessor();
                chip != nullptr && chip->size_clamped)
                ++clamped;
        }
    }
    if (log == nullptr || clamped == 0)
        return;
    const std::string line = "[WARNING] Vehicle " + std::to_string(id) + ": " + std::to_string(clamped) +
                             " microcontroller(s) wider or longer than 32 cells were read as 32\n";
    log->write(line.c_str());
}

// One line for a vehicle whose logic steps less often than every tick.
void log_logic_share(vx_log_output* log, const c_scene_vehicle& vehicle, const vehicle_logic_limits& limits)
{
    // Reads logic_blocks and logic_step_interval, which vehicle_logic_over_limits fills in, so it
    // has to run after that check has passed.
    if (log == nullptr || vehicle.logic_step_interval <= 1)
        return;
    const std::string line = "[WARNING] Vehicle " + std::to_string(vehicle.vehicle_id) +
                             ": its microcontrollers hold " + std::to_string(vehicle.logic_blocks) +
                             " blocks, over its logic share of " + std::to_string(limits.tick_share) +
                             " a tick: they step once every " + std::to_string(vehicle.logic_step_interval) +
                             " ticks\n";
    log->write(line.c_str());
}

// What a vehicle element holds, counted before anything is built.
struct vehicle_load_counts
{
    std::uint64_t bodies = 0;
    std::uint64_t wires = 0;
    std::uint64_t blocks = 0;
    // Known once the components are read (zero when counted from the text).
    std::uint64_t wheels = 0;
    std::uint64_t connectors = 0;
    std::uint64_t ropes = 0;
};

std::uint64_t count_children(vx_xml_node* list, const char* name)
{
    std::uint64_t count = 0;
    for (vx_xml_node* child = vx_xml_document::first_child(list, name); child != nullptr;
         child = vx_xml_document::next_sibling(child, name))
        ++count;
    return count;
}

// Counts from the parsed text, so a vehicle can be refused before a body exists. Wheels,
// connectors and ropes stay zero, because a component's kind is known only once it has been made;
// over_caps then finds nothing to refuse in those three rows, and read_vehicle_data asks again
// with the real part caps after the read.
vehicle_load_counts counts_of(vx_xml_node* vehicle)
{
    vehicle_load_counts counts;
    vx_xml_node* list = vx_xml_document::first_child(vehicle, "bodies");
    for (vx_xml_node* body = vx_xml_document::first_child(list, "body"); body != nullptr;
         body = vx_xml_document::next_sibling(body, "body"))
    {
        ++counts.bodies;
        counts.blocks += count_children(vx_xml_document::first_child(body, "components"), "c");
    }
    counts.wires =
        count_children(vx_xml_document::first_child(vehicle, "logic_node_links"), "logic_node_link");
    return counts;
}

// Counts from the components that were read. A plain wheel, an advanced wheel and a train
// component add one to the same wheel count, and a rope hook or a winch adds one to the ropes, so
// a component that answers to several tests of one row still counts once in it.
vehicle_load_counts counts_of(const c_scene_vehicle& vehicle)
{
    vehicle_load_counts counts;
    counts.bodies = vehicle.bodies.size();
    counts.wires = vehicle.logic_node_links.size();
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        counts.blocks += body->components.size();
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            const e_vehicle_component_type type = component->get_type();
            counts.wheels += type == e_vehicle_component_type::wheel ||
                                     component->as_wheel_advanced() != nullptr ||
                                     component->as_train() != nullptr
                                 ? 1
                                 : 0;
            counts.connectors += component->as_connector() != nullptr ? 1 : 0;
            counts.ropes += component->as_rope_hook() != nullptr || component->as_winch() != nullptr ? 1 : 0;
        }
    }
    return counts;
}

// Why a vehicle of these counts is refused; empty when it is not.
std::string over_caps(const vehicle_load_counts& counts, std::uint64_t memory_budget,
                      const vehicle_part_caps& parts = {})
{
    // The rows are tried in this order and the first one over its cap gives the reason, so a
    // vehicle over several caps reports one. A count equal to its cap passes.
    const struct
    {
        std::uint64_t count;
        std::uint32_t cap;
        const char* what;
    } part_rows[] = {{counts.wheels, parts.wheels, "wheels"},
                     {counts.connectors, parts.connectors, "connectors"},
                     {counts.ropes, parts.ropes, "rope hooks and winches"}};
    for (const auto& row : part_rows)
    {
        if (row.count > row.cap)
            return std::to_string(row.count) + " " + row.what + ", more than the cap of " +
                   std::to_string(row.cap);
    }
    if (counts.bodies > vehicle_load_body_cap)
        return "more than " + std::to_string(vehicle_load_body_cap) + " bodies";
    if (counts.wires > vehicle_load_wire_cap)
        return "more than " + std::to_string(vehicle_load_wire_cap) + " wires";
    // A budget of 0 means no limit. Dividing the budget, instead of multiplying the block count,
    // keeps a huge count from overflowing. If a block cost 300 bytes, a budget of 1000 would give
    // 1000 / 300 = 3, so three blocks pass and a fourth is refused.
    if (memory_budget != 0 && counts.blocks > memory_budget / vehicle_load_bytes_per_block)
        return std::to_string(counts.blocks) + " blocks pass the memory budget of " +
               std::to_string(memory_budget / (1024 * 1024)) + " MiB";
    return {};
}

// Blocks and bridges of a design's group element and its nested groups, counted in the text.
std::uint64_t count_design_blocks(vx_xml_node* group, std::uint32_t depth = 0)
{
    // The depth test bounds the recursion: the outer group is depth 0, groups down to depth 16 are
    // counted, and whatever lies deeper adds 0. A design without a group element also comes here
    // as null and counts 0.
    if (group == nullptr || depth > 16)
        return 0;
    std::uint64_t count = count_children(vx_xml_document::first_child(group, "components"), "c") +
                          count_children(vx_xml_document::first_child(group, "components_bridge"), "c");
    vx_xml_node* groups = vx_xml_document::first_child(group, "groups");
    for (vx_xml_node* nested = vx_xml_document::first_child(groups, "g"); nested != nullptr;
         nested = vx_xml_document::next_sibling(nested, "g"))
        count += count_design_blocks(nested, depth + 1);
    return count;
}

// Why the microcontroller designs of a vehicle element are over the limits, counted in the text
// before any block is made; else empty.
std::string logic_text_over_limits(vx_xml_node* vehicle, const vehicle_logic_limits& limits)
{
    std::uint64_t total = 0;
    vx_xml_node* list = vx_xml_document::first_child(vehicle, "bodies");
    for (vx_xml_node* body = vx_xml_document::first_child(list, "body"); body != nullptr;
         body = vx_xml_document::next_sibling(body, "body"))
    {
        vx_xml_node* components = vx_xml_document::first_child(body, "components");
        for (vx_xml_node* c = vx_xml_document::first_child(components, "c"); c != nullptr;
             c = vx_xml_document::next_sibling(c, "c"))
        {
            vx_xml_node* design = vx_xml_document::first_child(vx_xml_document::first_child(c, "o"),
                                                               "microprocessor_definition");
            // Components that are not microcontrollers carry no design and add nothing to the
            // total.
            if (design == nullptr)
                continue;
            const std::uint64_t blocks = count_design_blocks(vx_xml_document::first_child(design, "group"));
            if (blocks > limits.chip_blocks)
                return "the microcontroller \"" +
                       std::string(
                           vx_xml_document::value_of(vx_xml_document::first_attribute(design, "name"))) +
                       "\" holds " + std::to_string(blocks) + " blocks, over the limit of " +
                       std::to_string(limits.chip_blocks) + " per microcontroller";
            total += blocks;
        }
    }
    // The second limit catches many chips that pass one by one: with 100 blocks allowed per chip
    // and 250 per vehicle, three chips of 90 pass the first test, but their 270 together are
    // refused.
    if (total > limits.vehicle_blocks)
        return "its microcontrollers hold " + std::to_string(total) + " blocks, over the limit of " +
               std::to_string(limits.vehicle_blocks) + " per vehicle";
    return {};
}

// Every body points at the vehicle and every component at its body.
void link_bodies(c_scene_vehicle& vehicle)
{
    // The pointers are set anew from the current owners. reset_for_editor needs this before it
    // pairs parts; the full load sets the same pointers in drop_empty_bodies instead.
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        body->vehicle = &vehicle;
        for (vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
            component->body = body.get();
    }
}

// Reads the XML text's vehicle element; false when the text does not parse, holds none or holds
// more than the budget allows (nothing is then built).
bool read_vehicle_text(c_scene_vehicle& vehicle, c_component_definition_library* definitions,
                       vx_physics_scene* physics, std::span<const std::uint8_t> text, std::string& reason,
                       vx_log_output* log, std::uint64_t memory_budget = 0,
                       const vehicle_logic_limits* logic = nullptr)
{
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(text))
    {
        reason = "the text does not parse";
        return false;
    }
    vx_xml_node* element = vx_xml_document::first_child(archive.root(), "vehicle");
    if (element == nullptr)
    {
        reason = "no \"vehicle\" element";
        return false;
    }
    // Both checks work on the parsed tree alone, so an oversized text is refused before the reader
    // makes any body. Without `logic`, as when load_from_file calls, the microcontroller designs
    // are not counted.
    reason = over_caps(counts_of(element), memory_budget);
    if (reason.empty() && logic != nullptr)
        reason = logic_text_over_limits(element, *logic);
    if (!reason.empty())
        return false;
    // The flag is cleared so that a failure of this read can be told from an earlier one, then the
    // two are joined again. With an earlier failure and a clean read, the function returns true
    // while load_failed stays true.
    const bool failed_before = vehicle.load_failed;
    vehicle.load_failed = false;
    serialise_child_vehicle({definitions, physics, snapshot_flags}, archive, archive.root(), vehicle, log);
    const bool failed = vehicle.load_failed;
    vehicle.load_failed = failed || failed_before;
    if (failed)
    {
        reason = "the vehicle element cannot be read (a count over its cap or a number that does not fit)";
        return false;
    }
    return true;
}

// The vehicle's transform and every body's two local transforms are finite and invertible.
bool transforms_are_usable(const c_scene_vehicle& vehicle)
{
    if (!transform_is_usable(vehicle.transform))
        return false;
    // The initial transform is tested as well as the current one, since either can come from the
    // data. A vehicle without bodies passes on its own transform alone.
    return std::all_of(vehicle.bodies.begin(), vehicle.bodies.end(),
                       [](const vx_owned_ptr<c_scene_vehicle_body>& body) {
                           return transform_is_usable(body->local_transform) &&
                                  transform_is_usable(body->initial_local_transform);
                       });
}

// The box of the occupied cells of every body; untouched without a body holding any.
void widen_voxel_bounds(c_scene_vehicle& vehicle)
{
    // The first body with occupied cells replaces the old bounds and the later ones widen them, so
    // values from before the call cannot stretch the box. Bodies occupying x 3 to 5 and x 8 to 9
    // give 3 to 9.
    bool first = true;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        vx_vec3i low;
        vx_vec3i high;
        if (!body->component_voxels.occupied_bounds(low, high))
            continue;
        if (first)
        {
            vehicle.voxel_bounds_min = low;
            vehicle.voxel_bounds_max = high;
            first = false;
            continue;
        }
        vehicle.voxel_bounds_min = {std::min(vehicle.voxel_bounds_min.x, low.x),
                                    std::min(vehicle.voxel_bounds_min.y, low.y),
                                    std::min(vehicle.voxel_bounds_min.z, low.z)};
        vehicle.voxel_bounds_max = {std::max(vehicle.voxel_bounds_max.x, high.x),
                                    std::max(vehicle.voxel_bounds_max.y, high.y),
                                    std::max(vehicle.voxel_bounds_max.z, high.z)};
    }
}

using body_builds = vx_ring_array<vx_owned_ptr<vehicle_body_load_data>>;

// The load's time budget. Past it the load is abandoned between two steps; before the networks
// and islands point into the bodies, what it built is freed at once, after that with the vehicle.
struct load_clock
{
    // The clock keeps references, not copies: the inputs, the vehicle and the list of builds must
    // outlive it. Through them the const abandoned() can still mark the vehicle and free its
    // bodies.
    const vehicle_load_inputs& inputs;
    c_scene_vehicle& vehicle;
    body_builds& builds;
    std::chrono::steady_clock::time_point start;

    // True when the load must stop; the failure is then already marked and logged, so the caller
    // just returns. `free_bodies` may be true only while nothing outside the bodies points into
    // them.
    [[nodiscard]] bool abandoned(bool free_bodies) const
    {
        // A budget of 0 switches the limit off. With a budget of 500 ms, 500 ms exactly still goes
        // on and anything longer is abandoned.
        if (inputs.time_budget.count() == 0 || std::chrono::steady_clock::now() - start <= inputs.time_budget)
            return false;
        vehicle.load_failed = true;
        log_load_failure(inputs, vehicle.vehicle_id,
                         "the load passed its time budget of " + std::to_string(inputs.time_budget.count()) +
                             " ms");
        if (free_bodies)
        {
            // This empties the whole list, which is the caller's own when inputs.body_builds is
            // given.
            builds.destroy();
            vehicle.destroy_bodies();
        }
        return true;
    }
};

// Reads the text or binary data into the vehicle; the reason it cannot be used, else empty.
std::string read_vehicle_data(c_scene_vehicle& vehicle, const vehicle_load_inputs& inputs)
{
    // `reason` is filled by the first check that fails and the later checks run only while it is
    // empty, so the log names the earliest cause. The text branch leaves its verdict in `reason`,
    // which is why its return value is dropped.
    std::string reason;
    if (!inputs.binary)
    {
        (void)read_vehicle_text(vehicle, inputs.definitions, inputs.physics, inputs.data, reason, inputs.log,
                                inputs.memory_budget, &inputs.logic);
    }
    else
    {
        vx_archive archive(e_archive_mode::binary, false);
        if (!archive.load_input(inputs.data))
            reason = "the data cannot be read";
        else
        {
            // The same saving and joining of load_failed as in read_vehicle_text, so that an
            // earlier failure is not taken for a fault in this data.
            const bool failed_before = vehicle.load_failed;
            vehicle.load_failed = false;
            serialise_child_vehicle({inputs.definitions, inputs.physics, snapshot_flags}, archive,
                                    archive.root(), vehicle, inputs.log);
            // Binary data has no tree to count beforehand, so its caps are tested on the bodies
            // already read. After a failed read they are not tested here;
            // continue_after_read_failure does that.
            if (vehicle.load_failed)
                reason = "a body cannot be read (a missing definition or cut data)";
            else
                reason = over_caps(counts_of(vehicle), inputs.memory_budget, inputs.part_caps);
            vehicle.load_failed = vehicle.load_failed || failed_before;
        }
    }
    // The part caps need the components read (from text or bytes alike).
    if (reason.empty())
        reason = over_caps(counts_of(vehicle), 0, inputs.part_caps);
    // Comes last because it needs the bodies read. Later steps place bodies and shapes through
    // these transforms, and one bad value would spread into their results.
    if (reason.empty() && !transforms_are_usable(vehicle))
        reason = "a transform is not finite or cannot be inverted";
    return reason;
}

// A failed read is logged. What was read stays out of the scene; nothing is built over it. A
// vehicle over its budget keeps nothing. True when the load goes on (a binary read within budget).
bool continue_after_read_failure(c_scene_vehicle& vehicle, const vehicle_load_inputs& inputs,
                                 const std::string& reason)
{
    vehicle.load_failed = true;
    log_load_failure(inputs, vehicle.vehicle_id, reason);
    // The caps are asked again whatever the reason was, because a read that broke off for another
    // cause can also have left too much behind. Bodies and wires then go at once.
    if (!over_caps(counts_of(vehicle), inputs.memory_budget, inputs.part_caps).empty())
    {
        vehicle.destroy_bodies();
        vehicle.logic_node_links.destroy();
        return false;
    }
    // A binary load that goes on does so with load_failed set, and load_from_data tests that flag
    // before prepare_attach. A text load ends here.
    return inputs.binary;
}

// Every body and component points at its owner; empty bodies go (the last body takes the place,
// which is examined again).
void drop_empty_bodies(c_scene_vehicle& vehicle)
{
    // The index moves on only past a body that is kept. For A, empty, C, D the last body takes
    // slot 1 and the list becomes A, D, C, with D examined next at slot 1. The order of bodies can
    // thus change, so nothing may hold a body index from before this call.
    for (std::uint32_t i = 0; i < vehicle.bodies.size();)
    {
        c_scene_vehicle_body& body = *vehicle.bodies.at(i);
        body.vehicle = &vehicle;
        // The components can point at the body before the swap below, because the swap exchanges
        // the owning pointers and the body objects stay where they are.
        for (vx_owned_ptr<c_scene_vehicle_component_base>& component : body.components)
            component->body = &body;
        if (!body.components.empty())
        {
            ++i;
            continue;
        }
        body.clear();
        const std::uint32_t last = vehicle.bodies.size() - 1;
        // When the empty body is itself the last one there is nothing to swap, and it is simply
        // erased.
        if (i != last)
            std::swap(vehicle.bodies.at(i), vehicle.bodies.at(last));
        (void)vehicle.bodies.erase_at(last);
    }
}

// Builds each body into a new record of `builds`; false when the load was abandoned.
bool build_bodies(c_scene_vehicle& vehicle, const vehicle_load_inputs& inputs, const load_clock& clock)
{
    // Adds one record per body in body order at the end of the list. physics_shapes_finite and
    // load_from_data count back from the end to find them, so no body may be added, dropped or
    // moved after this.
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        vx_owned_ptr<vehicle_body_load_data>& build =
            clock.builds.push_back(vx_make_owned<vehicle_body_load_data>());
        // A compartment walk that would outlast the budget stops at its end.
        std::optional<std::chrono::steady_clock::time_point> deadline;
        if (inputs.time_budget.count() != 0)
            deadline = clock.start + inputs.time_budget;
        // The deadline counts from the start of the whole load, not of this body: if reading took
        // 300 ms of a 500 ms budget, 200 ms are left for all the building.
        body->build(*build, vehicle.vehicle_id, inputs.render_seam, inputs.log, deadline);
        // Tested after each body, so one slow build can overrun the budget but no further body is
        // begun. Nothing outside points into the bodies yet, so they can be freed.
        if (clock.abandoned(true))
            return false;
    }
    return true;
}

// Every compartment has its fire map in a snapshot; a body with more than the map list holds
// would make a snapshot that does not read back, so the vehicle is refused here, not at a save.
bool fire_maps_fit(const c_scene_vehicle& vehicle)
{
    // A body holding exactly the limit still fits.
    return std::all_of(vehicle.bodies.begin(), vehicle.bodies.end(),
                       [](const vx_owned_ptr<c_scene_vehicle_body>& body)
                       { return body->compartments.compartments.size() <= vehicle_fire_map_limit; });
}

// A body whose physics shape would not be finite refuses the vehicle here, as a bad transform in
// the file does, instead of leaving the body out of the scene at attach.
bool physics_shapes_finite(const c_scene_vehicle& vehicle, const body_builds& builds)
{
    for (std::uint32_t i = 0; i < vehicle.bodies.size(); ++i)
    {
        // The caller's list may hold records from earlier, so the index counts from its end: with
        // 5 records and 3 bodies, bodies 0, 1 and 2 use records 2, 3 and 4.
        if (!vehicle.bodies.at(i)->physics_shape_is_finite(
                vehicle.transform, *builds.at(builds.size() - vehicle.bodies.size() + i)))
            return false;
    }
    return true;
}

// Each body's fluid and torque networks, tanks, ammunition, couplings and islands.
void link_body_systems(c_scene_vehicle& vehicle, const vehicle_load_inputs& inputs)
{
    // Stands in when the caller gives no account, so that arm_weapons gets a valid reference. It
    // lives only as long as this function.
    empty_currency_account no_account;
    vehicle_currency_account& account = inputs.account != nullptr ? *inputs.account : no_account;
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        // Networks and most islands are gathered in lists of the vehicle, which this loop fills
        // body by body. From here on those lists belong with the bodies, and freeing bodies alone
        // would leave them behind.
        body->link_fluid_and_torque_networks(vehicle.networks.fluid_networks,
                                             vehicle.networks.torque_networks);
        fill_spawner_tanks(*body);
        arm_weapons(*body, vehicle.shot_counters, account, inputs.first_spawn, inputs.player_created,
                    inputs.infinite_money);
        pair_couplings(*body);
        build_modular_engine_islands(*body, vehicle.engine_islands, vehicle.coolant_islands);
        build_steam_islands(*body, vehicle.ore_islands, vehicle.piston_islands);
        build_rocket_fuel_islands(*body, vehicle.rocket_fuel_islands, inputs.first_spawn);
        build_train_islands(*body);
    }
}

} // namespace

// Checks the designs as they were read, for text and binary alike, and returns the reason for a
// refusal or an empty string. An accepted vehicle also gets its block total and step interval; a
// refused one keeps the old values of both, though some chips may already have a new phase.
std::string vehicle_logic_over_limits(c_scene_vehicle& vehicle, const vehicle_logic_limits& limits)
{
    std::uint64_t total = 0;
    std::uint32_t chips = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            c_scene_vehicle_component_microprocessor* chip = component->as_microprocessor();
            if (chip == nullptr)
                continue;
            // The numbers run on across bodies: two chips in the first body get 0 and 1, and the
            // first chip of the next body gets 2.
            chip->logic_phase = chips++;
            const std::uint64_t blocks = chip->design.root.block_count();
            if (blocks > limits.chip_blocks)
                return "the microcontroller \"" + std::string(chip->design.name.view()) + "\" holds " +
                       std::to_string(blocks) + " blocks, over the limit of " +
                       std::to_string(limits.chip_blocks) + " per microcontroller";
            total += blocks;
        }
    }
    if (total > limits.vehicle_blocks)
        return "its microcontrollers hold " + std::to_string(total) + " blocks, over the limit of " +
               std::to_string(limits.vehicle_blocks) + " per vehicle";
    // Reached only when both limits hold, so the interval is worked out from a total within the
    // vehicle limit.
    vehicle.logic_blocks = total;
    vehicle.logic_step_interval = vehicle_logic_step_interval(total, limits.tick_share);
    return {};
}

// Runs the whole load. It returns nothing: the caller has to look at load_failed, and after a
// failure the bodies may be gone or still there, depending on the step that refused.
void c_scene_vehicle::load_from_data(const vehicle_load_inputs& inputs)
{
    data_size = static_cast<std::uint32_t>(inputs.data.size());
    // Holds the build records when the caller wants none, and is freed on return. It is declared
    // before the clock, which keeps a reference to it.
    body_builds scratch_builds;
    const load_clock clock{inputs, *this,
                           inputs.body_builds != nullptr ? *inputs.body_builds : scratch_builds,
                           std::chrono::steady_clock::now()};

    const std::string reason = read_vehicle_data(*this, inputs);
    if (!reason.empty() && !continue_after_read_failure(*this, inputs, reason))
        return;
    if (clock.abandoned(true))
        return;
    // For binary data this is the first check of the chips, while text has already been counted
    // before its blocks were made. The bodies are not linked to anything yet, so they are freed at
    // once.
    if (const std::string logic = vehicle_logic_over_limits(*this, inputs.logic); !logic.empty())
    {
        load_failed = true;
        log_load_failure(inputs, vehicle_id, logic);
        destroy_bodies();
        return;
    }
    log_logic_share(inputs.log, *this, inputs.logic);

    // Settled before the bodies are built and grouped, so those steps see the final value.
    is_static = is_static || world_static;
    {
        // The link check needs a tally to write into; a full load has no use for the names, so the
        // list is dropped with this block.
        name_count_list scratch;
        validate_logic_node_links(*this, scratch);
    }
    // Empty bodies go first, because dropping one moves the last body into its slot. Pairing and
    // grouping then work on the final list.
    drop_empty_bodies(*this);
    pair_multibody_parts(*this);
    group_bodies(*this);
    if (clock.abandoned(true))
        return;
    log_clamped_microcontrollers(inputs.log, vehicle_id, *this);

    if (!build_bodies(*this, inputs, clock))
        return;
    // Compartments exist only after build_bodies, so this cannot be tested earlier. The refusal
    // leaves the bodies in the vehicle and relies on load_failed.
    if (!fire_maps_fit(*this))
    {
        load_failed = true;
        log_load_failure(inputs, vehicle_id, "a body has more compartments than its fire state holds");
        return;
    }
    pair_door_openings(*this);
    balance_body_masses(*this);
    // Needs the records of build_bodies, and comes before the first networks are linked.
    if (!physics_shapes_finite(*this, clock.builds))
    {
        load_failed = true;
        log_load_failure(inputs, vehicle_id, "a body's physics shape is not finite");
        return;
    }
    link_electric_and_rope_networks(*this);
    // The networks now point into the bodies, hence false: an abandoned load keeps them until the
    // vehicle itself is destroyed.
    if (clock.abandoned(false))
        return;
    // The last long step. The clock is not asked again after it, so a load that gets this far is
    // not abandoned for time.
    link_body_systems(*this, inputs);

    widen_voxel_bounds(*this);
    refresh_body_voxel_boxes();
    // What attach needs that the scene does not hold is worked out here, on the loading worker:
    // the registries and, for the caller's records, each body's compound children.
    if (load_failed)
        return;
    prepare_attach();
    if (inputs.body_builds != nullptr)
    {
        // The records are found from the end of the list, as in physics_shapes_finite. Scratch
        // records would be freed on return, so only a caller's list is worth preparing.
        for (std::uint32_t i = 0; i < bodies.size(); ++i)
            bodies.at(i)->prepare_physics_children(*clock.builds.at(clock.builds.size() - bodies.size() + i));
    }
}

// Brings each body's cached cell count and box in line with its voxels; it has to be called again
// after the voxels change.
void c_scene_vehicle::refresh_body_voxel_boxes()
{
    for (vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        body->voxel_count = body->component_voxels.count();
        // A body without occupied cells gets a default box instead of keeping a stale one. Whether
        // a body is empty is told by voxel_count, which draw_debug tests, and not by the box.
        if (!body->component_voxels.occupied_bounds(body->voxel_min, body->voxel_max))
        {
            body->voxel_min = vx_vec3i();
            body->voxel_max = vx_vec3i();
        }
        body->motion.transform = transform;
    }
}

// Writes the configuration without physics or run-time state, whatever its length;
// write_definition_text_within is the form with a limit.
bool c_scene_vehicle::write_definition_text(c_component_definition_library* definitions,
                                            vx_array<std::uint8_t>& out)
{
    vx_archive archive(e_archive_mode::xml, true);
    serialise_child_vehicle({definitions, nullptr, definition_flags}, archive, archive.root(), *this);
    return archive.copy_output(out);
}

// Writes physics and run-time state without the configuration. False can come with a filled `out`:
// the text is still copied when serialise_vehicle_state reports that it is not whole, and that
// report is returned at the end.
bool c_scene_vehicle::write_state_text(c_component_definition_library* definitions,
                                       vx_array<std::uint8_t>& out, std::uint32_t* non_finite)
{
    vx_archive archive(e_archive_mode::xml, true);
    const bool whole =
        serialise_vehicle_state(*this, {definitions, nullptr, state_flags}, archive, archive.root());
    // Read before the copy, so the caller gets the number even when copying the text fails.
    if (non_finite != nullptr)
        *non_finite = archive.get_document()->non_finite_written();
    if (!archive.copy_output(out))
        return false;
    // Past what a load reads, without the indentation.
    if (out.size() > vehicle_file_text_limit && !archive.copy_output(out, false))
        return false;
    return whole;
}

// Writes configuration and run-time state as bytes. On failure `out` is empty and `reason`, when
// given, says why, so a caller cannot send or store half a snapshot.
bool c_scene_vehicle::write_binary_snapshot(c_component_definition_library* definitions,
                                            vx_array<std::uint8_t>& out, e_binary_format format,
                                            vx_string* reason)
{
    const auto fail = [&](const char* why)
    {
        out.destroy();
        if (reason != nullptr)
            *reason = vx_string(why);
        return false;
    };
    // The archive grows as the vehicle is written, so memory can run out at any point in here; the
    // catch turns that into an ordinary failure.
    try
    {
        vx_archive archive(e_archive_mode::binary, true, format);
        serialise_child_vehicle({definitions, nullptr, snapshot_flags}, archive, archive.root(), *this);
        if (archive.overrun())
            return fail(format == e_binary_format::wire ? "the vehicle does not fit in 15 MiB"
                                                        : "the snapshot cannot grow");
        // A separate test from the overrun: here the bytes have room, but a list or text was
        // longer than the format can express, so the snapshot would not hold the whole vehicle.
        if (archive.get_stream()->capped())
            return fail("a list or text of the vehicle is longer than the network form carries");
        if (!archive.copy_output(out))
            return fail("the snapshot cannot be copied");
    }
    catch (const std::bad_alloc&)
    {
        return fail("out of memory");
    }
    return true;
}

// Reads with the same flags as write_binary_snapshot, and `format` must be the one the data was
// written in. On false the vehicle keeps what was read up to then.
bool c_scene_vehicle::read_binary_snapshot(c_component_definition_library* definitions,
                                           std::span<const std::uint8_t> data, e_binary_format format,
                                           std::uint32_t* non_finite)
{
    vx_archive archive(e_archive_mode::binary, false, format);
    if (!archive.load_input(data))
        return false;
    serialise_child_vehicle({definitions, nullptr, snapshot_flags}, archive, archive.root(), *this);
    if (non_finite != nullptr && archive.get_stream() != nullptr)
        *non_finite = archive.get_stream()->non_finite_reads();
    // load_failed is not cleared before the read, so a vehicle marked as failed earlier also gives
    // false.
    return !archive.overrun() && !load_failed;
}

// Tries the indented text first and the compact one only when that is too long. With a limit of
// 1000, a text of 1300 that shrinks to 900 is accepted; one that shrinks to 1100 is refused. A
// text of exactly the limit passes.
bool c_scene_vehicle::write_definition_text_within(c_component_definition_library* definitions,
                                                   vx_array<std::uint8_t>& out, std::uint32_t limit)
{
    vx_archive archive(e_archive_mode::xml, true);
    serialise_child_vehicle({definitions, nullptr, definition_flags}, archive, archive.root(), *this);
    if (!archive.copy_output(out))
        return false;
    // The tabs of deeply nested designs are a third of such a text.
    if (out.size() > limit && !archive.copy_output(out, false))
        return false;
    if (out.size() <= limit)
        return true;
    // An overlong text is thrown away so that a caller who misses the false cannot write it out.
    out = vx_array<std::uint8_t>();
    return false;
}

bool c_scene_vehicle::save_definition_file(vx_fair_mutex& file_lock, const vx_string& name,
                                           c_component_definition_library* definitions, bool compressed,
                                           bool* too_large, std::uint32_t limit)
{
    vx_array<std::uint8_t> text;
    if (!write_definition_text_within(definitions, text, limit))
    {
        // The flag is set here and not cleared on success, so the caller has to start it at false.
        if (too_large != nullptr)
            *too_large = true;
        return false;
    }
    if (compressed)
    {
        vx_string whole;
        // One more than the text needs, for the terminator. The length is set after the copy, and
        // the guard keeps memcpy from being called for an empty text.
        whole.fit_capacity(text.size() + 1);
        if (!text.empty())
            std::memcpy(whole.data(), text.data(), text.size());
        whole.set_length(text.size());
        return write_user_file_compressed(file_lock, name, whole);
    }
    return write_user_file(file_lock, name, text);
}

// Reads a definition without building bodies, networks or physics. The old bodies go first, so
// they are lost even if the file cannot be read. True says that the file was read; what became of
// its text is not part of the result.
bool c_scene_vehicle::load_from_file(vx_fair_mutex& file_lock, const vx_string& path,
                                     c_component_definition_library* definitions, name_count_list& tally,
                                     std::uint8_t kind)
{
    destroy_bodies();
    vx_array<std::uint8_t> bytes;
    if (kind == user_file_kind)
    {
        // An empty user file counts as unreadable, while an empty text of another kind goes on to
        // the parser.
        if (!read_user_file(file_lock, path, bytes) || bytes.empty())
            return false;
    }
    else
    {
        vx_string text;
        if (!read_data_text(file_lock, kind, path, text))
            return false;
        bytes.set_count(static_cast<std::uint32_t>(text.length()));
        if (text.length() != 0)
            std::memcpy(bytes.data(), text.c_str(), text.length());
    }
    // No physics, log, budget or logic limits are given, so just the fixed body and wire caps can
    // refuse the text. The reason is dropped.
    std::string reason;
    (void)read_vehicle_text(*this, definitions, nullptr,
                            std::span<const std::uint8_t>(bytes.data(), bytes.size()), reason, nullptr);
    validate_logic_node_links(*this, tally);
    if (kind != user_file_kind)
    {
        // For files outside the user folder the bodies' overlap counts move into the caller's
        // tally. They are emptied afterwards so that a later pass does not add them twice.
        for (vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
        {
            for (const name_count_entry& entry : body->overlap_tally.entries)
                tally.add(entry.name, entry.count);
            body->overlap_tally.entries.destroy();
        }
    }
    pair_multibody_parts(*this);
    return true;
}

// Leaves the vehicle ready for editing: with the bodies of the snapshot if it gives any, else with
// one new body that holds a starting block where its definition can be found.
void c_scene_vehicle::reset_for_editor(c_component_definition_library* definitions,
                                       std::span<const std::uint8_t> data)
{
    destroy_bodies();
    if (!data.empty())
        (void)read_binary_snapshot(definitions, data);
    {
        name_count_list scratch;
        validate_logic_node_links(*this, scratch);
    }
    // The snapshot reader is not followed by drop_empty_bodies here, so the owner pointers are set
    // by this call before parts are paired.
    link_bodies(*this);
    pair_multibody_parts(*this);
    // The bodies decide, not the result of the read: empty data and data that gave no body both go
    // on to the new body below.
    if (!bodies.empty())
        return;
    // Counted up first, so the new body takes the next number and not the last one handed out.
    ++bodies_id;
    c_scene_vehicle_body& body = add_body(static_cast<std::int32_t>(bodies_id));
    // link_bodies ran before this body existed, so its owner is set by hand.
    body.vehicle = this;
    c_component_definition* block =
        definitions != nullptr ? definitions->find_by_name(vx_string("01_block")) : nullptr;
    // Without definitions, or without a block of that name among them, the new body stays in place
    // with no components.
    if (block == nullptr)
        return;
    std::unique_ptr<c_scene_vehicle_component_base> component =
        create_component(*block, {vx_vec3i(), &body}, static_cast<std::uint32_t>(body.unique_id));
    if (component != nullptr)
        (void)add_component(definitions, component);
}
