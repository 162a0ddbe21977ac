#pragma once
// c_scene_object_logic_multi_switch: a multi-switch (hangar door) logic node of a tile
// ("hangar_door_logic_nodes").

#include "world/objects/tile/c_scene_object_keyed.h"

#include <algorithm>
#include <array>
#include <cstdint>

class c_scene_object_logic_multi_switch final : public c_scene_object_keyed<c_scene_object_logic_multi_switch>
{
public:
    c_scene_object_logic_multi_switch* as_logic_multi_switch() override { return this; }

    static std::span<const tile_key<c_scene_object_logic_multi_switch>> tile_keys();

    // "target_id_0" to "target_id_7".
    tile_text8 targets;
    std::uint32_t trigger_on_delay = 0;
    std::uint32_t cooldown_time = 0;

    // Not in the file: the countdowns before a pending switch and during which triggers are
    // ignored, whether a switch is pending, and the targets found by link_logic_objects.
    std::array<c_scene_object*, 8> target_objects{};
    std::int32_t delay_ticks = 0;
    std::int32_t cooldown_ticks = 0;
    bool is_pending = false;

    void trigger() override
    {
        if (delay_ticks <= 0 && cooldown_ticks <= 0)
        {
            delay_ticks = static_cast<std::int32_t>(std::min<std::uint32_t>(trigger_on_delay, INT32_MAX));
            is_pending = true;
        }
    }

    void trigger_alt() override
    {
        if (delay_ticks <= 0 && cooldown_ticks <= 0)
        {
            for_each_target([](c_scene_object& target) { target.trigger_alt(); });
        }
    }

    void set_logic_state(std::uint8_t state) override
    {
        const bool on = state != 0;
        for_each_target([on](c_scene_object& target) { target.set_logic_state(on); });
    }

    [[nodiscard]] bool get_logic_state() const override
    {
        bool any = false;
        for_each_target([&any](const c_scene_object& target) { any = any || target.get_logic_state(); });
        return any;
    }

    // Triggers the targets on the first tick on which both countdowns are 0.
    void update(vx_physics_scene& physics) override
    {
        c_scene_object::update(physics);
        if (delay_ticks >= 1)
        {
            --delay_ticks;
            return;
        }
        if (cooldown_ticks > 0)
        {
            --cooldown_ticks;
            return;
        }
        if (is_pending)
        {
            cooldown_ticks = static_cast<std::int32_t>(std::min<std::uint32_t>(cooldown_time, INT32_MAX));
            is_pending = false;
            for (c_scene_object* target : target_objects)
            {
                if (target != nullptr && target != this)
                {
                    target->trigger();
                }
            }
        }
    }

private:
    // Calls f on each set target in index order. Switches that name each other in a ring pass a
    // call round once, not without end.
    template <typename F>
    void for_each_target(F&& f) const
    {
        if (m_passing)
        {
            return;
        }
        m_passing = true;
        for (c_scene_object* target : target_objects)
        {
            if (target != nullptr)
            {
                f(*target);
            }
        }
        m_passing = false;
    }

    mutable bool m_passing = false;

public:
    // State record: delay ticks (i32), cooldown ticks (i32), is_pending.
    void sync_state(vx_physics_scene&, vx_binary_stream& stream) override
    {
        stream.serialise_value(delay_ticks);
        stream.serialise_value(cooldown_ticks);
        stream.serialise_bool(is_pending);
    }
};
