/*
 * Maps an ore number to a fixed name; 3 has none and gives null like any unknown value.
 */
#include "world/objects/tile/c_scene_object_mineral_rock.h"

const char* c_scene_object_mineral_rock::ore_label(std::int32_t ore)
{
    switch (ore)
    {
    case 0:
        return "coal";
    case 1:
        return "iron";
    case 2:
        return "aluminium";
    case 4:
        return "gold";
    case 5:
        return "uranium";
    default:
        return nullptr;
    }
}
