/*
 * Loads, filters and writes the contents of one tile file. A single serialise path serves both
 * directions: for_each_list hands every object list to one template, and the tile's attributes
 * follow. Loading runs in a fixed order: reset, read the XML, drop objects of inactive seasons,
 * resolve track links, and on the authority pick up saved state bytes. Those bytes are only stored
 * here, after a check that they belong to this tile.
 */
#include "world/tiles/c_scene_tile_definition.h"

#include "engine/core/data_file.h"
#include "engine/core/folders.h"
#include "engine/core/safe_path.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace
{

constexpr std::string_view tile_folder = "data/tiles/";

// One list in either direction. Reading appends one new object per item element, in document
// order; the interactable, door and audio logic classes build theirs from the element.
template <typename C>
void serialise_object_list(vx_xml_document& document, vx_xml_node* parent, const char* list_name,
                           const char* item_name, tile_object_list<C>& list)
{
    if (document.is_writing())
    {
        vx_xml_node* list_element = document.append_element(parent, list_name);
        for (vx_owned_ptr<C>& object : list)
        {
            // A null entry still gets an empty element, so the number of items written equals the
            // list's size.
            vx_xml_node* element = document.append_element(list_element, item_name);
            if (object)
            {
                object->sync_tile_xml(document, element);
            }
        }
        return;
    }
    const vx_xml_node* list_element = vx_xml_document::first_child(parent, list_name);
    for (vx_xml_node* element = vx_xml_document::first_child(list_element, item_name); element != nullptr;
         element = vx_xml_document::next_sibling(element, item_name))
    {
        // Chosen at compile time for each class, so a class needs either the factory function or a
        // default constructor with sync_tile_xml, not both.
        if constexpr (requires { C::construct_from_tile_xml(document, element); })
        {
            list.push_back(C::construct_from_tile_xml(document, element));
        }
        else
        {
            auto object = vx_make_owned<C>();
            object->sync_tile_xml(document, element);
            list.push_back(std::move(object));
        }
    }
}

// Keeps the objects for which keep(object) holds, in order; the others are deleted.
template <typename C, typename Keep>
void keep_objects(tile_object_list<C>& list, Keep&& keep)
{
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        if (list.at(i) && keep(*list.at(i)))
        {
            if (kept != i)
            {
                list.at(kept) = std::move(list.at(i));
            }
            ++kept;
        }
    }
    while (list.size() > kept)
    {
        list.pop_back();
    }
}

} // namespace

bool is_tile_data_path(std::string_view path, std::string_view suffix)
{
    // The length test demands at least one character between folder and suffix: with ".xml" the
    // minimum is 11 + 4 + 1 = 16, so "data/tiles/.xml" is refused. It also keeps the prefix and
    // suffix from sharing characters.
    return check_relative_path(path) == e_path_check::ok &&
           path.size() > tile_folder.size() + suffix.size() && path.starts_with(tile_folder) &&
           path.ends_with(suffix);
}

vx_string tile_companion_path(const vx_string& tile_path, std::string_view suffix)
{
    // "data/tiles/a.xml" with the suffix "_b.bin" gives "data/tiles/a_b.bin"; a path without a dot
    // gets the suffix added at its end.
    std::string_view path = tile_path.view();
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos)
    {
        path = path.substr(0, dot);
    }
    vx_string out(path);
    out.append(vx_string(suffix));
    return out;
}

c_scene_tile_definition::c_scene_tile_definition()
{
    construct();
}

c_scene_tile_definition::~c_scene_tile_definition()
{
    destroy();
}

void c_scene_tile_definition::construct()
{
    // Set here because reset() leaves the id counter as it is.
    next_object_id = 0;
    reset();
}

void c_scene_tile_definition::reset()
{
    initial_state.destroy();
    warnings.destroy();
    saved_state.destroy();
    for_each_list([](const char*, const char*, auto& list) { list.delete_all(); });
    is_island = false;
    is_volcanic = false;
    sea_floor_height = -6.0f;
    tile_type = e_tile_type::none;
    is_purchasable = false;
    purchase_cost = 0;
}

void c_scene_tile_definition::destroy()
{
    // The lists are named by hand, in reverse of their declaration, so a new list has to be added
    // here as well as in for_each_list. The flags keep their values.
    saved_state.destroy();
    initial_state.destroy();
    warnings.destroy();
    mineral_rocks.delete_all();
    volcano_markers.delete_all();
    train_tracks.delete_all();
    fires.delete_all();
    dynamic_markers.delete_all();
    perches.delete_all();
    ladders.delete_all();
    mission_zones.delete_all();
    tile_markers.delete_all();
    audio_logic_nodes.delete_all();
    hangar_door_logic_nodes.delete_all();
    rotation_logic_nodes.delete_all();
    light_logic_nodes.delete_all();
    door_logic_nodes.delete_all();
    interactables.delete_all();
    edit_areas.delete_all();
    screens.delete_all();
    lights_tube.delete_all();
    lights_spot.delete_all();
    lights_omni.delete_all();
    physics_dynamics.delete_all();
    physics_meshes.delete_all();
    physics_objects.delete_all();
    meshes.delete_all();
}

void c_scene_tile_definition::serialise(vx_xml_document& document, vx_xml_node* definition)
{
    for_each_list([&](const char* list_name, const char* item_name, auto& list)
                  { serialise_object_list(document, definition, list_name, item_name, list); });
    // The defaults given here match those in reset(); change both together, or an absent attribute
    // and a reset tile would disagree.
    document.serialise_attr_bool(definition, "is_island", is_island, false);
    document.serialise_attr_bool(definition, "is_volcanic", is_volcanic, false);
    document.serialise_attr_enum(definition, "tile_type", tile_type, e_tile_type::none);
    document.serialise_attr_bool(definition, "is_purchasable", is_purchasable, false);
    document.serialise_attr_u32(definition, "purchase_cost", purchase_cost, 0);
    document.serialise_attr_float(definition, "sea_floor_height", sea_floor_height, -6.0f);
}

void serialise_child_definition(vx_xml_document& document, vx_xml_node* parent,
                                c_scene_tile_definition& definition)
{
    vx_xml_node* element = document.is_writing() ? document.append_element(parent, "definition")
                                                 : vx_xml_document::first_child(parent, "definition");
    // Only reading can arrive here with null, when the parent has no such child; the definition is
    // then left untouched.
    if (element != nullptr)
    {
        definition.serialise(document, element);
    }
}

void c_scene_tile_definition::load_from_file(vx_fair_mutex& file_lock, const vx_string& state_path,
                                             const vx_string& tile_path, const tile_load_settings& settings)
{
    reset();
    if (is_tile_data_path(tile_path.view(), ".xml"))
    {
        vx_xml_document document(false);
        if (document.load_file(file_lock, data_location_rom, tile_path))
        {
            serialise_child_definition(document, document.root(), *this);
        }
    }
    // Filtering comes before link resolution so that tracks are linked only among those that stay
    // in the list. After a failed read both steps work on empty lists.
    apply_season_filter(settings.seasonal_event_flags);
    c_scene_object_train_track::resolve_links(train_tracks);
    source_path = tile_path;
    if (settings.is_authority)
    {
        vx_array<std::uint8_t> state_file;
        if (read_user_file(file_lock, state_path, state_file))
        {
            take_saved_state(state_file, tile_path);
        }
    }
}

void c_scene_tile_definition::load_from_file(vx_fair_mutex& file_lock, const vx_string& state_path,
                                             const vx_string& tile_path)
{
    load_from_file(file_lock, state_path, tile_path,
                   tile_load_settings{game_settings_seasonal_event_flags(), network_is_authority()});
}

void c_scene_tile_definition::apply_season_filter(std::uint32_t seasonal_event_flags)
{
    for_each_list(
        [&](const char*, const char*, auto& list)
        {
            keep_objects(list,
                         [&](const c_scene_object& object) {
                             // No season bits means the object is present all year. With only bit
                             // 0 active (value 1), an object with flags 3 stays since 3 & 1 = 1,
                             // and one with flags 2 goes since 2 & 1 = 0.
                             return object.seasonal_flags == 0 ||
                                    (object.seasonal_flags & seasonal_event_flags) != 0;
                         });
        });
}

void c_scene_tile_definition::take_saved_state(const vx_array<std::uint8_t>& file, const vx_string& tile_path)
{
    // Cleared first, so every early return below leaves no saved state, not that of an earlier
    // load.
    saved_state.destroy();
    const std::span<const std::uint8_t> bytes(file.data(), file.size());
    // all_of is true for an empty range, so this also covers a file without bytes.
    if (std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; }))
    {
        return;
    }
    // The stream reads a string cut short by the end as far as it goes; a length beyond the bytes
    // is refused here instead.
    if (bytes.size() < 2 || static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8) > bytes.size() - 2)
    {
        return;
    }
    vx_binary_stream stream(bytes);
    vx_string name;
    stream.serialise_string(name);
    // State recorded for a different tile file is ignored, as its records would not match this
    // tile's objects.
    if (stream.overrun() || !(name == tile_path))
    {
        return;
    }
    // The remainder starts right after the path: in a 40-byte file with a 16-byte path the
    // position is 18 and 22 bytes are kept.
    const std::uint32_t rest = static_cast<std::uint32_t>(bytes.size()) - stream.position();
    saved_state.set_count(rest);
    // With nothing left to copy the buffer may have no storage, and memcpy must not be given a
    // null pointer.
    if (rest != 0)
    {
        std::memcpy(saved_state.data(), bytes.data() + stream.position(), rest);
    }
}

std::uint32_t c_scene_tile_definition::object_count()
{
    std::uint32_t count = 0;
    // Counts list entries, so a null entry would be included.
    for_each_list([&](const char*, const char*, auto& list) { count += list.size(); });
    return count;
}
