#pragma once
// The game settings components read; the caller fills it from the game settings and the difficulty
// setting "vehicle_damage". All off until filled.

struct vehicle_game_settings
{
    bool infinite_fuel = false;
    bool infinite_batteries = false;
    bool infinite_ammo = false;
    bool ceasefire = false;
    bool engine_overheating = false;
    bool vehicle_damage = false;
};
