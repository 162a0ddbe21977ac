/*
 * Saves and restores a scene through one two-way routine, where the archive's direction decides
 * whether each field is read or written. load_working_scene drives a restore: it parses the XML,
 * lets serialise check the version and fill the scene, then loads the oil buffers from their own
 * file, relinks the transponders and sets the clock and sky colours from the result. The order of
 * the sections matters, as the add-on zones link to objects and vehicles that were read earlier.
 * Tree states live in a separate binary file with its own load call.
 */
#include "definitions/research_entry.h"
#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/vx_log_output.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_elements.h"
#include "world/scene/world_state_lists.h"

#include <cstring>
#include <string>

// Wraps the scene's own serialise in a named child element, so the caller picks the element and
// the body sees only its node. load_working_scene uses it for the "scene" element under the root.
void serialise_child_scene(vx_archive& archive, const vx_serialise_context& context, vx_xml_node* parent,
                           const char* name, c_scene& scene)
{
    archive.serialise_child(parent, name,
                            [&](vx_xml_node* node) { scene.serialise(context, archive, node); });
}

namespace
{

// Compared for equality, not as a minimum: a save with a lower or higher number is refused, so
// raising this value makes existing saves unloadable.
constexpr std::uint32_t scene_version = 4;

// The add-on lists of a world without add-ons: written empty. Reading passes XML entries over; a
// binary entry (whose form is the add-ons') marks the stream overrun, as the rest cannot be placed.
struct absent_addon_record
{
};

void serialise_absent_addon_list(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                                 const char* entry_name)
{
    // When XML is read the function leaves here, so the entries stay unread in the document and do
    // no harm. In a binary stream they occupy bytes before the next section, so that case has to
    // go on.
    if (!archive.is_writing() && !archive.is_binary())
        return;
    vx_ring_array<absent_addon_record> none;
    // Writing passes an empty list, so the callback has nothing to run for. It matters in a binary
    // read with at least one entry, where the length of the entry is unknown and the following
    // sections could not be found.
    archive.serialise_list(parent, list_name, entry_name, none,
                           [&archive](absent_addon_record&, vx_xml_node*)
                           {
                               if (vx_binary_stream* stream = archive.get_stream())
                                   stream->mark_overrun();
                           });
}

template <typename T>
void append_bytes(vx_array<std::uint8_t>& out, std::uint32_t& at, const T& value)
{
    std::memcpy(out.data() + at, &value, sizeof(T));
    at += sizeof(T);
}

// Reads one value when the bytes hold it.
template <typename T>
bool take_bytes(std::span<const std::uint8_t> bytes, std::size_t& at, T& value)
{
    if (bytes.size() - at < sizeof(T))
        return false;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

// The lines a read of the zone list leaves: zones beyond the list's limit, tag texts cut.
void report_read_zones(vx_log_output* log, std::uint32_t dropped, std::uint32_t cut)
{
    // Each count gets its own line and a zero count gets none, so a read within the limits writes
    // nothing to the log.
    vx_log_output& out = log_or_console(log);
    if (dropped != 0)
        out.write(("[WARNING] the save's add-on zones: " + std::to_string(dropped) + " beyond the first " +
                   std::to_string(addon_zone_list_limit) + " dropped\n")
                      .c_str());
    if (cut != 0)
        out.write(("[WARNING] the save's add-on zones: " + std::to_string(cut) + " tag texts cut to " +
                   std::to_string(addon_zone_tag_text_limit) + " bytes or " +
                   std::to_string(addon_zone_tag_count_limit) + " tags\n")
                      .c_str());
}

} // namespace

// Works in both directions, but the limit and the warnings apply to reading alone. It must run
// after the vehicles and objects have been serialised, because the relinking at the end looks the
// zones' links up in them.
void c_scene::serialise_addon_zones(vx_archive& archive, vx_xml_node* node)
{
    serialise_cargo_zone_list(archive, node, addon_zones,
                              [&](addon_zone_record& zone, vx_xml_node* item)
                              { zone.serialise(archive, item); });
    if (!archive.is_writing())
    {
        std::uint32_t dropped = 0;
        // Surplus zones go from the back, so the earliest ones in the save survive. With three
        // zones over the limit, three are popped and dropped ends at 3.
        while (addon_zones.size() > addon_zone_list_limit)
        {
            addon_zones.pop_back();
            ++dropped;
        }
        // Counted after the trimming, so a dropped zone is not reported a second time. A zone adds
        // 1 however many of its tags were cut.
        std::uint32_t cut = 0;
        for (const vx_owned_ptr<addon_zone_record>& zone : addon_zones)
            cut += zone->tags_cut ? 1 : 0;
        report_read_zones(tile_log, dropped, cut);
    }
    // The run-time links come back from the registries read before, in either direction.
    for (vx_owned_ptr<addon_zone_record>& zone : addon_zones)
        zone->relink(objects, vehicle_registry);
}

void c_scene::serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node)
{
    // The version comes first and guards the rest. On a mismatch nothing below is touched, which
    // load_working_scene relies on to leave the scene as it was; when writing, a wrong version
    // member would give an element with nothing but the version in it.
    archive.serialise_u32(node, "version", version, 0);
    if (version != scene_version)
        return;

    archive.serialise_child(node, "game_data", game_data);
    archive.serialise_child(node, "tiles",
                            [&](vx_xml_node* child) { tiles.serialise_tiles(archive, child); });
    // Vehicles and objects are read before the add-on zones further down, which look their links
    // up in both. Moving either below the zones would relink them against registries not yet
    // filled.
    serialise_child_vehicles(archive, node, vehicle_registry);
    archive.serialise_child(node, "dynamics", [&](vx_xml_node* child) { objects.serialise(archive, child); });
    archive.serialise_child(node, "weather", [&](vx_xml_node* child) { weather.serialise(archive, child); });
    // The count belongs to the read just made, so the warning is written only when loading and
    // only when something was dropped.
    if (!archive.is_writing() && weather.tornadoes_dropped_at_load != 0)
    {
        vx_log_output& log = log_or_console(tile_log);
        log.write(("[WARNING] the save's weather: " + std::to_string(weather.tornadoes_dropped_at_load) +
                   " tornadoes dropped (not finite, or beyond the first 16)\n")
                      .c_str());
    }
    // The element is written with or without add-ons, so the layout of the save stays the same.
    // That matters most in a binary stream, where sections are found by their order alone.
    archive.serialise_child(node, "missions_global",
                            [&](vx_xml_node* child)
                            {
                                if (addons != nullptr)
                                    addons->serialise_tracked_fires(archive, child);
                                else
                                    serialise_absent_addon_list(archive, child, "tracked_fires", "f");
                            });
    archive.serialise_child(node, "ocean",
                            [&](vx_xml_node* child)
                            { ocean.serialise(archive, child, &log_or_console(tile_log)); });
    serialise_child_tech_tree(archive, node, definitions.active_research);
    serialise_addon_zones(archive, node);
    archive.serialise_child(node, "ropes",
                            [&](vx_xml_node* child) { ropes.sync_rope_lists(archive, child); });
    // Meteors, fallout, oil deposits and drill rods; transponders are saved with their vehicles.
    archive.serialise_child(node, "env_data", [&](vx_xml_node* child) { layers.sync(archive, child); });
    archive.serialise_child(node, "volcano_manager",
                            [&](vx_xml_node* child) { sync_volcano_list(archive, child); });
    archive.serialise_child(node, "mineral_manager",
                            [&](vx_xml_node* child) { minerals.serialise(archive, child); });
    archive.serialise_child(
        node, "wildlife", [&](vx_xml_node* child) { wildlife.serialise(archive, child); }, false);
    archive.serialise_child(node, "oil_spill",
                            [&](vx_xml_node* child) { oil.sync_chunk_state(archive, child); });
    serialise_child_test_location(archive, node, test_location);
    archive.serialise_child(node, "scripts",
                            [&](vx_xml_node* child)
                            {
                                if (addons != nullptr)
                                    addons->serialise_scripts(archive, child);
                                else
                                    serialise_absent_addon_list(archive, child, "scripts", "s");
                            });
    archive.serialise_u32(node, "script_ui_id_counter", script_ui_id_counter, 0);
    (void)context;
}

// Returns false with a reason in error, when the caller passed one, and true once the scene is
// filled. Failures up to and including the version check leave the scene's contents alone; later
// steps do not fail the load, so a lacking oil file is tolerated.
bool c_scene::load_working_scene(vx_fair_mutex& file_lock, bool dedicated, vx_string* error)
{
    // Returns false itself, so each check can fill in the reason and leave in one statement. A
    // null error pointer just means that the reason is not wanted.
    const auto fail = [&](const char* reason)
    {
        if (error != nullptr)
            *error = vx_string(reason);
        return false;
    };

    vx_array<std::uint8_t> text;
    // A missing, an empty and an unreadable file get different reasons, so that a new world can be
    // told from a broken one.
    switch (read_user_file_checked(file_lock, vx_string("working_server/scene.xml"), text))
    {
    case e_user_read_result::ok:
        break;
    case e_user_read_result::missing:
        return fail("scene.xml is missing");
    case e_user_read_result::empty:
        return fail("scene.xml is empty");
    case e_user_read_result::failed:
        return fail("scene.xml cannot be read");
    }

    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(text))
        return fail("scene.xml does not parse");
    // Checked apart from the version, since without the element the version would stay 0 and the
    // error would speak of a version the file never had.
    if (vx_xml_document::first_child(archive.root(), "scene") == nullptr)
        return fail("scene.xml has no scene element");
    // An absent or foreign version must leave the scene as it was, so the version is checked
    // before the body reads anything.
    version = 0;
    const vx_serialise_context context(&definitions, &physics, serialise_flags_full);
    serialise_child_scene(archive, context, archive.root(), "scene", *this);
    if (version != scene_version)
    {
        if (error != nullptr)
            *error = vx_string_concat_text(
                vx_string("scene.xml has version "),
                vx_string::construct_int(static_cast<std::int32_t>(version), "%d").c_str());
        // The read has overwritten the scene's own version with the foreign one. It is put back
        // because serialise writes nothing past the version when the two differ, so a later save
        // of this scene would come out empty.
        version = scene_version;
        return false;
    }

    // Comes after the version check, so a refused save does not change the oil buffers either. The
    // result is ignored on purpose of the flow: the scene loads without them.
    load_oil_spill_state(file_lock);
    // Needs both the vehicle records and the environment layers in place, as it matches the
    // transponders of the one against the list of the other.
    for (const vx_owned_ptr<vehicle_registry_record>& record : vehicle_registry.records)
        relink_vehicle_transponders(*record);

    // Every loaded character is kept for its player (by its stored player id) until that player
    // joins again; loaded records have no live object yet.
    if (dedicated)
    {
        for (const vx_owned_ptr<c_object_record>& record : objects.records())
        {
            if (record->is_character())
                record->without_player = 1;
        }
    }
    objects.index_stored_records();
    tile_completion.note_saved_records(objects.object_counter());

    // The clock from the settings and the loaded calendar.
    const c_game_settings& settings = game_settings_get();
    clock.restore_from_game_data(game_data, settings);
    sky_weather.rebuild_colour_keys(settings.sunrise, settings.sunset);
    return true;
}

// True means that the file was read. Content shorter than four bytes is passed over by
// read_tree_states and leaves the trees as they are.
bool c_scene::load_tree_state(vx_fair_mutex& file_lock)
{
    vx_array<std::uint8_t> bytes;
    if (!read_user_file(file_lock, vx_string("working_server/tree_state.bin"), bytes))
        return false;
    read_tree_states(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    return true;
}

// Tries the compressed form first and the raw one second, and returns true once either has filled
// the buffers. An unpacked but empty file ends the search with false, without a look at the raw
// form.
bool c_scene::load_oil_spill_state(vx_fair_mutex& file_lock)
{
    vx_string text;
    if (read_user_file_compressed(file_lock, vx_string("working_server/oil_spill_state"), text,
                                  2 * c_world_oil_map::buffer_bytes))
    {
        if (text.length() == 0)
            return false;
        // The string serves as a byte container here. Its length is passed along because the
        // buffers may hold zero bytes, at which a plain C string would end.
        read_oil_spill_state(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(text.c_str()), text.length()));
        return true;
    }
    // Earlier builds wrote the two buffers raw under the same name.
    vx_array<std::uint8_t> bytes;
    // The raw form has no header to recognise it by, so its exact size is the test: both buffers
    // in full, not a byte more or less.
    if (read_user_file(file_lock, vx_string("working_server/oil_spill_state.bin"), bytes) &&
        bytes.size() == 2 * c_world_oil_map::buffer_bytes)
    {
        read_oil_spill_state(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        return true;
    }
    // Present but neither form: the file stays untouched for the next save to replace.
    if (read_user_file(file_lock, vx_string("working_server/oil_spill_state.bin"), bytes))
    {
        vx_log_output& log = log_or_console(tile_log);
        log.write("[WARNING] oil_spill_state.bin is damaged; the oil map starts empty\n");
    }
    return false;
}

// Ties each transponder of a vehicle record to an entry in the scene's layer list, adding an entry
// where none matches. A second call for the same record finds the entries of the first and adds no
// duplicates.
void c_scene::relink_vehicle_transponders(const vehicle_registry_record& record)
{
    for (const transponder_record& transponder : record.transponders)
    {
        // A save knows a transponder by its place; a record's entry finds its own again and
        // names its vehicle, so that the vehicle entering the scene can take it out.
        transponder_record* found = nullptr;
        for (const vx_shared_ptr<transponder_record>& source : layers.transponders)
        {
            // Positions are compared exactly, without a tolerance, and the first match wins. Empty
            // pointers in the list are skipped.
            if (source && source->position == transponder.position)
            {
                found = source.get();
                break;
            }
        }
        if (found == nullptr)
            found = layers.transponders.push_back(vx_make_shared<transponder_record>()).get();
        *found = transponder;
        // Set after the copy, because the assignment above overwrites the whole entry, including
        // its vehicle id.
        found->vehicle_global_id = record.id;
    }
}

void c_scene::write_tree_states(vx_array<std::uint8_t>& out) const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(trees.stream_size());
    {
        // The inner block ends the stream's life before the bytes are counted and copied, so
        // nothing can still be writing to them.
        vx_binary_stream stream(vx_binary_output{bytes});
        trees.write_tree_states(stream);
    }
    out.set_count(static_cast<std::uint32_t>(bytes.size()));
    // An empty vector may give a null data pointer, which memcpy must not receive even for a
    // length of zero.
    if (!bytes.empty())
        std::memcpy(out.data(), bytes.data(), bytes.size());
}

bool c_scene::read_tree_states(std::span<const std::uint8_t> bytes)
{
    // Too short to hold even one 32-bit value; refused before the trees are touched.
    if (bytes.size() < 4)
        return false;
    vx_binary_stream stream(bytes);
    trees.read_tree_states(stream, &particles);
    return true;
}

void c_scene::sync_volcano_list(vx_archive& archive, vx_xml_node* node)
{
    // One description serves both directions, so the names here are the save format: renaming one
    // loses that value from existing saves.
    archive.serialise_list(node, "volcanos", "volcano", volcanoes,
                           [&](volcano_record& volcano, vx_xml_node* item)
                           {
                               archive.serialise_vec3d(item, "pos", volcano.position, {});
                               archive.serialise_float(item, "radius", volcano.radius, 0.0f);
                               archive.serialise_bool(item, "erupting", volcano.erupting, false);
                               archive.serialise_float(item, "activity", volcano.activity, 1.0f);
                           });
}

// Not const, because serialise_buffers is the same two-way call that read_oil_spill_state uses. A
// stream built over an output makes it write, one built over bytes makes it read, so the two forms
// cannot drift apart.
void c_scene::write_oil_spill_state(vx_array<std::uint8_t>& out)
{
    std::vector<std::uint8_t> bytes;
    {
        vx_binary_stream stream(vx_binary_output{bytes});
        oil.serialise_buffers(stream);
    }
    out.set_count(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(out.data(), bytes.data(), bytes.size());
}

void c_scene::read_oil_spill_state(std::span<const std::uint8_t> bytes)
{
    vx_binary_stream stream(bytes);
    oil.serialise_buffers(stream);
}
