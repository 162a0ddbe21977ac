/*
 * Translates ammunition item types to and from pairs of projectile type and damage type, and looks
 * up the price, names and colour of a round. Both directions of the translation go through the
 * same small table, so its order fixes which block of item types belongs to which projectile. The
 * functions keep no state, and input out of range gets a default value instead of an error.
 */
#include "vehicle/components/weapon_ammunition.h"

namespace
{

// The projectile type of the rounds of each item group (weapon class 0-5).
constexpr std::array<std::int32_t, weapon_ammo_item_classes> item_group_projectile{6, 7, 8, 9, 12, 13};

} // namespace

weapon_ammo_item weapon_ammo_item_of(std::int32_t item_type)
{
    // Item 58 has offset 16, so group 3 (projectile type 9) and damage type 1.
    const std::int32_t offset = item_type - weapon_ammo_first_item;
    // Tested before dividing, since division truncates towards zero: item 41 would otherwise land
    // in group 0 with damage type -1.
    if (offset < 0 || offset >= weapon_ammo_item_classes * projectile_damage_count)
        return {};
    const std::int32_t group = offset / projectile_damage_count;
    return {group, item_group_projectile[static_cast<std::size_t>(group)], offset % projectile_damage_count};
}

std::int32_t weapon_ammo_item_type(std::int32_t projectile_type, std::int32_t damage_type)
{
    for (std::int32_t group = 0; group < weapon_ammo_item_classes; ++group)
    {
        if (item_group_projectile[static_cast<std::size_t>(group)] != projectile_type)
            continue;
        const std::int32_t first = weapon_ammo_first_item + group * projectile_damage_count;
        // Damage type 5 must not be added: for projectile type 6 it would give 47, the first item
        // of projectile type 7.
        return damage_type >= 1 && damage_type <= 4 ? first + damage_type : first;
    }
    return 0;
}

std::int64_t weapon_ammo_unit_cost(std::int32_t projectile_type, std::int32_t damage_type)
{
    // Projectile types 6 and 7 have no case below and keep this price.
    std::int64_t cost = 1;
    switch (projectile_type)
    {
    case 8:
        cost = 2;
        break;
    case 9:
        cost = 5;
        break;
    case 12:
        cost = 50;
        break;
    case 13:
        cost = 100;
        break;
    case 14:
        cost = 500;
        break;
    default:
        break;
    }
    return damage_type != 0 ? cost * 2 : cost;
}

vx_string weapon_calibre_name(std::int32_t projectile_type)
{
    switch (projectile_type)
    {
    case 6:
        return vx_string("Machine Gun");
    case 7:
        return vx_string("Light Autocannon");
    case 8:
        return vx_string("Rotary Autocannon");
    case 9:
        return vx_string("Heavy Autocannon");
    case 12:
        return vx_string("Battle Cannon");
    case 13:
        return vx_string("Artillery Cannon");
    case 14:
        return vx_string("Siege Cannon");
    default:
        return vx_string();
    }
}

vx_string weapon_damage_short_name(std::int32_t damage_type)
{
    if (damage_type < 0 || damage_type >= projectile_damage_count)
        return vx_string();
    return vx_string(weapon_damage_table[static_cast<std::size_t>(damage_type)].short_name);
}

vx_color weapon_damage_colour(std::int32_t damage_type)
{
    // The bound is the table's size, so damage type 5 is still read from its own row.
    if (damage_type < 0 || damage_type >= static_cast<std::int32_t>(weapon_damage_table.size()))
        damage_type = 0;
    return weapon_damage_table[static_cast<std::size_t>(damage_type)].colour;
}
