#pragma once
// c_scene_object_logic_light: a light logic node of a tile ("light_logic_nodes").

#include "engine/core/random.h"
#include "world/objects/tile/c_scene_object_keyed.h"
#include "world/objects/tile/c_scene_object_light_omni.h"
#include "world/objects/tile/c_scene_object_light_spot.h"
#include "world/objects/tile/c_scene_object_light_tube.h"

#include <algorithm>
#include <cmath>

class c_scene_object_logic_light final : public c_scene_object_keyed<c_scene_object_logic_light>
{
public:
    c_scene_object_logic_light* as_logic_light() override { return this; }

    static std::span<const tile_key<c_scene_object_logic_light>> tile_keys();

    vx_string target;
    bool is_on = true;
    bool is_flashing = false;
    std::uint32_t flicker_duration = 0;
    std::uint32_t flash_on_duration = 30;
    std::uint32_t flash_off_duration = 30;

    // Not in the file: countdowns within the flash period and of the flicker.
    std::uint32_t flash_ticks = 0;
    std::uint32_t flicker_ticks = 0;
    // Not in the file: the light it switches, found by link_logic_objects.
    c_scene_object* target_light = nullptr;
    // Not in the file: the state of the flicker's generator, seeded with the object's index
    // when linked.
    std::uint32_t random_state = 0;

    // Switches the linked light: the first of its casts that answers (omni, spot, tube).
    void apply_light_state(bool on)
    {
        if (target_light == nullptr)
        {
            return;
        }
        if (auto* omni = target_light->as_light_omni())
        {
            omni->is_on = on;
        }
        else if (auto* spot = target_light->as_light_spot())
        {
            spot->is_on = on;
        }
        else if (auto* tube = target_light->as_light_tube())
        {
            tube->is_on = on;
        }
    }

    void trigger() override
    {
        is_on = !is_on;
        if (is_on)
        {
            flicker_ticks = flicker_duration;
        }
        apply_light_state(is_on);
    }

    void set_logic_state(std::uint8_t state) override
    {
        const bool on = state != 0;
        if (is_on != on)
        {
            trigger();
        }
    }

    // Flicker after switching on (the light sputters on, more likely lit as the flicker ends),
    // then the flash period: the switched state for flash_on_duration + 1 ticks, the opposite for
    // flash_off_duration ticks.
    void update(vx_physics_scene& physics) override
    {
        c_scene_object::update(physics);
        if (target_light == nullptr)
        {
            return;
        }
        if (flicker_ticks != 0)
        {
            --flicker_ticks;
            if (flicker_ticks == 0)
            {
                apply_light_state(is_on);
                return;
            }
            const auto d = static_cast<float>(flicker_duration);
            // A countdown beyond the duration (from a state record) counts as its start.
            const float p =
                flicker_duration == 0 ? 0.0f : std::max(d - static_cast<float>(flicker_ticks), 0.0f) / d;
            const float chance = std::exp2(10.0f * (p - 1.0f));
            const float r = static_cast<float>(random_lcg_next(random_state) & 0x7fffu) / 32767.0f;
            apply_light_state(chance >= r);
            return;
        }
        if (!is_flashing)
        {
            return;
        }
        if (flash_ticks != 0)
        {
            --flash_ticks;
            if (flash_ticks < flash_off_duration)
            {
                apply_light_state(!is_on);
            }
            return;
        }
        flash_ticks = flash_off_duration + flash_on_duration;
        apply_light_state(is_on);
    }

    // State record: is_on, is_flashing, flash ticks (u32), flicker ticks (u32).
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override
    {
        stream.serialise_bool(is_on);
        stream.serialise_bool(is_flashing);
        stream.serialise_value(flash_ticks);
        stream.serialise_value(flicker_ticks);
    }
};
