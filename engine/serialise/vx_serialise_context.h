#pragma once
// vx_serialise_context: what travels beside an archive to the serialisers of vehicles,
// components, slots and objects: the two owners they look things up in, and a flag word that
// says how much of a record to store.

#include <cstdint>

class c_component_definition_library;
class vx_physics_scene;

// Bits of the flag word.
inline constexpr std::uint32_t serialise_flag_configuration = 0; // what the editor sets and a file keeps
inline constexpr std::uint32_t serialise_flag_physics_state = 1; // network state copy of bodies
inline constexpr std::uint32_t serialise_flag_runtime_state = 2; // logic values, fluid contents, counters

// Configuration and run-time state: the word of every full snapshot.
inline constexpr std::uint32_t serialise_flags_full = 5;

struct vx_serialise_context
{
    // Where component definitions are looked up (without it every definition counts as missing).
    c_component_definition_library* definition_library = nullptr;
    // Where physics state is read from and applied to.
    vx_physics_scene* physics_scene = nullptr;
    std::uint32_t flags = 0;

    constexpr vx_serialise_context() = default;
    constexpr vx_serialise_context(c_component_definition_library* library, vx_physics_scene* scene,
                                   std::uint32_t flag_word)
        : definition_library(library), physics_scene(scene), flags(flag_word)
    {
    }

    // Bit n & 31 of the flag word.
    [[nodiscard]] constexpr bool test_flag(std::uint32_t n) const { return ((flags >> (n & 31u)) & 1u) != 0; }
};
