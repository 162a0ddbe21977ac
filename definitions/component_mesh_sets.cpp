/*
 * Answers mesh questions from constant tables and simple name building, without touching a file. A
 * kind number picks a span of named meshes; other functions give fixed name lists or join a stem
 * and suffix into a new string. The spans and array references point at static storage, so a
 * caller may keep them, while the built strings belong to the caller. The functions share no
 * changing state and can be called in any order.
 */
#include "definitions/component_mesh_sets.h"

namespace
{

using enum e_definition_mesh;

// These arrays are handed out as spans, so they must keep static storage. The element order is the
// load order: data_0_1_editor and data_0_editor_1 hold the same four meshes and differ only in
// whether editor_only comes before mesh_1, so they can't be merged.
constexpr e_definition_mesh all_five[] = {data, mesh_0, mesh_1, mesh_2, editor_only};
constexpr e_definition_mesh data_0_1_editor[] = {data, mesh_0, mesh_1, editor_only};
constexpr e_definition_mesh data_0_editor[] = {data, mesh_0, editor_only};
constexpr e_definition_mesh data_0[] = {data, mesh_0};
constexpr e_definition_mesh data_editor[] = {data, editor_only};
constexpr e_definition_mesh data_only[] = {data};
constexpr e_definition_mesh data_0_1[] = {data, mesh_0, mesh_1};
constexpr e_definition_mesh editor_alone[] = {editor_only};
constexpr e_definition_mesh data_0_editor_1[] = {data, mesh_0, editor_only, mesh_1};
constexpr e_definition_mesh data_0_editor_1_2[] = {data, mesh_0, editor_only, mesh_1, mesh_2};

// The position is the display mesh index, so entries must not be reordered: "panel" is 0,
// "seven_segment" is 11, its segments 1 to 7 are 12 to 18 and "bar_dynamic" is 26. Because the
// size is given, a list that is too short would still compile and leave null pointers at its end.
const char* const instrument_suffixes[instrument_mesh_count] = {
    "panel",
    "dial",
    "dial_dynamic",
    "dial_backlight",
    "indicator",
    "indicator_dynamic",
    "gauge",
    "gauge_dynamic",
    "gauge_backlight",
    "button",
    "button_dynamic",
    "seven_segment",
    "seven_segment_seg_1",
    "seven_segment_seg_2",
    "seven_segment_seg_3",
    "seven_segment_seg_4",
    "seven_segment_seg_5",
    "seven_segment_seg_6",
    "seven_segment_seg_7",
    "arrow_up",
    "arrow_up_dynamic",
    "flip_button",
    "flip_button_dynamic",
    "radial",
    "radial_dynamic",
    "bar",
    "bar_dynamic",
};

// Joins the name by placing string literals side by side, so the suffix must be a literal and not
// a variable. MV_INVENTORY_MESH(8, "equipment_compass") gives item 8 with
// "meshes/component_inventory_equipment_compass.mesh".
#define MV_INVENTORY_MESH(item, suffix)                                                                      \
    {                                                                                                        \
        item, "meshes/component_inventory_" suffix ".mesh"                                                   \
    }
// Each item is drawn with the mesh of its own name.
constexpr inventory_item_mesh inventory_meshes[] = {
    MV_INVENTORY_MESH(74, "outfit_plate_vest"),
    MV_INVENTORY_MESH(75, "outfit_chest_rig"),
    MV_INVENTORY_MESH(76, "outfit_bomb_disposal"),
    MV_INVENTORY_MESH(77, "outfit_armour_vest"),
    MV_INVENTORY_MESH(78, "outfit_tactical_vest"),
    MV_INVENTORY_MESH(1, "outfit_diving"),
    MV_INVENTORY_MESH(2, "outfit_firefighter"),
    MV_INVENTORY_MESH(3, "outfit_scuba"),
    MV_INVENTORY_MESH(4, "outfit_parachute"),
    MV_INVENTORY_MESH(5, "outfit_arctic"),
    MV_INVENTORY_MESH(6, "equipment_binoculars"),
    MV_INVENTORY_MESH(7, "equipment_cable"),
    MV_INVENTORY_MESH(8, "equipment_compass"),
    MV_INVENTORY_MESH(9, "equipment_defibrillator"),
    MV_INVENTORY_MESH(10, "equipment_fire_extinguisher"),
    MV_INVENTORY_MESH(11, "equipment_first_aid"),
    MV_INVENTORY_MESH(12, "equipment_flare"),
    MV_INVENTORY_MESH(13, "equipment_flaregun"),
    MV_INVENTORY_MESH(14, "equipment_flaregun_ammo"),
    MV_INVENTORY_MESH(15, "equipment_flashlight"),
    MV_INVENTORY_MESH(16, "equipment_hose"),
    MV_INVENTORY_MESH(17, "equipment_night_vision_binoculars"),
    MV_INVENTORY_MESH(18, "equipment_oxygen_mask"),
    MV_INVENTORY_MESH(19, "equipment_radio"),
    MV_INVENTORY_MESH(20, "equipment_radio_signal_locator"),
    MV_INVENTORY_MESH(21, "equipment_remote_control"),
    MV_INVENTORY_MESH(22, "equipment_rope"),
    MV_INVENTORY_MESH(23, "equipment_strobe"),
    MV_INVENTORY_MESH(24, "equipment_strobe"),
    MV_INVENTORY_MESH(25, "equipment_transponder"),
    MV_INVENTORY_MESH(26, "equipment_underwater_welding_torch"),
    MV_INVENTORY_MESH(27, "equipment_welding_torch"),
    MV_INVENTORY_MESH(28, "equipment_coal"),
    MV_INVENTORY_MESH(29, "outfit_hazmat"),
    MV_INVENTORY_MESH(30, "equipment_geiger_counter"),
    MV_INVENTORY_MESH(31, "equipment_c4"),
    MV_INVENTORY_MESH(32, "equipment_c4_detonator"),
    MV_INVENTORY_MESH(33, "equipment_speargun"),
    MV_INVENTORY_MESH(34, "equipment_speargun_ammo"),
    MV_INVENTORY_MESH(35, "equipment_pistol"),
    MV_INVENTORY_MESH(36, "equipment_pistol_ammo"),
    MV_INVENTORY_MESH(37, "equipment_smg"),
    MV_INVENTORY_MESH(38, "equipment_smg_ammo"),
    MV_INVENTORY_MESH(39, "equipment_rifle"),
    MV_INVENTORY_MESH(40, "equipment_rifle_ammo"),
    MV_INVENTORY_MESH(41, "equipment_grenade"),
    MV_INVENTORY_MESH(72, "equipment_glowstick"),
    MV_INVENTORY_MESH(73, "equipment_whistle"),
};
#undef MV_INVENTORY_MESH

// Indexed by wheel type minus 1: type 1 takes the first entry and type 4 the "_small" one.
const char* const track_meshes[] = {
    "meshes/component_tank_track.mesh",
    "meshes/component_tank_track_medium.mesh",
    "meshes/component_tank_track_large.mesh",
    "meshes/component_tank_track_small.mesh",
};

// Works on a copy because append changes the string in place, and wheel_mesh_names passes the same
// stem several times.
vx_string joined(const vx_string& stem, const char* suffix)
{
    vx_string name = stem;
    name.append(vx_string(suffix));
    return name;
}

} // namespace

// The returned span refers to one of the static arrays above, so nothing is allocated and the
// caller has nothing to free.
std::span<const e_definition_mesh> definition_meshes_of_kind(std::int32_t type)
{
    // Kinds that need the same meshes in the same order share a case group. Numbers without a
    // case, such as 0, 3, 15 or a negative one, reach the default and give an empty span. So does
    // 37, definition_type_microprocessor, whose pieces are listed by microprocessor_mesh_names
    // instead.
    switch (type)
    {
    case 1:
        return all_five;
    case 2:
    case 7:
    case 8:
    case 16:
    case 24:
    case 33:
    case 34:
    case 35:
    case 36:
    case 40:
    case 42:
    case 44:
        return data_0_1_editor;
    case 4:
    case 10:
    case 11:
    case 12:
    case 13:
    case 18:
    case 20:
    case 30:
    case 32:
    case 39:
    case 43:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
        return data_0_editor;
    case 5:
    case 17:
    case 19:
    case 27:
    case 55:
        return data_0;
    case 6:
    case 41:
        return data_editor;
    case 9:
    case 14:
    case 22:
    case 25:
        return data_only;
    case 21:
    case 38:
        return data_0_1;
    case 28:
        return editor_alone;
    case 29:
    case 31:
    case 50:
    case 51:
    case 52:
    case 54:
    case 56:
    case 57:
    case 58:
    case 59:
        // Here editor_only loads before mesh_1, unlike the group of kind 2; moving a kind between
        // the two groups changes its load order.
        return data_0_editor_1;
    case 53:
        return data_0_editor_1_2;
    default:
        return {};
    }
}

const std::array<const char*, microprocessor_mesh_count>& microprocessor_mesh_names()
{
    // Static, so the returned reference stays valid after the call. The names carry no key, which
    // makes the position in the array their only identity.
    static constexpr std::array<const char*, microprocessor_mesh_count> names = {
        "meshes/component_microprocessor_corner.mesh",   "meshes/component_microprocessor_edge.mesh",
        "meshes/component_microprocessor_top_edge.mesh", "meshes/component_microprocessor_top_corner.mesh",
        "meshes/component_microprocessor_top.mesh",
    };
    return names;
}

const std::array<const char*, weapon_mesh_count>& weapon_mesh_names()
{
    // Same lifetime as the microprocessor list: built at compile time and shared by its callers.
    // The last entry is an effect mesh, so the entries don't share one name prefix.
    static constexpr std::array<const char*, weapon_mesh_count> names = {
        "meshes/component_shell_l_override.mesh",
        "meshes/component_shell_xl_override.mesh",
        "meshes/component_shell_xxl_override.mesh",
        "meshes/component_cart_l_spent.mesh",
        "meshes/fx_muzzle_flash.mesh",
    };
    return names;
}

vx_string instrument_mesh_name(std::size_t index)
{
    // Guards the table read below. The index is unsigned, so a negative number converted to it
    // becomes huge and is caught here too.
    if (index >= instrument_mesh_count)
    {
        return {};
    }
    // Index 2 gives "meshes/component_instrument_display_dial_dynamic.mesh".
    return joined(vx_string("meshes/component_instrument_display_"), instrument_suffixes[index])
        .append(vx_string(".mesh"));
}

// Two independent choices fill the slots: the flag decides 3 to 6, the wheel type decides 0 to 2
// and 7. With the flag bit clear and type 2, slot 0 is the stem, 1 and 2 stay empty, 3 to 6 hold
// suspension parts and 7 the medium track.
std::array<vx_string, wheel_mesh_count> wheel_mesh_names(const vx_string& stem, std::uint32_t flags,
                                                         std::uint32_t wheel_type)
{
    constexpr std::uint32_t no_suspension_flag = 1u << 23;
    std::array<vx_string, wheel_mesh_count> names;
    if ((flags & no_suspension_flag) == 0)
    {
        names[3] = joined(stem, "_wishbone.mesh");
        names[4] = joined(stem, "_plate.mesh");
        names[5] = joined(stem, "_sus_base.mesh");
        names[6] = joined(stem, "_sus_spring.mesh");
    }
    // The range check also protects the table index: type 0 would wrap round when 1 is subtracted.
    // Type 0 and types above 4 take the other branch and get no track.
    if (wheel_type >= 1 && wheel_type <= 4)
    {
        names[7] = track_meshes[wheel_type - 1];
        // For a tracked wheel the stem is used as it stands, with no suffix added, so it must
        // already be a whole file name.
        names[0] = stem;
    }
    else
    {
        // Here the stem is only a prefix: "wheel" gives "wheel_l.mesh", "wheel_m.mesh" and
        // "wheel_h.mesh".
        names[0] = joined(stem, "_l.mesh");
        names[1] = joined(stem, "_m.mesh");
        names[2] = joined(stem, "_h.mesh");
    }
    return names;
}

// Gives a view of the static table. Item ids are unique in it but file names are not: items 23 and
// 24 share the strobe mesh. The table isn't sorted by id, so a lookup has to search it.
// speargun_unloaded_mesh_name is not among the entries.
std::span<const inventory_item_mesh> inventory_item_mesh_names()
{
    return inventory_meshes;
}
