#pragma once
// c_vehicle_tick_lists: a body's nine lists of components that get per-tick calls. The body
// empties them and lets every component `register_in_vehicle` again whenever it enters the scene.
// The lists hold references; a component on no list gets no per-tick call.

#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_scene_vehicle_component_dynamic_base;

class c_vehicle_tick_lists
{
public:
    using list_type = vx_ring_array<c_scene_vehicle_component_dynamic_base*>;

    // Empties all nine lists.
    void clear();
    // Whether every part on the simulate list may simulate side by side with other vehicles
    // (`simulates_apart`). Parts are only appended between clears, so each is asked once.
    [[nodiscard]] bool simulates_apart();
    // The same for the post-tick list (`post_ticks_apart`).
    [[nodiscard]] bool post_ticks_apart();

    // The three shared registration bodies: the simulate list only; the pre-tick, simulate and
    // post-tick lists; the simulate and post-tick lists.
    void add_simulate(c_scene_vehicle_component_dynamic_base* component);
    void add_pre_tick_simulate_post_tick(c_scene_vehicle_component_dynamic_base* component);
    void add_simulate_post_tick(c_scene_vehicle_component_dynamic_base* component);

    // `emit_point`.
    list_type pre_tick;
    // `simulate_tick`.
    list_type simulate;
    // `post_tick`.
    list_type post_tick;
    // `late_tick` (the winch list).
    list_type late;
    // `step_physics_effects`, after the physics read-back (the post-physics list).
    list_type physics_effect;
    // Force emitters, walked by the world for blade strikes.
    list_type blade_strike;
    // Solid rockets, walked by the world for rocket wash.
    list_type rocket;
    // Jet engine parts.
    list_type jet;
    // Joined by no component class yet.
    list_type ninth;

private:
    // One list's answer, kept as parts are appended.
    struct apart_answer
    {
        std::uint32_t asked = 0;
        bool apart = true;
    };
    template <typename Ask>
    static bool ask_apart(const list_type& list, apart_answer& answer, Ask ask);

    apart_answer m_simulate;
    apart_answer m_post_tick;
};
