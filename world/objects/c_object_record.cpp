// The record operations that are not its stored form: world bounds, item slots, the drill rod's
// length and the display names of record types.

#include "world/objects/c_object_record.h"

#include "definitions/inventory_item_table.h"
#include "definitions/text_table.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/objects/movable_object_types.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{

// The outfit mesh of an outfit item, male and female.
struct outfit_mesh
{
    std::int32_t item = 0;
    std::int32_t male = 0;
    std::int32_t female = 0;
};

constexpr std::array<outfit_mesh, 11> outfit_meshes{{
    {1, 1, 4},    // Diving Equipment
    {2, 2, 5},    // Firefighting Outfit
    {3, 3, 6},    // Scuba Gear
    {4, 7, 8},    // Parachute
    {5, 9, 10},   // Thermal Clothing
    {29, 11, 12}, // Hazmat Outfit
    {74, 17, 18}, // Plate Vest
    {75, 15, 16}, // Chest Rig
    {76, 19, 22}, // Bomb Disposal
    {77, 13, 14}, // Armor Vest
    {78, 21, 20}, // Tactical Vest
}};

// The mesh of an item worn in the outfit slot; 0 for any other item and the empty slot.
std::int32_t outfit_mesh_of(std::int32_t item, bool is_male)
{
    for (const outfit_mesh& row : outfit_meshes)
    {
        if (row.item == item)
            return is_male ? row.male : row.female;
    }
    return 0;
}

constexpr text_id text_unknown = 1450;
// No text at all: the impact explosive's name is empty.
constexpr text_id text_none = -1;

// The text of a record type's display name.
text_id type_text(std::int32_t type)
{
    // Types 2 to 12 do not follow the order of their texts.
    static constexpr std::array<text_id, 11> first_types{1396, 1398, 1397, 1395, 1414, 1448,
                                                         1447, 1399, 1400, 1401, 1449};
    if (type >= 2 && type <= 12)
        return first_types[static_cast<std::size_t>(type - 2)];
    if (type >= 13 && type <= 23)
        return 1402 + (type - 13);
    if (type == dynamic_object_type_loot)
        return 1413;
    if (type >= 25 && type <= 56)
        return 1415 + (type - 25);
    if (type == dynamic_object_type_ore)
        return 1976;
    if (type == 70)
        return text_none;
    if (type == dynamic_object_type_drill_rod)
        return 2374;
    return text_unknown;
}

} // namespace

vx_string dynamic_object_type_get_name(std::int32_t type)
{
    vx_string name;
    const text_id id = type_text(type);
    if (id != text_none)
        text_table_get(name, id);
    return name;
}

vx_aabbd c_object_record::get_world_bounds() const
{
    return vx_aabbd_transform(transform, bounds);
}

void c_object_record::release_item_tracker()
{
    if (item_tracker && item_tracker->record == this)
        item_tracker->record = nullptr;
    item_tracker.reset();
}

void c_object_record::set_inventory_slot(std::uint32_t n, const c_inventory_slot& slot)
{
    if (!is_character() || n >= c_character_inventory::slot_count)
        return;
    inventory_data.slots[n] = slot;
    if (n != c_character_inventory::outfit_slot)
        return;
    const bool is_empty = slot.item == 0;
    if (!is_empty && inventory_item_get_definition(slot.item).category != item_category_outfit)
        return;
    visual_data.special_outfit_mesh = outfit_mesh_of(slot.item, visual_data.is_male);
    visual_data.outfit_changed = true;
    if (visual_data.special_outfit_mesh == 0)
    {
        is_parachute_open = false;
        is_parachute_active = false;
    }
}

void c_object_record::set_dynamic_value(vx_physics_scene& physics, std::int32_t value)
{
    if (type != dynamic_object_type_drill_rod)
        return;
    drill_segments = value;
    if (drill_rod_state)
        drill_rod_state->segments = value;
    // The live rod's length along its z and its mass follow (segments clamped as the live rod
    // clamps them); its body takes the mass, its shape keeps the length it was made with.
    c_scene_object_movable* movable = live_object ? live_object->as_movable() : nullptr;
    if (movable == nullptr || movable->type != movable_object_type_drill_rod)
        return;
    movable->segment_count = static_cast<std::uint32_t>(
        std::clamp<std::int32_t>(value, 1, static_cast<std::int32_t>(movable_drill_segments_max)));
    const movable_object_type_row row = movable_type_row(movable->type);
    const float scale = movable->scale;
    movable->size = row.size * scale;
    movable->mass = row.mass * scale * scale * scale;
    movable->size.z *= static_cast<float>(movable->segment_count);
    movable->mass *= static_cast<float>(movable->segment_count);
    if (movable->body != nullptr)
        physics.set_mass(movable->body, movable->mass);
}
