#pragma once
// The game settings components read, filled by the caller from the game and difficulty settings.

struct vehicle_game_settings
{
    bool infinite_fuel = false;
    bool infinite_batteries = false;
    bool infinite_ammo = false;
    bool ceasefire = false;
    bool engine_overheating = true;
    bool vehicle_damage = true;
};
