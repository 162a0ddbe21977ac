/*
 * Lists which fields of each tile object kind are stored and under what names, and runs both
 * storage paths over those lists. Each tile_keys here returns a span over a static array whose
 * rows pair a key name with a pointer to member, so one table serves sync_tile_xml and
 * serialise_xml alike. Both paths handle the base object first and the kind's own rows second. The
 * template bodies live in this source, so a kind also needs its explicit instantiation at the end
 * before other sources can link against them.
 */
#include "world/objects/tile/c_scene_object_keyed.h"

#include "world/objects/tile/c_scene_object_dynamic_marker.h"
#include "world/objects/tile/c_scene_object_edit_grid.h"
#include "world/objects/tile/c_scene_object_fire.h"
#include "world/objects/tile/c_scene_object_interactable.h"
#include "world/objects/tile/c_scene_object_ladder.h"
#include "world/objects/tile/c_scene_object_light_omni.h"
#include "world/objects/tile/c_scene_object_light_spot.h"
#include "world/objects/tile/c_scene_object_light_tube.h"
#include "world/objects/tile/c_scene_object_logic_audio.h"
#include "world/objects/tile/c_scene_object_logic_light.h"
#include "world/objects/tile/c_scene_object_logic_multi_switch.h"
#include "world/objects/tile/c_scene_object_logic_rotation.h"
#include "world/objects/tile/c_scene_object_logic_two_pos.h"
#include "world/objects/tile/c_scene_object_mineral_rock.h"
#include "world/objects/tile/c_scene_object_perch.h"
#include "world/objects/tile/c_scene_object_physics_dynamic.h"
#include "world/objects/tile/c_scene_object_physics_mesh_static.h"
#include "world/objects/tile/c_scene_object_physics_static.h"
#include "world/objects/tile/c_scene_object_screen.h"
#include "world/objects/tile/c_scene_object_static_mesh.h"
#include "world/objects/tile/c_scene_object_tile_zone.h"
#include "world/objects/tile/c_scene_object_train_track.h"
#include "world/objects/tile/c_scene_object_volcano_marker.h"

// The array is static because a span only points at its elements; a plain local array would be
// gone by the time the caller walks it. Only the number is stored: the labels of item_kinds play
// no part here, so they can be reworded without touching stored data.
std::span<const tile_key<c_scene_object_dynamic_marker>> c_scene_object_dynamic_marker::tile_keys()
{
    static const tile_key<c_scene_object_dynamic_marker> keys[] = {
        {"item_type", &c_scene_object_dynamic_marker::item_type},
    };
    return keys;
}

// size and grid_size are both stored, but after_keys runs once the rows are done and lets a preset
// win: a stored size of 3, 3, 3 with grid_size 5 ends as 0.75, 0.25, 1.75. bounds and vehicle_name
// have no row, because the first is recomputed and the second is filled at run time.
std::span<const tile_key<c_scene_object_edit_grid>> c_scene_object_edit_grid::tile_keys()
{
    // Rows of one array point to members of different types, here a vector, integers, flags and a
    // string. A field of a new type can be listed only if tile_key and both key walkers can handle
    // it.
    static const tile_key<c_scene_object_edit_grid> keys[] = {
        {"size", &c_scene_object_edit_grid::size},
        {"grid_size", &c_scene_object_edit_grid::grid_size},
        {"is_static", &c_scene_object_edit_grid::is_static},
        {"default_vehicle", &c_scene_object_edit_grid::default_vehicle},
        {"spawned_static_vehicle_id", &c_scene_object_edit_grid::spawned_static_vehicle_id},
        {"is_invisible_vehicle", &c_scene_object_edit_grid::is_invisible_vehicle},
    };
    return keys;
}

// A file without "size" leaves the fire at 0, not at the 1 its member starts with. The fire's own
// overrides wrap the walk over these rows in make_finite, so the table itself need not deal with
// non-finite values.
std::span<const tile_key<c_scene_object_fire>> c_scene_object_fire::tile_keys()
{
    static const tile_key<c_scene_object_fire> keys[] = {
        {"magnitude", &c_scene_object_fire::magnitude},
        {"size", &c_scene_object_fire::size},
    };
    return keys;
}

// target_object has no row: a pointer means nothing in a file, so create_runtime finds it again
// from target_object_id. is_purchased is stored here and also travels in sync_state, while
// is_enabled, its partner there, is not among these rows.
std::span<const tile_key<c_scene_object_interactable>> c_scene_object_interactable::tile_keys()
{
    static const tile_key<c_scene_object_interactable> keys[] = {
        {"size", &c_scene_object_interactable::size},
        {"target_object_id", &c_scene_object_interactable::target_object_id},
        {"label", &c_scene_object_interactable::label},
        {"use_case", &c_scene_object_interactable::use_case},
        {"interact_type", &c_scene_object_interactable::interact_type},
        {"is_purchased", &c_scene_object_interactable::is_purchased},
        {"is_ignore_purchased", &c_scene_object_interactable::is_ignore_purchased},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_ladder>> c_scene_object_ladder::tile_keys()
{
    static const tile_key<c_scene_object_ladder> keys[] = {
        {"height", &c_scene_object_ladder::height},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_light_omni>> c_scene_object_light_omni::tile_keys()
{
    static const tile_key<c_scene_object_light_omni> keys[] = {
        {"color", &c_scene_object_light_omni::color},
        {"radius", &c_scene_object_light_omni::radius},
        {"is_render_halo", &c_scene_object_light_omni::is_render_halo},
    };
    return keys;
}

// This table has a range row where the omni and tube tables have radius. Key names belong to one
// kind, so rows cannot be copied between the light tables without checking the member behind them.
std::span<const tile_key<c_scene_object_light_spot>> c_scene_object_light_spot::tile_keys()
{
    static const tile_key<c_scene_object_light_spot> keys[] = {
        {"color", &c_scene_object_light_spot::color},
        {"range", &c_scene_object_light_spot::range},
        {"fov", &c_scene_object_light_spot::fov},
        {"texture", &c_scene_object_light_spot::texture},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_light_tube>> c_scene_object_light_tube::tile_keys()
{
    static const tile_key<c_scene_object_light_tube> keys[] = {
        {"color", &c_scene_object_light_tube::color},
        {"length", &c_scene_object_light_tube::length},
        {"radius", &c_scene_object_light_tube::radius},
    };
    return keys;
}

// The three file names are plain rows; they do not set the extra flag that the file_name rows of
// the mesh and physics tables below pass.
std::span<const tile_key<c_scene_object_logic_audio>> c_scene_object_logic_audio::tile_keys()
{
    static const tile_key<c_scene_object_logic_audio> keys[] = {
        {"start_filename", &c_scene_object_logic_audio::start_filename},
        {"loop_filename", &c_scene_object_logic_audio::loop_filename},
        {"end_filename", &c_scene_object_logic_audio::end_filename},
        {"range_inner", &c_scene_object_logic_audio::range_inner},
        {"range_outer", &c_scene_object_logic_audio::range_outer},
        {"audio_gain", &c_scene_object_logic_audio::audio_gain},
        {"audio_underwater_affected", &c_scene_object_logic_audio::audio_underwater_affected},
        {"play_duration", &c_scene_object_logic_audio::play_duration},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_logic_light>> c_scene_object_logic_light::tile_keys()
{
    static const tile_key<c_scene_object_logic_light> keys[] = {
        {"target", &c_scene_object_logic_light::target},
        {"is_on", &c_scene_object_logic_light::is_on},
        {"is_flashing", &c_scene_object_logic_light::is_flashing},
        {"flicker_duration", &c_scene_object_logic_light::flicker_duration},
        {"flash_on_duration", &c_scene_object_logic_light::flash_on_duration},
        {"flash_off_duration", &c_scene_object_logic_light::flash_off_duration},
    };
    return keys;
}

// A pointer to member cannot name one element of an array, so tile_text_at pairs the targets array
// with an index. The index must match the digit in the key name: with two of them swapped, saving
// and loading through this table would still agree, but files written earlier would load those two
// targets exchanged.
std::span<const tile_key<c_scene_object_logic_multi_switch>> c_scene_object_logic_multi_switch::tile_keys()
{
    static const tile_key<c_scene_object_logic_multi_switch> keys[] = {
        {"target_id_0",
         tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::targets, 0}},
        {"target_id_1",
         tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::targets, 1}},
        {"target_id_2",
         tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::targets, 2}},
        {"target_id_3",
         tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::targets, 3}},
        {"target_id_4",
         tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::targets, 4}},
        {"target_id_5",
         tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::targets, 5}},
        {"target_id_6",
         tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::targets, 6}},
        {"target_id_7",
         tile_text_at<c_scene_object_logic_multi_switch>{&c_scene_object_logic_multi_switch::targets, 7}},
        {"trigger_on_delay", &c_scene_object_logic_multi_switch::trigger_on_delay},
        {"cooldown_time", &c_scene_object_logic_multi_switch::cooldown_time},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_logic_rotation>> c_scene_object_logic_rotation::tile_keys()
{
    static const tile_key<c_scene_object_logic_rotation> keys[] = {
        {"target", &c_scene_object_logic_rotation::target},
        {"delta_rotation", &c_scene_object_logic_rotation::delta_rotation},
        {"is_on", &c_scene_object_logic_rotation::is_on},
        {"is_use_wind_speed", &c_scene_object_logic_rotation::is_use_wind_speed},
    };
    return keys;
}

// pos_index, pos_factor and is_on are stored next to the targets and durations, so the object's
// current position values go through the keys and not just its settings.
std::span<const tile_key<c_scene_object_logic_two_pos>> c_scene_object_logic_two_pos::tile_keys()
{
    static const tile_key<c_scene_object_logic_two_pos> keys[] = {
        {"target_a", &c_scene_object_logic_two_pos::target_a},
        {"target_b", &c_scene_object_logic_two_pos::target_b},
        {"target_movable", &c_scene_object_logic_two_pos::target_movable},
        {"target_triggered", &c_scene_object_logic_two_pos::target_triggered},
        {"pos_index", &c_scene_object_logic_two_pos::pos_index},
        {"pos_factor", &c_scene_object_logic_two_pos::pos_factor},
        {"anim_duration", &c_scene_object_logic_two_pos::anim_duration},
        {"anim_delay", &c_scene_object_logic_two_pos::anim_delay},
        {"anim_delay_back", &c_scene_object_logic_two_pos::anim_delay_back},
        {"is_on", &c_scene_object_logic_two_pos::is_on},
        {"behavior", &c_scene_object_logic_two_pos::behavior},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_mineral_rock>> c_scene_object_mineral_rock::tile_keys()
{
    static const tile_key<c_scene_object_mineral_rock> keys[] = {
        {"ore_type", &c_scene_object_mineral_rock::ore_type},
    };
    return keys;
}

// The key is "type" though the member is perch_type. Files know only the string, so the member can
// be renamed freely, while a changed key would no longer match elements already written.
std::span<const tile_key<c_scene_object_perch>> c_scene_object_perch::tile_keys()
{
    static const tile_key<c_scene_object_perch> keys[] = {
        {"type", &c_scene_object_perch::perch_type},
    };
    return keys;
}

// Several kinds use the key "size", each bound to its own class's member. The member's type
// decides what is behind the key: a single float in the fire, a three-component vector in the edit
// grid.
std::span<const tile_key<c_scene_object_physics_dynamic>> c_scene_object_physics_dynamic::tile_keys()
{
    static const tile_key<c_scene_object_physics_dynamic> keys[] = {
        {"size", &c_scene_object_physics_dynamic::size},
        {"mass", &c_scene_object_physics_dynamic::mass},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_physics_mesh_static>> c_scene_object_physics_mesh_static::tile_keys()
{
    // The slots of a row are filled by position, so the empty braces in the file_name row are
    // needed for true to land in the fourth one. Here too a key differs from its member:
    // "physics_material_type" fills physics_material.
    static const tile_key<c_scene_object_physics_mesh_static> keys[] = {
        {"file_name", &c_scene_object_physics_mesh_static::file_name, {}, true},
        {"physics_material_type", &c_scene_object_physics_mesh_static::physics_material},
        {"is_volcanic", &c_scene_object_physics_mesh_static::is_volcanic},
    };
    return keys;
}

// The first two rows match those of the static physics mesh, but the third is is_kinematic in
// place of is_volcanic. A change to the shared keys has to be made in both tables.
std::span<const tile_key<c_scene_object_physics_static>> c_scene_object_physics_static::tile_keys()
{
    static const tile_key<c_scene_object_physics_static> keys[] = {
        {"file_name", &c_scene_object_physics_static::file_name, {}, true},
        {"physics_material_type", &c_scene_object_physics_static::physics_material},
        {"is_kinematic", &c_scene_object_physics_static::is_kinematic},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_screen>> c_scene_object_screen::tile_keys()
{
    // The background_color row supplies its own four numbers, 0, 0, 0, 1, in a slot the other rows
    // here leave to its default. They belong to the row, not the object, so changing the member's
    // initialiser does not change them.
    static const tile_key<c_scene_object_screen> keys[] = {
        {"type", &c_scene_object_screen::type},
        {"width", &c_scene_object_screen::width},
        {"height", &c_scene_object_screen::height},
        {"resolution_x", &c_scene_object_screen::resolution_x},
        {"resolution_y", &c_scene_object_screen::resolution_y},
        {"background_color", &c_scene_object_screen::background_color, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_static_mesh>> c_scene_object_static_mesh::tile_keys()
{
    // additive_factor fills all five slots shown: its four numbers, then false where file_name has
    // true, then true. The false is there to reach the fifth slot; with the two flags swapped the
    // row would still compile but would carry file_name's flag instead of its own.
    static const tile_key<c_scene_object_static_mesh> keys[] = {
        {"file_name", &c_scene_object_static_mesh::file_name, {}, true},
        {"is_volcanic_additive", &c_scene_object_static_mesh::is_volcanic_additive},
        {"additive_factor",
         &c_scene_object_static_mesh::additive_factor,
         {1.0f, 0.0f, 0.0f, 0.0f},
         false,
         true},
    };
    return keys;
}

std::span<const tile_key<c_scene_object_tile_zone>> c_scene_object_tile_zone::tile_keys()
{
    static const tile_key<c_scene_object_tile_zone> keys[] = {
        {"size", &c_scene_object_tile_zone::size},
        {"outer_scale", &c_scene_object_tile_zone::outer_scale},
        {"outer_offset", &c_scene_object_tile_zone::outer_offset},
        {"zone_type", &c_scene_object_tile_zone::zone_type},
        {"audio_reverb_gain", &c_scene_object_tile_zone::audio_reverb_gain},
        {"audio_reverb_amount", &c_scene_object_tile_zone::audio_reverb_amount},
    };
    return keys;
}

// The panel test expects eight rows, with heightmap_filename at index 2 and eruption_radius at
// index 4, the same places they have here. When adding or moving a row, check build_property_panel
// and that test as well. The rule that lowers or refuses a name is exercised there through the
// panel row's callback; this table only names the field.
std::span<const tile_key<c_scene_object_volcano_marker>> c_scene_object_volcano_marker::tile_keys()
{
    static const tile_key<c_scene_object_volcano_marker> keys[] = {
        {"radius", &c_scene_object_volcano_marker::radius},
        {"height", &c_scene_object_volcano_marker::height},
        {"heightmap_filename", &c_scene_object_volcano_marker::heightmap_filename},
        {"heightmap_size", &c_scene_object_volcano_marker::heightmap_size},
        {"eruption_radius", &c_scene_object_volcano_marker::eruption_radius},
        {"particle_effect", &c_scene_object_volcano_marker::particle_effect},
        {"particle_offset", &c_scene_object_volcano_marker::particle_offset},
        {"particle_radius", &c_scene_object_volcano_marker::particle_radius},
    };
    return keys;
}

// The rows hold pointers to members of C, so the walker needs the object as a C. The cast holds
// because a kind derives from c_scene_object_keyed of itself; deriving from another kind's
// instance would make it invalid. The edit grid, fire and interactable override this and call it
// by its qualified name, adding their own repairs around it.
template <typename C>
void c_scene_object_keyed<C>::sync_tile_xml(vx_xml_document& document, vx_xml_node* node)
{
    sync_base_xml(document, node);
    tile_sync_keys<C>(document, node, static_cast<C&>(*this), C::tile_keys());
}

// The base call is qualified on purpose: a plain serialise_xml would dispatch to the most derived
// override and recurse without end. Base data goes before the kind's rows, and since an archive
// can be binary, changing that order would make data already written read back into the wrong
// fields.
template <typename C>
void c_scene_object_keyed<C>::serialise_xml(vx_archive& archive, vx_xml_node* node)
{
    c_scene_object::serialise_xml(archive, node);
    tile_archive_keys<C>(archive, node, static_cast<C&>(*this), C::tile_keys());
}

// These lines must follow the two definitions above, since an explicit instantiation emits only
// the members defined by that point. They also need the complete class, hence the include of each
// kind's header at the top. A new kind takes three steps: its header, its tile_keys and a line
// here; without the line, code that uses the class fails at link time with undefined sync_tile_xml
// and serialise_xml.
template class c_scene_object_keyed<c_scene_object_dynamic_marker>;
template class c_scene_object_keyed<c_scene_object_edit_grid>;
template class c_scene_object_keyed<c_scene_object_fire>;
template class c_scene_object_keyed<c_scene_object_interactable>;
template class c_scene_object_keyed<c_scene_object_ladder>;
template class c_scene_object_keyed<c_scene_object_light_omni>;
template class c_scene_object_keyed<c_scene_object_light_spot>;
template class c_scene_object_keyed<c_scene_object_light_tube>;
template class c_scene_object_keyed<c_scene_object_logic_audio>;
template class c_scene_object_keyed<c_scene_object_logic_light>;
template class c_scene_object_keyed<c_scene_object_logic_multi_switch>;
template class c_scene_object_keyed<c_scene_object_logic_rotation>;
template class c_scene_object_keyed<c_scene_object_logic_two_pos>;
template class c_scene_object_keyed<c_scene_object_mineral_rock>;
template class c_scene_object_keyed<c_scene_object_perch>;
template class c_scene_object_keyed<c_scene_object_physics_dynamic>;
template class c_scene_object_keyed<c_scene_object_physics_mesh_static>;
template class c_scene_object_keyed<c_scene_object_physics_static>;
template class c_scene_object_keyed<c_scene_object_screen>;
template class c_scene_object_keyed<c_scene_object_static_mesh>;
template class c_scene_object_keyed<c_scene_object_tile_zone>;
template class c_scene_object_keyed<c_scene_object_train_track>;
template class c_scene_object_keyed<c_scene_object_volcano_marker>;
