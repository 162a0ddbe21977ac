#include "vehicle/file/c_vehicle_record.h"

#include "engine/core/vx_log_output.h"
#include "engine/serialise/vehicle_read_limits.h"
#include "vehicle/file/vehicle_component_list.h"
#include "vehicle/file/vehicle_read_corrections.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>
#include <unordered_set>

namespace
{

void log_line(vx_log_output* log, const std::string& line)
{
    if (log != nullptr)
    {
        log->write((line + "\n").c_str());
    }
}

const vx_mat4 k_identity_transform;

// Keeps the first author of each id, in order; linear.
void remove_duplicate_authors(vx_ring_array<c_vehicle_author>& authors)
{
    std::unordered_set<std::uint64_t> seen;
    vx_ring_array<c_vehicle_author> kept;
    for (c_vehicle_author& author : authors)
    {
        if (seen.insert(author.steam_id).second)
        {
            kept.emplace_back(std::move(author));
        }
    }
    authors.swap(kept);
}

// XML: every entry child of the list element, appended; more than the wire form carries fails
// the read.
template <typename T>
bool read_xml_list(vx_archive& archive, vx_xml_node* node, const char* list_name, const char* entry_name,
                   vx_ring_array<T>& list)
{
    vx_xml_node* list_element = vx_xml_document::first_child(node, list_name);
    for (vx_xml_node* entry = vx_xml_document::first_child(list_element, entry_name); entry != nullptr;
         entry = vx_xml_document::next_sibling(entry, entry_name))
    {
        if (list.size() >= vehicle_list_limit)
        {
            return false;
        }
        list.emplace_back().serialise(archive, entry);
    }
    return true;
}

// XML: at most as many entries as the reader takes, the first ones; the rest are counted in the
// result (0 when every entry was written).
template <typename T>
std::uint32_t write_xml_list(vx_archive& archive, vx_xml_node* node, const char* list_name,
                             const char* entry_name, vx_ring_array<T>& list)
{
    vx_xml_node* list_element = archive.get_document()->append_element(node, list_name);
    const std::uint32_t written = std::min(list.size(), vehicle_list_limit);
    for (std::uint32_t i = 0; i < written; ++i)
    {
        list.at(i).serialise(archive, archive.get_document()->append_element(list_element, entry_name));
    }
    return list.size() - written;
}

void log_unwritten(vx_log_output* log, std::uint32_t unwritten, const char* what)
{
    if (unwritten > 0)
    {
        log_line(log, "vehicle: " + std::to_string(unwritten) + " " + what + " past the " +
                          std::to_string(vehicle_list_limit) + " a vehicle file holds are not written");
    }
}

// Binary: a u16 count (u32 in the snapshot form), then the entries. Writing more than the wire
// form carries fails the stream; reading empties the list and reads entries only while bytes are
// left, dropping one cut short. False when the stream failed.
template <typename T>
bool serialise_binary_list(vx_archive& archive, vx_ring_array<T>& list)
{
    vx_binary_stream& stream = *archive.get_stream();
    if (archive.is_writing())
    {
        if (stream.format() == e_binary_format::wire && list.size() > vehicle_list_limit)
        {
            stream.mark_overrun();
            return false;
        }
        const std::uint32_t count = stream.serialise_count(list.size());
        for (std::uint32_t i = 0; i < count; ++i)
        {
            list.at(i).serialise(archive, nullptr);
        }
        return !stream.overrun();
    }
    list.destroy();
    const std::uint32_t count = stream.serialise_count(0);
    for (std::uint32_t i = 0; i < count && stream.bytes_left() > 0 && !stream.overrun(); ++i)
    {
        list.emplace_back().serialise(archive, nullptr);
        if (stream.overrun())
        {
            list.pop_back();
        }
    }
    return !stream.overrun();
}

// Bit 1: the physics state of a body without a physics object: written at rest, read and not
// applied.
void serialise_resting_physics(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_child(node, "body_physics",
                            [&](vx_xml_node* element)
                            {
                                vx_mat4d transform;
                                vx_vec3 linear_velocity;
                                vx_vec3 angular_velocity;
                                archive.serialise_transform(element, "transform", transform);
                                archive.serialise_vec3(element, "lin_vel", linear_velocity, vx_vec3());
                                archive.serialise_vec3(element, "ang_vel", angular_velocity, vx_vec3());
                            });
}

} // namespace

void c_vehicle_author::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_u64(element, "steam_id", steam_id, 0);
    archive.serialise_string(element, "username", username, "");
}

c_scene_vehicle_body& c_vehicle_record::add_body(std::int32_t id)
{
    vx_owned_ptr<c_scene_vehicle_body>& body = bodies.emplace_back(vx_make_owned<c_scene_vehicle_body>(id));
    body->unique_id = id;
    body->initial_local_transform = k_identity_transform;
    body->local_transform = k_identity_transform;
    return *body;
}

c_vehicle_record::~c_vehicle_record()
{
    // Bodies still in the physics scene must be released by their owner first.
    for ([[maybe_unused]] const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        assert(body->physics_object == nullptr);
    }
}

bool c_vehicle_record::find_body_index(const c_scene_vehicle_body* body, std::uint32_t& index) const
{
    for (std::uint32_t i = 0; i < bodies.size(); ++i)
    {
        if (bodies.at(i).get() == body)
        {
            index = i;
            return true;
        }
    }
    return false;
}

void c_vehicle_record::destroy_bodies()
{
    bodies.destroy();
    logic_node_links.destroy();
    authors.destroy();
    editor_placement_offset = vx_vec3();
}

void c_vehicle_record::render_entries_submit(vehicle_render_context& context, const vx_mat4d& current,
                                             const vx_mat4d& previous) const
{
    const vx_vec3d at = current.translation();
    const vx_vec3d step = previous.translation() - at;
    for (const vx_owned_ptr<c_vehicle_render_entry>& entry : render_entries)
    {
        if (entry->mesh == nullptr)
        {
            continue;
        }
        c_vehicle_render_item* item = context.take_render_item();
        if (item == nullptr)
        {
            return;
        }
        item->mesh = entry->mesh;
        item->first_matrix = vx_mat4d();
        item->first_matrix.set_translation(step);
        item->second_matrix = vx_mat4d();
        item->kind = 3;
        item->indices = {-1, -1, -1};
        item->flag = true;
        item->bounds = {{at.x - 16.0, at.y - 16.0, at.z - 16.0}, {at.x + 16.0, at.y + 16.0, at.z + 16.0}};
    }
}

void serialise_body_fire_maps(c_scene_vehicle_body& body, const vx_serialise_context& context,
                              vx_archive& archive, vx_xml_node* node, vx_log_output* log)
{
    if (context.test_flag(serialise_flag_runtime_state))
    {
        // A built body holds no more maps than compartments; before the build the file's maps are
        // kept (up to the list limit) and the build fits them to its compartments.
        const std::uint32_t built = body.compartments.compartments.size();
        body.fires.serialise(archive, node, log, body.unique_id, built != 0 ? built : vehicle_fire_map_limit);
    }
}

bool serialise_vehicle_body(c_scene_vehicle_body& body, const vx_serialise_context& context,
                            vx_archive& archive, vx_xml_node* node, std::uint32_t data_version,
                            vx_log_output* log)
{
    if (context.test_flag(serialise_flag_configuration))
    {
        archive.serialise_s32(node, "unique_id", body.unique_id, 0);
        archive.serialise_mat4(node, "initial_local_transform", body.initial_local_transform,
                               k_identity_transform);
        archive.serialise_mat4(node, "local_transform", body.local_transform, k_identity_transform);
    }
    if (context.test_flag(serialise_flag_physics_state))
    {
        serialise_resting_physics(archive, node);
    }
    if (archive.is_xml())
    {
        serialise_components_xml(body, context, archive, node, data_version, log);
    }
    else if (!serialise_components_binary(body, context, archive, data_version, log))
    {
        return false;
    }
    serialise_body_fire_maps(body, context, archive, node, log);
    return true;
}

namespace
{

// A binary read over a body in the physics scene is refused, and so is a wire write of more bodies
// than the wire form carries. False when the serialise must stop.
bool check_record_serialisable(c_vehicle_record& record, vx_archive& archive, vx_log_output* log)
{
    const bool reading = !archive.is_writing();
    if (reading && archive.is_binary())
    {
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : record.bodies)
        {
            if (body->physics_object != nullptr)
            {
                log_line(log, "vehicle: refused to read over a body that is in the scene");
                record.load_failed = true;
                return false;
            }
        }
    }
    if (!reading && archive.is_binary() && archive.get_stream()->format() == e_binary_format::wire &&
        record.bodies.size() > vehicle_list_limit)
    {
        log_line(log, "vehicle: too many bodies to write");
        archive.get_stream()->mark_overrun();
        return false;
    }
    return true;
}

// Bit 0: the data version (a newer one read as the newest) and the placement offset.
void serialise_record_header(c_vehicle_record& record, vx_archive& archive, vx_xml_node* node,
                             vx_log_output* log)
{
    archive.serialise_u32(node, "data_version", record.data_version, 0);
    if (!archive.is_writing() && record.data_version > vehicle_data_version)
    {
        log_line(log, "vehicle: data_version " + std::to_string(record.data_version) + " read as " +
                          std::to_string(vehicle_data_version));
        record.data_version = vehicle_data_version;
    }
    archive.serialise_vec3(node, "editor_placement_offset", record.editor_placement_offset, vx_vec3());
}

// Bit 0: the authors, each id kept once on reading. False when the serialise must stop.
bool serialise_record_authors(c_vehicle_record& record, vx_archive& archive, vx_xml_node* node,
                              vx_log_output* log)
{
    const bool reading = !archive.is_writing();
    if (archive.is_xml())
    {
        if (!reading)
        {
            log_unwritten(log, write_xml_list(archive, node, "authors", "author", record.authors), "authors");
        }
        else if (!read_xml_list(archive, node, "authors", "author", record.authors))
        {
            log_line(log, "vehicle: too many authors");
            record.load_failed = true;
            return false;
        }
    }
    else if (!serialise_binary_list(archive, record.authors))
    {
        log_line(log, reading ? "vehicle: author list cut short" : "vehicle: too many authors to write");
        record.load_failed = record.load_failed || reading;
        return false;
    }
    if (reading)
    {
        remove_duplicate_authors(record.authors);
    }
    return true;
}

void write_bodies_xml(c_vehicle_record& record, const vx_serialise_context& context, vx_archive& archive,
                      vx_xml_node* node, vx_log_output* log)
{
    vx_xml_node* list = archive.get_document()->append_element(node, "bodies");
    for (vx_owned_ptr<c_scene_vehicle_body>& body : record.bodies)
    {
        serialise_vehicle_body(*body, context, archive, archive.get_document()->append_element(list, "body"),
                               record.data_version, log);
    }
}

// False (and `load_failed`) past the list limit.
bool read_bodies_xml(c_vehicle_record& record, const vx_serialise_context& context, vx_archive& archive,
                     vx_xml_node* node, vx_log_output* log)
{
    vx_xml_node* list = vx_xml_document::first_child(node, "bodies");
    // A list past the limit is refused before any body is made: a body is large next to its
    // element, so reading the first ones would cost far more memory than the text.
    std::uint32_t listed = record.bodies.size();
    for (vx_xml_node* element = vx_xml_document::first_child(list, "body"); element != nullptr;
         element = vx_xml_document::next_sibling(element, "body"))
    {
        if (++listed > vehicle_list_limit)
        {
            log_line(log, "vehicle: too many bodies");
            record.load_failed = true;
            return false;
        }
    }
    for (vx_xml_node* element = vx_xml_document::first_child(list, "body"); element != nullptr;
         element = vx_xml_document::next_sibling(element, "body"))
    {
        if (record.bodies.size() >= vehicle_list_limit ||
            (current_vehicle_read_limits() != nullptr && !current_vehicle_read_limits()->take_body()))
        {
            log_line(log, "vehicle: too many bodies");
            record.load_failed = true;
            return false;
        }
        serialise_vehicle_body(record.add_body(0), context, archive, element, record.data_version, log);
    }
    return true;
}

void write_bodies_binary(c_vehicle_record& record, const vx_serialise_context& context, vx_archive& archive,
                         vx_log_output* log)
{
    const std::uint32_t count = archive.get_stream()->serialise_count(record.bodies.size());
    for (std::uint32_t i = 0; i < count; ++i)
    {
        serialise_vehicle_body(*record.bodies.at(i), context, archive, nullptr, record.data_version, log);
    }
}

// Empties the bodies and reads them only while bytes are left; a body cut short is dropped. False
// (and `load_failed`) when a body failed or the stream did.
bool read_bodies_binary(c_vehicle_record& record, const vx_serialise_context& context, vx_archive& archive,
                        vx_log_output* log)
{
    vx_binary_stream& stream = *archive.get_stream();
    record.bodies.destroy();
    const std::uint32_t count = stream.serialise_count(0);
    for (std::uint32_t i = 0; i < count && stream.bytes_left() > 0 && !stream.overrun(); ++i)
    {
        if (current_vehicle_read_limits() != nullptr && !current_vehicle_read_limits()->take_body())
        {
            record.load_failed = true;
            return false;
        }
        c_scene_vehicle_body& body = record.add_body(0);
        const bool read = serialise_vehicle_body(body, context, archive, nullptr, record.data_version, log);
        if (stream.overrun())
        {
            // Cut short: the entry is dropped.
            record.bodies.pop_back();
            record.load_failed = true;
            return false;
        }
        if (!read)
        {
            record.load_failed = true;
            return false;
        }
    }
    if (stream.overrun())
    {
        record.load_failed = true;
        return false;
    }
    return true;
}

// The bodies in either archive mode and direction. False when the serialise must stop.
bool serialise_record_bodies(c_vehicle_record& record, const vx_serialise_context& context,
                             vx_archive& archive, vx_xml_node* node, vx_log_output* log)
{
    const bool reading = !archive.is_writing();
    if (archive.is_xml())
    {
        if (!reading)
        {
            write_bodies_xml(record, context, archive, node, log);
            return true;
        }
        return read_bodies_xml(record, context, archive, node, log);
    }
    if (!reading)
    {
        write_bodies_binary(record, context, archive, log);
        return true;
    }
    return read_bodies_binary(record, context, archive, log);
}

// After a read: steps an older data version up to the newest (version 1 authors are dropped).
void upgrade_record_data_version(c_vehicle_record& record)
{
    while (record.data_version < vehicle_data_version)
    {
        if (record.data_version == 1)
        {
            record.authors.destroy();
        }
        ++record.data_version;
    }
}

// Bit 0: the logic links. False when the serialise must stop.
bool serialise_record_logic_links(c_vehicle_record& record, vx_archive& archive, vx_xml_node* node,
                                  vx_log_output* log)
{
    const bool reading = !archive.is_writing();
    if (archive.is_xml())
    {
        if (!reading)
        {
            log_unwritten(
                log,
                write_xml_list(archive, node, "logic_node_links", "logic_node_link", record.logic_node_links),
                "logic links");
        }
        else if (!read_xml_list(archive, node, "logic_node_links", "logic_node_link",
                                record.logic_node_links))
        {
            log_line(log, "vehicle: too many logic links");
            record.load_failed = true;
            return false;
        }
    }
    else if (!serialise_binary_list(archive, record.logic_node_links))
    {
        log_line(log,
                 reading ? "vehicle: logic link list cut short" : "vehicle: too many logic links to write");
        record.load_failed = record.load_failed || reading;
        return false;
    }
    return true;
}

// Bit 0: the static flag and the last body id; a binary read that overran fails the load.
void serialise_record_footer(c_vehicle_record& record, vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_bool(node, "is_static", record.is_static, false);
    archive.serialise_u32(node, "bodies_id", record.bodies_id, 0);
    if (!archive.is_writing() && archive.is_binary() && archive.overrun())
    {
        record.load_failed = true;
    }
}

// An XML read with an integer that did not fit its field fails the load.
void check_refused_numbers(c_vehicle_record& record, vx_archive& archive, vx_log_output* log)
{
    if (!archive.is_writing() && archive.is_xml() && archive.get_document()->refused_numbers() != 0)
    {
        log_line(log, "vehicle: an integer does not fit its field");
        record.load_failed = true;
    }
}

} // namespace

void c_vehicle_record::serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node,
                                 vx_log_output* log)
{
    const bool configuration = context.test_flag(serialise_flag_configuration);
    const bool reading = !archive.is_writing();
    // A read reports every value it corrects; a read inside another checked read reports there.
    std::optional<vehicle_read_corrections> corrections;
    if (reading && current_read_correction_sink() == nullptr)
    {
        corrections.emplace(vehicle_id, nullptr, log);
    }
    if (!check_record_serialisable(*this, archive, log))
    {
        return;
    }
    if (configuration)
    {
        serialise_record_header(*this, archive, node, log);
        if (!serialise_record_authors(*this, archive, node, log))
        {
            return;
        }
    }
    if (!serialise_record_bodies(*this, context, archive, node, log))
    {
        return;
    }
    if (reading)
    {
        upgrade_record_data_version(*this);
    }
    if (configuration)
    {
        if (!serialise_record_logic_links(*this, archive, node, log))
        {
            return;
        }
        serialise_record_footer(*this, archive, node);
    }
    check_refused_numbers(*this, archive, log);
}

void serialise_child_vehicle(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* parent,
                             c_vehicle_record& vehicle, vx_log_output* log)
{
    archive.serialise_child(parent, "vehicle",
                            [&](vx_xml_node* element) { vehicle.serialise(context, archive, element, log); });
}
