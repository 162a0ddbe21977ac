/*
 * Fills a set of shared render slots from fixed name tables and from geometry computed here, and
 * empties them again. load takes textures, meshes, animations, creature meshes and built geometry
 * in turn: names become paths for the resource manager, and computed vertices go to it as queued
 * updates. Two traversal templates list the mesh and animation slots, and both release and
 * is_empty depend on them, so a slot missing there would be neither released nor noticed. release
 * needs the manager and has to run before the destructor, which has none to queue events on.
 */
#include "game/states/c_game_render_assets.h"

#include "engine/core/capped_name_list.h"
#include "engine/core/data_file.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "vehicle/geometry/surface_shape_geometry.h"
#include "world/characters/creature_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// The position of a row is its item type, so rows cannot be reordered, and a row dropped from the
// middle would shift the types after it while still compiling, with an empty row at the end. Type
// 6 gives "meshes/equipment_binoculars.mesh", "meshes/equipment_handitem_binoculars.mesh" and
// "meshes/survivor_male_hands_binoculars.anim" or its female twin. Several types may name the same
// files, as 42 to 46 do.
const std::array<render_asset_item_row, c_game_render_assets::item_type_count> render_asset_item_table{{
    render_asset_item_row{"", "component_inventory_outfit_diving", ""},                                  // 0
    render_asset_item_row{"component_inventory_outfit_diving", "component_inventory_outfit_diving", ""}, // 1
    render_asset_item_row{"component_inventory_outfit_firefighter", "component_inventory_outfit_firefighter",
                          ""},                                                                         // 2
    render_asset_item_row{"component_inventory_outfit_scuba", "component_inventory_outfit_scuba", ""}, // 3
    render_asset_item_row{"component_inventory_outfit_parachute", "component_inventory_outfit_parachute",
                          ""},                                                                           // 4
    render_asset_item_row{"component_inventory_outfit_arctic", "component_inventory_outfit_arctic", ""}, // 5
    render_asset_item_row{"equipment_binoculars", "equipment_handitem_binoculars", "_binoculars"},       // 6
    render_asset_item_row{"equipment_cable", "equipment_handitem_cable_end", "_cable"},                  // 7
    render_asset_item_row{"equipment_compass", "equipment_handitem_compass", "_compass"},                // 8
    render_asset_item_row{"equipment_defibrillator", "equipment_handitem_defibrillator",
                          "_defibrillator"}, // 9
    render_asset_item_row{"equipment_fire_extinguisher", "equipment_handitem_fire_extinguisher",
                          "_fire_extinguisher"},                                                // 10
    render_asset_item_row{"equipment_first_aid", "equipment_handitem_first_aid", "_first_aid"}, // 11
    render_asset_item_row{"equipment_flare", "equipment_handitem_flare", "_flare"},             // 12
    render_asset_item_row{"equipment_flaregun", "equipment_handitem_flaregun", "_flaregun"},    // 13
    render_asset_item_row{"equipment_flaregun_ammo", "equipment_handitem_flaregun_ammo",
                          "_flaregun_ammo"},                                                       // 14
    render_asset_item_row{"equipment_flashlight", "equipment_handitem_flashlight", "_flashlight"}, // 15
    render_asset_item_row{"equipment_hose", "equipment_handitem_hose_end", "_hose"},               // 16
    render_asset_item_row{"equipment_night_vision_binoculars", "equipment_handitem_night_vision_binoculars",
                          "_night_vision_binoculars"},                                                // 17
    render_asset_item_row{"equipment_oxygen_mask", "equipment_handitem_oxygen_mask", "_oxygen_mask"}, // 18
    render_asset_item_row{"equipment_radio", "equipment_handitem_radio", "_radio"},                   // 19
    render_asset_item_row{"equipment_radio_signal_locator", "equipment_handitem_radio_signal_locator",
                          "_radio_signal_locator"}, // 20
    render_asset_item_row{"equipment_remote_control", "equipment_handitem_remote_control",
                          "_remote_control"},                                                           // 21
    render_asset_item_row{"equipment_rope", "equipment_handitem_rope_end", "_rope"},                    // 22
    render_asset_item_row{"equipment_strobe_light", "equipment_handitem_strobe_light", "_transponder"}, // 23
    render_asset_item_row{"equipment_strobe_light", "equipment_handitem_strobe_light", "_transponder"}, // 24
    render_asset_item_row{"equipment_transponder", "equipment_handitem_transponder", "_transponder"},   // 25
    render_asset_item_row{"equipment_underwater_welding_torch", "equipment_handitem_underwater_welding_torch",
                          "_underwater_welding_torch"}, // 26
    render_asset_item_row{"equipment_welding_torch", "equipment_handitem_welding_torch",
                          "_welding_torch"},                                                             // 27
    render_asset_item_row{"equipment_coal", "equipment_handitem_coal", "_coal"},                         // 28
    render_asset_item_row{"component_inventory_outfit_hazmat", "component_inventory_outfit_hazmat", ""}, // 29
    render_asset_item_row{"equipment_geiger_counter", "equipment_handitem_geiger_counter",
                          "_geiger_counter"},                                                            // 30
    render_asset_item_row{"equipment_c4", "equipment_handitem_c4", "_c4"},                               // 31
    render_asset_item_row{"equipment_c4_detonator", "equipment_handitem_c4_detonator", "_c4_detonator"}, // 32
    render_asset_item_row{"equipment_speargun", "equipment_handitem_speargun", "_pistol"},               // 33
    render_asset_item_row{"equipment_speargun_ammo", "equipment_handitem_speargun_ammo",
                          "_pistol_ammo"},                                                            // 34
    render_asset_item_row{"equipment_pistol", "equipment_handitem_pistol", "_pistol"},                // 35
    render_asset_item_row{"equipment_pistol_ammo", "equipment_handitem_pistol_ammo", "_pistol_ammo"}, // 36
    render_asset_item_row{"equipment_smg", "equipment_handitem_smg", "_pistol"},                      // 37
    render_asset_item_row{"equipment_smg_ammo", "equipment_handitem_smg_ammo", "_pistol_ammo"},       // 38
    render_asset_item_row{"equipment_rifle", "equipment_handitem_rifle", "_pistol"},                  // 39
    render_asset_item_row{"equipment_rifle_ammo", "equipment_handitem_rifle_ammo", "_pistol_ammo"},   // 40
    render_asset_item_row{"equipment_grenade", "equipment_handitem_grenade", "_grenade"},             // 41
    render_asset_item_row{"equipment_shell_xs", "equipment_handitem_shell_xs", "_ammo_box"},          // 42
    render_asset_item_row{"equipment_shell_xs", "equipment_handitem_shell_xs", "_ammo_box"},          // 43
    render_asset_item_row{"equipment_shell_xs", "equipment_handitem_shell_xs", "_ammo_box"},          // 44
    render_asset_item_row{"equipment_shell_xs", "equipment_handitem_shell_xs", "_ammo_box"},          // 45
    render_asset_item_row{"equipment_shell_xs", "equipment_handitem_shell_xs", "_ammo_box"},          // 46
    render_asset_item_row{"equipment_shell_s", "equipment_handitem_shell_s", "_ammo_box"},            // 47
    render_asset_item_row{"equipment_shell_s", "equipment_handitem_shell_s", "_ammo_box"},            // 48
    render_asset_item_row{"equipment_shell_s", "equipment_handitem_shell_s", "_ammo_box"},            // 49
    render_asset_item_row{"equipment_shell_s", "equipment_handitem_shell_s", "_ammo_box"},            // 50
    render_asset_item_row{"equipment_shell_s", "equipment_handitem_shell_s", "_ammo_box"},            // 51
    render_asset_item_row{"equipment_shell_v", "equipment_handitem_shell_v", "_ammo_box"},            // 52
    render_asset_item_row{"equipment_shell_v", "equipment_handitem_shell_v", "_ammo_box"},            // 53
    render_asset_item_row{"equipment_shell_v", "equipment_handitem_shell_v", "_ammo_box"},            // 54
    render_asset_item_row{"equipment_shell_v", "equipment_handitem_shell_v", "_ammo_box"},            // 55
    render_asset_item_row{"equipment_shell_v", "equipment_handitem_shell_v", "_ammo_box"},            // 56
    render_asset_item_row{"equipment_shell_m", "equipment_handitem_shell_m", "_ammo_box"},            // 57
    render_asset_item_row{"equipment_shell_m", "equipment_handitem_shell_m", "_ammo_box"},            // 58
    render_asset_item_row{"equipment_shell_m", "equipment_handitem_shell_m", "_ammo_box"},            // 59
    render_asset_item_row{"equipment_shell_m", "equipment_handitem_shell_m", "_ammo_box"},            // 60
    render_asset_item_row{"equipment_shell_m", "equipment_handitem_shell_m", "_ammo_box"},            // 61
    render_asset_item_row{"equipment_shell_l", "equipment_handitem_shell_l", "_ammo_shell_l"},        // 62
    render_asset_item_row{"equipment_shell_l", "equipment_handitem_shell_l", "_ammo_shell_l"},        // 63
    render_asset_item_row{"equipment_shell_l", "equipment_handitem_shell_l", "_ammo_shell_l"},        // 64
    render_asset_item_row{"equipment_shell_l", "equipment_handitem_shell_l", "_ammo_shell_l"},        // 65
    render_asset_item_row{"equipment_shell_l", "equipment_handitem_shell_l", "_ammo_shell_l"},        // 66
    render_asset_item_row{"equipment_shell_xl", "equipment_handitem_shell_xl", "_ammo_shell_l"},      // 67
    render_asset_item_row{"equipment_shell_xl", "equipment_handitem_shell_xl", "_ammo_shell_xl"},     // 68
    render_asset_item_row{"equipment_shell_xl", "equipment_handitem_shell_xl", "_ammo_shell_xl"},     // 69
    render_asset_item_row{"equipment_shell_xl", "equipment_handitem_shell_xl", "_ammo_shell_xl"},     // 70
    render_asset_item_row{"equipment_shell_xl", "equipment_handitem_shell_xl", "_ammo_shell_xl"},     // 71
    render_asset_item_row{"equipment_glowstick", "equipment_handitem_glowstick", "_glowstick"},       // 72
    render_asset_item_row{"equipment_whistle", "equipment_handitem_whistle", "_whistle"},             // 73
    render_asset_item_row{"component_inventory_outfit_bomb_disposal",
                          "component_inventory_outfit_bomb_disposal", ""}, // 74
    render_asset_item_row{"component_inventory_outfit_chest_rig", "component_inventory_outfit_chest_rig",
                          ""}, // 75
    render_asset_item_row{"component_inventory_outfit_tactical_vest",
                          "component_inventory_outfit_tactical_vest", ""}, // 76
    render_asset_item_row{"component_inventory_outfit_plate_vest", "component_inventory_outfit_plate_vest",
                          ""}, // 77
    render_asset_item_row{"component_inventory_outfit_armour_vest", "component_inventory_outfit_armour_vest",
                          ""}, // 78
}};

namespace
{

// Refused animated meshes a line names.
constexpr std::uint32_t refused_named = 3;

// Slot i of meshes_seabed_rocks takes name i. load_meshes counts to seabed_rock_count, so that
// constant and this length must change together, or the loop would read past the end.
constexpr std::array<std::string_view, 12> seabed_rock_names{
    "undersea_assets/rock_seabed_big_01", "undersea_assets/rock_seabed_big_02",
    "undersea_assets/rock_seabed_big_03", "undersea_assets/rock_seabed_big_04",
    "undersea_assets/rock_seabed_big_05", "undersea_assets/rock_seabed_big_06",
    "undersea_assets/rock_seabed_big_07", "undersea_assets/rock_seabed_med_01",
    "undersea_assets/rock_seabed_med_02", "undersea_assets/rock_seabed_med_03",
    "undersea_assets/rock_seabed_med_04", "undersea_assets/rock_seabed_med_05"};

// Three names for each kind of tree, the nearest level of detail first:
// "trees/fir_tree_burnt_lod_2" is kind 1, level 2, so it stands at 3 x 1 + 2 = 5.
constexpr std::array<std::string_view, 9> foliage_names{
    "trees/fir_tree",       "trees/fir_tree_lod_1",       "trees/fir_tree_lod_2",
    "trees/fir_tree_burnt", "trees/fir_tree_burnt_lod_1", "trees/fir_tree_burnt_lod_2",
    "trees/fir_tree_snow",  "trees/fir_tree_snow_lod_1",  "trees/fir_tree_snow_lod_2"};

// The order is the resource variant, so a new name belongs at the end, together with a larger
// resource_item_count. Variant 0 names the same mesh as the stowed form of item type 28.
constexpr std::array<std::string_view, 12> resource_item_names{"equipment_coal",
                                                               "equipment_iron_ore",
                                                               "equipment_aluminium_ore",
                                                               "equipment_gold_ore",
                                                               "equipment_gold_rich_dirt",
                                                               "equipment_uranium_ore",
                                                               "equipment_iron_ingot",
                                                               "equipment_steel_ingot",
                                                               "equipment_aluminium_ingot",
                                                               "equipment_impure_gold_ingot",
                                                               "equipment_gold_ingot",
                                                               "equipment_uranium_ingot"};

// Deposit kinds 0..5 and the name of each stage.
struct deposit_names
{
    // First part of the mesh name; the suffix of the stage is added to it.
    std::string_view kind;
    // Suffix of the third stage, kept for each kind because the files differ: "_full" for some,
    // "_high" for others. The first two stages are "_low" and "_mid" for every kind.
    std::string_view last_stage;
};
constexpr std::array<deposit_names, 6> deposit_kinds{{{"deposits_coal", "_full"},
                                                      {"deposits_iron", "_high"},
                                                      {"deposits_aluminium", "_high"},
                                                      {"deposits_gold", "_full"},
                                                      {"deposits_gold_impure", "_full"},
                                                      {"deposits_uranium", "_high"}}};

// Joins the parts in the order given. An empty part adds nothing, which is how an item type
// without a hand suffix ends up with the plain hands file.
vx_string concat(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return vx_string(std::string_view(text));
}

// Loads an animated mesh when its file is there; a file that is there but refused is named.
void load_animation(c_skinned_mesh_instance& instance, c_resource_manager_deferred& resources,
                    vx_fair_mutex& file_lock, const vx_string& path, capped_name_list& refused)
{
    // A loaded instance is kept as it is, so a repeated load neither reads its file again nor
    // replaces it.
    if (instance.is_loaded())
        return;
    // The existence check gets the path with "data/" in front, while the instance below is given
    // the path without it.
    vx_string full("data/");
    full.append(path);
    // Leaving here keeps an absent file out of the refused list, so the log line is kept for files
    // that exist but could not be used.
    if (data_file_missing(file_lock, data_location_rom, full))
        return;
    // Text from the failed load, put in brackets after the quoted path so that the log line says
    // why each named file was refused.
    std::string reason;
    if (!instance.load(file_lock, &resources, path, reason))
        refused.add("\"" + std::string(path.view()) + "\" (" + reason + ")");
}

// Copies n bytes into one field of one vertex, where V is the size of a vertex in bytes. With V =
// 28, vertex 2 and offset 16 the copy starts at byte 2 x 28 + 16 = 72. The caller keeps offset + n
// within V, or the write would run into the next vertex. memcpy puts no alignment demand on the
// byte buffer.
template <std::uint32_t V>
void write_at(vx_geometry_data<V>& data, std::uint32_t vertex, std::uint32_t offset, const void* bytes,
              std::size_t n)
{
    std::memcpy(data.vertex_bytes.data() + std::size_t{vertex} * V + offset, bytes, n);
}

// One quad of 24-byte vertices: x -0.375..0.375, y 0..2, u 0.375..0.625 along x, v = y / 2, white.
vx_geometry_data<24> beam_quad_data()
{
    vx_geometry_data<24> data(4, 6);
    data.set_quad_position(0, -0.375f, 0.375f, 0.0f, 2.0f);
    // u covers 0.25 around the centre 0.5, so the quad shows the middle quarter of the texture's
    // width and its full height.
    data.set_quad_uv(0, 0.375f, 0.625f, 0.0f, 1.0f);
    data.set_colour(0xFFFFFFFFu);
    data.fill_quad_indices(1);
    return data;
}

// A closed cone of half-angle 45 degrees and length 1: 16 rim vertices, the apex, the base centre.
vx_geometry_data<28> spot_cone_data()
{
    constexpr std::uint32_t rim = 16;
    // 18 vertices and 96 indices: 16 side triangles and 16 base triangles, three indices each.
    vx_geometry_data<28> data(rim + 2, rim * 2 * 3);
    for (std::uint32_t i = 0; i < rim; ++i)
    {
        // Steps of 22.5 degrees: i = 4 gives 90 degrees and the point (0, 1, 1). The rim has
        // radius 1 at distance 1 from the apex along z, which makes the half-angle 45 degrees.
        const float a = static_cast<float>(i) * 2.0f * 3.14159265358979f / static_cast<float>(rim);
        const vx_vec3 position{std::cos(a), std::sin(a), 1.0f};
        // The rim normal points straight away from the z axis, without the slope of the side. Side
        // and base share these vertices, so the base is lit with them at its edge too.
        vx_vec3 normal{std::cos(a), std::sin(a), 0.0f};
        normal.normalise();
        // The position takes bytes 0 to 11 and the normal bytes 16 to 27. Bytes 12 to 15 are not
        // written by this function.
        write_at(data, i, 0, &position, sizeof position);
        write_at(data, i, 16, &normal, sizeof normal);
    }
    const vx_vec3 apex{0.0f, 0.0f, 0.0f};
    const vx_vec3 apex_normal{0.0f, 0.0f, -1.0f};
    const vx_vec3 centre{0.0f, 0.0f, 1.0f};
    const vx_vec3 centre_normal{0.0f, 0.0f, 1.0f};
    // The apex becomes vertex 16 and the base centre vertex 17, directly after the rim; the index
    // loop below refers to them as rim and rim + 1.
    write_at(data, rim, 0, &apex, sizeof apex);
    write_at(data, rim, 16, &apex_normal, sizeof apex_normal);
    write_at(data, rim + 1, 0, &centre, sizeof centre);
    write_at(data, rim + 1, 16, &centre_normal, sizeof centre_normal);
    std::uint16_t* out = data.indices();
    for (std::uint32_t i = 0; i < rim; ++i)
    {
        const auto a = static_cast<std::uint16_t>(i);
        // The remainder closes the ring: for i = 15 the next vertex is 0 instead of 16, which is
        // the apex.
        const auto b = static_cast<std::uint16_t>((i + 1) % rim);
        // The first three indices are a side triangle, the last three a base triangle. The base
        // takes the rim pair in the opposite order, b before a, so that both triangles have the
        // same winding when seen from outside the cone.
        const std::uint16_t six[6] = {static_cast<std::uint16_t>(rim),     a, b,
                                      static_cast<std::uint16_t>(rim + 1), b, a};
        // Sides fill indices 0 to 47 and the base 48 to 95: for i = 2 the two triangles start at 6
        // and at 3 x (16 + 2) = 54.
        std::memcpy(out + 3 * i, six, 3 * sizeof(std::uint16_t));
        std::memcpy(out + 3 * (rim + i), six + 3, 3 * sizeof(std::uint16_t));
    }
    return data;
}

// The funnel: a 129 x 129 grid of 36-byte vertices (position, colour, uv, normal), 128 x 128 quads.
vx_geometry_data<36> tornado_data()
{
    // 129 x 129 is 16641 vertices, so the highest number, 16640, fits a 16-bit index; a grid of
    // more than 256 per side would not. The 128 in the divisions and in the index offset below is
    // n - 1 written out and has to follow tornado_grid.
    constexpr std::uint32_t n = c_game_render_assets::tornado_grid;
    vx_geometry_data<36> data(n * n, (n - 1) * (n - 1) * 6);
    for (std::uint32_t a = 0; a < n; ++a)
    {
        const float e = static_cast<float>(a) / 128.0f;
        // e runs from 0 to 1 across the sheet, and g is its angle in radians: at e = 1 it reaches
        // 21.99, three and a half turns.
        const float g = 21.99115f * e;
        // The radius shrinks from 1 at the outer edge to 0.25 at the inner one, so the sheet winds
        // inwards as a spiral. It stays above zero, which the normal below depends on for a length
        // to divide by.
        const float h = 1.0f - 0.75f * e;
        // Fades the two free edges of the sheet: m is 0 at e = 0 and e = 1, about 0.98 at e = 0.25
        // and 1 in the middle. The base is negative for e below 0.5, so the exponent has to stay a
        // whole number, otherwise pow returns NaN.
        const float m = 1.0f - std::pow(2.0f * e - 1.0f, 6.0f);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const float w = static_cast<float>(i) / 128.0f;
            // a counts fastest and each height i starts a new run of 129, so a = 2 at i = 1 is
            // vertex 131. The index lambda below repeats this formula and must agree with it.
            const std::uint32_t v = a + n * i;
            // Height changes y alone; the same spiral is repeated at each level, from y = 0 to y =
            // 1.
            const vx_vec3 position{std::sin(g) * h, w, std::cos(g) * h};
            vx_vec3 normal{std::sin(g) * h, 0.0f, std::cos(g) * h};
            normal.normalise();
            const vx_vec2 uv{1.0f - e, w};
            // Opacity falls slowly with height, then drops to 0 at the very top: with m = 1 it is
            // 255 at w = 0, 237 at w = 0.5 and 0 at w = 1. m does not go below 0, so the
            // conversion to unsigned gets no negative value.
            const auto alpha = static_cast<std::uint32_t>(std::pow(1.0f - w, 0.1f) * m * 255.0f);
            // Alpha takes the top byte and 220 each of the other three, so alpha 237 gives
            // 0xEDDCDCDC. Without the min, an alpha of 256 would be shifted out of the word and
            // turn opaque into transparent.
            const std::uint32_t colour = 220u | (220u << 8) | (220u << 16) | (std::min(alpha, 255u) << 24);
            // The four fields fill the 36 bytes without a gap: position 0 to 11, colour 12 to 15,
            // uv 16 to 23, normal 24 to 35.
            write_at(data, v, 0, &position, sizeof position);
            write_at(data, v, 12, &colour, sizeof colour);
            write_at(data, v, 16, &uv, sizeof uv);
            write_at(data, v, 24, &normal, sizeof normal);
        }
    }
    std::uint16_t* out = data.indices();
    const auto vertex = [](std::uint32_t a, std::uint32_t i)
    { return static_cast<std::uint16_t>(a + n * i); };
    for (std::uint32_t r = 0; r < n - 1; ++r)
    {
        for (std::uint32_t a = 0; a < n - 1; ++a)
        {
            // Six indices for each quad, 128 quads for each row: the first quad of row 1 starts at
            // index 768.
            std::uint16_t* q = out + 6 * (128 * r + a);
            // Two triangles that meet along the diagonal from (a + 1, r) to (a, r + 1), whose two
            // corners are therefore listed twice.
            q[0] = vertex(a, r);
            q[1] = vertex(a + 1, r);
            q[2] = vertex(a, r + 1);
            q[3] = vertex(a + 1, r);
            q[4] = vertex(a, r + 1);
            q[5] = vertex(a + 1, r + 1);
        }
    }
    return data;
}

// Puts computed geometry into a slot. The object is created first, because the queued update names
// its target by that handle. A handle that is already filled returns early, so a repeated load
// keeps the geometry it has.
template <std::uint32_t V>
void queue_built(c_resource_manager_deferred& resources, c_resource_handle& handle, vx_geometry_data<V> data)
{
    if (!handle.empty())
        return;
    resources.create_geometry(handle);
    resources.queue_update_geometry(handle, data);
    data.destroy();
}

} // namespace

// "unit_cube" becomes "meshes/unit_cube.mesh", and a name may carry a folder, as "trees/fir_tree"
// does. The result lacks "data/", which load_meshes puts in front.
vx_string render_asset_mesh_path(std::string_view name)
{
    return concat({"meshes/", name, ".mesh"});
}

// The suffix brings its own underscore: true with "_radio" gives
// "meshes/survivor_female_hands_radio.anim", and an empty suffix gives
// "meshes/survivor_female_hands.anim".
vx_string render_asset_hands_path(bool female, std::string_view suffix)
{
    return concat({female ? "meshes/survivor_female_hands" : "meshes/survivor_male_hands", suffix, ".anim"});
}

c_game_render_assets::c_game_render_assets() = default;

// The body deals with the block shapes and the hands by hand. The remaining members, such as the
// mesh slots and the single handles, follow through their own destructors once the body ends, last
// declared first.
c_game_render_assets::~c_game_render_assets()
{
    // Reverse order: the block shapes, the hands, then the meshes and the herring.
    for (auto set = geometries_block_shapes.rbegin(); set != geometries_block_shapes.rend(); ++set)
    {
        for (auto handle = set->rbegin(); handle != set->rend(); ++handle)
            handle->clear();
    }
    for (auto* hands : {&anims_hands_female, &anims_hands_male})
    {
        for (auto instance = hands->rbegin(); instance != hands->rend(); ++instance)
            instance->destroy();
    }
}

// Calls f with a reference to each mesh slot, filled or not. std::for_each takes its own copy of
// f, so a visitor has to keep its result outside itself, as the lambdas in release and is_empty do
// by capturing references. A mesh slot added to the class must be added here as well.
template <typename F>
void c_game_render_assets::for_each_mesh(F&& f)
{
    for (mesh_slot* slot : {&mesh_sky_sphere, &mesh_unit_cube, &mesh_smoke_particle})
        f(*slot);
    for (mesh_slot& slot : meshes_seabed_rocks)
        f(slot);
    for (mesh_slot* slot : {&mesh_fx_laser, &mesh_fx_tracer, &mesh_fx_muzzle_flash, &mesh_projectile_speargun,
                            &mesh_projectile_rocket, &mesh_meteor, &mesh_meteor_additive, &mesh_ash_dome})
        f(*slot);
    for (auto* set : {&meshes_foliage})
        std::for_each(set->begin(), set->end(), f);
    std::for_each(meshes_item_stowed.begin(), meshes_item_stowed.end(), f);
    std::for_each(meshes_item_held.begin(), meshes_item_held.end(), f);
    for (mesh_slot* slot : {&mesh_compass_needle, &mesh_speargun_unloaded, &mesh_speargun_unloaded_held,
                            &mesh_geiger_dial, &mesh_geiger_screen, &mesh_pistol_slide})
        f(*slot);
    std::for_each(meshes_resource_items.begin(), meshes_resource_items.end(), f);
    std::for_each(meshes_deposits.begin(), meshes_deposits.end(), f);
    std::for_each(meshes_movables.begin(), meshes_movables.end(), f);
}

// Visits 159 instances: the herring and 79 hands for each of the two bodies. The creature meshes
// are not among them, as they are not members of this class. The visitor rule of for_each_mesh
// applies here too.
template <typename F>
void c_game_render_assets::for_each_animation(F&& f)
{
    f(anim_fish_herring);
    std::for_each(anims_hands_male.begin(), anims_hands_male.end(), f);
    std::for_each(anims_hands_female.begin(), anims_hands_female.end(), f);
}

// Returns nothing, so a caller does not learn here that a file was missing; the slot simply stays
// empty. The log may be null, in which case refused animations pass without a line. The result of
// the creature load is dropped on purpose by the cast.
void c_game_render_assets::load(c_resource_manager_deferred& resources, vx_fair_mutex& file_lock,
                                std::uint32_t seasonal_flags, vx_log_output* log)
{
    resources.create_texture(vx_string("graphics/texture_zero.txtr"), texture_zero, 1);
    resources.create_texture(vx_string("graphics/texture_one.txtr"), texture_one, 1);
    resources.create_texture(vx_string("graphics/ies/ies_default.txtr"), texture_ies_default, 1);
    resources.create_texture(vx_string("graphics/effects/jet.txtr"), texture_jet, 1);
    load_meshes(resources, file_lock, seasonal_flags);
    load_animations(resources, file_lock, log);
    (void)load_creature_meshes(file_lock, &resources, seasonal_flags, log);
    build_geometries(resources);
}

void c_game_render_assets::load_meshes(c_resource_manager_deferred& resources, vx_fair_mutex& file_lock,
                                       std::uint32_t seasonal_flags)
{
    // The mesh cache reads below "rom/"; the slots' files lie below the data root, as the
    // animations' do.
    const auto get = [&](mesh_slot& slot, std::string_view name)
    {
        // An empty name means no mesh. Row 0 of the item table has no stowed one, and without this
        // test its path would become "data/meshes/.mesh".
        if (!name.empty())
            resources.get_mesh(file_lock, vx_string_concat(vx_string("data/"), render_asset_mesh_path(name)),
                               slot);
    };
    get(mesh_sky_sphere, "sky_sphere");
    get(mesh_unit_cube, "unit_cube");
    get(mesh_smoke_particle, "smoke_particle");
    for (std::size_t i = 0; i < seabed_rock_count; ++i)
        get(meshes_seabed_rocks[i], seabed_rock_names[i]);
    get(mesh_fx_laser, "fx_laser");
    get(mesh_fx_tracer, "fx_projectile_tracer");
    get(mesh_fx_muzzle_flash, "fx_muzzle_flash");
    get(mesh_projectile_speargun, "projectile_speargun");
    get(mesh_projectile_rocket, "projectile_rocket");
    get(mesh_meteor, "meteor_1");
    get(mesh_meteor_additive, "meteor_additive");
    get(mesh_ash_dome, "ash__dome");
    for (std::size_t i = 0; i < foliage_count; ++i)
        get(meshes_foliage[i], foliage_names[i]);
    // Each type asks for its meshes by itself, so types 42 to 46 make five requests for one path.
    // Each slot holds its own reference and is released on its own later.
    for (std::size_t t = 0; t < item_type_count; ++t)
    {
        get(meshes_item_stowed[t], render_asset_item_table[t].stowed);
        get(meshes_item_held[t], render_asset_item_table[t].held);
    }
    get(mesh_compass_needle, "equipment_handitem_compass_needle");
    get(mesh_speargun_unloaded, "equipment_speargun_unloaded");
    get(mesh_speargun_unloaded_held, "equipment_handitem_speargun_unloaded");
    get(mesh_geiger_dial, "geiger_dial");
    get(mesh_geiger_screen, "geiger_screen");
    get(mesh_pistol_slide, "equipment_handitem_pistol_slide");
    for (std::size_t i = 0; i < resource_item_count; ++i)
        get(meshes_resource_items[i], resource_item_names[i]);
    // The bound is the length of the name table, 6, and not deposit_kind_count, which is 12 and
    // would read past the table. Slots 0 to 17 are filled this way, and 18 to 35 are not touched.
    for (std::size_t kind = 0; kind < deposit_kinds.size(); ++kind)
    {
        const std::string_view stages[3] = {"_low", "_mid", deposit_kinds[kind].last_stage};
        for (std::size_t stage = 0; stage < deposit_stage_count; ++stage)
        {
            // Kind 1 at stage 2 gives "deposits_iron_high" for slot 3 x 1 + 2 = 5. The joined name
            // is kept in a local because get receives just a view of it.
            const vx_string name = concat({deposit_kinds[kind].kind, stages[stage]});
            get(meshes_deposits[deposit_stage_count * kind + stage], name.view());
        }
    }
    for (std::size_t type = 0; type < movable_type_count; ++type)
    {
        // The buffer receives a path that already has its folder and extension, so "data/" is put
        // in front and render_asset_mesh_path is not used. The seasonal flags go into the choice
        // of path, so a later change of season does not alter slots that are already filled.
        char path[128];
        movable_type_mesh_path(static_cast<std::int32_t>(type), seasonal_flags, path, sizeof(path));
        resources.get_mesh(file_lock, vx_string_concat(vx_string("data/"), vx_string(path)),
                           meshes_movables[type]);
    }
}

void c_game_render_assets::load_animations(c_resource_manager_deferred& resources, vx_fair_mutex& file_lock,
                                           vx_log_output* log)
{
    // One list is shared by the herring and all the hands, so their refusals end up in a single
    // log line rather than one for each file.
    capped_name_list refused(refused_named);
    load_animation(anim_fish_herring, resources, file_lock, vx_string("meshes/animal_fish_herring.anim"),
                   refused);
    for (std::size_t t = 0; t < item_type_count; ++t)
    {
        // The outfits have no suffix, so types 0 to 5 all load the plain hands file. Unlike the
        // mesh slots, each type still gets an instance of its own.
        const std::string_view suffix = render_asset_item_table[t].hands;
        load_animation(anims_hands_male[t], resources, file_lock, render_asset_hands_path(false, suffix),
                       refused);
        load_animation(anims_hands_female[t], resources, file_lock, render_asset_hands_path(true, suffix),
                       refused);
    }
    // The line is written once, after the last load, and left out when nothing was refused.
    if (log != nullptr && !refused.empty())
    {
        const std::string line = "Render assets: " + std::to_string(refused.count()) +
                                 " animated meshes refused: " + refused.text() + "\n";
        log->write(line.c_str());
    }
}

// Can run again on a partly filled object, since each geometry is checked by its own handle. The
// three computed ones are still built in memory before queue_built looks at the handle.
void c_game_render_assets::build_geometries(c_resource_manager_deferred& resources)
{
    queue_built(resources, geometry_beam_quad, beam_quad_data());
    queue_built(resources, geometry_spot_cone, spot_cone_data());
    queue_built(resources, geometry_tornado, tornado_data());
    // Three geometries for each of the 67 shapes, 201 in all. Set 1 turns on the first option of
    // the builder, set 2 the second, and set 0 neither. Each slot is tested separately, so one
    // that is filled does not hold back the other two.
    for (std::uint32_t shape = 0; shape < block_shape_count; ++shape)
    {
        if (geometries_block_shapes[0][shape].empty())
            surface_shape_geometry_create(geometries_block_shapes[0][shape], resources, shape, false, false);
        if (geometries_block_shapes[1][shape].empty())
            surface_shape_geometry_create(geometries_block_shapes[1][shape], resources, shape, true, false);
        if (geometries_block_shapes[2][shape].empty())
            surface_shape_geometry_create(geometries_block_shapes[2][shape], resources, shape, false, true);
    }
}

// Empties what load filled, going through the manager so that destruction is queued as events
// instead of happening here. A slot that stayed empty because its file was missing is passed
// through the same calls as a filled one.
void c_game_render_assets::release(c_resource_manager_deferred& resources)
{
    for (c_resource_handle* texture : {&texture_zero, &texture_one, &texture_ies_default, &texture_jet})
        resources.queue_destroy_object(*texture);
    for_each_mesh(
        [&](mesh_slot& slot)
        {
            // The cache has to be told while the slot still points at the record; after the reset
            // there would be nothing left to tell it which one to release.
            resources.release_mesh(slot);
            // A record the cache does not hold (made elsewhere) is only let go.
            slot.reset();
        });
    for_each_animation([&](c_skinned_mesh_instance& instance) { instance.release(&resources); });
    for (c_resource_handle* geometry : {&geometry_beam_quad, &geometry_spot_cone, &geometry_tornado})
        resources.queue_destroy_object(*geometry);
    // Takes no argument because the creature meshes live outside this object, which is also why
    // is_empty says nothing about them.
    release_creature_meshes();
    for (render_object_set& set : geometries_block_shapes)
    {
        for (c_resource_handle& handle : set)
            resources.queue_destroy_object(handle);
    }
}

// Visits each slot even after a filled one is found, because the traversals cannot stop early. The
// flag starts true, and once it turns false the && keeps it false.
bool c_game_render_assets::is_empty() const
{
    // The traversals are not const, so the const is cast away to reuse them. This holds as long as
    // the visitors below take their slots by const reference and change nothing.
    auto& self = const_cast<c_game_render_assets&>(*this);
    bool empty = true;
    self.for_each_mesh([&](const mesh_slot& slot) { empty = empty && !slot; });
    self.for_each_animation([&](const c_skinned_mesh_instance& instance)
                            { empty = empty && !instance.is_loaded(); });
    // The seven single handles, four textures and three computed geometries, are not covered by
    // either traversal, so a new one has to be added both here and in release.
    for (const c_resource_handle* handle : {&texture_zero, &texture_one, &texture_ies_default, &texture_jet,
                                            &geometry_beam_quad, &geometry_spot_cone, &geometry_tornado})
        empty = empty && handle->empty();
    // With empty already false, && skips the scan of the remaining sets.
    for (const render_object_set& set : geometries_block_shapes)
        empty = empty &&
                std::all_of(set.begin(), set.end(), [](const c_resource_handle& h) { return h.empty(); });
    return empty;
}
